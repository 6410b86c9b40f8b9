// The level controller: reading the put plans, the sky, the spawn routine's
// order, spacing, gap boxes, labels, waits and end, and its events.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "framework/pool.h"
#include "framework/value_forms.h"
#include "gameplay/object_control.h"
#include "gameplay/piece.h"
#include "gameplay/scene_control.h"
#include "host/core/random.h"
#include "host/systems/collider.h"
#include "spawn_fixture.h"

namespace {

using gameplay::SceneControl;
using host::SceneObject;
using host::Vec3;
using spawn_test::Level;
using spawn_test::SpawnFixture;
using Entries = std::vector<SceneControl::Entry>;

// World x from which the first placement is measured, before its own interval is added: an apple
// with interval 0.5 lands at 4.3. Subtract the carrier's x to get the local position.
constexpr float kStartX = 3.8f;

// Fixture for the level controller, used in two ways. Tests of single steps call Ready and then
// the controller's own methods, so no routine runs. Tests of a whole supply fill a Level, call
// Start and step frames, then read the pieces under the carrier, the log and the count of finish
// events.
class SceneControlTest : public SpawnFixture {
protected:
    // A controller over a published data center, no level run started.
    void Ready() {
        UseLevel(Level{});
        BuildScene();
    }
    // Counts whole-line matches, so a line that merely contains the text is not counted.
    int ErrorCount(const std::string& text) const {
        int n = 0;
        for (const auto& e : tw.Errors()) n += e == text;
        return n;
    }
    int WarningCount() const { return static_cast<int>(tw.Warnings().size()); }
    // The base also carries a rail box; the single-component lookup yields the first box, which is
    // the striking one.
    host::BoxCollider* StrikingBox(const SceneObject& p) const {
        return gameplay::piece::BaseOf(p)->GetComponent<host::BoxCollider>();
    }
};

// ---------------------------------------------------------------------------
// put plans

struct PlanCase {
    // Comma-separated triples: how many times to repeat an entry, its run length, its object id.
    // "2,1,7,1,3,8" gives {1,7} twice and then {3,8} once.
    const char* plan;
    Entries entries;
    // True when the reader must log its error line; complete triples ahead of the fault are still
    // expanded.
    bool faulty;
};

// A repeat count of zero or less yields no entry and is not an error, while numbers left over
// after the last full triple are one. In "1,2,5,1,4" the first triple gives {2,5} and the trailing
// "1,4" is dropped with a report.
TEST_F(SceneControlTest, PutPlansExpandIntoEntriesAndFaultyOnesAreReported) {
    Ready();
    const std::vector<PlanCase> cases = {
        {"3,2,5", {{2, 5}, {2, 5}, {2, 5}}, false},
        {"0,4,5", {}, false},
        {"-2,4,5", {}, false},
        {"2,1,7,1,3,8", {{1, 7}, {1, 7}, {3, 8}}, false},
        {"3,2,5,1", {{2, 5}, {2, 5}, {2, 5}}, true},
        {"1,2,5,1,4", {{2, 5}}, true},
        {"", {}, true},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.plan);
        // Cleared for each case, so the error counts below belong to this plan alone.
        tw.log().Clear();
        // Both readers get the same plan: their entries must agree, and just the wording of their
        // error lines tells them apart.
        dc->ObjectPut = fw::SplitCommas(c.plan);
        dc->GapPut = fw::SplitCommas(c.plan);
        control->GetObjPutValue();
        control->GetGapPutValue();
        EXPECT_EQ(control->ObjEachPutList, c.entries);
        EXPECT_EQ(control->GapEachPutList, c.entries);
        EXPECT_EQ(ErrorCount("物体投放表为空 或者 非3整数"), c.faulty ? 1 : 0);
        EXPECT_EQ(ErrorCount("间隔投放表为空 或者 非3整数"), c.faulty ? 1 : 0);
    }
}

TEST_F(SceneControlTest, AnEmptyPlanArrayIsReportedAsEmpty) {
    Ready();
    dc->ObjectPut.clear();
    control->GetObjPutValue();
    EXPECT_TRUE(control->ObjEachPutList.empty());
    EXPECT_TRUE(control->ObjPutList.empty());
    // Compares the whole log, so a second line from the same read would fail here too.
    EXPECT_EQ(tw.Errors(), std::vector<std::string>{"物体投放表为空 或者 非3整数"});
}

// ObjPutList holds the raw numbers and ObjEachPutList the expanded entries. Both must be replaced
// on a second read; appending would mix the plans of two levels.
TEST_F(SceneControlTest, ReadingAPlanAgainReplacesTheEarlierEntries) {
    Ready();
    dc->ObjectPut = fw::SplitCommas("2,1,1");
    control->GetObjPutValue();
    dc->ObjectPut = fw::SplitCommas("1,4,2");
    control->GetObjPutValue();
    EXPECT_EQ(control->ObjPutList, (std::vector<std::int32_t>{1, 4, 2}));
    EXPECT_EQ(control->ObjEachPutList, (Entries{{4, 2}}));
}

