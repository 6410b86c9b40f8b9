// Hook order and lifetime rules of components and scene objects.
#include <gtest/gtest.h>

#include "host/core/catalogue.h"
#include "host/systems/collider.h"
#include "host/systems/triggers.h"
#include "host/testing/test_world.h"

using host::Component;
using host::SceneObject;
using host::testing::TestWorld;

namespace {

// Records every hook as "name:Hook" into one shared journal.
std::vector<std::string>& Journal() {
    // The list outlives each test, since all tests in this program share one static instance;
    // tests compare its whole contents, so the fixture has to empty it first.
    static std::vector<std::string> j;
    return j;
}

class Probe : public Component {
public:
    // Hooks that run inside AddComponent come before the caller can set a label, so they are
    // journalled as "?:Create" and "?:Enable".
    std::string label = "?";
    int ticks = 0;

protected:
    // Templates set the label under the settings key "label". The bad-template test relies on this
    // key: a number there, or a misspelt key, must fail the build.
    void Configure(host::Settings& s) override { label = s.String("label", label); }
    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnTick() override {
        ++ticks;
        Note("Tick");
    }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
    // One hook carries both directions: true is journalled as "Pause", false as "Resume".
    void OnAppPause(bool p) override { Note(p ? "Pause" : "Resume"); }

private:
    void Note(const char* hook) { Journal().push_back(label + ":" + hook); }
};

// Destroys its own object inside its first tick.
class SelfDestroyer : public Component {
public:
    int ticks = 0;

protected:
    void OnTick() override {
        ++ticks;
        // Destroy only queues the object, so this component stays valid for the rest of the hook
        // and the second call still has a live object to name.
        GetWorld().Destroy(&Object());
        GetWorld().Destroy(&Object());  // twice is harmless
    }
};

// Fails in creation and again in each tick. The component still gets ticks after its failed
// OnCreate, which is why one frame yields two logged errors.
class Thrower : public Component {
protected:
    void OnCreate() override { throw host::GameError("boom in create"); }
    void OnTick() override { throw host::GameError("boom in tick"); }
};

// Registration sits in a constructor so that a static local can run it once per process. Only
// types that templates name need it; components attached through AddComponent<T>() do not.
struct Registered {
    Registered() {
        host::Catalogue::Register<Probe>("Probe");
        host::Catalogue::Register<Thrower>("Thrower");
    }
};

class Lifecycle : public ::testing::Test {
protected:
    Lifecycle() {
        // Built by the first fixture only. gtest makes a new fixture for each test, so a plain
        // local would register the same names again and again.
        static Registered once;
        // Also drops any lines written while the previous test's world was being torn down.
        Journal().clear();
    }
    // Returns the lines gathered since the last call and empties the journal, so each check sees
    // only what its own step caused. A bare Take() throws away the lines of the setup.
    std::vector<std::string> Take() {
        auto j = Journal();
        Journal().clear();
        return j;
    }
    TestWorld tw;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, InstantiationRunsCreateThenEnablePerComponentInFileOrder) {
    tw.Instantiate(R"({"name": "Root", "components": [
        {"type": "Probe", "settings": {"label": "a"}},
        {"type": "Probe", "enabled": false, "settings": {"label": "b"}},
        {"type": "Probe", "settings": {"label": "c"}}],
      "children": [
        {"name": "Child", "components": [{"type": "Probe", "settings": {"label": "d"}}]},
        {"name": "Off", "active": false, "components": [{"type": "Probe", "settings": {"label": "e"}}]}]})");
    // Each component gets Create and, if enabled, Enable before the next one is touched, and the
    // parent's components come before the children. Disabled "b" is created but not enabled; "e"
    // on the inactive object gets neither.
    EXPECT_EQ(Take(), (Lines{"a:Create", "a:Enable", "b:Create", "c:Create", "c:Enable", "d:Create", "d:Enable"}));
    tw.Step();
    // Disabled "b" and inactive "e" get no start; first frame runs before ticks.
    EXPECT_EQ(Take(), (Lines{"a:Start", "c:Start", "d:Start", "a:Tick", "c:Tick", "d:Tick"}));
}

// Looks up an object that comes later in the same file from its creation hook.
class Finder : public Component {
public:
    host::ObjectRef found;

protected:
    // The lookup runs while the root's own component is being created. It can succeed only if the
    // whole object tree exists before the first creation hook runs.
    void OnCreate() override { found = host::ObjectRef(GetWorld().Find("GameEntry/Platform")); }
};

