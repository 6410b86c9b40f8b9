// Cross-checks the shipped piece and digit templates against the tables: every
// object row has its piece template, built as the spawner and the pieces'
// reactions need it, and every level's gap plan covers its object plan. The
// asset folder is the runtime's default root ($JUICEBELT_ASSETS under CTest).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/file_operate.h"
#include "data/records.h"
#include "framework/value_forms.h"
#include "gameplay/piece.h"
#include "host/anim/animator.h"
#include "host/core/scene.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"
#include "host/systems/collider.h"
#include "host/testing/test_world.h"

namespace {

using host::SceneObject;
using host::Vec3;

// Loads the object and level tables into static holders before each test. The holders are shared
// by every test in the process, so they are cleared both before loading and after the test;
// otherwise rows left by one test would leak into the next.
class ContentPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        data::ClearAllHolders();
        data::FileOperate::GetObjectInfo();
        data::FileOperate::GetScenesInfo();
    }
    void TearDown() override { data::ClearAllHolders(); }

    // Entries a plan expands to.
    static long Entries(const std::string& plan) {
        // A plan is a flat list of triples whose first number is how many entries the triple
        // stands for. The bound i + 2 < size skips an incomplete triple at the end, and a zero or
        // negative count adds nothing: 3,1,2,0,5,1,2,9 gives 3 + 0 = 3, with the trailing 2,9 left
        // out.
        const std::vector<std::int32_t> v = fw::ParseIntList(plan);
        long n = 0;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) n += v[i] > 0 ? v[i] : 0;
        return n;
    }

    host::testing::TestWorld tw;
};

TEST_F(ContentPiecesTest, EveryObjectRowHasAPieceTemplateBuiltForTheBelt) {
    ASSERT_FALSE(data::ObjectInfoDic::objectInfoInfoDic.empty());
    for (const auto& [id, row] : data::ObjectInfoDic::objectInfoInfoDic) {
        SCOPED_TRACE(row.ObjectName);
        const std::string path = "Prefabs/Objects/" + row.ObjectName;
        ASSERT_NE(host::Resources::LoadTemplate(path), nullptr) << path;
        SceneObject* p = tw->Instantiate(path);
        EXPECT_EQ(p->Name(), row.ObjectName);
        EXPECT_EQ(p->LocalScale(), Vec3::One());
        auto* ani = p->GetComponent<host::Animator>();
        ASSERT_NE(ani, nullptr);
        ASSERT_NE(ani->Controller(), nullptr);
        ani->Play("Boom");
        // Obstacles are "zhangai" (the hammer bounces off them); boards carry
        // a tag of their own, so they never count as fruit left at a win.
        const bool obstacle = row.ObjectName == "rock" || row.ObjectName == "bomb";
        const bool board = row.ObjectName == "muban";
        EXPECT_EQ(p->Tag(), obstacle ? "zhangai" : board ? "muban" : "Untagged");
        EXPECT_NE(p->GetComponentInChildren<host::Renderer>(), nullptr);

        SceneObject* base = gameplay::piece::BaseOf(*p);
        ASSERT_NE(base, nullptr);
        const std::vector<host::BoxCollider*> boxes = base->GetComponents<host::BoxCollider>();
        ASSERT_EQ(boxes.size(), 2u) << "striking box, then rail";
        EXPECT_FALSE(boxes[0]->isTrigger);
        EXPECT_TRUE(boxes[0]->HasVolume());
        EXPECT_TRUE(boxes[1]->isTrigger);
        // The rail: out of the hammer's reach (z -0.5 .. 0.5) and inside
        // "Limit" (z -1 .. 1, y -1.7 .. 0.3), also squashed by "Boom".
        for (float zScale : {1.f, 1.45f}) {
            const float lo = (boxes[1]->center.z - boxes[1]->size.z / 2) * zScale;
            const float hi = (boxes[1]->center.z + boxes[1]->size.z / 2) * zScale;
            EXPECT_GT(lo, 0.5f);
            EXPECT_LT(hi, 1.f);
        }
        const float railTop = -0.88f + boxes[1]->center.y + boxes[1]->size.y / 2;
        EXPECT_LT(railTop, 0.3f);
        EXPECT_LT(boxes[1]->size.x, 0.25f) << "narrower than the tightest spacing, so rails never touch";
    }
}

TEST_F(ContentPiecesTest, EveryDigitHasATemplateShowingIt) {
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        SceneObject* digit = tw->Instantiate("Prefabs/3DNum/" + std::to_string(d));
        auto* sprite = digit->GetComponent<host::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetSprite(), host::Resources::LoadSprite("Textures/Digits/" + std::to_string(d)));
    }
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(ContentPiecesTest, EveryLevelHasAGapEntryForEachObjectEntry) {
    ASSERT_FALSE(data::ScenesInfoDic::scenesInfoDic.empty());
    for (const auto& [id, row] : data::ScenesInfoDic::scenesInfoDic) {
        SCOPED_TRACE("level " + id);
        EXPECT_GE(Entries(row.GapPut), Entries(row.ObjectPut));
        // Without this, two empty plans would satisfy the comparison above as 0 >= 0.
        EXPECT_GT(Entries(row.ObjectPut), 0);
        for (const std::string& plan : {row.ObjectPut, row.GapPut}) {
            const std::vector<std::int32_t> v = fw::ParseIntList(plan);
            // Entries() silently drops a partial triple, so the length is checked here.
            EXPECT_EQ(v.size() % 3, 0u) << plan;
            // The third number of each triple is an object id, in the gap plan as well as in the
            // object plan.
            for (std::size_t i = 2; i < v.size(); i += 3) {
                EXPECT_TRUE(data::ObjectInfoDic::objectInfoInfoDic.Contains(std::to_string(v[i]))) << v[i];
            }
        }
    }
}

}  // namespace