// A runs count far beyond any level would otherwise exhaust memory.
TEST_F(SceneControlTest, AHugeRunsCountIsCutWithAnErrorLine) {
    Ready();
    // Two billion still fits a 32-bit signed integer, so the number parses and the cap on entries
    // is what stops the expansion. The list is filled up to the cap, not discarded, and one error
    // line reports the cut.
    dc->ObjectPut = fw::SplitCommas("2000000000,1,1");
    control->GetObjPutValue();
    EXPECT_EQ(control->ObjEachPutList.size(), SceneControl::kMaxEntries);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("more than 65536 entries"), std::string::npos) << tw.Errors()[0];
}

// "0.25,9" shows that later intervals in the list are ignored. GetValue is called directly, so the
// fields are read without a level run.
TEST_F(SceneControlTest, GetValueTakesTheFirstIntervalTheSumAndTheSky) {
    Level l;
    l.createInterval = "0.25,9";
    l.objectPutSum = 42;
    l.backColor = "sky2";
    UseLevel(l);
    BuildScene();
    control->GetValue();
    EXPECT_FLOAT_EQ(control->CreateIntervalTime, 0.25f);
    EXPECT_EQ(control->ObjSum, 42);
    EXPECT_EQ(control->BackColorResName, "sky2");
}

// ---------------------------------------------------------------------------
// the sky

TEST_F(SceneControlTest, TheSkyTakesTheLevelsTexture) {
    Ready();
    control->BackColorResName = "sky2";
    control->SetValue();
    ASSERT_NE(control->SkyMater->MainTexture(), nullptr);
    // Compares pointers: loading the same name again gives the same texture object.
    EXPECT_EQ(control->SkyMater->MainTexture(), host::Resources::LoadTexture("Textures/sky2"));
    // The material is the shared resource: every user sees the new sky.
    EXPECT_EQ(host::Resources::LoadMaterial("Materials/Sky")->MainTexture(), control->SkyMater->MainTexture());
}

TEST_F(SceneControlTest, ASkyThatIsMissingOrNoTextureLeavesTheSkyWithoutOne) {
    Ready();
    for (const char* name : {"nosuchsky", "notapicture"}) {
        SCOPED_TRACE(name);
        // Each pass first sets a sky that exists, so the null afterwards comes from the failed
        // name and not from a material that never had a texture. Keeping the previous level's sky
        // would fail here.
        control->BackColorResName = "sky1";
        control->SetValue();
        ASSERT_NE(control->SkyMater->MainTexture(), nullptr);
        control->BackColorResName = name;
        control->SetValue();
        EXPECT_EQ(control->SkyMater->MainTexture(), nullptr);
    }
}

// No frame is stepped between Start and the check, so the sky must be set while the level is
// entered, not later by the spawn routine.
TEST_F(SceneControlTest, GameEnterDressesTheSkyAtOnce) {
    Level l;
    l.backColor = "sky2";
    Start(l);
    EXPECT_EQ(control->SkyMater->MainTexture(), host::Resources::LoadTexture("Textures/sky2"));
}

// ---------------------------------------------------------------------------
// order and waits

// The object and gap entries come out in the order the world's seeded random
// source gives (integers in a half-open range), each exactly once.
TEST_F(SceneControlTest, EntriesComeOutInTheSeededRandomOrderWithoutRepetition) {
    Level l;
    // Three object entries and three gap entries, each one piece long, so each draw shows up as
    // exactly one name in the result.
    l.objectPut = "1,1,1,1,1,2,1,1,3";
    l.gapPut = "1,1,20,1,1,21,1,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 3;
    Start(l);
    RunSupply();

    // A second generator with the same seed replays the controller's draws. The order matters: one
    // draw for an object entry, then one for a gap entry, each over what is left in its list. An
    // extra draw in the controller, or a removal that reorders the list, would make the two
    // sequences part.
    host::Random rng(kSeed);
    std::vector<std::string> objects = {"apple", "pear", "kiwi"}, gaps = {"muban", "rock", "muban"};
    std::vector<std::string> expected;
    while (!objects.empty()) {
        const int o = rng.Range(0, static_cast<int>(objects.size()));
        expected.push_back(objects[static_cast<std::size_t>(o)]);
        objects.erase(objects.begin() + o);
        const int g = rng.Range(0, static_cast<int>(gaps.size()));
        expected.push_back(gaps[static_cast<std::size_t>(g)]);
        gaps.erase(gaps.begin() + g);
    }
    EXPECT_EQ(PieceNames(), expected);
    // Drawn entries are removed, which is what rules out repetition; both lists end empty.
    EXPECT_TRUE(control->ObjEachPutList.empty());
    EXPECT_TRUE(control->GapEachPutList.empty());
}

