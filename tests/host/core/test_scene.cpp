// Scene graph: transforms, parents and children, finding, templates with
// references, keep-on-load, catalogue lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/core/catalogue.h"
#include "host/io/resources.h"
#include "host/sched/routine.h"
#include "host/systems/collider.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::SceneObject;
using host::Vec3;
using host::testing::TestWorld;

namespace {

// Compares each axis with an absolute tolerance, because turned and scaled positions carry float
// rounding.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Scene, WorldPoseThroughParents) {
    TestWorld tw;
    SceneObject* p = tw->CreateObject("P");
    p->SetLocalPosition({1, 2, 0});
    p->SetLocalScale({2, 2, 2});
    p->SetLocalEulerAngles({0, 0, 90});
    SceneObject* c = tw->CreateObject("C", p);
    c->SetLocalPosition({1, 0, 0});
    // The child's local (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2,
    // 0), then moved by (1, 2, 0), which gives (1, 4, 0).
    ExpectNear(c->Position(), {1, 4, 0});
    ExpectNear(c->LossyScale(), {2, 2, 2});
    // The position given is in world space, so the local one has to be worked out back through the
    // parent's scale, turn and offset.
    c->SetPosition({0, 0, 0});
    ExpectNear(c->Position(), {0, 0, 0});
    ExpectNear(p->InverseTransformPoint(p->TransformPoint({3, -1, 2})), {3, -1, 2});
}

// The kept pose equals the parent-walking answers bit for bit after every
// kind of change, and its stamps change with what moved and nothing else.
TEST(Scene, KeptPoseFollowsEveryChangeAndOnlyThose) {
    TestWorld tw;
    SceneObject* root = tw->CreateObject("Root");
    SceneObject* mid = tw->CreateObject("Mid", root);
    SceneObject* leaf = tw->CreateObject("Leaf", mid);
    SceneObject* other = tw->CreateObject("Other");
    SceneObject* sibling = tw->CreateObject("Sibling", mid);
    leaf->SetLocalPosition({0.5f, 0.25f, 0});
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool moves, turns;  // the leaf's world position, its rotation or scale
    };
    // The changes run in order on one tree, so each starts from what the earlier ones left behind,
    // and reordering them can alter what a row tests. A change of parent counts as both a move and
    // a turn, even where the world pose is kept.
    const std::vector<Change> changes = {
        {"root moves",
         [&] {
             root->SetLocalPosition({1.5f, -2, 0});
         },
         true, false},
        {"root turns",
         [&] {
             root->SetLocalEulerAngles({0, 0, 30});
         },
         true, true},
        {"mid scales",
         [&] {
             mid->SetLocalScale({2, 0.5f, 1});
         },
         true, true},
        {"leaf moves in the world",
         [&] {
             leaf->SetPosition({3, 1, 0});
         },
         true, false},
        {"leaf turns in the world",
         [&] {
             // Turning the leaf about its own origin leaves its position alone, so only the turn
             // flag is set. The pose stamp must still change, since it covers rotation and scale
             // as well.
             leaf->SetRotation(host::Quat::Euler({0, 0, 10}));
         },
         false, true},
        {"the same value again",
         [&] {
             // This is the position the first row already gave the root, so setting it again must
             // leave both stamps as they were.
             root->SetLocalPosition({1.5f, -2, 0});
         },
         false, false},
        {"a sibling moves",
         [&] {
             sibling->SetLocalPosition({9, 9, 9});
         },
         false, false},
        {"another root turns",
         [&] {
             other->SetLocalEulerAngles({0, 0, 45});
         },
         false, false},
        {"mid changes parent, world pose kept", [&] { mid->SetParent(other, true); }, true, true},
        {"leaf changes parent, local values kept", [&] { leaf->SetParent(root, false); }, true, true},
        {"leaf becomes a root", [&] { leaf->SetParent(nullptr, false); }, true, true},
    };
    // Compares bytes, which is stricter than float equality: 0 and -0 would count as different.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    for (const Change& c : changes) {
        // Taken as a copy, because the pose is read by reference after the change and the two must
        // not be the same storage.
        const SceneObject::WorldPose before = leaf->KeptPose();
        // The stamps are compared only for being equal or not, so the test does not depend on
        // their values or on how far they step.
        const std::uint64_t stamp = leaf->PoseStamp(), turn = leaf->TurnStamp();
        c.apply();
        const SceneObject::WorldPose& now = leaf->KeptPose();
        EXPECT_TRUE(now.position == leaf->Position()) << c.what;
        EXPECT_TRUE(now.rotation == leaf->Rotation()) << c.what;
        EXPECT_TRUE(now.scale == leaf->LossyScale()) << c.what;
        // The pose stamp answers for position, rotation and scale together, while the turn stamp
        // below leaves out pure moves: "root moves" changes the first and not the second.
        EXPECT_EQ(leaf->PoseStamp() != stamp, c.moves || c.turns) << c.what;
        EXPECT_EQ(leaf->TurnStamp() != turn, c.turns) << c.what;
        if (!c.moves && !c.turns) {
            EXPECT_TRUE(same(before.position, now.position)) << c.what;
        }
    }
}