TEST_F(Lifecycle, CreationHookSeesLaterObjectsOfTheSameTemplateAsActive) {
    host::Catalogue::Register<Finder>("TestFinder");
    SceneObject* root = tw.Instantiate(R"({"name": "GameEntry", "components": [{"type": "TestFinder"}],
        "children": [{"name": "Platform", "components": [{"type": "Probe", "settings": {"label": "p"}}]}]})");
    auto* f = root->GetComponent<Finder>();
    EXPECT_EQ(f->found.get(), root->FindChild("Platform"));
    // Finder writes nothing to the journal, so only the probe on the child shows up.
    EXPECT_EQ(Take(), (Lines{"p:Create", "p:Enable"}));
}

TEST_F(Lifecycle, InactiveObjectGetsCreateWhenFirstActivated) {
    SceneObject* root = tw.Instantiate(R"({"name": "Panel", "active": false,
        "components": [{"type": "Probe", "settings": {"label": "p"}}],
        "children": [{"name": "Inner", "components": [{"type": "Probe", "settings": {"label": "q"}}]}]})");
    tw.Step();
    EXPECT_TRUE(Take().empty());
    root->SetActive(true);
    // No Step is needed: SetActive runs the hooks before it returns, parent first, then children.
    EXPECT_EQ(Take(), (Lines{"p:Create", "p:Enable", "q:Create", "q:Enable"}));
    root->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"p:Disable", "q:Disable"}));
    root->SetActive(true);  // no second creation
    EXPECT_EQ(Take(), (Lines{"p:Enable", "q:Enable"}));
}

TEST_F(Lifecycle, EnablingRunsHookOnlyWhenActiveAndStartWaitsForNextFrame) {
    SceneObject* o = tw->CreateObject("O");
    auto* p = o->AddComponent<Probe>();
    p->label = "x";
    // AddComponent has already run Create and Enable under the label "?"; those lines are not
    // under test here.
    Journal().clear();
    p->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"x:Disable"}));
    tw.Step(3);
    EXPECT_TRUE(Take().empty()) << "a disabled component neither starts nor ticks";
    o->SetActive(false);
    // The component is switched on while its object is off. The flag is kept and takes effect only
    // when the object is activated below.
    p->SetEnabled(true);
    EXPECT_TRUE(Take().empty()) << "no enable hook on an inactive object";
    o->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"x:Enable"}));
    tw.Step();
    // The three earlier frames passed while the component was disabled, so its one Start was still
    // owed and comes in the first frame it is enabled, just before its first tick.
    EXPECT_EQ(Take(), (Lines{"x:Start", "x:Tick"}));
    p->SetEnabled(false);
    tw.Step();
    EXPECT_EQ(Take(), (Lines{"x:Disable"})) << "disabling stops the tick";
}

class Spawner : public Component {
public:
    Probe* made = nullptr;

protected:
    void OnTick() override {
        // Without this guard every tick would add a further probe and the second frame's journal
        // would hold more than the late one.
        if (made != nullptr) return;
        made = Object().AddComponent<Probe>();
        made->label = "late";
    }
};