TEST_F(SceneControlTest, EveryPlacementIsFollowedByOneWaitOfGameTime) {
    Level l;
    l.objectPut = "1,3,1";
    l.gapPut = "1,1,20";
    l.createInterval = "0.5";
    Start(l);
    EXPECT_TRUE(Pieces().empty()) << "the first step only reads and waits 0.01 s";
    tw.Step();  // 1/60 s: past the 0.01 s wait
    EXPECT_EQ(Pieces().size(), 1u);
    tw.Step(29);  // 0.5 s after the first placement is frame 31
    EXPECT_EQ(Pieces().size(), 1u);
    tw.Step();
    EXPECT_EQ(Pieces().size(), 2u);
    // Game time: at half speed the next wait takes twice as many frames.
    tw->SetTimeScale(0.5f);
    // At half speed a frame adds 1/120 s of game time, so the 0.5 s wait lasts 60 frames: nothing
    // new after 59, the third piece on the next.
    tw.Step(59);
    EXPECT_EQ(Pieces().size(), 2u);
    tw.Step();
    EXPECT_EQ(Pieces().size(), 3u);
}

// The object entries are {2,1} and {0,2}, and two equal gap entries follow them. The expected
// names rest on the fixture's seed drawing {2,1} first; the other order would put a board in front
// of the apples.
TEST_F(SceneControlTest, ARunOfLengthZeroPlacesNothingAndItsGapRunFollows) {
    Level l;
    l.objectPut = "1,2,1,1,0,2";
    l.gapPut = "2,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 2;
    Start(l);
    RunSupply();
    EXPECT_EQ(PieceNames(), (std::vector<std::string>{"apple", "apple", "muban", "muban"}));
}

// ---------------------------------------------------------------------------
// spacing

TEST_F(SceneControlTest, TheFirstPieceLandsAtItsOwnStartPlusItsInterval) {
    Level l;
    l.objectPut = "1,1,1";
    Start(l);
    // With the carrier at -2 the local x is 3.8 + 2 + 0.5 = 6.3, which is 4.3 in the world. The
    // start is fixed in the world, however far the belt has run by then.
    MoveCarrierTo(-2);  // the belt has moved before the first placement
    tw.Step();
    ASSERT_EQ(Pieces().size(), 1u);
    SceneObject* first = Pieces()[0];
    EXPECT_EQ(first->Parent(), carrier);
    EXPECT_FLOAT_EQ(first->LocalPosition().x, kStartX + 2 + 0.5f);
    EXPECT_FLOAT_EQ(first->LocalPosition().y, -0.88f);
    EXPECT_FLOAT_EQ(first->LocalPosition().z, 0);
}

// apple 0.5, muban 0.6: object after object s, gap after a non-board 2s,
// gap after a board s, object after a board s - 0.05.
TEST_F(SceneControlTest, PiecesAreSpacedByTheIntervalsAndTheBoardRules) {
    Level l;
    l.objectPut = "2,2,1";
    l.gapPut = "2,2,20";
    l.createInterval = "0.01";
    l.objectPutSum = 4;
    Start(l);
    RunSupply();
    ASSERT_EQ(PieceNames(),
              (std::vector<std::string>{"apple", "apple", "muban", "muban", "apple", "apple", "muban", "muban"}));
    // From 3.8: +0.5 = 4.3 and +0.5 = 4.8 for the apples, +2 x 0.6 = 6.0 and +0.6 = 6.6 for the
    // boards, then +0.45 = 7.05 for an apple after a board. The second round repeats these steps.
    // Equal entries in each plan make the draw order irrelevant.
    const std::vector<float> xs = {4.3f, 4.8f, 6.0f, 6.6f, 7.05f, 7.55f, 8.75f, 9.35f};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Pieces()[i]->LocalPosition().x, xs[i], 1e-5f);
    }
}

// A gap piece after a non-board takes the interval of the row selected at
// that moment: a crush in between selects the crushed piece's row.
TEST_F(SceneControlTest, AGapAfterACrushTakesTheSelectedRowsIntervalAsItsGap) {
    Level l;
    l.objectPut = "1,1,1";
    // Two rocks in one run. A rock is not a board, so the second one also follows a non-board and
    // gets the wide gap.
    l.gapPut = "1,2,21";
    l.createInterval = "0.5";
    Start(l);
    tw.Step();        // the apple
    tw.Advance(0.5);  // the first rock: 2 x 0.3 after the apple
    ASSERT_EQ(Pieces().size(), 2u);
    EXPECT_NEAR(Pieces()[1]->LocalPosition().x - Pieces()[0]->LocalPosition().x, 0.6f, 1e-5f);
    dc->SetObjectData("1");  // what a cup does on the crush of an apple (0.5)
    tw.Advance(0.5);
    ASSERT_EQ(Pieces().size(), 3u);
    // The gap is the selected row's interval plus the piece's own: 0.5 + 0.3 = 0.8. If the
    // placement selected the rock's row again first, the distance would be 0.6, as between the
    // apple and the first rock.
    EXPECT_NEAR(Pieces()[2]->LocalPosition().x - Pieces()[1]->LocalPosition().x, 0.5f + 0.3f, 1e-5f);
}