TEST(Scene, SetParentKeepsWorldPoseOrLocalValues) {
    TestWorld tw;
    SceneObject* belt = tw->CreateObject("Belt");
    belt->SetLocalPosition({-2, 1, 0});
    belt->SetLocalScale({0.5f, 0.5f, 1});
    SceneObject* piece = tw->CreateObject("Piece");
    piece->SetPosition({3.8f, -0.88f, 0});
    // To stay in place under a belt at (-2, 1, 0) scaled by 0.5, the piece needs the local
    // position (5.8 / 0.5, -1.88 / 0.5) = (11.6, -3.76) and a local scale of 2 in x and y.
    piece->SetParent(belt, true);
    ExpectNear(piece->Position(), {3.8f, -0.88f, 0});
    ExpectNear(piece->LossyScale(), {1, 1, 1});
    EXPECT_EQ(piece->Parent(), belt);

    SceneObject* other = tw->CreateObject("Other");
    other->SetLocalPosition({1, 1, 1});
    // With false the local values stay and the world pose follows the new parent: (1, 1, 1) scaled
    // by (0.5, 0.5, 1) and moved by (-2, 1, 0) is (-1.5, 1.5, 1).
    other->SetParent(belt, false);
    ExpectNear(other->LocalPosition(), {1, 1, 1});
    ExpectNear(other->Position(), {-1.5f, 1.5f, 1});

    // A parent inside the subtree is refused.
    tw.log().Clear();
    // The piece already hangs below the belt, so accepting this would close a loop of parents. The
    // belt stays a root and one error is logged.
    belt->SetParent(piece);
    EXPECT_EQ(belt->Parent(), nullptr);
    EXPECT_EQ(tw.Errors().size(), 1u);
}

TEST(Scene, ChildrenOrderAndSiblingIndex) {
    TestWorld tw;
    SceneObject* p = tw->CreateObject("P");
    SceneObject* a = tw->CreateObject("a", p);
    SceneObject* b = tw->CreateObject("b", p);
    SceneObject* c = tw->CreateObject("c", p);
    EXPECT_EQ(b->SiblingIndex(), 1u);
    // The order goes from a, b, c to c, a, b here, and to c, b, a once a is made the last.
    c->SetAsFirstSibling();
    EXPECT_EQ(p->Child(0), c);
    a->SetAsLastSibling();
    EXPECT_EQ(p->Child(2), a);
    b->SetParent(nullptr);
    EXPECT_EQ(p->ChildCount(), 2u);
    // A null parent makes the object a root, and it joins at the end of the root list.
    EXPECT_EQ(tw->Roots().back(), b);
}

