// Heap allocations of the frames of a level run on the real start scene.
// Once the pool holds a parked piece for every placement and the run's
// one-time set-ups are behind it, the frames of a long press (the hammer
// striking, the gesture logging a line every frame, placements, pours, the
// belt, the cups, the UI) allocate nothing, also those that hang a number
// label on a piece (its digits are new objects: the runtime makes them in the
// memory of destroyed ones). A run whose pool warms up by
// itself (pieces coming back from the belt's end) still makes pieces now and
// then: the belt of such a level keeps growing; bench/game/bench_level.cpp
// counts both cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/scene_control.h"
#include "host/testing/alloc_counter.h"
#include "start_scene_fixture.h"

namespace {

using level_test::kBelowBelt;
using level_test::StartSceneWorld;

// Labels on the belt's active pieces ("numParent" is a label's name).
int LabelsOnTheBelt(host::SceneObject* carrier) {
    int n = 0;
    for (host::SceneObject* p : carrier->Children()) {
        if (p->ActiveSelf() && p->ChildCount() > 0 && p->Child(p->ChildCount() - 1)->Name() == "numParent") ++n;
    }
    return n;
}

// The carrier-local x of the piece placed last (placements go right).
float LastPlacedX(host::SceneObject* carrier) {
    float x = -1e9f;
    for (host::SceneObject* p : carrier->Children()) {
        if (p->ActiveSelf()) x = std::max(x, p->LocalPosition().x);
    }
    return x;
}

TEST(LevelAllocations, FramesOfALongPressWithoutAPlacementOrAPourAlmostNeverAllocate) {
    StartSceneWorld w;
    w.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": "cup100", "BackgroundColor":
        "sky_morning", "ObjectPut": "20,5,1,20,5,3", "GapPut": "40,1,20", "CreateInterval": "0.5",
        "CupWaterColor": "247,171,53,255", "ObjectPutSum": 200, "FixedBonus": 100}])");
    w.Build();
    w.PressStart();
    w.tw.PointerDown(kBelowBelt);
    w.tw.Advance(15);  // pieces parked at "Limit" and taken again: the pools are warm
    ASSERT_FALSE(w.Open("PopFullPanel"));
    ASSERT_FALSE(w.Open("PopUnFullPanel"));
    w.tw.log().lines.reserve(w.tw.log().lines.size() + 4096);  // the test's own capture stays out of the count
    const int poursBefore = w.Cup(0)->pourNum;
    std::vector<std::size_t> allocations;
    std::vector<bool> quiet;
    host::testing::AllocationCounter count;
    for (int frame = 0; frame < 600; ++frame) {
        const float placedBefore = LastPlacedX(w.Carrier());
        const int poursBefore = w.Cup(0)->pourNum;
        count.Reset();
        w.tw->Step(w.tw.dt());
        allocations.push_back(count.Allocations());
        quiet.push_back(LastPlacedX(w.Carrier()) == placedBefore && w.Cup(0)->pourNum == poursBefore);
    }
    std::string report;
    std::size_t quietFrames = 0;
    for (std::size_t i = 0; i < allocations.size(); ++i) {
        if (!quiet[i]) continue;
        ++quietFrames;
        if (allocations[i] != 0) report += " frame " + std::to_string(i) + ": " + std::to_string(allocations[i]);
    }
    // NOTE: not 0 in every such frame here: the pool warms up by itself, so
    // the lists that grow with the belt (the parked lists, the carrier's
    // children, the trigger lists) still grow now and then; the warm case is
    // pinned at 0 by the next test.
    std::size_t allocating = 0;
    for (std::size_t i = 0; i < allocations.size(); ++i) allocating += quiet[i] && allocations[i] != 0 ? 1 : 0;
    EXPECT_LE(allocating * 100, quietFrames) << report;
    EXPECT_GT(quietFrames, 400u);
    EXPECT_GT(w.Cup(0)->pourNum, poursBefore);  // the measured frames did crush and pour
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