// ---------------------------------------------------------------------------
// gap boxes

TEST_F(SceneControlTest, GapRunsBoxEveryOddPieceAndLeaveTheOthersWithoutSize) {
    // An odd and an even run length, so a run ends once on a boxed piece and once on one without
    // size. Index 0 is the apple, so index i is the i-th piece of the gap run: 1 and 3 get the
    // box, 2 and 4 do not.
    for (int length : {3, 4}) {
        SCOPED_TRACE(length);
        Level l;
        l.objectPut = "1,1,1";
        l.gapPut = "1," + std::to_string(length) + ",21";
        l.createInterval = "0.01";
        Start(l);
        RunSupply();
        const std::vector<SceneObject*> pieces = Pieces();
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(length + 1));
        for (int i = 1; i <= length; ++i) {
            SCOPED_TRACE(i);
            const host::BoxCollider* box = StrikingBox(*pieces[static_cast<std::size_t>(i)]);
            if (i % 2 == 1) {
                EXPECT_EQ(box->center, Vec3(-0.36f, 0.069763273f, 0));
                EXPECT_EQ(box->size, Vec3(0.3f, 0.139620095f, 1.21855f));
            } else {
                EXPECT_EQ(box->size, Vec3::Zero());
                EXPECT_EQ(box->center, Vec3(0, 0.2f, 0)) << "the center is left as it was";
            }
        }
        // The object piece keeps its template's box.
        EXPECT_EQ(StrikingBox(*pieces[0])->size, Vec3(0.4f, 0.4f, 1));
        // The next pass builds its own scene; without this its piece count would include
        // leftovers.
        TearScene();
    }
}

// Looks on the base, not on the piece itself, and asks for exactly one, so both a missing control
// and a duplicate fail.
TEST_F(SceneControlTest, EveryPieceGetsOneObjectControlOnItsBase) {
    Level l;
    l.objectPut = "1,2,1";
    l.gapPut = "1,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 2;
    Start(l);
    RunSupply();
    for (SceneObject* p : Pieces()) {
        SCOPED_TRACE(p->Name());
        EXPECT_EQ(gameplay::piece::BaseOf(*p)->GetComponents<gameplay::ObjectControl>().size(), 1u);
    }
}

// A warmed pool: the pieces are made parked under the carrier, prepared as a
// placement prepares them, and placements take them instead of making new
// ones; a template that cannot be made warms nothing.
TEST_F(SceneControlTest, AWarmedPoolHandsItsParkedPiecesToThePlacements) {
    Level l;
    l.objectPut = "1,3,1";
    l.gapPut = "1,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 3;
    UseLevel(l);
    BuildScene();
    // WarmPool returns how many pieces it made: all three apples and the board, but 0 for "ghost",
    // which has no template. It runs before the level is entered.
    EXPECT_EQ(gameplay::SceneControl::WarmPool(*carrier, "apple", 3), 3);
    EXPECT_EQ(gameplay::SceneControl::WarmPool(*carrier, "muban", 1), 1);
    EXPECT_EQ(gameplay::SceneControl::WarmPool(*carrier, "ghost", 2), 0);
    std::vector<SceneObject*> warmed = Pieces();
    ASSERT_EQ(warmed.size(), 4u);
    for (SceneObject* p : warmed) {
        EXPECT_FALSE(p->ActiveSelf());
        EXPECT_EQ(gameplay::piece::BaseOf(*p)->GetComponents<gameplay::ObjectControl>().size(), 1u);
    }
    // Taken after warming, so later growth comes from the run alone. The run may add two objects,
    // the label's holder and its one digit "3".
    const std::size_t objects = tw->ObjectCount();
    Enter();
    RunSupply();
    EXPECT_EQ(PieceNames(), (std::vector<std::string>{"apple", "apple", "apple", "muban"}));
    std::vector<SceneObject*> placed = Pieces();
    // The order in which the pool hands pieces out is not the point, so both lists are sorted by
    // address and compared as sets.
    std::sort(placed.begin(), placed.end());
    std::sort(warmed.begin(), warmed.end());
    EXPECT_EQ(placed, warmed);
    // Only the first piece's count label was made.
    EXPECT_EQ(tw->ObjectCount(), objects + 2);
    for (SceneObject* p : Pieces()) EXPECT_TRUE(p->ActiveSelf());
}

// ---------------------------------------------------------------------------
// labels

struct LabelCase {
    // One label to draw: the number, the digit children expected from left to right, and their
    // local positions. Empty lists mean a holder without children.
    std::int32_t num;
    std::vector<std::string> digits;
    std::vector<Vec3> positions;
};

