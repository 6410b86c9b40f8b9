// The drawing pass on a full belt of the real start scene: the list built
// with the kept subtree boxes (off-screen pieces passed over unvisited) is
// the list built by visiting and culling every renderer, item for item, in
// every frame of a long run - pieces placed, parked at the belt's end and
// taken again, crushed pieces squashed by their animation, labels hung on
// pieces, the hammer striking, obstacles shaking the view, cups pouring.
#include <gtest/gtest.h>

#include <string>

#include "host/draw/draw_system.h"
#include "host/testing/draw_lists.h"
#include "start_scene_fixture.h"

namespace {

using level_test::kBelowBelt;
using level_test::StartSceneWorld;

TEST(LevelDrawing, AFullBeltDrawsTheSameWithKeptBoxesAsRendererByRenderer) {
    StartSceneWorld w;
    // Long fruit runs, boards and rocks close together: the belt fills and
    // keeps moving pieces on and off the screen.
    w.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": "cup100", "BackgroundColor":
        "sky_morning", "ObjectPut": "40,5,1,40,5,3,4,1,21", "GapPut": "80,1,20", "CreateInterval": "0.2",
        "CupWaterColor": "247,171,53,255", "ObjectPutSum": 400, "FixedBonus": 100}])");
    w.Asset("CupInfo.json", R"([{"CupID": "cup100", "CupModelType": "jug", "CupMaxCapacity": 100000,
        "CupPassCapacity": 90000}])");
    w.Build();
    w.PressStart();
    host::DrawSystem& draw = host::DrawSystem::Of(w.tw.world());
    host::DrawList fast, reference;
    std::size_t framesSkipping = 0, mostSkipped = 0, mostCommands = 0;
    std::string report;
    for (int frame = 0; frame < 60 * 45; ++frame) {
        // Held for four seconds in every five: strikes, and pieces passing by whole.
        if (frame % 300 == 0) w.tw.PointerDown(kBelowBelt);
        if (frame % 300 == 240) w.tw.PointerUp(kBelowBelt);
        w.tw->Step(w.tw.dt());
        draw.SetKeepBounds(true);
        draw.Build(fast);
        const std::size_t skipped = draw.LastStats().skipped;
        draw.SetKeepBounds(false);
        draw.Build(reference);
        const std::string difference = host::testing::DrawListDifference(fast, reference);
        if (!difference.empty() && report.size() < 2000)
            report += "frame " + std::to_string(frame) + ": " + difference + "\n";
        framesSkipping += skipped > 0 ? 1 : 0;
        mostSkipped = std::max(mostSkipped, skipped);
        mostCommands = std::max(mostCommands, fast.Size());
    }
    EXPECT_EQ(report, "");
    // The kept boxes were in play: most frames passed over whole pieces.
    EXPECT_GT(framesSkipping, 60u * 40);
    EXPECT_GT(mostSkipped, 100u);
    EXPECT_GT(mostCommands, 20u);
    EXPECT_FALSE(w.Open("PopFullPanel"));
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

}  // namespace
