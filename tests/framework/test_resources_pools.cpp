// Resources, pools and routines over a test world with templates written to
// a temporary asset root.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/coroutine_mgr.h"
#include "framework/extensions.h"
#include "framework/pool.h"
#include "framework/res_mgr.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"

namespace {

using fw::PoolManager;
using fw::PoolType;
using host::Vec3;

// Runs the pools, the resource manager, named routines and small component helpers in a test world
// whose templates are files written by the fixtures. Pool tests follow a piece from its first load
// through parking to reuse, including pieces that were destroyed or could not be loaded. Time
// passes when a test calls Step or Advance, and that is what lets delays, timers and destructions
// take effect. Failures reported through the log are read back from the world's error list, while
// direct ones are expected as exceptions.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Position and scale differ from the origin and unit scale, so the reset done by the pool
        // is visible in an instance.
        tw.Asset("Prefabs/Objects/apple.tpl.json",
                 R"({"name": "apple", "position": [1, 2, 3], "scale": [2, 2, 2],
                     "children": [{"name": "apple_base"}]})");
        tw.Asset("Prefabs/Objects/note.txt", "not a template");
        tw.Asset("Test/probe.tpl.json", R"({"name": "probe"})");
    }
    PoolManager& pools() { return PoolManager::GetInstance(); }

    host::testing::TestWorld tw;
};