// Digits stand 0.25 apart around the middle: two sit at -0.125 and 0.125, three at -0.25, the
// middle and 0.25. A single digit and the middle one of three keep the template's own position, y
// 0.05 included. Four digits and negative numbers show nothing, although "-5" has two characters,
// and the holder is still named and placed.
TEST_F(SceneControlTest, NumberLabelsPlaceTheirDigitsByTheNumbersLength) {
    Ready();
    const Vec3 stored(0, 0.05f, 0);  // the digit templates' own position
    const std::vector<LabelCase> cases = {
        {7, {"7"}, {stored}},
        {0, {"0"}, {stored}},
        {42, {"4", "2"}, {Vec3(-0.125f, 0, 0), Vec3(0.125f, 0, 0)}},
        {120, {"1", "2", "0"}, {Vec3(-0.25f, 0, 0), stored, Vec3(0.25f, 0, 0)}},
        {1000, {}, {}},
        {-5, {}, {}},
        {-42, {}, {}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.num);
        SceneObject* holder = tw->CreateObject("holder");
        control->NumShowByArt(c.num, "Prefabs/3DNum/", holder);
        EXPECT_EQ(holder->Name(), "numParent");
        EXPECT_EQ(holder->LocalScale(), Vec3::One());
        EXPECT_EQ(holder->LocalPosition(), Vec3(0, 0.25f, 0));
        ASSERT_EQ(holder->ChildCount(), c.digits.size());
        for (std::size_t i = 0; i < c.digits.size(); ++i) {
            EXPECT_EQ(holder->Child(i)->Name(), c.digits[i]);
            EXPECT_EQ(holder->Child(i)->LocalPosition(), c.positions[i]);
        }
    }
    // Numbers that cannot be shown are skipped silently.
    EXPECT_TRUE(tw.Errors().empty());
}

// Both digits of 42 fail to load, so there are two error lines, one per digit, and the holder is
// still set up.
TEST_F(SceneControlTest, AMissingDigitTemplateIsLeftOutWithAnErrorLine) {
    Ready();
    SceneObject* holder = tw->CreateObject("holder");
    control->NumShowByArt(42, "Prefabs/NoDigits/", holder);
    EXPECT_EQ(holder->ChildCount(), 0u);
    EXPECT_EQ(holder->Name(), "numParent");
    EXPECT_EQ(tw.Errors().size(), 2u);
}

struct SumCase {
    int sum;
    // A complete list: a label on a piece that is not named here fails the comparison.
    std::vector<std::pair<std::size_t, std::string>> labels;  // piece index, digits
};

// The piece at index i is placed at count sum - i. For 120 that gives the first label at index 0,
// then 100 at index 20 and 50 at index 70. For 100 the first piece is also a multiple of 50 and
// still appears once.
TEST_F(SceneControlTest, TheFirstPieceAndEveryFiftiethCountCarryTheRemainingCount) {
    const std::vector<SumCase> cases = {
        {120, {{0, "120"}, {20, "100"}, {70, "50"}}},
        {100, {{0, "100"}, {50, "50"}}},
    };
    for (const SumCase& c : cases) {
        SCOPED_TRACE(c.sum);
        Level l;
        l.objectPut = "1," + std::to_string(c.sum) + ",1";
        l.gapPut = "1,1,20";
        l.createInterval = "0.01";
        l.objectPutSum = c.sum;
        Start(l);
        RunSupply();
        const std::vector<SceneObject*> pieces = Pieces();
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(c.sum + 1));
        std::vector<std::pair<std::size_t, std::string>> labels;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string digits = spawn_test::LabelOf(*pieces[i]);
            // The label is the last child. The count is checked first because subtracting 1 from
            // an unsigned zero would wrap round.
            if (pieces[i]->ChildCount() > 0 && pieces[i]->Child(pieces[i]->ChildCount() - 1)->Name() == "numParent") {
                labels.emplace_back(i, digits);
            }
        }
        EXPECT_EQ(labels, c.labels);
        // The board at the end does not count: the object pieces alone bring the sum from its
        // start to 0.
        EXPECT_EQ(control->ObjSum, 0) << "counts down to 1 on the last piece";
        TearScene();
    }
}

TEST_F(SceneControlTest, ALabelSitsAboveThePieceInItsFrame) {
    Level l;
    l.objectPut = "1,1,1";
    l.objectPutSum = 7;
    Start(l);
    tw.Step();
    SceneObject* p = Pieces()[0];
    SceneObject* label = p->Child(p->ChildCount() - 1);
    ASSERT_EQ(label->Name(), "numParent");
    EXPECT_EQ(label->LocalPosition(), Vec3(0, 0.25f, 0));
    EXPECT_EQ(label->LocalScale(), Vec3::One());
    EXPECT_EQ(spawn_test::LabelOf(*p), "7");
}