TEST_F(Lifecycle, ComponentAddedDuringTickStartsNextFrame) {
    SceneObject* o = tw->CreateObject("O");
    o->AddComponent<Spawner>();
    tw.Step();
    // The spawner adds the probe during this frame's ticks. Creation and enabling happen at once,
    // before the label is set, but Start and Tick wait for the next frame.
    EXPECT_EQ(Take(), (Lines{"?:Create", "?:Enable"}));
    tw.Step();
    EXPECT_EQ(Take(), (Lines{"late:Start", "late:Tick"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndHandlesReadAbsentAfterwards) {
    SceneObject* parent = tw->CreateObject("Parent");
    SceneObject* child = tw->CreateObject("Child", parent);
    auto* p = parent->AddComponent<Probe>();
    p->label = "p";
    auto* c = child->AddComponent<Probe>();
    c->label = "c";
    // The raw pointers dangle once the destruction is carried out, so everything checked after
    // that step goes through these handles.
    host::ObjectRef pr(parent), cr(child);
    host::Ref<Probe> cref(c);
    tw.Step();
    Take();
    tw->Destroy(parent);
    EXPECT_TRUE(pr) << "still there until the end of the frame";
    tw.Step();
    // Neither ticks in the frame of destruction; hooks run at its end.
    EXPECT_EQ(Take(), (Lines{"p:Disable", "p:Destroy", "c:Disable", "c:Destroy"}));
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_EQ(cref.get(), nullptr);
    // get() reports an absent target as null, while going through the arrow throws instead of
    // touching freed memory.
    EXPECT_THROW((void)cref->label, host::GameError);
    // A further frame must not run the destruction hooks a second time.
    tw.Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ObjectMayDestroyItselfInsideItsOwnHook) {
    SceneObject* o = tw->CreateObject("Self");
    auto* s = o->AddComponent<SelfDestroyer>();
    host::Ref<SelfDestroyer> ref(s);
    tw.Step();
    EXPECT_FALSE(ref);
    // The object went at the end of the frame in which it asked to. These extra frames would show
    // a leftover queue entry or a late tick as an error.
    tw.Step(2);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(Lifecycle, DestroyHookOnlyForCreatedComponents) {
    SceneObject* o = tw.Instantiate(R"({"name": "Never", "active": false,
        "components": [{"type": "Probe", "settings": {"label": "n"}}]})");
    tw->Destroy(o);
    tw.Step();
    // The object was never active, so its probe never had Create; it therefore gets neither
    // Disable nor Destroy.
    EXPECT_TRUE(Take().empty());
}

TEST_F(Lifecycle, ErrorsInHooksAreLoggedWithObjectAndHookAndFrameGoesOn) {
    // The thrower comes first on purpose: the probe behind it must still be created, enabled,
    // started and ticked. The build itself also succeeds despite the exception.
    SceneObject* o = tw.Instantiate(R"({"name": "Bad", "components": [
        {"type": "Thrower"}, {"type": "Probe", "settings": {"label": "after"}}]})");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Take(), (Lines{"after:Create", "after:Enable"}));
    tw.Step();
    EXPECT_EQ(Take(), (Lines{"after:Start", "after:Tick"}));
    const auto errors = tw.Errors();
    // One error comes from OnCreate and one from OnTick in the single frame. This is an ASSERT
    // because the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("OnCreate"), std::string::npos);
    EXPECT_NE(errors[0].find("\"Bad\""), std::string::npos);
    EXPECT_NE(errors[0].find("boom in create"), std::string::npos);
    EXPECT_NE(errors[1].find("OnTick"), std::string::npos);
}

TEST_F(Lifecycle, AppPauseReachesCreatedComponentsOfActiveObjects) {
    SceneObject* a = tw->CreateObject("A");
    a->AddComponent<Probe>()->label = "a";
    SceneObject* b = tw->CreateObject("B");
    b->AddComponent<Probe>()->label = "b";
    b->SetActive(false);
    Take();
    tw->NotifyAppPause(true);
    tw->NotifyAppPause(false);
    // No frame has run, so "a" has not been started; being created on an active object is enough.
    // "b" was created too, but its object is inactive, so it hears neither call.
    EXPECT_EQ(Take(), (Lines{"a:Pause", "a:Resume"}));
}

TEST_F(Lifecycle, BadTemplateLeavesNothingHalfBuilt) {
    const std::size_t before = tw->ObjectCount();
    // Pairs a template with the word its error message must contain. Some faults sit in a child,
    // so a failure there must also take back the root above it.
    struct Case {
        const char* json;
        const char* fault;
    } cases[] = {
        {R"({"name": "R", "children": [{"name": "K", "components": [{"type": "NoSuchType"}]}]})", "NoSuchType"},
        {R"({"name": "R", "components": [{"type": "Probe", "settings": {"label": 5}}]})", "label"},
        {R"({"name": "R", "components": [{"type": "Probe", "settings": {"lable": "x"}}]})", "lable"},
        {R"({"name": "R", "components": [{"type": "BoxCollider", "settings": {"size": [1, 2]}}]})", "size"},
        // Numbers a float cannot hold are bad values, not infinities.
        {R"({"name": "R", "components": [{"type": "BoxCollider", "settings": {"size": [1e39, 1, 1]}}]})", "size"},
        {R"({"name": "R", "children": [{"name": "K", "position": [0, -1e300, 0]}]})", "position"},
    };
    for (const Case& c : cases) {
        try {
            // The second argument names the template's source, and the message has to repeat it
            // beside the faulty word.
            tw.Instantiate(c.json, "Prefabs/Broken");
            // Marks the test as failed but does not leave it, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const host::GameError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Prefabs/Broken"), std::string::npos) << m;
            EXPECT_NE(m.find(c.fault), std::string::npos) << m;
        }
        // Checked after each case, so an object left behind is blamed on the template that left
        // it.
        EXPECT_EQ(tw->ObjectCount(), before) << c.json;
    }
    EXPECT_TRUE(Take().empty()) << "no hook ran for a failed build";
}

// Queues another component of its object for destruction from its own
// destruction hook.
class DropsSibling : public Probe {
public:
    Component* sibling = nullptr;

protected:
    void OnDestroy() override {
        Probe::OnDestroy();
        // The sibling is destroyed along with the same object, so this request is already out of
        // date by the time the queue gets to it.
        GetWorld().Destroy(sibling);
    }
};

TEST_F(Lifecycle, QueuedDestructionWhoseTargetIsFreedFirstIsSkipped) {
    // The queue must not touch what went before it was worked (ASan sees it).
    SceneObject* o = tw->CreateObject("O");
    auto* d = o->AddComponent<DropsSibling>();
    d->label = "d";
    auto* s = o->AddComponent<Probe>();
    s->label = "s";
    d->sibling = s;
    Take();
    // First way to a stale entry: destroying "O" takes both components, while the hook of "d"
    // queues "s" once more.
    tw->Destroy(o);
    SceneObject* parent = tw->CreateObject("Parent");
    SceneObject* child = tw->CreateObject("Child", parent);
    tw->Destroy(child);
    // Second way: the child is queued, then freed at once with its parent, so its entry outlives
    // it. Neither object has components, so they add nothing to the journal.
    tw->DestroyImmediate(parent);
    tw.Step();
    EXPECT_EQ(Take(), (Lines{"d:Disable", "s:Disable", "d:Destroy", "s:Destroy"}));
    EXPECT_EQ(tw->ObjectCount(), 0u);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(Lifecycle, ReparentingDecidesWhatGoesWithADestroyedParent) {
    SceneObject* belt = tw->CreateObject("Belt");
    SceneObject* kept = tw->CreateObject("Kept", belt);
    auto* k = kept->AddComponent<Probe>();
    k->label = "k";
    SceneObject* pool = tw->CreateObject("Pool");
    SceneObject* joins = tw->CreateObject("Joins", pool);
    joins->AddComponent<Probe>()->label = "j";
    host::ObjectRef keptRef(kept), joinsRef(joins);
    tw.Step();
    Take();
    tw->Destroy(belt);
    kept->SetParent(pool);   // taken out before the end of the frame: stays
    joins->SetParent(belt);  // put under the dying parent: goes with it
    tw.Step();
    // "k" ticks as usual because its object has left the dying parent. "j" gets no tick, since its
    // new parent was already marked for destruction when the frame began.
    EXPECT_EQ(Take(), (Lines{"k:Tick", "j:Disable", "j:Destroy"}));
    ASSERT_TRUE(keptRef);
    EXPECT_FALSE(joinsRef);
    tw.Step();
    // One tick for each of the three steps so far, including the frame in which the old parent
    // went.
    EXPECT_EQ(k->ticks, 3);
    tw->Destroy(kept);  // and it can still be destroyed later
    tw.Step();
    EXPECT_FALSE(keptRef);
}

// Moves a sibling out from under the parent whose activation is running.
class MovesOut : public Component {
public:
    SceneObject* who = nullptr;

protected:
    void OnEnable() override { who->SetParent(nullptr); }
};

TEST_F(Lifecycle, ActivationReachesEveryChildWhenAHookMovesOne) {
    SceneObject* panel = tw->CreateObject("Panel");
    SceneObject* a = tw->CreateObject("A", panel);
    SceneObject* b = tw->CreateObject("B", panel);
    SceneObject* c = tw->CreateObject("C", panel);
    // Switched off before the components are added, so that OnEnable waits until "who" is set; on
    // an active object it would run inside AddComponent with a null pointer.
    panel->SetActive(false);
    // The first child moves itself out of the panel while the panel's activation is still passing
    // through its children. A loop by index over the live list would then skip "B".
    a->AddComponent<MovesOut>()->who = a;
    b->AddComponent<Probe>()->label = "b";
    c->AddComponent<Probe>()->label = "c";
    panel->SetActive(true);
    EXPECT_TRUE(b->ActiveInHierarchy());
    EXPECT_TRUE(c->ActiveInHierarchy());
    EXPECT_EQ(Take(), (Lines{"b:Create", "b:Enable", "c:Create", "c:Enable"}));
}

// Notes every phase of the frame it takes part in.
class PhaseProbe : public Probe {
public:
    void OnReport(const std::string&) { Journal().push_back("message"); }

protected:
    // The name has to match the one the test posts; the message then reaches OnReport.
    void OnCreate() override { RegisterMessage<&PhaseProbe::OnReport>("OnReport"); }
    void OnEnable() override {}
    void OnStart() override { Journal().push_back("start"); }
    void OnTick() override { Journal().push_back("tick"); }
    void OnPointerDown(const host::PointerEvent&) override { Journal().push_back("pointer"); }
    void OnTriggerEnter(host::BoxCollider&) override { Journal().push_back("contact"); }
    void OnDisable() override {}
    void OnDestroy() override { Journal().push_back("destroy"); }
};

host::Routine NoteNextFrame() {
    co_await host::NextFrame();
    Journal().push_back("routine");
}

// Ignores the position and always returns the chosen object, so the pointer event needs no camera
// or layout to land.
struct HitsTarget : host::PointerRouter {
    SceneObject* target = nullptr;
    SceneObject* HitTest(host::World&, host::Vec2) override { return target; }
};

TEST_F(Lifecycle, OneFrameRunsItsPhasesInOrder) {
    SceneObject* o = tw->CreateObject("GameEntry");
    auto* box = o->AddComponent<host::BoxCollider>();
    auto* p = o->AddComponent<PhaseProbe>();
    SceneObject* other = tw->CreateObject("Other");
    other->SetPosition({10, 0, 0});  // apart: only the queued contact counts
    auto* otherBox = other->AddComponent<host::BoxCollider>();
    HitsTarget router;
    router.target = o;
    tw->PointerInput().SetRouter(&router);
    p->StartRoutine(NoteNextFrame());
    host::TimerOptions t;
    // Only the callback is set. With the other options at their defaults the timer completes
    // within the first step.
    t.onComplete = [] { Journal().push_back("timer"); };
    tw->Sched().StartTimer(p, std::move(t));
    tw.Post("GameEntry", "OnReport", "x");
    tw.PointerDown();
    tw->Triggers().Queue(box, otherBox);
    tw.Step();
    // Everything was set up before this one step, so the order shows the frame and not the calls
    // above: the contact was queued last yet comes before the tick, and the timer ends the list.
    EXPECT_EQ(Take(), (Lines{"message", "pointer", "start", "contact", "tick", "routine", "timer"}));
    // The router is a local, while the world belongs to the fixture and outlives this function;
    // leaving it set would keep a dangling pointer.
    tw->PointerInput().SetRouter(nullptr);
}

// Hides its own object from its enable hook, once armed (a panel that
// closes itself on opening).
class HidesOnEnable : public Probe {
public:
    bool armed = false;

protected:
    void OnEnable() override {
        Probe::OnEnable();
        if (!armed) return;
        // Disarmed before the object is hidden, so that the next activation goes through normally.
        armed = false;
        // Runs this component's own disable hook from inside its enable hook, while the outer
        // activation has not yet reached the later components.
        Object().SetActive(false);
    }
};

TEST_F(Lifecycle, EnableAndDisableHooksStayPairedWhenAHookFlipsItsObject) {
    SceneObject* o = tw->CreateObject("Panel");
    auto* a = o->AddComponent<HidesOnEnable>();
    a->label = "a";
    o->AddComponent<Probe>()->label = "b";
    o->SetActive(false);
    Take();
    // Armed only now, because the enable hook already ran once inside AddComponent and would have
    // hidden the panel during setup.
    a->armed = true;
    o->SetActive(true);
    // "b" never heard the enable of this activation, so it hears no disable.
    EXPECT_EQ(Take(), (Lines{"a:Enable", "a:Disable"}));
    EXPECT_FALSE(o->ActiveInHierarchy());
    o->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"a:Enable", "b:Enable"}));
}

}  // namespace
