// The shipped hammer: the scene part "Scenes/Parts/Hammer", its controller
// "Animations/Hammer" and the shipped gear table, driven by the real
// HammerControl under a long press at 30, 60 and 120 frames a second. After
// every frame the controller's current state of layer 0 is the clip of the
// machine's phase, and a strike brings the hammer's volume down onto a piece
// standing on the belt, so the trigger system itself reports the contact.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "belt_hammer_fixture.h"
#include "host/systems/collider.h"
#include "host/systems/triggers.h"

namespace {

using fw::StateID;

// Counts the contacts a piece's volume has with the hammer.
struct HitRecorder : host::Component {
    int hits = 0;
    void OnTriggerEnter(host::BoxCollider& other) override {
        if (other.Object().Name() == "Hammer") ++hits;
    }
};

const std::map<StateID, std::string> kClipOf{{StateID::HamStayState, "rest"},
                                             {StateID::HamDownState, "fall"},
                                             {StateID::HamPauseState, "dwell"},
                                             {StateID::HamUpState, "rise"},
                                             {StateID::HamShakeUpState, "bounce"}};

struct Case {
    int fps;
    const char* tag;  // of the piece under the hammer
};

class HammerStroke : public ::testing::TestWithParam<Case> {
protected:
    HammerStroke() {
        belt_test::ResetGameplayStatics();
        belt_test::RegisterGameplayTypes();
        tw = std::make_unique<host::testing::TestWorld>(1.0 / GetParam().fps);
        (*tw)->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
        (*tw)->Instantiate("Scenes/Parts/Hammer");
        router.area = (*tw)->Find("TouchArea");
        (*tw)->PointerInput().SetRouter(&router);
        // A piece the way the spawner places it: origin on the belt under the
        // hammer, its volume on the "_base" child.
        host::SceneObject* piece = (*tw)->CreateObject("apple");
        piece->SetTag(GetParam().tag);
        piece->SetPosition({0.1f, -0.88f, 0});
        host::SceneObject* base = (*tw)->CreateObject("apple_base", piece);
        pieceBox = base->AddComponent<host::BoxCollider>();
        pieceBox->SetCenter({0, 0.2f, 0});
        pieceBox->SetSize({0.45f, 0.4f, 1});
        recorder = base->AddComponent<HitRecorder>();
        hammer = (*tw)->Find("Hammer")->GetComponent<gameplay::HammerControl>();
        hammerBox = (*tw)->Find("Hammer")->GetComponent<host::BoxCollider>();
        ani = (*tw)->Find("Hammers")->GetComponent<host::Animator>();
    }
    ~HammerStroke() override {
        (*tw)->PointerInput().SetRouter(nullptr);
        tw.reset();
        belt_test::ResetGameplayStatics();
    }

    std::string Clip() {
        const host::AnimatorStateInfo info = ani->GetCurrentStateInfo();
        for (const char* n : {"rest", "fall", "dwell", "rise", "bounce"}) {
            if (info.IsName(n)) return n;
        }
        return "?";
    }
    StateID Phase() { return hammer->Machine()->CurrentStateID(); }
    bool Touching() { return host::Overlap(hammerBox->WorldBox(), pieceBox->WorldBox()); }

    // Steps `seconds`, checking the clip after every frame; the phases seen.
    std::set<StateID> Run(double seconds) {
        std::set<StateID> seen;
        const int frames = static_cast<int>(seconds * GetParam().fps);
        for (int i = 0; i < frames; ++i) {
            tw->Step();
            seen.insert(Phase());
            EXPECT_EQ(Clip(), kClipOf.at(Phase())) << "frame " << (*tw)->FrameCount();
            if (Phase() == StateID::HamPauseState) {
                EXPECT_TRUE(Touching()) << "dwell without touching, frame " << (*tw)->FrameCount();
            }
            if (Phase() == StateID::HamStayState && Clip() == "rest") {
                EXPECT_FALSE(Touching()) << "resting on the piece, frame " << (*tw)->FrameCount();
            }
            if (::testing::Test::HasFailure()) break;
        }
        return seen;
    }

    std::unique_ptr<host::testing::TestWorld> tw;
    belt_test::WholeScreenRouter router;
    gameplay::HammerControl* hammer = nullptr;
    host::BoxCollider* hammerBox = nullptr;
    host::BoxCollider* pieceBox = nullptr;
    HitRecorder* recorder = nullptr;
    host::Animator* ani = nullptr;
};

TEST_P(HammerStroke, TheControllerFollowsTheMachineAndEachStrikeTouchesThePiece) {
    belt_test::BeltWorld::Enter();
    tw->Step();
    ASSERT_TRUE(tw->Errors().empty()) << tw->Errors().front();
    const bool obstacle = std::string(GetParam().tag) == "zhangai";
    tw->PointerDown({1, 1});
    // A long press: the gear climbs to 5 on a fruit; on an obstacle every
    // stroke ends in the bounce, which keeps the hammer away for seconds.
    const std::set<StateID> seen = Run(obstacle ? 18.0 : 6.0);
    tw->PointerUp({1, 1});
    Run(obstacle ? 4.0 : 2.0);
    EXPECT_TRUE(seen.count(StateID::HamDownState));
    EXPECT_TRUE(seen.count(StateID::HamPauseState));
    EXPECT_EQ(seen.count(StateID::HamUpState), obstacle ? 0u : 1u);
    EXPECT_EQ(seen.count(StateID::HamShakeUpState), obstacle ? 1u : 0u);
    EXPECT_GE(recorder->hits, 5);
    EXPECT_EQ(Phase(), StateID::HamStayState);
    EXPECT_EQ(Clip(), "rest");
    EXPECT_TRUE(tw->Errors().empty()) << tw->Errors().front();
}

TEST_P(HammerStroke, EveryStrokeOfALongPressMakesOneContact) {
    belt_test::BeltWorld::Enter();
    tw->Step();
    const bool obstacle = std::string(GetParam().tag) == "zhangai";
    tw->PointerDown({1, 1});
    int strokes = 0;
    StateID last = Phase();
    for (int i = 0; i < (obstacle ? 16 : 4) * GetParam().fps; ++i) {
        tw->Step();
        if (Phase() == StateID::HamDownState && last != StateID::HamDownState) ++strokes;
        last = Phase();
    }
    tw->PointerUp({1, 1});
    tw->Step((obstacle ? 4 : 2) * GetParam().fps);
    EXPECT_GE(strokes, 4);
    EXPECT_EQ(recorder->hits, strokes);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, HammerStroke,
                         ::testing::Values(Case{30, "Untagged"}, Case{60, "Untagged"}, Case{120, "Untagged"},
                                           Case{30, "zhangai"}, Case{60, "zhangai"}, Case{120, "zhangai"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::to_string(info.param.fps) + "fps_" + info.param.tag;
                         });

}  // namespace