TEST(Scene, FindByNameAndPathSeesActiveObjectsOnly) {
    TestWorld tw;
    // Only "Hidden" is marked inactive. "Deep" has no such mark of its own, so the lookups below
    // show that an inactive parent hides its whole subtree from the world's search.
    tw.Instantiate(R"({"name": "GameEntry", "children": [
        {"name": "Platform"}, {"name": "Hidden", "active": false, "children": [{"name": "Deep"}]}]})");
    EXPECT_NE(tw->Find("Platform"), nullptr);
    EXPECT_EQ(tw->Find("GameEntry/Platform"), tw->Find("Platform"));
    EXPECT_EQ(tw->Find("Hidden"), nullptr);
    EXPECT_EQ(tw->Find("Deep"), nullptr);
    EXPECT_EQ(tw->Find("GameEntry/Hidden/Deep"), nullptr);
    // The search from an object needs a starting point, which the world's search provides because
    // the root itself is active.
    SceneObject* root = tw->Find("GameEntry");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->FindChild("Hidden/Deep"), nullptr) << "children are found inactive too";
    EXPECT_EQ(root->FindChild("Nope"), nullptr);
    EXPECT_EQ(tw->Find("Nope"), nullptr);
    EXPECT_EQ(tw->Find("/GameEntry/Platform"), tw->Find("Platform"));
    tw.Instantiate(R"({"name": "Scene", "children": [{"name": "Menu", "children": [{"name": "Start"}]}]})");
    EXPECT_NE(tw->Find("Menu/Start"), nullptr) << "a path matches below any object";
    EXPECT_EQ(tw->Find("/Menu/Start"), nullptr) << "a leading / anchors at the roots";
}

TEST(Scene, TemplateSettingsResolveObjectsComponentsAndResources) {
    struct Holder : host::Component {
        SceneObject* body = nullptr;
        host::BoxCollider* box = nullptr;
        host::BoxCollider* firstBox = nullptr;
        std::string sky;
        void Configure(host::Settings& s) override {
            // Each getter turns one kind of reference into what the component keeps: an object, a
            // component on an object, or a resource path. A reference that cannot be resolved
            // throws, and the exception comes out of Instantiate.
            body = s.Object("body");
            box = s.ComponentOf<host::BoxCollider>("box");
            firstBox = s.ComponentOf<host::BoxCollider>("firstBox");
            sky = s.Resource("sky");
        }
    };
    // The template names its component types by catalogue name, so the type has to be registered
    // before anything with "TestHolder" is instantiated.
    host::Catalogue::Register<Holder>("TestHolder");
    TestWorld tw;
    // The settings on Cup refer to objects further down in the same template, so the references
    // can be resolved only once the children and their components exist.
    SceneObject* cup = tw.Instantiate(R"({"name": "Cup", "tag": "Cup", "position": [1, 2, 3], "scale": [2, 2, 2],
      "components": [{"type": "TestHolder", "settings": {
          "body": {"$object": "Body/Juice"},
          "box": {"$component": "Body", "type": "BoxCollider"},
          "firstBox": {"$object": "Body"},
          "sky": {"$resource": "Textures/sky"}}}],
      "children": [{"name": "Body", "components": [{"type": "BoxCollider", "settings": {"size": [1, 2, 3]}}],
                    "children": [{"name": "Juice"}]}]})");
    auto* h = cup->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->body, cup->FindChild("Body/Juice"));
    ASSERT_NE(h->box, nullptr);
    // The size comes from the collider's own settings, which shows that the reference leads to the
    // configured component on Body.
    EXPECT_EQ(h->box->size, (Vec3{1, 2, 3}));
    EXPECT_EQ(h->firstBox, h->box) << "{\"$object\": path}: the first component of the wanted type there";
    EXPECT_EQ(h->sky, "Textures/sky");
    EXPECT_EQ(cup->Tag(), "Cup");
    // Body gives no tag in the template and does not take over its parent's.
    EXPECT_EQ(cup->FindChild("Body")->Tag(), "Untagged");
    ExpectNear(cup->Position(), {1, 2, 3});

    // A path that leads to no object must fail the whole instantiation; the component is not left
    // with a null body.
    EXPECT_THROW(tw.Instantiate(R"({"name": "X", "components": [{"type": "TestHolder",
        "settings": {"body": {"$object": "Missing"}}}]})"),
                 host::GameError);
    EXPECT_THROW(tw.Instantiate(R"({"name": "X", "components": [{"type": "TestHolder",
        "settings": {"firstBox": {"$object": ""}}}]})"),
                 host::GameError)
        << "the object has no component of that type";
}

