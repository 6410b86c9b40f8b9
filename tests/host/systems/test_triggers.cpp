// Trigger detection and delivery: when a contact starts, who hears it, in
// which order, what ends it, and what a frame costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/random.h"
#include "host/systems/collider.h"
#include "host/systems/triggers.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::Component;
using host::SceneObject;
using host::Vec3;
using host::testing::TestWorld;
using Lines = std::vector<std::string>;

namespace {

// Adds one entry per contact, naming the other volume's object. Two volumes of the same object
// give the same name twice, so the length of the list is the number of contacts heard.
struct Hit : Component {
    std::vector<std::string> others;
    void OnTriggerEnter(host::BoxCollider& other) override { others.push_back(other.Object().Name()); }
};

// Writes "self<-other" for every contact into a shared journal.
struct Note : Component {
    // Must be set before the first contact, as the hook uses it unchecked. Objects share one
    // journal so that the order between different receivers shows too, which separate lists would
    // lose.
    Lines* journal = nullptr;
    void OnTriggerEnter(host::BoxCollider& other) override {
        journal->push_back(Object().Name() + "<-" + other.Object().Name());
    }
};

// A volume of the given size at a world position, with a Hit.
struct Volume {
    SceneObject* object;
    host::BoxCollider* box;
    Hit* hit;
};
// `at` is a world position even when a parent is given. The volume keeps the default isTrigger,
// which is true, so two of these make a contact as soon as they overlap. The pointers in the
// result own nothing and are not updated when the object or box is destroyed.
Volume MakeVolume(TestWorld& tw, const std::string& name, Vec3 at, Vec3 size = {1, 1, 1},
                  SceneObject* parent = nullptr) {
    SceneObject* o = tw->CreateObject(name, parent);
    o->SetPosition(at);
    auto* box = o->AddComponent<host::BoxCollider>();
    box->size = size;
    return {o, box, o->AddComponent<Hit>()};
}

TEST(Contacts, BothSidesHearTheOtherVolume) {
    TestWorld tw;
    SceneObject* a = tw->CreateObject("apple_base");
    auto* ca = a->AddComponent<host::BoxCollider>();
    auto* ha = a->AddComponent<Hit>();
    SceneObject* b = tw->CreateObject("Hammer");
    b->SetPosition({10, 0, 0});  // apart: only the queued contact counts
    auto* cb = b->AddComponent<host::BoxCollider>();
    auto* hb = b->AddComponent<Hit>();
    // A queued contact is delivered without looking at the positions: these boxes are 10 apart and
    // both sides still hear it.
    tw->Triggers().Queue(ca, cb);
    tw.Step();
    EXPECT_EQ(ha->others, (std::vector<std::string>{"Hammer"}));
    EXPECT_EQ(hb->others, (std::vector<std::string>{"apple_base"}));
    // One disabled side is enough to drop the queued contact for both: the apple's own box is
    // still enabled, yet its count stays at 1.
    cb->SetEnabled(false);
    tw->Triggers().Queue(ca, cb);
    tw.Step();
    EXPECT_EQ(ha->others.size(), 1u) << "a disabled volume touches nothing";
}

TEST(Contacts, OverlapStartsAContactOnceUntilTheVolumesPart) {
    TestWorld tw;
    SceneObject* hammer = tw->CreateObject("Hammer");
    hammer->AddComponent<host::BoxCollider>()->size = {1, 1, 1};
    auto* hh = hammer->AddComponent<Hit>();
    SceneObject* belt = tw->CreateObject("ConveyorEnity");
    belt->SetPosition({5, 0, 0});
    SceneObject* piece = tw->CreateObject("apple_base", belt);
    auto* box = piece->AddComponent<host::BoxCollider>();
    box->size = {0.5f, 0.5f, 1};
    auto* hp = piece->AddComponent<Hit>();
    SceneObject* flat = tw->CreateObject("gap_base", belt);
    flat->AddComponent<host::BoxCollider>()->size = {0, 0, 0};  // touches nothing
    auto* hf = flat->AddComponent<Hit>();

    std::vector<int> enterFrames;
    for (int frame = 1; frame <= 40; ++frame) {
        // Steps of 0.25 are exact in floating point. Frame 17 puts the piece at x = 0.75, where
        // the boxes only share an edge and do not count as overlapping; frame 18 puts it at 0.5
        // and starts the contact. Moving on to x = -5 by frame 40 ends it.
        belt->SetPosition({5.0f - 0.25f * static_cast<float>(frame), 0, 0});  // moves left through the hammer
        const std::size_t before = hh->others.size();
        tw.Step();
        if (hh->others.size() != before) enterFrames.push_back(frame);
    }
    // Overlap begins when the centers are closer than 0.75: at x = 0.5.
    EXPECT_EQ(enterFrames, (std::vector<int>{18}));
    EXPECT_EQ(hh->others, (std::vector<std::string>{"apple_base"}));
    EXPECT_EQ(hp->others, (std::vector<std::string>{"Hammer"}));
    EXPECT_TRUE(hf->others.empty());

    // Back into overlap after parting: a new contact; an inactive volume: none.
    belt->SetPosition({0, 0, 0});
    tw.Step();
    EXPECT_EQ(hh->others.size(), 2u);
    // Parked while overlapping, then taken away and brought back: the belt repeats the move that
    // gave a new contact above, so only the inactive piece explains why the count stays at 2.
    piece->SetActive(false);
    tw.Step();
    belt->SetPosition({5, 0, 0});
    tw.Step();
    belt->SetPosition({0, 0, 0});
    tw.Step();
    EXPECT_EQ(hh->others.size(), 2u);
}

// One row of the table: the isTrigger flag of each side and whether a contact is expected. Both
// sides must agree, since a contact is heard by both or by neither.
struct TriggerRule {
    const char* name;
    bool aTrigger, bTrigger, contact;
};

class ContactRule : public ::testing::TestWithParam<TriggerRule> {};

TEST_P(ContactRule, NeedsATriggerVolumeOnAtLeastOneSide) {
    const TriggerRule& r = GetParam();
    TestWorld tw;
    Volume a = MakeVolume(tw, "Hammer", {});
    // Unit boxes with centers 0.5 apart overlap in each row, so the flags alone decide the
    // outcome.
    Volume b = MakeVolume(tw, "apple_base", {0.5f, 0, 0});
    a.box->isTrigger = r.aTrigger;
    b.box->isTrigger = r.bTrigger;
    tw.Step();
    EXPECT_EQ(a.hit->others.size(), r.contact ? 1u : 0u);
    EXPECT_EQ(b.hit->others.size(), r.contact ? 1u : 0u);
}

// The names become part of the test names, where GoogleTest accepts only letters and digits (and
// advises against underscores), so a new row needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Pairs, ContactRule,
                         ::testing::Values(TriggerRule{"BothTriggers", true, true, true},
                                           TriggerRule{"TriggerAndSolid", true, false, true},
                                           TriggerRule{"SolidAndTrigger", false, true, true},
                                           TriggerRule{"BothSolid", false, false, false}),
                         [](const ::testing::TestParamInfo<TriggerRule>& info) { return info.param.name; });

