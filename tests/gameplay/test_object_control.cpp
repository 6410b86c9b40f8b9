// A piece's reactions: crushes by "Hammer" (boards excepted), parking at
// "Limit", and how a piece's two volumes meet the hammer and the belt's end
// through the world's own overlap detection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pool.h"
#include "gameplay/object_control.h"
#include "gameplay/piece.h"
#include "host/anim/animator.h"
#include "host/systems/collider.h"
#include "host/systems/triggers.h"
#include "spawn_fixture.h"

namespace {

using gameplay::ObjectControl;
using host::SceneObject;
using host::Vec3;
using spawn_test::Level;
using spawn_test::SpawnFixture;

// Fixture for the reactions of one placed piece. SetUp builds the default level's scene and a
// parked hammer, and Place takes a piece from the pool onto the carrier. A test then drives
// contact in one of two ways: Touch queues a contact by hand and ignores geometry, while StrikeAt
// and MoveCarrierTo move real volumes and leave detection to the world.
class ObjectControlTest : public SpawnFixture {
protected:
    void SetUp() override {
        SpawnFixture::SetUp();
        UseLevel(Level{});
        BuildScene();
        hammer = tw->CreateObject("Hammer");
        hammerBox = hammer->AddComponent<host::BoxCollider>();
        hammerBox->SetCenter({0, -0.35f, 0});
        // With the hammer at y -0.4 the head's center is at -0.75 and it spans -0.9 to -0.6,
        // around the height of a placed piece (-0.88). Parked at y 3 it spans 2.5 to 2.8, out of
        // reach.
        hammerBox->SetSize({0.5f, 0.3f, 1});
        ParkHammer();
    }

    // A piece as the spawner leaves it: from the pool, on the carrier at
    // world x, with an ObjectControl on its base.
    SceneObject* Place(const std::string& name, float x = 1) {
        SceneObject* p = fw::PoolManager::GetInstance().GetFruitObject(name);
        SceneObject* base = gameplay::piece::BaseOf(*p);
        // A reused piece comes back from the pool with its base and components, so the control is
        // added just when it is missing.
        if (base->GetComponent<ObjectControl>() == nullptr) base->AddComponent<ObjectControl>();
        // The position is set before the parent, so x is a world coordinate wherever the carrier
        // stands.
        p->SetPosition({x, -0.88f, 0});
        p->SetParent(carrier, true);
        return p;
    }
    // Order decides which box is which: the base's first BoxCollider is the striking box and its
    // second the rail. Both helpers index without a check, so a base needs two boxes.
    host::BoxCollider* Striking(SceneObject* p) {
        return gameplay::piece::BaseOf(*p)->GetComponents<host::BoxCollider>()[0];
    }
    host::BoxCollider* Rail(SceneObject* p) {
        return gameplay::piece::BaseOf(*p)->GetComponents<host::BoxCollider>()[1];
    }
    // The contact is queued directly and delivered by the step, so the hammer can stay parked high
    // while it "touches" the piece.
    void Touch(SceneObject* p, host::BoxCollider* other) {
        tw->Triggers().Queue(Striking(p), other);
        tw.Step();
    }
    // The hammer's head over world x, at the bottom of a stroke, or parked high.
    void StrikeAt(float x) { hammer->SetPosition({x, -0.4f, 0}); }
    void ParkHammer() { hammer->SetPosition({0, 3, 0}); }
    // The holder becomes the piece's last child, and NumShowByArt renames it "numParent". That is
    // why the tests look for a label at ChildCount() - 1.
    void AddLabel(SceneObject* p) {
        SceneObject* holder = tw->CreateObject("holder");
        holder->SetParent(p, true);
        control->NumShowByArt(12, "Prefabs/3DNum/", holder);
    }
    bool Playing(SceneObject* p, const char* state) {
        return p->GetComponent<host::Animator>()->GetCurrentStateInfo().IsName(state);
    }

