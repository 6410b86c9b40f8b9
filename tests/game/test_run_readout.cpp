// The HUD's readout on the real start scene with a level of two small cups: the
// cup line and bar follow the current cup's pour against its pass capacity,
// the gear caption follows the hammer's gear, the line under them says what
// the belt's numbers are and, while a full cup waits for a touch, what the
// touch does; the next cup's number follows the touch.
#include "game/run_readout.h"

#include <gtest/gtest.h>

#include <string>

#include "game/start_scene_fixture.h"
#include "gameplay/cup_control.h"

namespace {

using level_test::kBelowBelt;
using level_test::StartSceneWorld;

game::RunReadout* ReadoutOf(StartSceneWorld& w) {
    host::SceneObject* o = w.tw->Find("GameSounds");
    return o != nullptr ? o->GetComponent<game::RunReadout>() : nullptr;
}

}  // namespace

TEST(RunReadout, TheCupLineBarAndGearFollowTheRun) {
    StartSceneWorld w;
    w.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": "cup30,cup35", "BackgroundColor":
        "sky_morning", "ObjectPut": "20,5,1,20,5,3", "GapPut": "40,1,20", "CreateInterval": "0.5",
        "CupWaterColor": "247,171,53,255", "ObjectPutSum": 200, "FixedBonus": 100}])");
    w.Asset("CupInfo.json", R"([{"CupID": "cup30", "CupModelType": "glass", "CupMaxCapacity": 12, "CupPassCapacity": 6},
        {"CupID": "cup35", "CupModelType": "mug", "CupMaxCapacity": 20, "CupPassCapacity": 10}])");
    w.Build();
    game::RunReadout* r = ReadoutOf(w);
    ASSERT_NE(r, nullptr);
    w.PressStart();
    w.tw.Step();
    const std::size_t cups = w.Cups()->ChildCount();
    ASSERT_EQ(cups, 2u);
    EXPECT_EQ(r->CupText(), "Cup 1 of " + std::to_string(cups));
    EXPECT_EQ(r->NoteText(), game::RunReadout::kPiecesNote);
    EXPECT_EQ(r->Gear(), 1);
    w.tw.PointerDown(kBelowBelt);
    bool sawWaiting = false, sawNextCup = false, checkedFill = false;
    std::string lastFill;
    for (int i = 0; i < 60 * 90 && w.Open("GamePanel"); ++i) {
        w.tw.Step();
        gameplay::CupControl* cup = w.CurrentCup();
        if (cup == nullptr || !w.Open("GamePanel")) break;
        const std::string fill = std::to_string(cup->pourNum) + " / " + std::to_string(cup->CupPassCapt);
        // The readout ticks before the cups in a frame: it shows a change one
        // frame later, so it is checked once the cup has held still a frame.
        if (fill == lastFill) {
            ASSERT_EQ(r->FillText(), fill) << "frame " << i;
        }
        lastFill = fill;
        if (cup->pourNum > 0 && cup->pourNum < cup->CupPassCapt) {
            EXPECT_NEAR(r->FillFraction(), static_cast<float>(cup->pourNum) / static_cast<float>(cup->CupPassCapt),
                        1e-6f);
            checkedFill = true;
        }
        sawWaiting = sawWaiting || r->NoteText() == game::RunReadout::kFullNote;
        sawNextCup = sawNextCup || r->CupText() == "Cup 2 of " + std::to_string(cups);
    }
    EXPECT_TRUE(checkedFill);
    EXPECT_GT(r->Gear(), 1) << "a long hold raises the gear";
    EXPECT_TRUE(sawWaiting) << "a full cup waiting for the touch says what the touch does";
    EXPECT_TRUE(sawNextCup);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}
