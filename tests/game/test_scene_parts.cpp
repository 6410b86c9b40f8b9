// The scene parts of the belt and the hammer over the shipped assets, built
// through the game's catalogue: they instantiate without errors, the belt
// runs on GameEnter and the hammer announces gear 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_center.h"
#include "framework/callback.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "game/component_catalogue.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/hammer_control.h"
#include "host/testing/test_world.h"

namespace {

// Instantiates one scene part at a time, runs frames and inspects the objects by name, the state
// machines and the broadcasts that result. The constructor clears the static state, registers the
// components and creates the DataCenter object, in that order, so every test starts with all three
// done. Clearing again in the destructor keeps listeners and the long-press flag from reaching the
// next test.
class SceneParts : public ::testing::Test {
protected:
    SceneParts() {
        Reset();
        game::RegisterGameComponents();
        tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
    }
    ~SceneParts() override { Reset(); }
    static void Reset() {
        fw::ResetForTests();
        data::ClearAllHolders();
        data::DataCenter::ResetForTests();
        gameplay::HammerControl::isLongPress = false;
    }
    host::testing::TestWorld tw;
};

TEST_F(SceneParts, TheBeltPartRunsOnGameEnter) {
    tw->Instantiate("Scenes/Parts/Belt");
    tw.Step();
    // A broadcast reaches only listeners already registered, so the part is created and stepped
    // once before it.
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, "进入游戏");
    tw.Step(30);
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
    // The belt travels towards negative x. The position is checked as well as the state below, and
    // as a bound, not an exact distance.
    EXPECT_LT(tw->Find("ConveyorEnity")->Position().x, -0.4f);
    auto* belt = tw->Find("Conveyor")->GetComponent<gameplay::ConveyorControl>();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), fw::StateID::ConOnState);
}

TEST_F(SceneParts, TheHammerPartAnnouncesGearOneAndFindsItsSplashAndTouchArea) {
    std::vector<std::string> gears;
    // Registered before the hammer exists, since an announcement made during its creation or first
    // frame would otherwise be missed.
    fw::EventCenter::AddListener(fw::EventCode::ShowGear,
                                 fw::CallBack<std::string>::Of([&gears](const std::string& g) { gears.push_back(g); }));
    tw->Instantiate("Scenes/Parts/Hammer");
    tw.Step();
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
    auto* hammer = tw->Find("Hammer")->GetComponent<gameplay::HammerControl>();
    ASSERT_NE(hammer, nullptr);
    // Comparing the whole list also pins the number of announcements: a repeated "1" would fail as
    // surely as another gear.
    EXPECT_EQ(gears, std::vector<std::string>{"1"});
    EXPECT_TRUE(hammer->BoLangAniObj);
    EXPECT_TRUE(hammer->TouchArea);
    EXPECT_EQ(hammer->Machine()->CurrentStateID(), fw::StateID::HamStayState);
}

}  // namespace
