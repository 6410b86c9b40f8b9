// The game layer's catalogue and a start scene over the shipped assets: the
// data center loads the real content on a first run, the platform entry
// publishes its component, and a simulated rewarded video pays back through
// the runtime's timer — the pieces of the runtime, framework, data and
// platform working together in one world.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_center.h"
#include "data/file_operate.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "game/component_catalogue.h"
#include "host/testing/test_world.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"

namespace {

const char* kStartScene = R"({"name": "Start", "children": [
    {"name": "Main Camera", "components": [{"type": "Camera"}]},
    {"name": "DataCenter", "components": [{"type": "DataCenter"}]},
    {"name": "GameEntry", "components": [{"type": "GameEntry"}],
     "children": [{"name": "Platform", "components": [{"type": "PlatformComponent"}]}]}]})";

class StartScene : public ::testing::Test {
protected:
    StartScene() {
        Reset();
        game::RegisterGameComponents();
    }
    ~StartScene() override { Reset(); }
    // These holders are static and outlive a test, so they are cleared on both sides of it. As tw
    // is a member, the constructor body runs after the world is made and the destructor body
    // before it goes, so both resets happen while the world exists.
    static void Reset() {
        fw::ResetForTests();
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
        platform::GameEntry::ResetForTests();
    }
    host::testing::TestWorld tw;
};

TEST_F(StartScene, FirstRunCreatesSavesAndPublishesTheDataCenterAndPlatform) {
    int refreshes = 0;
    auto listener = fw::CallBack<>::Of([&refreshes] { ++refreshes; });
    // The listener goes in before the scene is made; added later, it would miss a refresh
    // broadcast while the data center loads.
    fw::EventCenter::AddListener(fw::EventCode::RefreshAllData, listener);
    tw.Instantiate(kStartScene, "Scenes/Start");
    EXPECT_TRUE(tw.Errors().empty()) << (tw.Errors().empty() ? "" : tw.Errors().front());
    EXPECT_TRUE(std::filesystem::exists(tw.dataDir() / "PlayerInfo.xml"));
    EXPECT_TRUE(std::filesystem::exists(tw.dataDir() / "GoodsInfo.xml"));
    data::DataCenter& dc = data::DataCenter::Instance();
    EXPECT_EQ(dc.SceneId, "1");
    EXPECT_FALSE(dc.ObjectPut.empty());
    EXPECT_GE(refreshes, 1);
    ASSERT_NE(platform::GameEntry::PlatformOrNull(), nullptr);
    EXPECT_NE(platform::GameEntry::UICamera(), nullptr);
    // The callback holds a reference to the local counter, so it is taken out before that counter
    // leaves scope.
    fw::EventCenter::RemoveListener(fw::EventCode::RefreshAllData, listener);
}

TEST_F(StartScene, SimulatedRewardedVideoReportsSuccessHalfASecondLater) {
    tw.Instantiate(kStartScene, "Scenes/Start");
    platform::PlatformComponent* pc = &platform::GameEntry::Platform();
    int paid = 0;
    pc->ShowVideo(platform::AdCallBack::Of([&paid](int, platform::CallBackStatus s) {
        if (s == platform::CallBackStatus::CALL_SUCCESS) ++paid;
    }));
    // The two advances straddle the half second: 0.4 s is still short of it, and 0.4 + 0.2 = 0.6 s
    // is past it.
    tw.Advance(0.4);
    EXPECT_EQ(paid, 0);
    tw.Advance(0.2);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(StartScene, SecondRunReadsTheSavesItWrote) {
    tw.Instantiate(kStartScene, "Scenes/Start");
    data::DataCenter::Instance().PlayerInfoGoldAddUpdate(250);
    // The same tw serves both runs, so the second scene finds the files the first one wrote.
    // Stepping a frame gives the destroy time to take effect before the statics are cleared.
    tw->Destroy(tw->Find("Start"));
    tw.Step();
    Reset();
    // Registered again after the reset, in the same order as in the constructor.
    game::RegisterGameComponents();
    tw.Instantiate(kStartScene, "Scenes/Start");
    EXPECT_EQ(data::DataCenter::Instance().Gold, 250);
}

}  // namespace