// The pool holding a piece for every placement of the plan (as it does once
// pieces come back from the belt's end; here made before the run), the digit
// templates loaded (as a run's first labels load them) and the run's one-time
// set-ups behind it (the first 10 s: the first strike, pour and gear change
// make a cup's own material copies, a routine frame of the hammer's timer, the
// gear rows' lists): then through 40 s of a long press (the hammer striking,
// the gesture logging a line every frame, placements, pours, the belt, the
// cups) no frame allocates, not even one that hangs a number label on a piece
// (one placement in 50: its digits are new objects, made in recycled memory).
void ExpectNoWarmFrameAllocates(bool digitsLoadedBefore) {
    StartSceneWorld w;
    w.Asset("SceneInfo.json", R"([{"ScenesID": 1, "ConveyorID": "1", "CupIDs": "cup100", "BackgroundColor":
        "sky_morning", "ObjectPut": "20,5,1,20,5,3", "GapPut": "40,1,20", "CreateInterval": "0.5",
        "CupWaterColor": "247,171,53,255", "ObjectPutSum": 200, "FixedBonus": 100}])");
    w.Build();
    // The plan's pieces: 100 "apple" (id 1), 100 "strawberry" (id 3), 40 "muban" (id 20).
    ASSERT_EQ(gameplay::SceneControl::WarmPool(*w.Carrier(), "apple", 100), 100);
    ASSERT_EQ(gameplay::SceneControl::WarmPool(*w.Carrier(), "strawberry", 100), 100);
    ASSERT_EQ(gameplay::SceneControl::WarmPool(*w.Carrier(), "muban", 40), 40);
    if (digitsLoadedBefore) {
        for (int d = 0; d < 10; ++d) w.tw->Destroy(w.tw->Instantiate("Prefabs/3DNum/" + std::to_string(d)));
    }
    const std::size_t pieces = w.Carrier()->ChildCount();
    w.PressStart();
    w.tw.PointerDown(kBelowBelt);
    w.tw.Advance(10);
    w.tw.log().lines.reserve(w.tw.log().lines.size() + 4096);  // the test's own capture stays out of the count
    const int poursBefore = w.Cup(0)->pourNum;
    std::string report;
    int labelFrames = 0, placements = 0;
    host::testing::AllocationCounter count;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        const int labelsBefore = LabelsOnTheBelt(w.Carrier());
        const float placedBefore = LastPlacedX(w.Carrier());
        count.Reset();
        w.tw->Step(w.tw.dt());
        const std::size_t made = count.Allocations();
        placements += LastPlacedX(w.Carrier()) != placedBefore ? 1 : 0;
        const bool labelled = LabelsOnTheBelt(w.Carrier()) > labelsBefore;
        labelFrames += labelled ? 1 : 0;
        if (made != 0) {
            report += " frame " + std::to_string(frame) + (labelled ? " (a label)" : "") + ": " + std::to_string(made);
        }
    }
    EXPECT_EQ(report, "");
    EXPECT_EQ(w.Carrier()->ChildCount(), pieces);  // every placement took a parked piece
    EXPECT_GT(placements, 60);
    EXPECT_GT(labelFrames, 0);
    EXPECT_LE(labelFrames, placements / 50 + 1);
    EXPECT_GT(w.Cup(0)->pourNum, poursBefore);  // the measured frames did crush and pour
    EXPECT_FALSE(w.Open("PopFullPanel"));
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
}

TEST(LevelAllocations, WithThePoolWarmNoFrameAllocatesNotEvenOneThatLabelsAPiece) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "objects and routine frames come from the heap under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "objects and routine frames come from the heap under the address sanitizer";
#endif
#endif
    ExpectNoWarmFrameAllocates(true);
}

// The same with nothing loaded before the level starts: the level's start
// makes its labels' digits ready (templates, sprites and the memory they are
// made in), so its first labels allocate nothing either.
TEST(LevelAllocations, TheLevelStartMakesItsFirstLabelsReady) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "objects and routine frames come from the heap under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "objects and routine frames come from the heap under the address sanitizer";
#endif
#endif
    ExpectNoWarmFrameAllocates(false);
}

}  // namespace
