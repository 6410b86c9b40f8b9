// Whole level runs on the real start scene: pieces spawned onto the belt,
// crushed by the hammer where the geometry makes them meet (no contact is
// queued by hand), poured into the cups and judged, driven only by pointer
// events at screen positions that the UI routes to the touch area or to a
// panel's button. Small tables of the tests' own keep these independent of
// the shipped balance; the last test plays level 1 of the shipped tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/event_center.h"
#include "framework/event_code.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/scene_control.h"
#include "host/core/scene.h"
#include "host/io/prefs.h"
#include "start_scene_fixture.h"

namespace {

using level_test::kBelowBelt;
using level_test::kCentre;
using level_test::kHudBack;
using level_test::StartSceneWorld;

constexpr const char* kWinLine = "<color=#00FF00>已达标胜利</color>";
constexpr const char* kLossLine = "<color=#FF0000>未达标失败</color>";

// Pieces of the shipped templates with outputs of the tests' own.
constexpr const char* kObjects = R"([
 {"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "240,196,80,255", "ObjectOutPut": 1, "ObjectInterval": 0.65},
 {"ObjectID": 20, "ObjectName": "muban", "ObjectFlowColor": "150,110,70,255", "ObjectOutPut": 0, "ObjectInterval": 0.6}
])";

struct Level {
    std::string objectPut = "1,20,1";
    std::string gapPut = "1,2,20";
    std::string cups = "cup30,cup30";
    int objectPutSum = 20;
    int smallPass = 3;    // pass capacity of "cup30"
    int largePass = 100;  // pass capacity of "cup35"
};

void UseLevel(StartSceneWorld& w, const Level& l) {
    w.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": ")" + l.cups +
                                  R"(", "BackgroundColor": "sky_morning", "ObjectPut": ")" + l.objectPut +
                                  R"(", "GapPut": ")" + l.gapPut +
                                  R"(", "CreateInterval": "0.5", "CupWaterColor": "247,171,53,255", "ObjectPutSum": )" +
                                  std::to_string(l.objectPutSum) + R"(, "FixedBonus": 100}])");
    w.Asset("ObjectInfo.json", kObjects);
    w.Asset("CupInfo.json", R"([
 {"CupID": "cup30", "CupModelType": "glass", "CupMaxCapacity": 50, "CupPassCapacity": )" +
                                std::to_string(l.smallPass) + R"(},
 {"CupID": "cup35", "CupModelType": "mug", "CupMaxCapacity": 120, "CupPassCapacity": )" +
                                std::to_string(l.largePass) + R"(}])");
}

class LevelRuns : public ::testing::Test {
protected:
    void SetUp() override {
        fw::EventCenter::AddListener(fw::EventCode::ObjPutFinish, fw::CallBack<>::Of([this] { ++putFinished; }));
    }
    // Steps until `done` holds (checked after every frame) or `seconds` of
    // game time have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = w.tw->Time() + seconds;
        while (w.tw->Time() < end) {
            w.tw.Step();
            if (done()) return true;
        }
        return false;
    }
    void Hold(host::Vec2 at = kBelowBelt) { w.tw.PointerDown(at); }
    void Release(host::Vec2 at = kBelowBelt) { w.tw.PointerUp(at); }
    std::size_t InfoCount(const std::string& text) { return w.Count(w.tw.Infos(), text); }

    StartSceneWorld w;
    int putFinished = 0;
};