struct BasePanel : host::Component {};
// MainPanel can be asked for as a BasePanel, while NotAPanel below derives from Component alone
// and cannot.
struct MainPanel : BasePanel {};
struct NotAPanel : host::Component {};

TEST(Scene, GetOrAddByCatalogueNameChecksTheBase) {
    host::Catalogue::Register<MainPanel>("MainPanel");
    host::Catalogue::Register<NotAPanel>("NotAPanel");
    TestWorld tw;
    SceneObject* o = tw->CreateObject("UI");
    // The template argument is the type the caller wants back, and the string picks the concrete
    // type to make. The named type must derive from the wanted one, or the result is null.
    BasePanel* p = o->GetOrAddComponent<BasePanel>("MainPanel");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(o->GetOrAddComponent<BasePanel>("MainPanel"), p) << "the existing one is returned";
    EXPECT_EQ(o->GetOrAddComponent<BasePanel>("NotAPanel"), nullptr);
    EXPECT_EQ(o->GetOrAddComponent<BasePanel>("Unknown"), nullptr);
    // Still one component: the repeated request reused it, and the two refused requests left
    // nothing on the object.
    EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_EQ(p->TypeName(), "MainPanel");
}

struct AddedInCode : host::Component {};

TEST(Scene, AComponentAddedInCodeHasItsCatalogueName) {
    host::Catalogue::Register<AddedInCode>("AddedInCode");
    TestWorld tw;
    SceneObject* o = tw->CreateObject("Holder");
    // The caller gives only the C++ type here, so the name has to come from the registration made
    // above.
    EXPECT_EQ(o->AddComponent<AddedInCode>()->TypeName(), "AddedInCode");
}

TEST(Scene, LoadSceneKeepsOnlyMarkedRoots) {
    TestWorld tw;
    SceneObject* keep = tw->CreateObject("CoroutineMgr");
    // The mark decides what survives: a load removes the roots without it, then brings in the new
    // scene.
    keep->SetKeepOnLoad(true);
    tw->CreateObject("Old");
    const host::Template next = host::ParseTemplate(R"({"name": "New"})", "Scenes/Next");
    // The lookups follow without a frame in between, so the load has to take full effect before it
    // returns.
    tw->LoadScene(next);
    EXPECT_NE(tw->Find("CoroutineMgr"), nullptr);
    EXPECT_EQ(tw->Find("Old"), nullptr);
    EXPECT_NE(tw->Find("New"), nullptr);
}

// Loads a scene from its hooks: from a tick, from its destroy hook, or from
// a routine step, as asked.
struct SceneLoader : host::Component {
    // Chooses the one hook that loads; the others then do nothing.
    enum class From { Tick, Destroy, Routine } from = From::Tick;
    bool armed = true;
    int loads = 0;
    void Load() {
        if (!armed) return;
        // Disarmed before the load, because a refused load does not return to this point. Left
        // armed, the loader would try again on its next tick and log a second error.
        armed = false;
        GetWorld().LoadScene(host::ParseTemplate(R"({"name": "New"})", "Scenes/Next"));
        ++loads;  // reached only when the load was allowed: this component still exists
    }
    void OnTick() override {
        if (from == From::Tick) Load();
    }
    void OnDestroy() override {
        if (from == From::Destroy) Load();
    }
    host::Routine Step() {
        // Waits out a frame first, so that the load runs from a resumed routine step and not from
        // within the StartRoutine call.
        co_await host::NextFrame();
        Load();
    }
};