TEST_F(PoolTest, ANewNameLoadsOnceAndNamesTheInstanceExactly) {
    host::SceneObject* first = pools().GetFruitObject("apple");
    ASSERT_NE(first, nullptr);
    // The name has to match the request without any suffix: RecycleObj is given no name, yet a
    // parked piece is found again under "apple".
    EXPECT_EQ(first->Name(), "apple");
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(first->ChildCount(), 1u);
    // The cached template was reset to the origin with unit scale.
    EXPECT_EQ(first->LocalPosition(), Vec3::Zero());
    EXPECT_EQ(first->LocalScale(), Vec3::One());

    // Gone from storage and from the resource cache: the pool still has it.
    std::filesystem::remove(host::Resources::Root() / "Prefabs/Objects/apple.tpl.json");
    host::Resources::ClearCache();
    host::SceneObject* second = pools().GetFruitObject("apple");
    ASSERT_NE(second, nullptr);
    // The first piece was never recycled, so the pool has nothing parked and must build another
    // one.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Name(), "apple");
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(PoolTest, FailedLoadsLogOnceAndStayCached) {
    EXPECT_EQ(pools().GetFruitObject("pear"), nullptr);
    EXPECT_EQ(pools().GetFruitObject("pear"), nullptr);
    // The file exists but is plain text, so loading succeeds and instantiating fails, which gives
    // a different message from the missing pear.
    EXPECT_EQ(pools().GetFruitObject("note"), nullptr);
    tw.Asset("Prefabs/Objects/pear.tpl.json", R"({"name": "pear"})");
    EXPECT_EQ(pools().GetFruitObject("pear"), nullptr);  // no new attempt
    // An empty prefix with an empty name makes an empty path, which is reported with a message of
    // its own.
    fw::Pool unnamed("");
    EXPECT_EQ(unnamed.GetObj(""), nullptr);
    // Five failed requests leave three lines, because the repeated requests for pear find the
    // cached failure and log nothing.
    EXPECT_EQ(tw.Errors(),
              (std::vector<std::string>{"加载 PathName 未成功！！Prefabs/Objects/pear",
                                        "实例化 PathName 未成功！！Prefabs/Objects/note", "无效的PathName！！"}));
}

// A template that loads but whose instance cannot be built (here a component
// type nobody registered) is reported like one that cannot be instantiated,
// once, and then stays cached as failed.
TEST_F(PoolTest, ATemplateThatCannotBeBuiltLogsOnceAndStaysCachedAsFailed) {
    tw.Asset("Prefabs/Objects/broken.tpl.json", R"({"name": "broken", "components": [{"type": "NoSuchType"}]})");
    EXPECT_EQ(pools().GetFruitObject("broken"), nullptr);
    EXPECT_EQ(pools().GetFruitObject("broken"), nullptr);
    EXPECT_EQ(tw.Errors(), std::vector<std::string>{"实例化 PathName 未成功！！Prefabs/Objects/broken"});
    EXPECT_EQ(tw->Find("broken"), nullptr) << "nothing half-built is left";
}

// A crushed obstacle is retagged "objUsed"; parked and taken again, it is an
// obstacle once more, as its template says.
TEST_F(PoolTest, AReusedPieceGetsItsTemplatesTagBack) {
    tw.Asset("Prefabs/Objects/rock.tpl.json", R"({"name": "rock", "tag": "zhangai"})");
    host::SceneObject* rock = pools().GetFruitObject("rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->Tag(), "zhangai");
    rock->SetTag("objUsed");
    pools().RecycleObj(rock, PoolType::Fruit);
    // The same pointer must come back: a fresh instance would leave rock parked with the tag
    // "objUsed".
    ASSERT_EQ(pools().GetFruitObject("rock"), rock);
    EXPECT_EQ(rock->Tag(), "zhangai");
}

TEST_F(PoolTest, RecycleThenReuseTheSamePieceWhereItWasParked) {
    host::SceneObject* carrier = tw->CreateObject("ConveyorEnity");
    host::SceneObject* piece = pools().GetFruitObject("apple");
    piece->SetParent(carrier, false);
    piece->SetLocalPosition({4, 0, 0});
    // Parking switches the piece off but leaves it under its parent, and reuse switches it on at
    // the same (4, 0, 0). Code that takes a piece from the pool must therefore place it itself.
    pools().RecycleObj(piece, PoolType::Fruit);
    EXPECT_FALSE(piece->ActiveSelf());
    EXPECT_EQ(piece->Parent(), carrier);

    EXPECT_EQ(pools().GetFruitObject("apple"), piece);
    EXPECT_TRUE(piece->ActiveSelf());
    EXPECT_EQ(piece->Parent(), carrier);
    EXPECT_EQ(piece->LocalPosition(), Vec3(4, 0, 0));

    pools().RecycleObj(piece, PoolType::Fruit);
    pools().RecycleObj(piece, PoolType::Fruit);  // listed twice, unchecked
    // The pool does not look for duplicates, so one object now fills two entries. Callers must
    // recycle a piece once for each time they take it.
    EXPECT_EQ(pools().FruitPool().ParkedCount("apple"), 2u);
}

TEST_F(PoolTest, ADestroyedParkedPieceIsDroppedOnePerRequest) {
    host::SceneObject* a = pools().GetFruitObject("apple");
    host::SceneObject* b = pools().GetFruitObject("apple");
    pools().RecycleObj(a, PoolType::Fruit);
    pools().RecycleObj(b, PoolType::Fruit);
    tw->Destroy(a);
    tw->Destroy(b);
    // The frame completes the destruction, while the pool still lists both pieces as parked.
    tw.Step();
    host::SceneObject* fresh = pools().GetFruitObject("apple");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->ActiveSelf());
    // Two dead entries were parked. The request dropped one of them and built a fresh piece rather
    // than trying the next entry, so 2 - 1 = 1 remains.
    EXPECT_EQ(pools().FruitPool().ParkedCount("apple"), 1u);
}

TEST_F(PoolTest, PoolTypesAndPrefixes) {
    EXPECT_EQ(pools().TestPool().PathFile(), "Test/");
    EXPECT_EQ(pools().FruitPool().PathFile(), "Prefabs/Objects/");
    host::SceneObject* probe = pools().GetObject("probe", PoolType::Test);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(pools().GetObject("apple", PoolType::Test), nullptr);  // not under "Test/"

    // A value that selects neither pool: GetObject answers null, and RecycleObj leaves the piece
    // active and parks it nowhere.
    const auto other = static_cast<PoolType>(2);
    EXPECT_EQ(pools().GetObject("apple", other), nullptr);
    pools().RecycleObj(probe, other);
    EXPECT_TRUE(probe->ActiveSelf());
    EXPECT_EQ(pools().TestPool().ParkedCount("probe"), 0u);
    EXPECT_EQ(&PoolManager::GetInstance(), &pools());
}

class ResMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The position and the quarter turn make it visible whether an instance keeps the
        // template's placement or receives another.
        tw.Asset("UI/Panel.tpl.json", R"({"name": "Panel", "position": [1, 2, 3], "rotation": [0, 90, 0]})");
    }
    host::testing::TestWorld tw;
};