// More pieces than ObjectPutSum counts below 0: those labels show no digit.
TEST_F(SceneControlTest, ACountBelowZeroGetsALabelWithoutDigits) {
    Level l;
    // Fifty-two pieces against a sum of 1, so index i is placed at count 1 - i. Index 1 comes at
    // 0, a multiple of 50, and shows "0". Index 51 comes at -50 and gets a holder, but negative
    // numbers have no digits.
    l.objectPut = "1,52,1";
    l.createInterval = "0.01";
    l.objectPutSum = 1;
    Start(l);
    RunSupply();
    SceneObject* p = Pieces()[51];  // placed at ObjSum -50
    ASSERT_EQ(p->Child(p->ChildCount() - 1)->Name(), "numParent");
    EXPECT_EQ(p->Child(p->ChildCount() - 1)->ChildCount(), 0u);
    EXPECT_EQ(spawn_test::LabelOf(*Pieces()[0]), "1");
    EXPECT_EQ(spawn_test::LabelOf(*Pieces()[1]), "0");
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(SceneControlTest, AReusedPieceLosesItsOldLabelBeforeANewOne) {
    Level l;
    l.objectPut = "1,2,1";
    l.objectPutSum = 2;
    Start(l);
    tw.Step();
    SceneObject* first = Pieces()[0];
    ASSERT_EQ(spawn_test::LabelOf(*first), "2");
    // Parks the labelled piece by hand, so the next placement of an apple takes this object from
    // the pool.
    fw::PoolManager::GetInstance().RecycleObj(first, fw::PoolType::Fruit);
    tw.Advance(0.5);  // the second apple (count 1: no label) reuses it
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_NE(first->Child(first->ChildCount() - 1)->Name(), "numParent");
    tw.Step();
    // Searches the whole world, so a holder merely detached from the piece would be found as well.
    EXPECT_EQ(tw->Find("numParent"), nullptr);
}

TEST_F(SceneControlTest, AReusedPieceThatIsLabelledAgainCarriesOneLabel) {
    Level l;
    l.objectPut = "1,2,1";
    // Both placements of the same object are labelled: 51 because it is the first piece and 50
    // because it is a multiple of 50. The old holder has to go before the new one is attached, or
    // two would be counted.
    l.objectPutSum = 51;  // labels 51 (the first piece) and 50
    Start(l);
    tw.Step();
    SceneObject* first = Pieces()[0];
    ASSERT_EQ(spawn_test::LabelOf(*first), "51");
    fw::PoolManager::GetInstance().RecycleObj(first, fw::PoolType::Fruit);
    tw.Advance(0.5);
    ASSERT_TRUE(first->ActiveSelf());
    int labels = 0;
    for (SceneObject* ch : first->Children()) labels += ch->Name() == "numParent";
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(spawn_test::LabelOf(*first), "50");
}

// ---------------------------------------------------------------------------
// end of the supply

TEST_F(SceneControlTest, ObjPutFinishComesOnceWhenTheLastGapPieceIsLeftOfTheMark) {
    Level l;
    l.objectPut = "2,1,1";
    l.gapPut = "2,2,20";
    l.createInterval = "0.01";
    l.objectPutSum = 2;
    Start(l);
    // Six placements, one a frame, fit into ten frames. The routine is then still running and
    // waits for the last piece to travel.
    tw.Step(10);
    ASSERT_EQ(Pieces().size(), 6u);
    SceneObject* last = Pieces()[5];
    const float lastX = last->LocalPosition().x;
    EXPECT_TRUE(control->IsRoutineRunning(SceneControl::kRoutineName));
    // World x is carrier x plus local x, so this puts the last piece at -1.5. The comparison is
    // strict, and the event comes once the piece is 0.01 further left.
    MoveCarrierTo(-1.5f - lastX);  // exactly at the mark: not yet
    tw.Step(3);
    EXPECT_EQ(finished, 0);
    MoveCarrierTo(-1.5f - lastX - 0.01f);
    tw.Step();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    // Further travel must not raise the event again, since the routine has ended.
    MoveCarrierTo(-20);
    tw.Step(10);
    EXPECT_EQ(finished, 1);
}

// With no object entry the routine ends by itself. The finish event stays away, so whoever waits
// for it gets just the error line.
TEST_F(SceneControlTest, AnEmptyObjectPlanPlacesNothingAndNeverFinishes) {
    Level l;
    l.objectPut = "";
    Start(l);
    tw.Step(5);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tw.Errors(), std::vector<std::string>{"物体投放表为空 或者 非3整数"});
}

// The gap run places no piece, so there is no last gap piece to watch. The routine ends without
// the event, even with the carrier far past the mark.
TEST_F(SceneControlTest, GapRunsOfLengthZeroOnlyEndTheSupplyWithoutFinish) {
    Level l;
    l.objectPut = "1,1,1";
    l.gapPut = "1,0,20";
    l.createInterval = "0.01";
    Start(l);
    RunSupply(100);
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    EXPECT_EQ(PieceNames(), std::vector<std::string>{"apple"});
    MoveCarrierTo(-20);
    tw.Step();
    EXPECT_EQ(finished, 0);
}

