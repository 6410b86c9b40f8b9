// The shipped cup content against the rules the cups and the cup row rely
// on: a template "Prefabs/Cup/<id>" with a wired CupControl for every cup id
// the tables name, the waiting row's slots ("Prefabs/Scene/CupsPos") as many
// as the longest row and placed so that cups neither overlap nor leave the
// screen, the full-cup effect playing once per activation, and a shipped cup
// pouring with the shipped tables. The asset root is the runtime's
// ($JUICEBELT_ASSETS, set by CTest, else the source tree's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "framework/testing_reset.h"
#include "framework/value_forms.h"
#include "game/component_catalogue.h"
#include "gameplay/cup_control.h"
#include "host/anim/animator.h"
#include "host/core/scene.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"

namespace {

using gameplay::CupControl;

// The scene geometry the cups are placed in (world units).
constexpr host::Vec3 kCupsOrigin{0, 0, -6.95f};  // the scene object "Cups"
// Applied to both sides, as -2.8 and 2.8, so the slot test takes the view to be centred on x = 0.
constexpr float kScreenHalfWidth = 2.8f;
constexpr float kScreenBottom = -5.0f;
constexpr float kHammerLowest = -1.4f;  // bottom of the hammer head at the end of a stroke

// Collects one string field from a JSON table in row order, keeping duplicates. A missing table
// records a test failure and gives an empty list; text that does not parse, or is not an array,
// gives an empty list without a failure here.
std::vector<std::string> Column(const char* table, const char* field) {
    const auto text = host::Resources::LoadText(table);
    EXPECT_TRUE(text) << table << " is missing";
    std::vector<std::string> out;
    if (!text) return out;
    // The last argument turns parse exceptions off: malformed text yields a discarded value, for
    // which is_array() is false.
    const auto rows = nlohmann::json::parse(*text, nullptr, false);
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        // The checks run left to right: contains() must pass before row[field] is read, because
        // indexing a const JSON object needs a key that exists.
        if (row.is_object() && row.contains(field) && row[field].is_string()) out.push_back(row[field]);
    }
    return out;
}

// Every cup id the level rows name, once each, and the longest row.
struct Rows {
    std::vector<std::string> ids;
    std::size_t longest = 0;
};
Rows LevelRows() {
    Rows rows;
    std::set<std::string> seen;
    for (const std::string& list : Column("SceneInfo", "CupIDs")) {
        const std::vector<std::string> ids = fw::SplitCommas(list);
        // Counts ids before duplicates are dropped, because each cup in a row needs its own slot:
        // "a,a,b" has length 3 although it adds only two ids.
        rows.longest = std::max(rows.longest, ids.size());
        for (const std::string& id : ids) {
            // insert().second is true only the first time an id is met, so ids keeps first-seen
            // order: rows "a,b" and "b,c" give a, b, c.
            if (seen.insert(id).second) rows.ids.push_back(id);
        }
    }
    return rows;
}