TEST(Scene, LoadSceneFromAHookOfAnObjectItWouldDestroyIsRefused) {
    TestWorld tw;
    SceneObject* old = tw->CreateObject("Old");
    SceneObject* part = tw->CreateObject("Part", old);
    // The loader sits on a child of a root without the keep mark, so the load would destroy the
    // component whose tick is still running.
    auto* loader = part->AddComponent<SceneLoader>();
    tw.Step();
    ASSERT_EQ(tw.Errors().size(), 1u);
    // The error must name both the hook and the scene, so that the log shows where the refused
    // load came from.
    EXPECT_NE(tw.Errors()[0].find("OnTick"), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("LoadScene of \"Scenes/Next\" refused"), std::string::npos) << tw.Errors()[0];
    EXPECT_EQ(tw->Find("Old/Part"), part);
    EXPECT_EQ(tw->Find("New"), nullptr);
    // The counter stays at zero because the refusal leaves Load before the increment.
    EXPECT_EQ(loader->loads, 0);
}

TEST(Scene, LoadSceneFromARoutineOfAnObjectItWouldDestroyIsRefused) {
    TestWorld tw;
    auto* loader = tw->CreateObject("Old")->AddComponent<SceneLoader>();
    // Set before the first frame, so that the tick does not load and use up the single attempt.
    loader->from = SceneLoader::From::Routine;
    loader->StartRoutine(loader->Step());
    // One frame is not enough to rely on, as the routine waits for the next frame before it loads.
    tw.Step(2);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("refused"), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw->Find("Old"), nullptr);
    EXPECT_EQ(tw->Find("New"), nullptr);
}

TEST(Scene, LoadSceneFromTheDestroyHookOfAnObjectBeingUnloadedIsRefused) {
    TestWorld tw;
    SceneObject* kept = tw->CreateObject("Kept");
    kept->SetKeepOnLoad(true);
    auto* first = kept->AddComponent<SceneLoader>();
    // This loader's tick does nothing, so it is still armed when the kept loader's load destroys
    // its object.
    tw->CreateObject("Old")->AddComponent<SceneLoader>()->from = SceneLoader::From::Destroy;
    tw.Step();  // the kept loader loads; the old one's destroy hook tries again
    // The outer load runs to its end although a nested one was refused inside it: it is counted
    // once, Old is gone and New is there.
    EXPECT_EQ(first->loads, 1);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("OnDestroy"), std::string::npos) << tw.Errors()[0];
    EXPECT_EQ(tw->Find("Old"), nullptr);
    EXPECT_NE(tw->Find("New"), nullptr);
}

TEST(Scene, LoadSceneFromAHookOfAKeptObjectReplacesTheScene) {
    TestWorld tw;
    SceneObject* kept = tw->CreateObject("Kept");
    kept->SetKeepOnLoad(true);
    // The mark is on the root only. The loader's object is a child of it, which shows that the
    // mark covers the subtree and that a load from there is allowed.
    auto* loader = tw->CreateObject("Child", kept)->AddComponent<SceneLoader>();
    tw->CreateObject("Old");
    tw.Step();
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
    EXPECT_EQ(loader->loads, 1);
    EXPECT_EQ(tw->Find("Old"), nullptr);
    EXPECT_NE(tw->Find("New"), nullptr);
    EXPECT_NE(tw->Find("Kept/Child"), nullptr);
}

TEST(Scene, HandlesDoNotConfuseReusedSlots) {
    TestWorld tw;
    SceneObject* a = tw->CreateObject("A");
    host::ObjectRef ra(a);
    tw->Destroy(a);
    // Destroy only asks for the removal; the frame has to end before the object is gone and its
    // slot can be used again.
    tw.Step();
    SceneObject* b = tw->CreateObject("B");  // likely reuses A's slot
    host::ObjectRef rb(b);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // Both handles may name the same slot, so the slot alone cannot decide equality.
    EXPECT_FALSE(ra == rb);
}

struct Goodbye : host::Component {
    // Points to a counter in the test, which can still be read after the component is gone. It has
    // to be set before the object is destroyed.
    int* destroyed = nullptr;
    void OnDestroy() override { ++*destroyed; }
};