TEST_F(LevelRuns, HoldingTheHammerWinsOnTheLastCupAndNothingFollows) {
    UseLevel(w, {});
    w.Build();
    w.PressStart();
    Hold();
    ASSERT_TRUE(RunUntil([&] { return w.Open("PopFullPanel"); }, 60)) << "no win";
    EXPECT_EQ(InfoCount(kWinLine), 1u);
    EXPECT_EQ(InfoCount("换杯 0"), 1u);
    EXPECT_FALSE(w.Open("GamePanel"));
    Release();
    w.tw.Advance(30);
    EXPECT_EQ(putFinished, 0);
    EXPECT_EQ(InfoCount(kWinLine), 1u);
    EXPECT_EQ(InfoCount(kLossLine), 0u);
    EXPECT_FALSE(w.Open("PopUnFullPanel"));
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

TEST_F(LevelRuns, AnUntouchedRunIsLostOnTheFirstOfThreeCupsWithOnePopup) {
    Level l;
    l.objectPut = "1,6,1";
    l.objectPutSum = 6;
    l.cups = "cup35,cup30,cup30";
    UseLevel(w, l);
    w.Build();
    w.PressStart();
    ASSERT_TRUE(RunUntil([&] { return w.Open("PopUnFullPanel"); }, 60)) << "no loss";
    w.tw.Advance(2);
    EXPECT_EQ(putFinished, 1);
    EXPECT_EQ(InfoCount(kLossLine), 1u);
    EXPECT_EQ(w.Count(level_test::Journal(), "PopUnFullPanel create"), 1u);
    EXPECT_EQ(InfoCount("NotContains"), 0u);
    EXPECT_FALSE(w.Open("GamePanel"));
    EXPECT_FALSE(w.Open("PopFullPanel"));
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

// Holds the touch area for the first `holdSeconds` of the run, then lets go
// and runs on for 40 s (the supply ends meanwhile); the first cup's pours at
// the end. `watch` runs after every frame.
int PlayHoldingAtFirst(StartSceneWorld& w, double holdSeconds, const std::function<void()>& watch = {}) {
    w.Build();
    w.PressStart();
    w.tw.PointerDown(kBelowBelt);
    w.tw.Advance(holdSeconds);
    w.tw.PointerUp(kBelowBelt);
    const double end = w.tw->Time() + 40;
    while (w.tw->Time() < end) {
        w.tw.Step();
        if (watch) watch();
    }
    gameplay::CupControl* cup = w.Cup(0);
    return cup != nullptr ? cup->pourNum : -1;
}

gameplay::SceneControl& LevelControl(StartSceneWorld& w) {
    return *w.tw->Find("SceneControl")->GetComponent<gameplay::SceneControl>();
}

// The same play against a cup that cannot be filled: how many pours it
// makes, and whether the last one came from a stroke still running after
// the release (the run replays exactly: same seed, same input).
struct Probe {
    int pours = 0;
    bool lastAfterRelease = false;
};
Probe ProbeHoldingAtFirst(Level l, double holdSeconds) {
    Probe p;
    StartSceneWorld probe;
    l.cups = "cup35";
    l.largePass = 10000;
    UseLevel(probe, l);
    double lastPour = -1;
    fw::EventCenter::AddListener(fw::EventCode::PressYes, fw::CallBack<std::string>::Of([&](const std::string&) {
                                     lastPour = probe.tw->Time();
                                 }));
    p.pours = PlayHoldingAtFirst(probe, holdSeconds);
    // The run starts one frame after the start press's release; the hold began then.
    p.lastAfterRelease = lastPour > holdSeconds + 3.0 / 60;
    EXPECT_TRUE(probe.Open("PopUnFullPanel"));
    return p;
}

// A run whose supply ends while the current cup holds exactly its pass
// capacity (the stroke still running after the release pours last) gives no
// result, as the rules have it: the run goes on. The game then knows that it
// cannot be won any more, whether that cup is the last (exactly full is no
// win) or a full cup left unswapped (the screen is not touched again); the
// real HUD says so, and its notice button leaves as the back button does,
// writing nothing. One pour fewer needed, the same play wins and no notice
// shows.
struct DeadEndCase {
    const char* name;
    const char* cups;  // the first is "cup35", its pass capacity the probe's pours + passShift
    int passShift;
    bool won;  // else the dead end
};

class DeadEnd : public ::testing::TestWithParam<DeadEndCase> {};

TEST_P(DeadEnd, AtTheEndOfTheSupplyTheHudSaysWhetherTheRunCanStillBeWon) {
    const DeadEndCase& c = GetParam();
    Level l;
    l.objectPut = "1,12,1";
    l.objectPutSum = 12;
    // Released while a stroke is on its way down to a fruit (the gear table sets
    // the stroke's phase; the probe asserts that the last pour comes after it).
    constexpr double kHold = 6.5;
    const Probe probe = ProbeHoldingAtFirst(l, kHold);
    ASSERT_GT(probe.pours, 1) << "the hold crushed nothing";
    ASSERT_TRUE(probe.lastAfterRelease) << "the last pour came during the hold: the cup would be swapped";

    StartSceneWorld w;
    w.UseRealHud();
    int putFinished = 0;
    fw::EventCenter::AddListener(fw::EventCode::ObjPutFinish, fw::CallBack<>::Of([&putFinished] { ++putFinished; }));
    l.cups = c.cups;
    l.largePass = probe.pours + c.passShift;
    UseLevel(w, l);
    bool shownBeforeTheEnd = false, cannotBeWonBeforeTheEnd = false;
    const int pours = PlayHoldingAtFirst(w, kHold, [&] {
        if (putFinished > 0) return;
        cannotBeWonBeforeTheEnd |= LevelControl(w).RunCannotBeWon();
        shownBeforeTheEnd |= w.tw->Find("DeadEndBtn") != nullptr;
    });
    EXPECT_FALSE(cannotBeWonBeforeTheEnd);
    EXPECT_FALSE(shownBeforeTheEnd);
    EXPECT_EQ(pours, probe.pours);
    EXPECT_EQ(w.Open("PopFullPanel"), c.won);
    EXPECT_FALSE(w.Open("PopUnFullPanel"));
    EXPECT_EQ(w.Count(w.tw.Infos(), kLossLine), 0u);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
    if (c.won) {
        EXPECT_FALSE(LevelControl(w).RunCannotBeWon());
        return;
    }
    EXPECT_EQ(putFinished, 1);
    EXPECT_TRUE(LevelControl(w).RunCannotBeWon());
    ASSERT_TRUE(w.Open("GamePanel"));
    host::SceneObject* leave = w.tw->Find("GamePanel/DeadEnd/DeadEndBtn");
    ASSERT_NE(leave, nullptr) << "the HUD shows no dead-end notice";

    // Leaving by the notice is leaving by the back button: the main page on
    // Layer2, belt and cups cleared, no popup, nothing written.
    const std::string save = level_test::ReadText(w.tw.dataDir() / "PlayerInfo.xml");
    const int showId = host::prefs::GetInt("ShowId", 0);
    w.Tap(w.ScreenCentre(*leave));
    EXPECT_FALSE(w.Open("GamePanel"));
    ASSERT_TRUE(w.Open("MainPagePanel"));
    EXPECT_EQ(My::UI::UIMgr::Instance().GetPanel("MainPagePanel")->parentLayer, My::UI::UILayer::Layer2);
    EXPECT_FALSE(w.Open("PopFullPanel"));
    EXPECT_FALSE(w.Open("PopUnFullPanel"));
    EXPECT_EQ(w.Carrier()->ChildCount(), 0u);
    EXPECT_EQ(w.Cups()->ChildCount(), 0u);
    EXPECT_FALSE(LevelControl(w).RunCannotBeWon());
    w.tw.Advance(1);
    EXPECT_EQ(level_test::ReadText(w.tw.dataDir() / "PlayerInfo.xml"), save);
    EXPECT_EQ(host::prefs::GetInt("ShowId", 0), showId);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(LevelRuns, DeadEnd,
                         ::testing::Values(DeadEndCase{"TheLastCupExactlyFull", "cup35", 0, false},
                                           DeadEndCase{"AFullCupLeftUnswapped", "cup35,cup30", 0, false},
                                           DeadEndCase{"OnePourPastTheLastCupsCapacity", "cup35", -1, true}),
                         [](const ::testing::TestParamInfo<DeadEndCase>& i) { return std::string(i.param.name); });

TEST_F(LevelRuns, TheBackButtonMidRunClearsTheBeltAndTheCups) {
    UseLevel(w, {});
    w.Build();
    w.PressStart();
    Hold();
    w.tw.Advance(5);
    Release();
    w.tw.Step();
    ASSERT_GT(w.Carrier()->ChildCount(), 0u);
    ASSERT_EQ(w.Cups()->ChildCount(), 2u);
    w.Tap(kHudBack);
    EXPECT_EQ(w.Count(level_test::Journal(), "back"), 1u);
    EXPECT_EQ(w.Carrier()->ChildCount(), 0u);
    EXPECT_EQ(w.Cups()->ChildCount(), 0u);
    EXPECT_TRUE(w.Open("MainPagePanel"));
    EXPECT_EQ(My::UI::UIMgr::Instance().GetPanel("MainPagePanel")->parentLayer, My::UI::UILayer::Layer2);
    EXPECT_FALSE(w.Open("GamePanel"));
    auto* belt = w.tw->Find("Conveyor")->GetComponent<gameplay::ConveyorControl>();
    EXPECT_EQ(belt->Machine()->CurrentStateID(), fw::StateID::ConOffState);
    w.tw.Step();
    EXPECT_LT(w.Carrier()->LocalPosition().SqrMagnitude(), 1e-10f);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

// Listener counts of every event code.
std::array<std::size_t, 8> Listeners() {
    std::array<std::size_t, 8> n{};
    for (int code = 0; code < 8; ++code) n[code] = fw::EventCenter::ListenerCount(static_cast<fw::EventCode>(code));
    return n;
}

TEST_F(LevelRuns, ASecondWonRunStartsFromTheSameListenersAndObjects) {
    UseLevel(w, {});
    w.Build();
    const auto listeners = Listeners();
    const std::size_t objects = w.tw->ObjectCount();
    for (int run = 0; run < 2; ++run) {
        w.PressStart();
        Hold();
        ASSERT_TRUE(RunUntil([&] { return w.Open("PopFullPanel"); }, 60)) << "run " << run;
        Release();
        w.tw.Step();
        w.Tap(kCentre);  // the popup's back button
        w.tw.Step();
        EXPECT_EQ(Listeners(), listeners) << "run " << run;
        EXPECT_EQ(w.tw->ObjectCount(), objects) << "run " << run;
        EXPECT_TRUE(w.Open("MainPagePanel"));
    }
    EXPECT_EQ(InfoCount(kWinLine), 2u);
    EXPECT_EQ(InfoCount("NotContains"), 0u);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

// Two runs of the same length, each left by the HUD's back button: the pool
// makes as many pieces in the second as in the first (the carrier's children
// are the pool's instances: parked pieces stay under it until GameExit).
TEST_F(LevelRuns, ASecondRunMakesNoMorePiecesThanTheFirst) {
    Level l;
    l.objectPut = "1,40,1";
    l.objectPutSum = 40;
    l.cups = "cup35";
    UseLevel(w, l);
    w.Build();
    const auto listeners = Listeners();
    const std::size_t objects = w.tw->ObjectCount();
    std::array<std::size_t, 2> pieces{};
    for (int run = 0; run < 2; ++run) {
        w.PressStart();
        Hold();
        RunUntil(
            [&] {
                pieces[run] = std::max(pieces[run], w.Carrier()->ChildCount());
                return false;
            },
            25);
        Release();
        w.tw.Step();
        w.Tap(kHudBack);
        w.tw.Step();
        EXPECT_EQ(Listeners(), listeners) << "run " << run;
        EXPECT_EQ(w.tw->ObjectCount(), objects) << "run " << run;
    }
    EXPECT_GT(pieces[0], 0u);
    EXPECT_EQ(pieces[1], pieces[0]);
    EXPECT_EQ(w.Count(level_test::Journal(), "back"), 2u);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

// A simple player: holds the touch area unless an obstacle is about to pass
// under the hammer, and taps to move on when a full cup waits while it is
// not holding. Returns once a result popup is up, or after `seconds`.
void PlayBySimpleRule(StartSceneWorld& w, double seconds) {
    bool held = false;
    const double end = w.tw->Time() + seconds;
    while (w.tw->Time() < end && !w.Open("PopFullPanel") && !w.Open("PopUnFullPanel")) {
        bool obstacleNear = false;
        for (host::SceneObject* piece : w.Carrier()->Children()) {
            const float x = piece->Position().x;
            if (piece->ActiveInHierarchy() && piece->CompareTag("zhangai") && x > -0.6f && x < 1.3f) {
                obstacleNear = true;
            }
        }
        gameplay::CupControl* cup = w.CurrentCup();
        const bool full = cup != nullptr && cup->CupPassCapt > 0 && cup->pourNum >= cup->CupPassCapt;
        const bool hold = !obstacleNear || (full && !held);
        if (hold != held) {
            if (hold) {
                w.tw.PointerDown(kBelowBelt);
            } else {
                w.tw.PointerUp(kBelowBelt);
            }
            held = hold;
        }
        w.tw.Step();
    }
    if (held) w.tw.PointerUp(kBelowBelt);
}

// The shipped tables and geometry agree: level 1 is won by a player who
// holds the hammer over the fruit.
TEST(ShippedLevels, LevelOneIsWonByHoldingOverTheFruit) {
    StartSceneWorld w;
    w.Build();
    ASSERT_EQ(data::DataCenter::Instance().SceneId, "1");
    w.PressStart();
    PlayBySimpleRule(w, 200);
    EXPECT_TRUE(w.Open("PopFullPanel"));
    EXPECT_EQ(w.Count(w.tw.Infos(), kWinLine), 1u);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

}  // namespace