TEST(Contacts, OnePairThatKeepsOverlappingMakesExactlyOneContact) {
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    Volume piece = MakeVolume(tw, "apple_base", {0.5f, 0.5f, 0});
    tw.Step(10);
    EXPECT_EQ(hammer.hit->others, Lines{"apple_base"});
    EXPECT_EQ(piece.hit->others, Lines{"Hammer"});
    // A pair counts once here, not once per side, and it stays counted for as long as the overlap
    // lasts, although the enter hook ran only in the first frame.
    EXPECT_EQ(tw->Triggers().OverlapCount(), 1u);
}

TEST(Contacts, TwoBoxesOfOneObjectNeverTouchEachOther) {
    TestWorld tw;
    SceneObject* o = tw->CreateObject("gap_base");
    o->AddComponent<host::BoxCollider>();
    // One trigger and one solid box in the same place would satisfy the trigger rule, so only the
    // rule about a shared object can keep them from touching.
    o->AddComponent<host::BoxCollider>()->isTrigger = false;
    auto* hit = o->AddComponent<Hit>();
    tw.Step(3);
    EXPECT_TRUE(hit->others.empty());
}

TEST(Contacts, EveryVolumeOfAnObjectMakesItsOwnContact) {
    // A gap piece's child with a trigger volume and a solid box: the hammer
    // touching both makes two contacts, one per pair of volumes.
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    Volume gap = MakeVolume(tw, "gap_base", {0.5f, 0, 0});
    gap.object->AddComponent<host::BoxCollider>()->isTrigger = false;
    tw.Step();
    // The entries are equal because both boxes belong to one object, and Hit records the object's
    // name, not the box.
    EXPECT_EQ(hammer.hit->others, (Lines{"gap_base", "gap_base"}));
    EXPECT_EQ(gap.hit->others, (Lines{"Hammer", "Hammer"}));
}

TEST(Contacts, ATurnedVolumeReachesAsFarAsItsCorners) {
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    hammer.object->SetLocalEulerAngles({0, 0, 45});  // corners at x = +-0.707
    // The piece's left side is at 0.66 - 0.05 = 0.61. That is beyond the 0.5 an unturned hammer
    // would reach but short of the 0.707 of its turned corner, so the contact exists only if the
    // turn is taken into account.
    Volume piece = MakeVolume(tw, "apple_base", {0.66f, 0, 0}, {0.1f, 0.1f, 0.1f});
    tw.Step();
    EXPECT_EQ(piece.hit->others, Lines{"Hammer"});
}

TEST(Contacts, OverlappingBoundsOfTurnedBoxesThatDoNotMeetMakeNoContact) {
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    hammer.object->SetLocalEulerAngles({0, 0, 45});
    // The piece's nearest corner is (0.65, 0.15). Both values are below 0.707, so the bounds
    // overlap, but the diamond's edge runs along x + y = 0.707 and the corner's sum is 0.80, so
    // the boxes themselves stay apart.
    Volume piece = MakeVolume(tw, "apple_base", {1.15f, 0.65f, 0});  // beside the diamond's edge
    tw.Step();
    EXPECT_TRUE(piece.hit->others.empty());
    // The corner moves to (0.55, 0.05), whose sum of 0.60 is less than 0.707, so it lies inside
    // the diamond.
    piece.object->SetPosition({1.05f, 0.55f, 0});  // its corner now cuts the edge
    tw.Step();
    EXPECT_EQ(piece.hit->others, Lines{"Hammer"});
}

// Ways a volume stops taking part, and the way back.
struct Ending {
    const char* name;
    // Both take the Volume by reference so that they can replace its pointers. `restore` has to
    // bring the volume back at the same place and size, because the test expects the overlap to be
    // there again without any move.
    std::function<void(TestWorld&, Volume&)> end, restore;
};

class EndsItsContacts : public ::testing::TestWithParam<Ending> {};