TEST_F(ResMgrTest, InstanceSceneObject) {
    auto& res = fw::ResMgr::Instance();
    host::SceneObject* at = res.InstanceSceneObject("UI/Panel");
    EXPECT_EQ(at->Name(), "Panel");
    EXPECT_EQ(at->Position(), Vec3(1, 2, 3));
    EXPECT_EQ(at->Parent(), nullptr);

    host::SceneObject* placed = res.InstanceSceneObject("UI/Panel", Vec3(5, 6, 7));
    EXPECT_EQ(placed->Position(), Vec3(5, 6, 7));
    // The overload with a position also sets the identity rotation, so the template's 90 degrees
    // are not carried over.
    EXPECT_EQ(placed->Rotation(), host::Quat::Identity());
    // The cached template kept its own placement.
    EXPECT_EQ(res.InstanceSceneObject("UI/Panel")->Position(), Vec3(1, 2, 3));

    const std::size_t before = tw->ObjectCount();
    EXPECT_THROW(res.InstanceSceneObject("UI/Missing"), host::GameError);
    EXPECT_THROW(res.InstanceSceneObject("UI/Missing", Vec3()), host::GameError);
    // A failed load must throw before anything is added to the world, so the count is the same
    // after both attempts.
    EXPECT_EQ(tw->ObjectCount(), before);

    res.ReleaseSceneOject(at);
    tw.Step();
    // Three panels were made. With the first one released, the lookup gives the earlier of the two
    // that remain.
    EXPECT_EQ(tw->Find("Panel"), placed);
}

TEST_F(ResMgrTest, AsyncInstanceAfterTheDelayOnTheRunner) {
    std::vector<host::SceneObject*> made;
    fw::ResMgr::Instance().InstanceSceneObjectAsync(0.5f, "UI/Panel", [&](host::SceneObject* o) { made.push_back(o); });
    // A null callback is accepted: the error count at the end of this test shows that it raises
    // nothing.
    fw::ResMgr::Instance().InstanceSceneObjectAsync(0.f, "UI/Panel", nullptr);
    // The object that runs the routines was not created by this test; it appears once a delayed
    // instance has been requested.
    host::SceneObject* runner = tw->Find("CoroutineMgr");
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->KeepOnLoad());
    EXPECT_NE(runner->GetComponent<fw::MyGame>(), nullptr);

    tw.Step(29);  // 1/60 s frames: the half second ends with frame 30
    EXPECT_TRUE(made.empty());
    tw.Step();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Name(), "Panel");

    // The template is looked up after the delay, inside the routine, so the failure cannot reach
    // this caller as an exception. It ends up in the world's error list instead.
    fw::ResMgr::Instance().InstanceSceneObjectAsync(0.f, "UI/Missing", nullptr);
    tw.Step(2);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("no template at \"UI/Missing\""), std::string::npos) << tw.Errors()[0];
}

// The destructor writes the "end" line, so a local Probe shows when the frame of a routine is
// destroyed, even if the routine never returns.
struct Probe {
    std::vector<std::string>* out;
    std::string name;
    ~Probe() { out->push_back("end " + name); }
};

// Takes the name by value so that the routine's frame owns a copy, but keeps a bare pointer to the
// output, which must outlive the routine. The loop has no exit, so the routine ends only by being
// stopped or destroyed with its world.
host::Routine Ticking(std::vector<std::string>* out, std::string name) {
    Probe p{out, name};
    out->push_back("start " + name);
    for (;;) co_await host::WaitSeconds(10);
}