    SceneObject* hammer = nullptr;
    host::BoxCollider* hammerBox = nullptr;
};

TEST_F(ObjectControlTest, TheHammerCrushesAFruitAndTakesItsLabel) {
    SceneObject* apple = Place("apple");
    AddLabel(apple);
    tw.Step();
    Touch(apple, hammerBox);
    EXPECT_EQ(pressed, std::vector<std::string>{"apple"});
    EXPECT_TRUE(Playing(apple, "Boom"));
    EXPECT_NE(apple->Child(apple->ChildCount() - 1)->Name(), "numParent");
    EXPECT_EQ(tw->Find("numParent"), nullptr);
    EXPECT_EQ(apple->Tag(), "objUsed");
}

TEST_F(ObjectControlTest, TheAnnouncedNameIsCutBeforeTheFirstParenthesis) {
    SceneObject* apple = Place("apple");
    apple->SetName("apple(2)");
    Touch(apple, hammerBox);
    EXPECT_EQ(pressed, std::vector<std::string>{"apple"});
}

TEST_F(ObjectControlTest, ABoardIsNeverCrushed) {
    SceneObject* board = Place("muban");
    AddLabel(board);
    tw.Step();
    Touch(board, hammerBox);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(Playing(board, "Idle"));
    EXPECT_EQ(board->Tag(), "Untagged");
    EXPECT_EQ(board->Child(board->ChildCount() - 1)->Name(), "numParent");
}

// The first crush leaves the piece tagged "objUsed", but that does not shield it: a second contact
// announces the name again.
TEST_F(ObjectControlTest, EveryNewTouchOfTheHammerCountsAgain) {
    SceneObject* apple = Place("apple");
    Touch(apple, hammerBox);
    Touch(apple, hammerBox);
    EXPECT_EQ(pressed, (std::vector<std::string>{"apple", "apple"}));
}

TEST_F(ObjectControlTest, OtherVolumesDoNothing) {
    SceneObject* apple = Place("apple");
    SceneObject* other = tw->CreateObject("Cup");
    Touch(apple, other->AddComponent<host::BoxCollider>());
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(apple->ActiveSelf());
    EXPECT_EQ(apple->Tag(), "Untagged");
}

// Goes once round the pool: crush, park at "Limit", place again. The pointer comparison proves
// that the same object came back, so the restored tag, animation state and scale are not those of
// a new piece.
TEST_F(ObjectControlTest, ACrushedObstacleIsAnObstacleAgainWhenReused) {
    SceneObject* rock = Place("rock");
    ASSERT_EQ(rock->Tag(), "zhangai");
    Touch(rock, hammerBox);
    EXPECT_EQ(pressed, std::vector<std::string>{"rock"});
    EXPECT_EQ(rock->Tag(), "objUsed");
    Touch(rock, limit->GetComponent<host::BoxCollider>());
    EXPECT_FALSE(rock->ActiveSelf());
    ASSERT_EQ(Place("rock"), rock);
    EXPECT_EQ(rock->Tag(), "zhangai");
    EXPECT_TRUE(Playing(rock, "Idle")) << "the animator restarts on reuse";
    EXPECT_EQ(rock->LocalScale(), Vec3::One());
}

// Parking switches the piece off but leaves it under the carrier, and the next request for that
// name gets this same object.
TEST_F(ObjectControlTest, LimitParksThePieceForTheNextPlacement) {
    SceneObject* apple = Place("apple");
    Touch(apple, limit->GetComponent<host::BoxCollider>());
    EXPECT_FALSE(apple->ActiveSelf());
    EXPECT_EQ(apple->Parent(), carrier);
    EXPECT_EQ(fw::PoolManager::GetInstance().FruitPool().ParkedCount("apple"), 1u);
    EXPECT_EQ(fw::PoolManager::GetInstance().GetFruitObject("apple"), apple);
}

// ---------------------------------------------------------------------------
// through the world's overlap detection

// Every second piece of a gap run has a striking box of no size: its rail
// still carries it to "Limit".
TEST_F(ObjectControlTest, APieceWithoutAStrikingBoxStillReachesLimit) {
    SceneObject* rock = Place("rock", 0);
    Striking(rock)->SetSize(Vec3::Zero());
    // This frame runs with the piece away from "Limit", so the overlap after the carrier's move is
    // a new one.
    tw.Step();
    MoveCarrierTo(-3.4f);
    tw.Step();
    EXPECT_FALSE(rock->ActiveSelf());
    EXPECT_EQ(fw::PoolManager::GetInstance().FruitPool().ParkedCount("rock"), 1u);
}

// Thirty frames are half a second, enough for "Boom" to bring the height below 0.2. The flattened
// piece must still be parked, or crushed pieces would ride on past the belt's end.
TEST_F(ObjectControlTest, ACrushedPieceStillReachesLimit) {
    SceneObject* apple = Place("apple", 0);
    Touch(apple, hammerBox);
    tw.Step(30);  // "Boom" has squashed it
    ASSERT_LT(apple->LocalScale().y, 0.2f);
    MoveCarrierTo(-3.4f);
    tw.Step();
    EXPECT_FALSE(apple->ActiveSelf());
}

// Two volumes can report the same arrival. A second parking would list one object twice in the
// pool and let two placements share it, so the count must stay 1 over three frames.
TEST_F(ObjectControlTest, BothVolumesMeetingLimitParkThePieceOnce) {
    SceneObject* apple = Place("apple", 0);
    tw.Step();
    MoveCarrierTo(-3.4f);  // striking box and rail overlap "Limit" in the same frame
    tw.Step(3);
    EXPECT_FALSE(apple->ActiveSelf());
    EXPECT_EQ(fw::PoolManager::GetInstance().FruitPool().ParkedCount("apple"), 1u);
}

TEST_F(ObjectControlTest, AStrokeCountsOncePerTouchAndTheRailIsOutOfReach) {
    SceneObject* apple = Place("apple", 0);
    SceneObject* rock = Place("rock", 1);
    SceneObject* board = Place("muban", 2);
    Striking(rock)->SetSize(Vec3::Zero());  // the hammer passes through it
    tw.Step();
    int railContacts = 0;
    for (SceneObject* p : {apple, rock, board}) {
        const Vec3 lo = Rail(p)->WorldMin(), hi = Rail(p)->WorldMax();
        // The hammer's head is 1 deep around z 0, so it covers z -0.5 to 0.5. A rail counts as a
        // contact if its z range enters that span; touching the edge does not count.
        railContacts += hi.z > -0.5f && lo.z < 0.5f;
    }
    EXPECT_EQ(railContacts, 0);
    for (float x : {0.f, 1.f, 2.f}) {
        StrikeAt(x);
        // The head stays down for three frames, yet the apple is announced once: a lasting overlap
        // is one touch. The rock has no striking box and the board is exempt, so neither adds a
        // name.
        tw.Step(3);
        ParkHammer();
        tw.Step();
    }
    EXPECT_EQ(pressed, std::vector<std::string>{"apple"});
    StrikeAt(0);
    tw.Step(2);
    EXPECT_EQ(pressed, (std::vector<std::string>{"apple", "apple"})) << "a new stroke is a new touch";
}

// Runs the same object past "Limit" twice. The carrier must return to 0 before the second
// placement, and the first contact must not linger, or the second arrival would not count as a new
// touch.
TEST_F(ObjectControlTest, AReusedPieceMeetsLimitAgain) {
    SceneObject* apple = Place("apple", 0);
    tw.Step();
    MoveCarrierTo(-3.4f);
    tw.Step();
    ASSERT_FALSE(apple->ActiveSelf());
    MoveCarrierTo(0);
    ASSERT_EQ(Place("apple", 0), apple);
    tw.Step();
    MoveCarrierTo(-3.4f);
    tw.Step();
    EXPECT_FALSE(apple->ActiveSelf());
    EXPECT_EQ(fw::PoolManager::GetInstance().FruitPool().ParkedCount("apple"), 1u);
}

}  // namespace