TEST_P(EndsItsContacts, AndTakingPartAgainInPlaceIsANewContact) {
    const Ending& e = GetParam();
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    Volume piece = MakeVolume(tw, "apple_base", {0.5f, 0, 0});
    tw.Step();
    ASSERT_EQ(hammer.hit->others.size(), 1u);
    e.end(tw, piece);
    tw.Step();
    // Counted on the hammer, which itself never changes, so the check holds even when the piece's
    // box is gone.
    EXPECT_EQ(hammer.hit->others.size(), 1u) << "no contact while out";
    // The pair must be forgotten, not just kept silent: a remembered pair would look like an old
    // overlap when the volume comes back, and no new contact would start.
    EXPECT_EQ(tw->Triggers().OverlapCount(), 0u);
    e.restore(tw, piece);
    tw.Step();
    EXPECT_EQ(hammer.hit->others.size(), 2u) << "back in place: a new contact";
    // Three more frames in place show that coming back gives one contact, not one per frame.
    tw.Step(3);
    EXPECT_EQ(hammer.hit->others.size(), 2u);
}

// ScaleZero flattens only y, which is enough: a box without extent on one axis touches nothing.
// Destroyed is the one way that leaves v.box dangling, so its restore adds a new collider and
// stores that pointer before anything uses it again.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndsItsContacts,
    ::testing::Values(Ending{"Deactivated", [](TestWorld&, Volume& v) { v.object->SetActive(false); },
                             [](TestWorld&, Volume& v) { v.object->SetActive(true); }},
                      Ending{"Disabled", [](TestWorld&, Volume& v) { v.box->SetEnabled(false); },
                             [](TestWorld&, Volume& v) { v.box->SetEnabled(true); }},
                      Ending{"SizeZero",
                             [](TestWorld&, Volume& v) {
                                 v.box->size = {0, 0, 0};
                             },
                             [](TestWorld&, Volume& v) {
                                 v.box->size = {1, 1, 1};
                             }},
                      Ending{"ScaleZero",
                             [](TestWorld&, Volume& v) {
                                 v.object->SetLocalScale({1, 0, 1});
                             },
                             [](TestWorld&, Volume& v) {
                                 v.object->SetLocalScale({1, 1, 1});
                             }},
                      Ending{"Destroyed", [](TestWorld& tw, Volume& v) { tw->Destroy(v.box); },
                             [](TestWorld&, Volume& v) { v.box = v.object->AddComponent<host::BoxCollider>(); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Parks its piece and puts it straight back where it was, within one tick
// (a pool handing out the piece it was just given).
struct Recycler : Component {
    bool go = false;
    void OnTick() override {
        if (!go) return;
        // Cleared first, so one request recycles the piece once, however many frames the test
        // steps afterwards.
        go = false;
        // The result is used unchecked, so the piece has to be a child of this object; the test
        // makes it one by passing the pool as its parent.
        SceneObject* piece = Object().FindChild("apple_base");
        // After these two calls the piece is active and in place exactly as before the tick.
        // Comparing the state of one frame with the next would show no change, so the new contact
        // can only come from noticing that the volume left and joined again in between.
        piece->SetActive(false);
        piece->SetActive(true);
    }
};

TEST(Contacts, APieceParkedAndPutBackInOneFrameMakesANewContact) {
    TestWorld tw;
    MakeVolume(tw, "Hammer", {});
    auto* recycler = tw->CreateObject("Pool")->AddComponent<Recycler>();
    Volume piece = MakeVolume(tw, "apple_base", {0.5f, 0, 0}, {1, 1, 1}, &recycler->Object());
    tw.Step();
    ASSERT_EQ(piece.hit->others.size(), 1u);
    recycler->go = true;
    // Two frames: the recycling must add one contact and the frame after it none.
    tw.Step(2);
    EXPECT_EQ(piece.hit->others, (Lines{"Hammer", "Hammer"}));
}

TEST(Contacts, APieceLeavingAndReenteringIsCrushedEachTime) {
    TestWorld tw;
    MakeVolume(tw, "Hammer", {});
    Volume piece = MakeVolume(tw, "apple_base", {5, 0, 0});
    for (int i = 0; i < 3; ++i) {
        piece.object->SetPosition({0.5f, 0, 0});
        // The second frame of each stay would show up as an extra entry if a lasting overlap were
        // reported again, so three visits must give exactly three entries.
        tw.Step(2);
        piece.object->SetPosition({5, 0, 0});
        tw.Step(2);
    }
    EXPECT_EQ(piece.hit->others, (Lines{"Hammer", "Hammer", "Hammer"}));
}

struct Journaled {
    SceneObject* object;
    host::BoxCollider* box;
};
// Like MakeVolume, but with a Note in place of a Hit, so contacts of several objects land in one
// ordered list. The journal is not owned and must stay alive through each Step that can deliver a
// contact.
Journaled MakeNoted(TestWorld& tw, Lines* journal, const std::string& name, Vec3 at) {
    SceneObject* o = tw->CreateObject(name);
    o->SetPosition(at);
    auto* box = o->AddComponent<host::BoxCollider>();
    o->AddComponent<Note>()->journal = journal;
    return {o, box};
}

TEST(ContactOrder, FollowsTheOrderVolumesBeganTakingPartThenTheQueue) {
    TestWorld tw;
    Lines journal;
    MakeNoted(tw, &journal, "Hammer", {});
    Journaled b = MakeNoted(tw, &journal, "B", {0.6f, 0, 0});
    Journaled a = MakeNoted(tw, &journal, "A", {-0.6f, 0, 0});
    // A and B are 1.2 apart and do not overlap, so their contact can come only from the queue. It
    // is delivered after the detected ones, and A, passed first, hears it first.
    tw->Triggers().Queue(a.box, b.box);
    tw.Step();
    EXPECT_EQ(journal, (Lines{"Hammer<-B", "B<-Hammer", "Hammer<-A", "A<-Hammer", "A<-B", "B<-A"}));

    // B parked and put back takes part anew: from now on after A.
    b.object->SetActive(false);
    b.object->SetActive(true);
    a.object->SetPosition({-5, 0, 0});
    b.object->SetPosition({5, 0, 0});
    // This frame apart ends the contacts. Clearing the journal afterwards leaves only the lines of
    // the next overlap, which show the new order: Hammer, A, B.
    tw.Step();
    journal.clear();
    a.object->SetPosition({-0.6f, 0, 0});
    b.object->SetPosition({0.6f, 0, 0});
    tw.Step();
    EXPECT_EQ(journal, (Lines{"Hammer<-A", "A<-Hammer", "Hammer<-B", "B<-Hammer"}));
}

// Parks its own object when it touches "Limit", as a piece at the belt's end.
struct ParkAtLimit : Component {
    Lines* journal = nullptr;
    void OnTriggerEnter(host::BoxCollider& other) override {
        // Written before the parking below, so the contact with Limit is recorded along with any
        // other that reaches this object.
        journal->push_back(Object().Name() + "<-" + other.Object().Name());
        if (other.Object().Name() == "Limit") Object().SetActive(false);
    }
};

TEST(ContactOrder, AVolumeParkedByAnEarlierContactHearsNoLaterOne) {
    TestWorld tw;
    Lines journal;
    // Limit is made before Hammer, so its contact with the piece is delivered first. The two stand
    // 1.2 apart and do not touch each other.
    MakeNoted(tw, &journal, "Limit", {-0.6f, 0, 0});
    MakeNoted(tw, &journal, "Hammer", {0.6f, 0, 0});
    SceneObject* piece = tw->CreateObject("apple_base");  // touches both
    piece->AddComponent<host::BoxCollider>();
    piece->AddComponent<ParkAtLimit>()->journal = &journal;
    tw.Step();
    // The piece overlapped Hammer as well when the frame began, but it was parked before that
    // pair's turn. The pair is then dropped for both sides: Hammer gets no line either.
    EXPECT_EQ(journal, (Lines{"Limit<-apple_base", "apple_base<-Limit"}));
}

TEST(Triggers, DetectionOffStillDeliversQueuedContacts) {
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    Volume piece = MakeVolume(tw, "apple_base", {0.5f, 0, 0});
    // Switched off before the first step, so that the overlap of the two volumes is not found. The
    // single entry at the end can then come only from the queue.
    tw->Triggers().SetDetection(false);
    tw.Step();
    EXPECT_TRUE(piece.hit->others.empty());
    tw->Triggers().Queue(piece.box, hammer.box);
    tw.Step();
    EXPECT_EQ(piece.hit->others, Lines{"Hammer"});
}

TEST(Triggers, ParkedVolumesAreNotInTheDetection) {
    TestWorld tw;
    SceneObject* pool = tw->CreateObject("Pool");
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 50; ++i) {
        pieces.push_back(MakeVolume(tw, "apple", {2.f * static_cast<float>(i), 0, 0}, {1, 1, 1}, pool).object);
    }
    EXPECT_EQ(tw->Triggers().VolumeCount(), 50u);
    // Deactivating the pool takes the volumes of its children out at once; the count is read
    // before any Step.
    pool->SetActive(false);
    EXPECT_EQ(tw->Triggers().VolumeCount(), 0u);
    // The pieces' own active flags were never cleared, only the pool's, so leaving the pool makes
    // them active again and puts their volumes back: 5 of the 50.
    for (int i = 0; i < 5; ++i) pieces[static_cast<std::size_t>(i)]->SetParent(nullptr);
    tw.Step();
    EXPECT_EQ(tw->Triggers().VolumeCount(), 5u);
}

TEST(Triggers, AVolumeWithoutAFinitePoseTouchesNothingAndHarmsNoOther) {
    TestWorld tw;
    Volume hammer = MakeVolume(tw, "Hammer", {});
    // A NaN compares false with everything, itself included, so a volume with one has no place in
    // a sorted order. The healthy pair below shows that such volumes do not disturb the search for
    // the others.
    Volume broken = MakeVolume(tw, "broken", {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    Volume far = MakeVolume(tw, "far", {std::numeric_limits<float>::infinity(), 0, 0});
    MakeVolume(tw, "apple_base", {0.5f, 0, 0});
    tw.Step();
    EXPECT_TRUE(broken.hit->others.empty());
    EXPECT_TRUE(far.hit->others.empty());
    EXPECT_EQ(hammer.hit->others, Lines{"apple_base"});
}

TEST(Triggers, VolumesFreedWithTheWorldLeaveNothingBehind) {
    // Destroying the world with volumes still taking part, some queued for
    // destruction and some queued in contacts (checked by the sanitizers).
    auto tw = std::make_unique<TestWorld>();
    // The two are 0.5 apart and overlap, so after the step there is also a current contact when
    // the world goes away.
    Volume a = MakeVolume(*tw, "a", {});
    Volume b = MakeVolume(*tw, "b", {0.5f, 0, 0});
    tw->Step();
    (*tw)->Destroy(a.object);
    (*tw)->Triggers().Queue(a.box, b.box);
    tw.reset();
    SUCCEED();
}

// A belt: pieces in a row on a moving carrier; a piece reaching "Limit" is
// parked and put back behind the last one; "Hammer" counts crushes.
struct BeltPiece : Component {
    // Points to the local x of the last piece, shared by the whole belt. Each recycled piece moves
    // it on by 0.8 and takes the new place, which keeps the spacing even however often the belt
    // goes round.
    float* tail = nullptr;
    int* crushes = nullptr;
    void OnTriggerEnter(host::BoxCollider& other) override {
        if (other.Object().Name() == "Hammer") {
            ++*crushes;
        } else if (other.Object().Name() == "Limit") {
            // Parked before it is moved and reactivated after, so the piece takes part anew, at
            // its new place. This happens inside the delivery of contacts, so it also covers
            // volumes leaving and joining in that phase.
            Object().SetActive(false);
            *tail += 0.8f;
            Object().SetLocalPosition({*tail, 0, 0});
            Object().SetActive(true);
        }
    }
};

TEST(Triggers, ASteadyBeltFrameDoesNotAllocate) {
    TestWorld tw;
    SceneObject* carrier = tw->CreateObject("ConveyorEnity");
    float tail = 0;
    int crushes = 0;
    for (int i = 0; i < 60; ++i) {
        SceneObject* piece = tw->CreateObject("apple_base", carrier);
        // The 60 pieces stand from x = 1 to 48.2, and after the loop `tail` holds the last of
        // these, from which BeltPiece carries on.
        tail = 1.0f + 0.8f * static_cast<float>(i);
        piece->SetLocalPosition({tail, 0, 0});
        piece->AddComponent<host::BoxCollider>()->size = {0.5f, 0.5f, 1};
        auto* bp = piece->AddComponent<BeltPiece>();
        bp->tail = &tail;
        bp->crushes = &crushes;
    }
    SceneObject* hammer = tw->CreateObject("Hammer");
    // Raised by 0.2, which still overlaps the pieces: the half heights of 0.5 and 0.25 add up to
    // 0.75.
    hammer->SetPosition({2, 0.2f, 0});
    hammer->AddComponent<host::BoxCollider>();
    SceneObject* limit = tw->CreateObject("Limit");
    limit->SetPosition({-1, 0, 0});
    limit->AddComponent<host::BoxCollider>()->size = {0.2f, 4, 4};
    auto frame = [&] {
        // Only the carrier moves. The places of the pieces are local to it, so `tail` needs no
        // correction for how far the belt has travelled.
        carrier->SetLocalPosition(carrier->LocalPosition() - Vec3{0.05f, 0, 0});
        tw.Step();
    };
    // A turn is 60 pieces * 0.8 / 0.05 = 960 frames. Running longer than that first lets storage
    // that is kept between frames reach its full size, so that the growth is over before the
    // counting starts.
    for (int i = 0; i < 1200; ++i) frame();  // more than one full turn of the belt
    const int crushesBefore = crushes;
    host::testing::AllocationCounter count;
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(count.Allocations(), 0u);
    // Guards against an empty success: 600 frames move the belt by 30 units, or about 37 pieces,
    // so the frames without allocation did include contacts and recycling.
    EXPECT_GT(crushes - crushesBefore, 30) << "pieces kept passing the hammer";
}

// The contacts a test of every pair finds among `boxes` (a pair of volumes
// on one object never touches itself): every touching pair goes into `now`;
// the pairs not in `before` give their two enter lines in delivery order
// (volumes made in order), "receiver<-other".
using PairSet = std::set<std::pair<std::size_t, std::size_t>>;
// Takes each box as active, enabled, finite and not flat, without checking, so it suits only tests
// that park nothing. `now` must come in empty, as pairs are only added. The order of `boxes` has
// to be the order in which the volumes began taking part, because the loops over i < j turn it
// directly into the expected delivery order.
Lines EveryPairEnters(const std::vector<host::BoxCollider*>& boxes, const PairSet& before, PairSet& now) {
    Lines expected;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const host::BoxCollider* x = boxes[i];
            const host::BoxCollider* y = boxes[j];
            if ((!x->isTrigger && !y->isTrigger) || &x->Object() == &y->Object()) continue;
            const host::OrientedBox bx = x->WorldBox(), by = y->WorldBox();
            const Vec3 lx = x->WorldMin(), hx = x->WorldMax(), ly = y->WorldMin(), hy = y->WorldMax();
            // The comparisons are strict, so boxes that merely share a face do not touch.
            const bool bounds = lx.x < hy.x && ly.x < hx.x && lx.y < hy.y && ly.y < hx.y && lx.z < hy.z && ly.z < hx.z;
            // For two axis-aligned boxes the bounds are the boxes, which makes the test above
            // exact; the costlier Overlap is needed only when at least one is turned.
            if (!bounds || !((bx.AxisAligned() && by.AxisAligned()) || host::Overlap(bx, by))) continue;
            // Added whether the pair is new or not: `now` becomes the next frame's `before`, and a
            // lasting pair missing from it would be expected to enter again.
            now.insert({i, j});
            if (before.count({i, j}) == 0) {
                expected.push_back(x->Object().Name() + "<-" + y->Object().Name());
                expected.push_back(y->Object().Name() + "<-" + x->Object().Name());
            }
        }
    }
    return expected;
}

// Random volumes (some turned, some solid) jumping about: the contacts
// delivered equal those of a test of every pair, in the documented order.
TEST(Triggers, FindsTheSameContactsInTheSameOrderAsATestOfEveryPair) {
    TestWorld tw;
    // A fixed seed gives the same sequence in each run, so a failure can be repeated by its frame
    // number.
    host::Random rng(7);
    constexpr int kCount = 120;
    Lines journal;
    std::vector<host::BoxCollider*> boxes;
    for (int i = 0; i < kCount; ++i) {
        SceneObject* o = tw->CreateObject("v" + std::to_string(i));
        auto* box = o->AddComponent<host::BoxCollider>();
        box->size = {rng.Range(0.2f, 2.f), rng.Range(0.2f, 2.f), rng.Range(0.2f, 2.f)};
        // The upper bound of the integer Range is exclusive, so this draws 0 to 3 and leaves about
        // a quarter of the volumes solid.
        box->isTrigger = rng.Range(0, 4) != 0;
        o->AddComponent<Note>()->journal = &journal;
        boxes.push_back(box);
    }
    PairSet before;
    for (int frame = 0; frame < 40; ++frame) {
        for (int i = 0; i < kCount; ++i) {
            SceneObject& o = boxes[static_cast<std::size_t>(i)]->Object();
            // Frame 0 places each volume; after that about one in five jumps and the rest drift by
            // at most 0.3 per axis, which mixes large changes of the order with small ones.
            if (frame == 0 || rng.Range(0, 5) == 0) {  // a jump: the sort order breaks
                o.SetPosition({rng.Range(-10.f, 10.f), rng.Range(-3.f, 3.f), rng.Range(-1.f, 1.f)});
            } else {
                o.SetPosition(o.Position() + Vec3{rng.Range(-0.3f, 0.3f), rng.Range(-0.1f, 0.1f), 0});
            }
            if (i % 3 == 0) o.SetLocalEulerAngles({0, 0, rng.Range(0.f, 360.f)});
        }
        PairSet now;
        // Worked out after the moves and before the Step, so both sides judge the same positions;
        // the Note hooks move nothing during delivery.
        const Lines expected = EveryPairEnters(boxes, before, now);
        journal.clear();
        tw.Step();
        // Compares the order as well as the contents. Stopping at the first difference matters,
        // since each frame's expectation builds on the pairs of the one before.
        ASSERT_EQ(journal, expected) << "frame " << frame;
        before = std::move(now);
    }
}

// Volumes placed through chains of parents that move, turn and scale every
// frame (several volumes on one object, several objects under one parent):
// the contacts are the ones each volume's own WorldBox gives.
TEST(Triggers, VolumesUnderMovingTurnedScaledParentsMatchATestOfEveryPair) {
    TestWorld tw;
    host::Random rng(11);
    Lines journal;
    std::vector<SceneObject*> carriers;
    std::vector<host::BoxCollider*> boxes;
    for (int c = 0; c < 4; ++c) carriers.push_back(tw->CreateObject("c" + std::to_string(c)));
    for (int i = 0; i < 40; ++i) {
        SceneObject* parent = carriers[static_cast<std::size_t>(i % 4)];
        // One object in five gets an extra parent between itself and the carrier, so the chains
        // differ in length.
        if (i % 5 == 0) parent = tw->CreateObject("m" + std::to_string(i), parent);
        SceneObject* o = tw->CreateObject("v" + std::to_string(i), parent);
        o->SetLocalPosition({rng.Range(-3.f, 3.f), rng.Range(-1.f, 1.f), 0});
        if (i % 3 == 0) o->SetLocalEulerAngles({0, 0, rng.Range(0.f, 90.f)});
        o->AddComponent<Note>()->journal = &journal;
        // Objects with an odd i carry two boxes, with centers 0.3 apart before scaling, which
        // makes several contacts between the same two objects possible.
        for (int k = 0; k < 1 + i % 2; ++k) {
            auto* box = o->AddComponent<host::BoxCollider>();
            box->center = {0.3f * static_cast<float>(k), 0, 0};
            box->size = {rng.Range(0.2f, 1.f), rng.Range(0.2f, 1.f), 1};
            box->isTrigger = rng.Range(0, 3) != 0;
            boxes.push_back(box);
        }
    }
    PairSet before;
    for (int frame = 0; frame < 30; ++frame) {
        for (std::size_t c = 0; c < carriers.size(); ++c) {
            SceneObject* carrier = carriers[c];
            carrier->SetLocalPosition({rng.Range(-1.f, 1.f), rng.Range(-0.5f, 0.5f), 0});
            if (c % 2 == 1) carrier->SetLocalEulerAngles({0, 0, rng.Range(0.f, 360.f)});
            // The last carrier is both turned and scaled differently in x and y, the hardest case
            // for a box derived from its parents. Carriers 0 and 2 only move, so their unturned
            // volumes stay axis-aligned.
            if (c == 3) carrier->SetLocalScale({rng.Range(0.5f, 2.f), rng.Range(0.5f, 2.f), 1});
        }
        PairSet now;
        const Lines expected = EveryPairEnters(boxes, before, now);
        journal.clear();
        tw.Step();
        ASSERT_EQ(journal, expected) << "frame " << frame;
        before = std::move(now);
    }
}

// Now and then only: a carrier moves, turns or scales, an object moves or
// changes carrier, a box changes its center or size; most frames most of it
// holds still. Kept boxes must follow every one of these changes and no
// other: the contacts are the ones each volume's own WorldBox gives.
TEST(Triggers, VolumesChangingNowAndThenMatchATestOfEveryPair) {
    TestWorld tw;
    host::Random rng(23);
    Lines journal;
    std::vector<SceneObject*> carriers, objects;
    std::vector<host::BoxCollider*> boxes;
    for (int c = 0; c < 4; ++c) carriers.push_back(tw->CreateObject("c" + std::to_string(c)));
    for (int i = 0; i < 36; ++i) {
        SceneObject* o = tw->CreateObject("v" + std::to_string(i), carriers[static_cast<std::size_t>(i % 4)]);
        o->SetLocalPosition({rng.Range(-2.f, 2.f), rng.Range(-1.f, 1.f), 0});
        o->AddComponent<Note>()->journal = &journal;
        objects.push_back(o);
        for (int k = 0; k < 1 + i % 2; ++k) {
            auto* box = o->AddComponent<host::BoxCollider>();
            box->center = {0.3f * static_cast<float>(k), 0, 0};
            box->size = {rng.Range(0.2f, 0.8f), rng.Range(0.2f, 0.8f), 1};
            box->isTrigger = rng.Range(0, 3) != 0;
            boxes.push_back(box);
        }
    }
    PairSet before;
    for (int frame = 0; frame < 120; ++frame) {
        // The exclusive upper bound makes this a valid index for any n above 0; for n = 4 it gives
        // 0 to 3.
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng.Range(0, static_cast<int>(n))); };
        SceneObject* carrier = carriers[pick(carriers.size())];
        SceneObject* object = objects[pick(objects.size())];
        host::BoxCollider* box = boxes[pick(boxes.size())];
        // Draws 0 to 7, one change at most per frame. The 7 falls to the default, so about one
        // frame in eight changes nothing, and then no contact may start.
        switch (rng.Range(0, 8)) {
            case 0: carrier->SetLocalPosition(carrier->LocalPosition() + Vec3{rng.Range(-0.4f, 0.4f), 0, 0}); break;
            case 1: carrier->SetLocalEulerAngles({0, 0, rng.Range(0.f, 360.f)}); break;
            case 2: carrier->SetLocalScale({rng.Range(0.5f, 2.f), rng.Range(0.5f, 2.f), 1}); break;
            case 3: object->SetLocalPosition({rng.Range(-2.f, 2.f), rng.Range(-1.f, 1.f), 0}); break;
            // A change of carrier must not count as parking: the expected order is still that of
            // creation, so the boxes have to keep their rank in the delivery.
            case 4: object->SetParent(carriers[pick(carriers.size())], false); break;
            // Here and in the next case a plain field is written and no setter runs, so the
            // trigger system has to notice the new value by itself when it next uses a box it has
            // kept.
            case 5: box->center = {rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f), 0}; break;
            case 6: box->size = {rng.Range(0.2f, 1.2f), rng.Range(0.2f, 1.2f), 1}; break;
            default: break;  // nothing moves
        }
        PairSet now;
        const Lines expected = EveryPairEnters(boxes, before, now);
        journal.clear();
        tw.Step();
        ASSERT_EQ(journal, expected) << "frame " << frame;
        before = std::move(now);
    }
}

}  // namespace