// ---------------------------------------------------------------------------
// pause, exit, a second level run

TEST_F(SceneControlTest, GamePauseStopsTheSupplyAndLeavesThePieces) {
    Level l;
    l.objectPut = "1,5,1";
    l.createInterval = "0.01";
    l.objectPutSum = 5;
    Start(l);
    tw.Step(2);
    ASSERT_EQ(Pieces().size(), 2u);
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    // Twenty frames would be enough for the three remaining apples, so an unchanged count shows
    // that the routine stopped.
    tw.Step(20);
    EXPECT_EQ(Pieces().size(), 2u);
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    // Pause stops the routine but leaves the component enabled; GameExit below disables it too.
    EXPECT_TRUE(control->Enabled());
    MoveCarrierTo(-20);
    tw.Step(5);
    EXPECT_EQ(finished, 0);
}

TEST_F(SceneControlTest, GameExitDestroysEveryPieceAndStopsTheSupply) {
    Level l;
    l.objectPut = "1,5,1";
    l.createInterval = "0.01";
    l.objectPutSum = 5;
    Start(l);
    tw.Step(3);
    fw::PoolManager::GetInstance().RecycleObj(Pieces()[0], fw::PoolType::Fruit);  // a parked one goes too
    fw::EventCenter::Broadcast(fw::EventCode::GamePause);
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    // The controller is disabled at once, inside the broadcast, while the pieces are looked at
    // after a further frame.
    EXPECT_FALSE(control->Enabled());
    tw.Step();
    EXPECT_TRUE(Pieces().empty());
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    // More frames with no new piece: the supply must not go on after its pieces are destroyed.
    tw.Step(20);
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(SceneControlTest, TheNextGameEnterStartsFromFreshPlans) {
    Level l;
    l.objectPut = "2,1,1";
    l.gapPut = "2,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 2;
    Start(l);
    // Two frames use up at least one object entry, so the lists are no longer full when the level
    // is left.
    tw.Step(2);
    fw::EventCenter::Broadcast(fw::EventCode::GameExit);
    tw.Step();
    EXPECT_FALSE(control->ObjEachPutList.size() == 2u) << "the first run used an entry";
    // Entering again must read the plans afresh: both lists are back to two entries and the count
    // to 2. The first piece shows "2" again, so the mark for the first label is reset as well.
    Enter();
    EXPECT_TRUE(control->Enabled());
    EXPECT_EQ(control->ObjEachPutList.size(), 2u);
    EXPECT_EQ(control->GapEachPutList.size(), 2u);
    EXPECT_EQ(control->ObjSum, 2);
    RunSupply();
    EXPECT_EQ(PieceNames(), (std::vector<std::string>{"apple", "muban", "apple", "muban"}));
    EXPECT_EQ(spawn_test::LabelOf(*Pieces()[0]), "2");
}

// A listener left behind would be called on a controller that no longer exists, so none of the
// three events may keep an entry.
TEST_F(SceneControlTest, ADestroyedControllerDropsItsListeners) {
    Ready();
    tw->Destroy(&control->Object());
    tw.Step();
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameEnter));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GameExit));
    EXPECT_FALSE(fw::EventCenter::HasEntry(fw::EventCode::GamePause));
}

// ---------------------------------------------------------------------------
// cases the level data should not produce

TEST_F(SceneControlTest, WhenGapEntriesRunOutObjectRunsFollowWithoutGaps) {
    // Three object runs share one gap run. The places are 4.3 for the apple, 5.5 for the board,
    // then 5.95 and 6.45 for the last two apples.
    Level l;
    l.objectPut = "3,1,1";
    l.gapPut = "1,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 3;
    Start(l);
    RunSupply(50);
    EXPECT_EQ(PieceNames(), (std::vector<std::string>{"apple", "muban", "apple", "apple"}));
    EXPECT_EQ(WarningCount(), 1) << "one warning for the whole run";
    EXPECT_TRUE(tw.Errors().empty());
    // The supply ends with the last piece placed, not with the muban.
    SceneObject* last = Pieces()[3];
    // Puts the board just past the mark, with the carrier at -7.01. The last apple is then at
    // -0.56, so the supply is not over yet.
    MoveCarrierTo(-1.5f - Pieces()[1]->LocalPosition().x - 0.01f);
    tw.Step();
    EXPECT_EQ(finished, 0);
    MoveCarrierTo(-1.5f - last->LocalPosition().x - 0.01f);
    tw.Step();
    EXPECT_EQ(finished, 1);
}