// Joins the cup table's ids, in table order, with those that only level rows name, so a cup
// missing from either source is still checked.
std::vector<std::string> AllCupIds() {
    std::vector<std::string> ids = Column("CupInfo", "CupID");
    for (const std::string& id : LevelRows().ids) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// The juice stream is left out: it pours from under the belt into the cup.
void CollectRenderers(const host::SceneObject* o, std::vector<host::Renderer*>& out) {
    // Returning here also skips everything below the stream object, not just its own renderers.
    if (o->Name() == "WaterObj") return;
    for (host::Renderer* r : o->GetComponents<host::Renderer>()) out.push_back(r);
    for (const host::SceneObject* c : o->Children()) CollectRenderers(c, out);
}

// The world x and y range a cup's renderers cover (the stream's aside).
struct Extent {
    // The ranges start inverted so that the first corner sets all four limits. With no renderers
    // they stay inverted, min above max.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};
Extent ExtentOf(const host::SceneObject* cup) {
    std::vector<host::Renderer*> renderers;
    CollectRenderers(cup, renderers);
    Extent e;
    for (const host::Renderer* r : renderers) {
        const host::WorldQuad q = r->WorldGeometry();
        // Taking the limits over the quad's world corners gives an axis-aligned box in x and y;
        // depth is ignored.
        for (const host::Vec3& p : q.corners) {
            e.minX = std::min(e.minX, p.x);
            e.maxX = std::max(e.maxX, p.x);
            e.minY = std::min(e.minY, p.y);
            e.maxY = std::max(e.maxY, p.y);
        }
    }
    return e;
}

class CupTemplates : public ::testing::Test {
protected:
    struct StaticsReset {
        StaticsReset() { Run(); }
        ~StaticsReset() { Run(); }
        static void Run() {
            fw::ResetForTests();
            data::ClearAllHolders();
            data::DataCenter::ResetForTests();
        }
    };
    CupTemplates() { game::RegisterGameComponents(); }

    // Declared before tw, so it is built first and destroyed last: the process-wide state is
    // cleared before the world exists and again once the world is gone. The constructor body above
    // runs after both members are built, so registration follows the first clearing.
    StaticsReset reset_;
    host::testing::TestWorld tw;
};

TEST_F(CupTemplates, EveryCupIdHasATemplateWithAWiredCupControl) {
    const std::vector<std::string> ids = AllCupIds();
    ASSERT_FALSE(ids.empty());
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        host::SceneObject* cup = nullptr;
        ASSERT_NO_THROW(cup = tw->Instantiate("Prefabs/Cup/" + id));
        auto* control = cup->GetComponent<CupControl>();
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->Enabled()) << "a cup waits until the row makes it current";
        EXPECT_EQ(control->pourNum, 0);
        EXPECT_EQ(control->CupPassCapt, 0);
        ASSERT_TRUE(control->WaterAni);
        EXPECT_NE(control->WaterAni->Controller(), nullptr);
        ASSERT_TRUE(control->WaterObj);
        EXPECT_FALSE(control->WaterObj->ActiveSelf());
        // The animator must sit on the stream object itself, not on a parent or child, hence the
        // comparison of object ids.
        EXPECT_EQ(control->WaterAni->Object().Id(), control->WaterObj->Id());
        ASSERT_TRUE(control->guozhi);
        EXPECT_EQ(control->guozhi->LocalScale().y, 0) << "an empty cup shows no juice";
        ASSERT_NE(control->guozhiFlow.Get(), nullptr);
        ASSERT_NE(control->guozhiWater.Get(), nullptr);
        EXPECT_FALSE(control->guozhiFlow.IsShared()) << "each cup colours its own stream";
        EXPECT_FALSE(control->guozhiWater.IsShared()) << "each cup colours its own juice";
        tw->Destroy(cup);
    }
    // Runs a frame after the cups are destroyed, so that errors logged during it are also seen by
    // the check below.
    tw.Step();
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(CupTemplates, TheJuiceGrowsUpwardFromTheCupsBottom) {
    for (const std::string& id : AllCupIds()) {
        SCOPED_TRACE(id);
        host::SceneObject* cup = tw->Instantiate("Prefabs/Cup/" + id);
        auto* control = cup->GetComponent<CupControl>();
        const Extent body = ExtentOf(cup->FindChild("Body"));
        // Only y changes between the two measurements. A y scale of 2 is a full cup and 1 is half,
        // matching the pour test below, where the scale is 2 * poured / capacity.
        control->guozhi->SetLocalScale({2, 1, 2});
        const Extent half = ExtentOf(control->guozhi.get());
        control->guozhi->SetLocalScale({2, 2, 2});
        const Extent full = ExtentOf(control->guozhi.get());
        EXPECT_FLOAT_EQ(half.minY, full.minY) << "the juice's bottom stays put";
        EXPECT_GT(full.maxY, half.maxY);
        EXPECT_GE(full.minY, body.minY);
        EXPECT_LE(full.maxY, body.maxY) << "a full cup's juice stays inside the cup";
        EXPECT_GE(full.minX, body.minX);
        EXPECT_LE(full.maxX, body.maxX);
        tw->Destroy(cup);
    }
}

TEST_F(CupTemplates, TheWaitingRowHasASlotForEveryCupOfTheLongestRow) {
    const Rows rows = LevelRows();
    host::SceneObject* slots = tw->Instantiate("Prefabs/Scene/CupsPos");
    EXPECT_EQ(slots->Name(), "CupsPos");
    EXPECT_GE(slots->ChildCount(), rows.longest);
    // Keeps the slot check meaningful: if no level rows were read, longest would be 0 and any
    // number of slots would pass.
    EXPECT_GE(rows.longest, 4u);
}

TEST_F(CupTemplates, TheFirstSlotIsThePourPosition) {
    host::SceneObject* slots = tw->Instantiate("Prefabs/Scene/CupsPos");
    // The pour position is relative to the "Cups" object, so its origin is added before comparing
    // with the slot's world position.
    const host::Vec3 pour = kCupsOrigin + CupControl::kPourPosition;
    const host::Vec3 first = slots->Child(0)->Position();
    EXPECT_NEAR(first.x, pour.x, 1e-5f);
    EXPECT_NEAR(first.y, pour.y, 1e-5f);
    EXPECT_NEAR(first.z, pour.z, 1e-5f);
}

// Measures every cup at each slot and at the one after it, then tests every pairing of the two,
// since any cup may follow any other. Only neighbouring slots are compared with each other.
TEST_F(CupTemplates, CupsAtTheSlotsNeitherOverlapNorLeaveTheScreen) {
    const std::vector<std::string> ids = AllCupIds();
    host::SceneObject* slots = tw->Instantiate("Prefabs/Scene/CupsPos");
    for (std::size_t s = 0; s < slots->ChildCount(); ++s) {
        const host::SceneObject* slot = slots->Child(s);
        std::vector<Extent> here, next;
        for (const std::string& id : ids) {
            host::SceneObject* cup = tw->Instantiate("Prefabs/Cup/" + id);
            cup->SetPosition(slot->Position());
            here.push_back(ExtentOf(cup));
            // The last slot has no neighbour, so next stays empty and the pair loop below does
            // nothing for it.
            if (s + 1 < slots->ChildCount()) {
                cup->SetPosition(slots->Child(s + 1)->Position());
                next.push_back(ExtentOf(cup));
            }
            tw->Destroy(cup);
        }
        // here was filled in the order of ids, so index a names the same cup in both lists; b
        // works the same way for next.
        for (std::size_t a = 0; a < here.size(); ++a) {
            SCOPED_TRACE("slot " + std::to_string(s) + ", " + ids[a]);
            EXPECT_GE(here[a].minX, -kScreenHalfWidth);
            EXPECT_LE(here[a].maxX, kScreenHalfWidth);
            EXPECT_GE(here[a].minY, kScreenBottom);
            // Only the first slot is the pour position, so only there must a cup's top stay
            // strictly below -1.4.
            if (s == 0) {
                EXPECT_LT(here[a].maxY, kHammerLowest) << "the current cup stays clear of the hammer";
            }
            for (std::size_t b = 0; b < next.size(); ++b) {
                // Two boxes are apart if one range ends before the other begins; touching edges
                // count as apart. A here.maxX of 0.5 against a next.minX of 0.6 passes at any
                // height. A next cup lying to the left is not accepted unless it is also clear
                // above or below, so at equal height the row must run to the right.
                const bool apart =
                    here[a].maxX <= next[b].minX || here[a].maxY <= next[b].minY || next[b].maxY <= here[a].minY;
                EXPECT_TRUE(apart) << ids[a] << " overlaps " << ids[b] << " at the next slot";
            }
        }
    }
    tw.Step();
}

TEST_F(CupTemplates, TheFullCupEffectPlaysOnceEachTimeItIsActivated) {
    host::SceneObject* effect = tw->Instantiate("Prefabs/Effects/FullCup");
    EXPECT_FALSE(effect->ActiveSelf());
    host::SceneObject* ring = effect->FindChild("Ring");
    ASSERT_NE(ring, nullptr);
    effect->SetActive(true);
    tw.Step();
    EXPECT_TRUE(ring->ActiveSelf());
    tw.Advance(0.7);
    EXPECT_FALSE(ring->ActiveSelf()) << "the burst ends";
    // No frame runs between off and on, so the restart has to come from the activation itself
    // rather than from a later update.
    effect->SetActive(false);
    effect->SetActive(true);
    EXPECT_TRUE(ring->ActiveSelf()) << "activating again restarts it";
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

TEST_F(CupTemplates, AShippedCupPoursWithTheShippedTables) {
    tw.Instantiate(R"({"name": "Start", "children": [
        {"name": "DataCenter", "components": [{"type": "DataCenter"}]},
        {"name": "Cups", "position": [0, 0, -6.95]}]})",
                   "Scenes/Start");
    ASSERT_NE(data::DataCenter::InstanceOrNull(), nullptr);
    host::SceneObject* cup = tw->Instantiate("Prefabs/Cup/cup30");
    cup->SetParent(tw->Find("Cups"), true);
    auto* control = cup->GetComponent<CupControl>();
    // The id is set while the component is still disabled, so it is in place for the first enabled
    // frame, after which the capacity is expected to be 30.
    control->CupId = "cup30";
    control->SetEnabled(true);
    tw.Step();
    EXPECT_EQ(control->CupPassCapt, 30);
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, "apple");
    EXPECT_EQ(control->pourNum, 2);
    // One apple adds 2 of 30, so the juice's y scale is 2 * 2 / 30, about 0.133; at 30 of 30 it
    // would reach 2.
    EXPECT_FLOAT_EQ(control->guozhi->LocalScale().y, 2.0f * 2 / 30);
    EXPECT_TRUE(control->WaterObj->ActiveSelf());
    tw.Step(5);
    EXPECT_GT(control->WaterObj->LocalScale().y, 0) << "the stream shows";
    EXPECT_TRUE(tw.Errors().empty()) << tw.Errors().front();
}

}  // namespace