namespace {

// The straightforward detection the trigger system must agree with: every
// taking-part volume's box from its own parent walk (WorldBox), every pair
// tested; `now` gets the touching pairs (indices into boxes), the return
// value the enter lines of the pairs not in `before`, sorted (the order
// itself is another test's).
Lines ReferenceEnters(const std::vector<host::BoxCollider*>& boxes, const PairSet& before, PairSet& now) {
    struct Box {
        host::OrientedBox world;
        Vec3 lo, hi;
        bool aligned;
    };
    std::vector<Box> placed(boxes.size());
    std::vector<bool> takesPart(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const host::BoxCollider* c = boxes[i];
        const host::OrientedBox b = c->WorldBox();
        const Vec3 e = b.Extent();
        // Adding center and extent covers both at once: a NaN or an infinity in either one makes
        // the sum not finite.
        const bool finite =
            std::isfinite(b.center.x + e.x) && std::isfinite(b.center.y + e.y) && std::isfinite(b.center.z + e.z);
        takesPart[i] =
            c->Enabled() && c->Object().ActiveInHierarchy() && b.half.x > 0 && b.half.y > 0 && b.half.z > 0 && finite;
        placed[i] = {b, b.center - e, b.center + e, b.AxisAligned()};
    }
    Lines entered;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const host::BoxCollider* x = boxes[i];
            const host::BoxCollider* y = boxes[j];
            // Pairs of a parked volume never reach `now`, so when it returns they are missing from
            // `before` and are expected to enter again.
            if (!takesPart[i] || !takesPart[j]) continue;
            if ((!x->isTrigger && !y->isTrigger) || &x->Object() == &y->Object()) continue;
            const Box& a = placed[i];
            const Box& b = placed[j];
            const bool bounds = a.lo.x < b.hi.x && b.lo.x < a.hi.x && a.lo.y < b.hi.y && b.lo.y < a.hi.y &&
                                a.lo.z < b.hi.z && b.lo.z < a.hi.z;
            if (!bounds || !((a.aligned && b.aligned) || host::Overlap(a.world, b.world))) continue;
            now.insert({i, j});
            if (before.count({i, j}) == 0) {
                entered.push_back(x->Object().Name() + "<-" + y->Object().Name());
                entered.push_back(y->Object().Name() + "<-" + x->Object().Name());
            }
        }
    }
    std::sort(entered.begin(), entered.end());
    return entered;
}