// An object run of length 0 makes a board the first placement. It gets its plain interval, 3.8 +
// 0.6 = 4.4, not the doubled gap that follows a non-board, and the second board comes 0.6 later.
TEST_F(SceneControlTest, AFirstPlacementThatIsAGapPieceStartsFromItsOwnStart) {
    Level l;
    l.objectPut = "1,0,1";
    l.gapPut = "1,2,20";
    l.createInterval = "0.01";
    l.objectPutSum = 0;
    Start(l);
    RunSupply(50);
    ASSERT_EQ(PieceNames(), (std::vector<std::string>{"muban", "muban"}));
    EXPECT_NEAR(Pieces()[0]->LocalPosition().x, kStartX + 0.6f, 1e-5f);
    EXPECT_NEAR(Pieces()[1]->LocalPosition().x, kStartX + 1.2f, 1e-5f);
}

// "ghost" has a row but no template: its places stay empty, everything else
// goes on as if it were there.
TEST_F(SceneControlTest, APieceThatCannotBeMadeLeavesItsPlaceEmptyAndTheRunGoesOn) {
    Level l;
    l.objectPut = "1,2,9,1,1,1";
    l.gapPut = "2,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 3;
    Start(l);
    tw.Step(20);
    // The two missing ghosts count down like real pieces: 3 object places bring the sum to 0.
    EXPECT_EQ(control->ObjSum, 0);
    MoveCarrierTo(-20);
    tw.Step();
    EXPECT_EQ(finished, 1) << "the routine reached its end";
    const std::vector<std::string> names = PieceNames();
    ASSERT_EQ(names.size(), 3u);
    // The draw order of the two object runs is left open, so the names are counted and not
    // compared in sequence.
    EXPECT_EQ(std::count(names.begin(), names.end(), "apple"), 1);
    // Two ghost places give one error line and one warning, so a missing template does not fill
    // the log.
    EXPECT_EQ(tw.Errors(), std::vector<std::string>{"加载 PathName 未成功！！Prefabs/Objects/ghost"});
    ASSERT_EQ(tw.Warnings().size(), 1u);
    EXPECT_NE(tw.Warnings()[0].find("\"ghost\""), std::string::npos) << tw.Warnings()[0];
}

// Both missing pieces move the next place on, so the board stands at 6.4, where it would be with
// the ghosts in front of it.
TEST_F(SceneControlTest, AMissingGhostRunKeepsItsSpacing) {
    Level l;
    l.objectPut = "1,2,9";
    l.gapPut = "1,1,20";
    l.createInterval = "0.01";
    l.objectPutSum = 2;
    Start(l);
    RunSupply(100);
    ASSERT_EQ(PieceNames(), std::vector<std::string>{"muban"});
    // start + 0.7 (first ghost) + 0.7 (second) + 2 x 0.6 (gap after a non-board)
    EXPECT_NEAR(Pieces()[0]->LocalPosition().x, kStartX + 1.4f + 1.2f, 1e-5f);
}

// "void" (29) has a row but no template: the final gap piece is missing, and
// the supply still ends, when its would-be place passes the mark.
TEST_F(SceneControlTest, AMissingFinalGapPieceStillEndsTheSupplyWithObjPutFinish) {
    Level l;
    l.objectPut = "1,1,1";
    l.gapPut = "1,1,29";
    l.createInterval = "0.01";
    Start(l);
    tw.Step(5);
    ASSERT_EQ(PieceNames(), std::vector<std::string>{"apple"});
    // 3.8 + 0.5 for the apple, then twice 0.35 for a gap piece after a non-board: 5.0. The carrier
    // stops 0.02 short of the mark and then 0.02 past it, which keeps rounding out of the result.
    const float wouldBe = kStartX + 0.5f + 0.35f + 0.35f;
    MoveCarrierTo(-1.5f - wouldBe + 0.02f);
    tw.Step(2);
    EXPECT_EQ(finished, 0);
    MoveCarrierTo(-1.5f - wouldBe - 0.02f);
    tw.Step();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
}

// Unlike "ghost", id 55 has no row at all, so there is no interval to keep its place with. The
// supply ends, and the error line names the id.
TEST_F(SceneControlTest, AnUnknownObjectIdEndsTheSupplyWithAnErrorLine) {
    Level l;
    l.objectPut = "1,1,55";
    Start(l);
    tw.Step(3);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("55"), std::string::npos) << tw.Errors()[0];
}

TEST_F(SceneControlTest, WithoutACarrierTheSupplyStopsWithAnErrorLine) {
    UseLevel(Level{});
    // BuildScene is left out on purpose: the controller is made by hand, so there is no carrier to
    // place pieces on.
    control = tw->CreateObject("SceneControl")->AddComponent<SceneControl>();
    Enter();
    tw.Step(3);
    EXPECT_FALSE(control->IsRoutineRunning(SceneControl::kRoutineName));
    ASSERT_FALSE(tw.Errors().empty());
    // Looks at the last line alone, so earlier errors do not matter. The odd spelling is part of
    // the message and must match.
    EXPECT_NE(tw.Errors().back().find("ConveyorEnity"), std::string::npos) << tw.Errors().back();
}

}  // namespace