// Objects, their components and their lists are made in the memory of
// destroyed ones: the new ones are new objects all the same.
TEST(Scene, ObjectsMadeAfterOthersWereDestroyedAreNewObjects) {
    TestWorld tw;
    int destroyed = 0;
    std::vector<host::ObjectRef> old;
    // The later counts are compared with this one, so objects the world may already hold do not
    // matter.
    const std::size_t before = tw->ObjectCount();
    for (int i = 0; i < 4; ++i) {
        SceneObject* o = tw->CreateObject("Old");
        o->SetTag("Old");
        o->AddComponent<Goodbye>()->destroyed = &destroyed;
        tw->CreateObject("Child", o)->AddComponent<Goodbye>()->destroyed = &destroyed;
        old.emplace_back(o);
        // Destroying the parent takes the child along, so four rounds end in 4 * 2 = 8 destroy
        // hooks. The objects go together at the end of the frame below.
        tw->Destroy(o);
    }
    tw.Step();
    EXPECT_EQ(destroyed, 8);
    EXPECT_EQ(tw->ObjectCount(), before);
    // Eight rounds make sixteen objects, twice as many as were destroyed, so the new ones cannot
    // all fit in the places that were freed.
    for (int i = 0; i < 8; ++i) {
        SceneObject* n = tw->CreateObject("New");
        // The old objects had a tag, a component and a child. A new object showing any of these
        // would have taken over state along with the memory.
        EXPECT_EQ(n->Tag(), "Untagged");
        EXPECT_EQ(n->ChildCount(), 0u);
        EXPECT_TRUE(n->Components().empty());
        EXPECT_EQ(n->Parent(), nullptr);
        EXPECT_TRUE(n->ActiveInHierarchy());
        const host::ObjectRef ref(n);
        for (const host::ObjectRef& r : old) {
            // An old handle must stay empty for good, however many objects are made after it.
            EXPECT_FALSE(r);
            EXPECT_FALSE(r == ref);
        }
        SceneObject* c = tw->CreateObject("NewChild", n);
        EXPECT_EQ(n->ChildCount(), 1u);
        EXPECT_EQ(c->ChildCount(), 0u);
    }
    EXPECT_EQ(tw->ObjectCount(), before + 16);
}

TEST(Scene, MakingAndDestroyingTemplateInstancesAllocatesNothingOnceWarm) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "objects come from the heap under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // This test has its own #if because a compiler without __has_feature could not parse the call,
    // even behind defined() in the same condition.
    GTEST_SKIP() << "objects come from the heap under the address sanitizer";
#endif
#endif
    TestWorld tw;
    // Parsed once, ahead of the counted rounds, so that only making and destroying instances is
    // measured.
    const host::Template tpl = host::ParseTemplate(R"({"name": "8", "position": [1, 0, 0], "components": [
        {"type": "BoxCollider", "settings": {"center": [0, 1, 0], "size": [1, 2, 3]}}],
        "children": [{"name": "Shade", "components": [{"type": "BoxCollider"}]}]})",
                                                   "test/digit");
    SceneObject* piece = tw->CreateObject("Piece");
    // One round builds a holder with three instances under the piece, renames and destroys it,
    // then runs a frame so that the memory comes back before the next round.
    auto label = [&] {
        SceneObject* holder = tw->CreateObject("GameObject");
        holder->SetParent(piece, true);
        for (int d = 0; d < 3; ++d) tw->Instantiate(tpl)->SetParent(holder, true);
        holder->SetName("numParent");
        tw->Destroy(holder);
        tw.Step();
    };
    // The first rounds may allocate while pools and lists grow to the size a round needs.
    for (int i = 0; i < 3; ++i) label();
    const std::size_t objects = tw->ObjectCount();
    // Made after the warm-up, so that those allocations stay out of the count.
    host::testing::AllocationCounter count;
    for (int i = 0; i < 10; ++i) label();
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(tw->ObjectCount(), objects);
    // The holder has to leave its parent's child list too, or the piece would gather one dead
    // child per round.
    EXPECT_EQ(piece->ChildCount(), 0u);
}