TEST(CoroutineMgr, NamedRoutinesRestartAndStop) {
    std::vector<std::string> out;  // outlives the world: routine locals end with it
    host::testing::TestWorld tw;
    using fw::CoroutineMgr;
    const host::RoutineHandle first = CoroutineMgr::Start("spin", Ticking(&out, "a"));
    const host::RoutineHandle second = CoroutineMgr::Start("spin", Ticking(&out, "b"));
    // The second routine object exists before Start is called, yet "start b" comes after "end a".
    // A routine's body therefore waits for Start, which first ends the old routine of that name
    // and then runs the new one up to its first wait, without a Step.
    EXPECT_EQ(out, (std::vector<std::string>{"start a", "end a", "start b"}));
    EXPECT_FALSE(CoroutineMgr::Instance().Runner()->IsRoutineRunning(first));
    EXPECT_TRUE(CoroutineMgr::Instance().Runner()->IsRoutineRunning(second));
    EXPECT_EQ(CoroutineMgr::Instance().Recorded("spin"), second);

    CoroutineMgr::Stop("nothing");  // not recorded: nothing happens
    CoroutineMgr::Stop("spin");
    EXPECT_EQ(out.back(), "end b");
    EXPECT_FALSE(CoroutineMgr::Instance().Recorded("spin"));

    const host::RoutineHandle unnamed = CoroutineMgr::Start(Ticking(&out, "c"));
    CoroutineMgr::Stop("spin");
    // A routine started without a name is not recorded, so stopping "spin" cannot touch it. It can
    // be followed through its handle alone.
    EXPECT_TRUE(CoroutineMgr::Instance().Runner()->IsRoutineRunning(unnamed));
    EXPECT_EQ(tw->FindAllWithTag("Untagged").size(), 1u);  // one runner object only
}

TEST(CoroutineMgr, DelayCallRunsTheActionOnceAfterTheDelay) {
    host::testing::TestWorld tw(0.1);
    int calls = 0;
    fw::CoroutineMgr::Start("delay", fw::CoroutineMgr::DelayCall(2, [&calls] { ++calls; }));
    // With frames of 0.1 s this makes 19 frames, just short of the delay of 2 s. The next Step
    // reaches it.
    tw.Advance(1.9);
    EXPECT_EQ(calls, 0);
    tw.Step();
    EXPECT_EQ(calls, 1);
    tw.Advance(5);
    EXPECT_EQ(calls, 1);
    // A recorded routine that finished stays recorded until stopped.
    EXPECT_TRUE(fw::CoroutineMgr::Instance().Recorded("delay"));
    // DelayCall alone starts nothing.
    host::Routine idle = fw::CoroutineMgr::DelayCall(0, [&calls] { ++calls; });
    tw.Step(3);
    EXPECT_EQ(calls, 1);
}

// An empty component that gives the timers something to be bound to.
class Owner : public host::Component {};

TEST(Extensions, AttachTimerIsBoundToItsComponent) {
    host::testing::TestWorld tw(0.1);
    auto* kept = tw->CreateObject("kept")->AddComponent<Owner>();
    auto* gone = tw->CreateObject("gone")->AddComponent<Owner>();
    int done = 0, goneDone = 0;
    // Starts below zero, so a value above zero proves that the update callback ran.
    float lastUpdate = -1;
    const host::TimerHandle t = fw::TimerExtensions::AttachTimer(
        kept, 0.5f, [&done] { ++done; }, [&lastUpdate](float e) { lastUpdate = e; });
    fw::TimerExtensions::AttachTimer(gone, 0.5f, [&goneDone] { ++goneDone; });
    // Destroyed before its 0.5 s are over, so its timer must never complete, although the world
    // runs on to 1.0 s.
    tw->Destroy(&gone->Object());
    tw.Advance(1.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(goneDone, 0);
    EXPECT_GT(lastUpdate, 0.f);
    EXPECT_TRUE(t.IsDone());
}

TEST(Extensions, AddLocalPositionY) {
    host::testing::TestWorld tw;
    host::SceneObject* o = tw->CreateObject("o");
    o->SetLocalPosition({1, 2, 3});
    fw::AddLocalPositionY(o, -0.5f);
    // The offset is added to the height, 2 - 0.5 = 1.5, and x and z keep their values.
    EXPECT_EQ(o->LocalPosition(), Vec3(1, 1.5f, 3));
    EXPECT_THROW(fw::AddLocalPositionY(nullptr, 1.f), host::GameError);
}

}  // namespace