// A long belt run: a carrier (under a stand that now and then moves or
// turns) moves every frame; pieces on it (piece, base with a solid body and
// a trigger nose, some with a deeper part) are parked when they pass the
// limit and put back at the start; a hammer goes up and down and turns; now
// and then a piece moves or turns on the belt, a base changes piece, a box
// changes its center or size, the carrier turns or scales. The contacts
// each frame are exactly the reference's, and so is the count of touching
// pairs.
TEST(Triggers, ALongRandomBeltRunMatchesTheStraightforwardDetection) {
    TestWorld tw;
    host::Random rng(31);
    Lines journal;
    std::vector<host::BoxCollider*> boxes;
    // Keeps the boxes in creation order. None is destroyed during the run, so an index names the
    // same box in `before` and in `now`.
    const auto addBox = [&](SceneObject* o, Vec3 center, Vec3 size, bool trigger) {
        auto* box = o->AddComponent<host::BoxCollider>();
        box->center = center;
        box->size = size;
        box->isTrigger = trigger;
        boxes.push_back(box);
    };
    SceneObject* stand = tw->CreateObject("stand");
    SceneObject* carrier = tw->CreateObject("carrier", stand);
    SceneObject* hammer = tw->CreateObject("hammer");
    hammer->AddComponent<Note>()->journal = &journal;
    addBox(hammer, {0, -0.3f, 0}, {0.6f, 0.6f, 1}, true);
    SceneObject* limit = tw->CreateObject("limit");
    limit->SetPosition({-6, 0, 0});
    limit->AddComponent<Note>()->journal = &journal;
    addBox(limit, {}, {0.2f, 4, 4}, true);
    constexpr int kPieces = 48;
    std::vector<SceneObject*> pieces, bases;
    for (int i = 0; i < kPieces; ++i) {
        const std::string n = std::to_string(i);
        SceneObject* piece = tw->CreateObject("p" + n, carrier);
        // Spreads the pieces from x = -6, at the limit, to 5.75, so parking begins early and
        // contacts with the limit come from the start.
        piece->SetLocalPosition({-6 + 0.25f * static_cast<float>(i), rng.Range(-0.2f, 0.2f), 0});
        SceneObject* base = tw->CreateObject("b" + n, piece);
        base->AddComponent<Note>()->journal = &journal;
        addBox(base, {0, 0.2f, 0}, {rng.Range(0.2f, 0.5f), 0.4f, 1}, false);
        // The nose spans z from 0.56 to 0.64, beyond the bodies and the hammer, which end at 0.5.
        // As placed it therefore misses them, but it does meet the limit, which reaches to z = 2.
        addBox(base, {0, 0.2f, 0.6f}, {0.1f, 0.1f, 0.08f}, true);
        if (i % 4 == 0) {  // a part one level deeper
            SceneObject* part = tw->CreateObject("d" + n, base);
            part->SetLocalPosition({0.1f, 0.3f, 0});
            part->AddComponent<Note>()->journal = &journal;
            addBox(part, {}, {0.2f, 0.2f, 0.5f}, true);
        }
        pieces.push_back(piece);
        bases.push_back(base);
    }
    std::vector<int> parkedAt(kPieces, -1);
    PairSet before;
    for (int frame = 0; frame < 2400; ++frame) {
        const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng.Range(0, static_cast<int>(n))); };
        carrier->SetLocalPosition(carrier->LocalPosition() + Vec3{-0.03f, 0, 0});
        const float phase = static_cast<float>(frame % 90) / 90.f;
        // The height rises from -0.8 at phase 0 to 1.2 at phase 0.5 and falls again, one stroke
        // per 90 frames. The angle is 0 in the first half, then jumps to 15 degrees and grows to
        // nearly 30, so the hammer's box changes between aligned and turned.
        hammer->SetPosition({0.1f, 1.2f - 2 * std::fabs(phase - 0.5f) * 2, 0});
        hammer->SetLocalEulerAngles({0, 0, phase < 0.5f ? 0.f : 30 * phase});
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            SceneObject* piece = pieces[i];
            if (piece->ActiveSelf() && piece->Position().x < -6.5f) {
                piece->SetActive(false);
                parkedAt[i] = frame;
            } else if (!piece->ActiveSelf() && parkedAt[i] < frame && rng.Range(0, 6) == 0) {
                piece->SetActive(true);
                piece->SetPosition({6 + rng.Range(0.f, 1.f), rng.Range(-0.2f, 0.2f), 0});
            }
        }
        SceneObject* piece = pieces[pick(pieces.size())];
        SceneObject* base = bases[pick(bases.size())];
        host::BoxCollider* box = boxes[pick(boxes.size())];
        // Draws 0 to 23, of which only 0 to 11 change something, so in about half the frames just
        // the belt, the hammer and the parking are at work.
        switch (rng.Range(0, 24)) {
            case 0: piece->SetLocalPosition(piece->LocalPosition() + Vec3{rng.Range(-0.3f, 0.3f), 0, 0}); break;
            case 1: piece->SetLocalEulerAngles({0, 0, rng.Range(0.f, 360.f)}); break;
            case 2: base->SetLocalEulerAngles({0, rng.Range(0.f, 40.f), rng.Range(0.f, 40.f)}); break;
            case 3: base->SetLocalScale({rng.Range(0.5f, 1.5f), 1, 1}); break;
            // The new piece may be parked, which takes the base's boxes and those of its deeper
            // part out, or the old one may have been, which brings them back. One piece can also
            // end up with several bases.
            case 4: base->SetParent(pieces[pick(pieces.size())], false); break;
            case 5: box->center = {rng.Range(-0.3f, 0.3f), rng.Range(0.f, 0.4f), 0}; break;
            case 6: box->size = {rng.Range(0.1f, 0.6f), rng.Range(0.1f, 0.6f), 1}; break;
            case 7: carrier->SetLocalEulerAngles({0, 0, rng.Range(-3.f, 3.f)}); break;
            case 8: carrier->SetLocalScale({rng.Range(0.9f, 1.1f), 1, 1}); break;
            case 9: stand->SetLocalPosition({rng.Range(-0.2f, 0.2f), rng.Range(-0.1f, 0.1f), 0}); break;
            case 10: stand->SetLocalEulerAngles({0, 0, rng.Range(-2.f, 2.f)}); break;
            // Takes back the turn of case 7, so that boxes on the belt can become axis-aligned
            // again and both ways of testing a pair stay in use.
            case 11: carrier->SetLocalEulerAngles({}); break;
            default: break;  // the belt only moves
        }
        PairSet now;
        const Lines expected = ReferenceEnters(boxes, before, now);
        journal.clear();
        tw.Step();
        // The reference gives sorted lines, so the journal is sorted to match; this test checks
        // which contacts start, not their order.
        std::sort(journal.begin(), journal.end());
        ASSERT_EQ(journal, expected) << "frame " << frame;
        // The journal shows only contacts that start. This count also catches a pair the system
        // failed to drop after it parted, or lost while it still touched.
        ASSERT_EQ(tw->Triggers().OverlapCount(), now.size()) << "frame " << frame;
        before = std::move(now);
    }
}

}  // namespace
