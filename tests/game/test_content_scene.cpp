// The shipped content against the start scene: every piece and cup the tables
// name has its template, the gear rows the hammer reads exist, the cup row's
// slots cover the longest row, every level has a gap entry for each object
// entry, and the start scene builds and runs its first frames without an
// error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/value_forms.h"
#include "host/io/resources.h"
#include "start_scene_fixture.h"

namespace {

using level_test::StartSceneWorld;

class ContentScene : public ::testing::Test {
protected:
    // Loads the shipped tables through a published data center of the scene.
    ContentScene() { w.Build(); }
    static std::size_t Entries(const std::vector<std::string>& plan) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < plan.size(); i += 3)
            n += static_cast<std::size_t>(std::max(0, fw::ParseInt(plan[i])));
        return n;
    }
    StartSceneWorld w;
};

TEST_F(ContentScene, EveryObjectNameHasItsPieceTemplate) {
    ASSERT_FALSE(data::ObjectInfoDic::objectInfoInfoDic.empty());
    for (const auto& [id, row] : data::ObjectInfoDic::objectInfoInfoDic) {
        EXPECT_TRUE(host::Resources::LoadTemplate("Prefabs/Objects/" + row.ObjectName)) << "object " << id;
    }
}

TEST_F(ContentScene, EveryCupIdOfEveryLevelHasItsCupTemplate) {
    for (const auto& [level, row] : data::ScenesInfoDic::scenesInfoDic) {
        for (const std::string& cup : fw::SplitCommas(row.CupIDs)) {
            EXPECT_TRUE(host::Resources::LoadTemplate("Prefabs/Cup/" + cup)) << "level " << level << " cup " << cup;
        }
    }
}

TEST_F(ContentScene, GearRowsOneToFiveExist) {
    for (int gear = 1; gear <= 5; ++gear) {
        EXPECT_TRUE(data::GearInfoDic::gearInfoDic.Contains(std::to_string(gear))) << "gear " << gear;
    }
}

TEST_F(ContentScene, CupsPosHasASlotForEveryCupOfTheLongestRow) {
    std::size_t longest = 0;
    for (const auto& [level, row] : data::ScenesInfoDic::scenesInfoDic) {
        longest = std::max(longest, fw::SplitCommas(row.CupIDs).size());
    }
    host::SceneObject* slots = w.tw->Find("CupsPos");
    ASSERT_NE(slots, nullptr);
    EXPECT_GE(slots->ChildCount(), longest);
}

TEST_F(ContentScene, EveryLevelHasAGapEntryForEachObjectEntry) {
    for (const auto& [level, row] : data::ScenesInfoDic::scenesInfoDic) {
        EXPECT_GE(Entries(fw::SplitCommas(row.GapPut)), Entries(fw::SplitCommas(row.ObjectPut))) << "level " << level;
    }
}

TEST_F(ContentScene, TheStartSceneBuildsAndRunsWithoutAnErrorLine) {
    w.tw.Step(120);
    EXPECT_TRUE(w.tw.Errors().empty()) << w.tw.Errors().front();
    EXPECT_TRUE(w.Open("MainPagePanel"));
    EXPECT_NE(data::DataCenter::InstanceOrNull(), nullptr);
}

}  // namespace