// Every given key must be read, by index of the member: also past the 64th,
// and a key given twice counts as read with the one the getters see.
TEST(Scene, SettingsNotReadAreRefusedWhereverTheyStand) {
    struct Reader : host::Component {
        void Configure(host::Settings& s) override {
            // Reads k0 to k69, which is more keys than a single 64-bit mask could mark as read.
            for (int i = 0; i < 70; ++i) s.Int("k" + std::to_string(i));
        }
    };
    host::Catalogue::Register<Reader>("TestReader");
    std::string all, extraAt65;
    for (int i = 0; i < 70; ++i) {
        const std::string member = (i ? ", " : "") + std::string("\"k") + std::to_string(i) + "\": 1";
        all += member;
        // "extra" goes in just before k65. The keys k0 to k64 take the indexes 0 to 64, so the
        // unread key stands at index 65.
        extraAt65 += (i == 65 ? R"(, "extra": 1)" : "") + member;
    }
    const auto make = [](const std::string& members) {
        return R"({"name": "R", "components": [{"type": "TestReader", "settings": {)" + members + "}}]}";
    };
    TestWorld tw;
    EXPECT_NE(tw.Instantiate(make(all)), nullptr);
    // Repeats one key from below the 64th place and one from above it; neither repeat may be
    // reported as unread.
    EXPECT_NE(tw.Instantiate(make(all + R"(, "k3": 2, "k68": 2)")), nullptr);
    try {
        tw.Instantiate(make(extraAt65));
        // Reached only when nothing was thrown. The try block is used because the message has to
        // be checked as well as the type.
        ADD_FAILURE() << "an unread key was accepted";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("\"extra\" is not a setting"), std::string::npos) << e.what();
    }
    try {
        // The unread key now stands at index 0 and moves each of the others up by one.
        tw.Instantiate(make(R"("early": 1, )" + all));
        ADD_FAILURE() << "an unread key was accepted";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("\"early\" is not a setting"), std::string::npos) << e.what();
    }
}

TEST(Scene, JsonValuesKeepOrderAndNumberTextAndRefuseDeepNesting) {
    const host::Value v = host::ParseJsonValue(R"({"b": 1.50, "a": [1, "x"], "b": 2})");
    // Three members are written but two remain: the second "b" replaces the value of the first, so
    // its text is "2".
    ASSERT_EQ(v.Members().size(), 2u);
    EXPECT_EQ(v.Members()[0].first, "b") << "a repeated key keeps its first place";
    EXPECT_EQ(v.Members()[0].second.AsString(), "2");
    EXPECT_EQ(v.Members()[1].second.Items()[1].AsString(), "x");
    // The number keeps its text as written, including the trailing zero that a round trip through
    // a float would lose.
    EXPECT_EQ(host::ParseJsonValue("1.50").AsString(), "1.50");
    // The limit is 64 levels: 65 nested arrays are refused and 64 are accepted.
    EXPECT_THROW(host::ParseJsonValue(std::string(65, '[') + std::string(65, ']')), host::GameError);
    EXPECT_NO_THROW(host::ParseJsonValue(std::string(64, '[') + std::string(64, ']')));
    EXPECT_THROW(host::ParseJsonValue("{\"a\": }"), host::GameError);
}

TEST(Scene, RandomReplaysAndHonoursHalfOpenRange) {
    // Equal seeds must give equal sequences, so both generators are drawn from once per round to
    // stay in step.
    host::Random r1(42), r2(42);
    for (int i = 0; i < 1000; ++i) {
        const int v = r1.Range(0, 3);
        EXPECT_EQ(v, r2.Range(0, 3));
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
    }
    // An empty range gives its lower bound. The range from -3 to -2 holds only -3, as the upper
    // end is left out.
    EXPECT_EQ(r1.Range(5, 5), 5);
    EXPECT_EQ(r1.Range(-3, -2), -3);
    const float f = r1.Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    // For floats the upper end itself is allowed, unlike the integer range above.
    EXPECT_LE(f, 2.0f);
}

}  // namespace
