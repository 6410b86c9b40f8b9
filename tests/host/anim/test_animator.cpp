// The Animator component: poses, time, transitions, parameters, restarts on
// re-enable, bad names, allocation, and the game's controllers driven the way
// the game drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "host/anim/animator.h"
#include "host/io/resources.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::AnimationController;
using host::Animator;
using host::SceneObject;
using host::Vec3;
using host::testing::TestWorld;

namespace {

// The path "test" shows up in the error lines that tests below compare in full, so changing it
// breaks them. Malformed JSON makes the parser throw, which fails the calling test.
std::shared_ptr<const AnimationController> Make(const std::string& json) {
    return std::make_shared<const AnimationController>(host::ParseAnimationController(json, "test"));
}

// One state "move" (default) taking child "Arm" from x 0 to x 1 in 1 s, and
// a state "back" holding x -1; "Go" (int) 1 switches, "Back" (bool) too.
const char* kArm = R"({
  "parameters": [{"name": "Go", "type": "int", "default": 0}, {"name": "Back", "type": "bool", "default": false},
                 {"name": "Rate", "type": "float", "default": 1}],
  "states": [
    {"name": "move", "length": 1, "speedParameter": "Rate",
     "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]},
    {"name": "back", "length": 1, "loop": true,
     "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [-1, 0, 0]}]}]}
  ],
  "transitions": [
    {"from": "move", "to": "back", "conditions": [{"parameter": "Go", "mode": "equals", "value": 1}]},
    {"from": "*", "to": "move", "conditions": [{"parameter": "Back", "mode": "true"}]}
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    // Frames of 0.1 s, so Step(n) moves a clip of length 1 at speed 1 by n tenths.
    AnimatorTest() : tw(0.1) {}

    // Builds a parent with an Animator and one child. The child is made before the controller is
    // set, since setting it looks up the paths and writes the default pose at once. Each call
    // overwrites root and arm, so a test that rigs in a loop must destroy the previous objects
    // first.
    Animator* Rig(const std::string& json, const char* child = "Arm") {
        root = tw->CreateObject("Rig");
        arm = tw->CreateObject(child, root);
        auto* a = root->AddComponent<Animator>();
        a->SetController(Make(json));
        return a;
    }
    float ArmX() const { return arm->LocalPosition().x; }

    TestWorld tw;
    SceneObject* root = nullptr;
    SceneObject* arm = nullptr;
};

TEST_F(AnimatorTest, WritesTheDefaultPoseAtOnceWhenTheControllerIsSet) {
    Rig(kArm);
    // Rig has already written the pose once, and a new child might sit at the origin anyway.
    // Moving the arm away first makes sure that the 0 read below was written by the second
    // SetController, with no step in between.
    arm->SetLocalPosition({5, 5, 5});
    root->GetComponent<Animator>()->SetController(Make(kArm));
    EXPECT_EQ(arm->LocalPosition(), Vec3(0, 0, 0));
}

TEST_F(AnimatorTest, InterpolatesThePoseAsGameTimePasses) {
    Rig(kArm);
    tw.Step(3);
    EXPECT_NEAR(ArmX(), 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, NormalizedTimeCountsWholePlaysAndIsNotClamped) {
    Animator* a = Rig(kArm);
    // 1.5 s of a clip that lasts 1 s and does not loop: the reported time runs on past 1, which
    // lets callers see how long ago the clip ended.
    tw.Step(15);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 1.5f);
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);  // the pose holds the last key
}

TEST_F(AnimatorTest, NormalizedTimeReachesExactlyOneAfterOnePlayOfEqualFrames) {
    // A world of its own, because the fixture's 0.1 s frames would not show the rounding at stake
    // here.
    TestWorld sixty;  // 1/60 s frames
    SceneObject* o = sixty->CreateObject("Rig");
    sixty->CreateObject("Arm", o);
    auto* a = o->AddComponent<Animator>();
    a->SetController(Make(R"({"states": [{"name": "s", "length": 0.5}]})"));
    // 0.5 s is 30 frames of 1/60 s. Code that waits for normalizedTime >= 1, as HammerDriver does
    // below, would act a frame late if the sum of 30 frames fell short of 1, and a frame early if
    // 29 already reached it.
    sixty.Step(29);
    EXPECT_LT(a->GetCurrentStateInfo().normalizedTime, 1.0f);
    sixty.Step(1);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, LoopingClipsWrapThePoseWhileTheTimeKeepsGrowing) {
    Animator* a = Rig(R"({"states": [{"name": "s", "length": 1, "loop": true,
      "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]}]})");
    // After 1.2 s the pose is sampled at the fraction, 0.2, while the reported time keeps the
    // whole play in front of it.
    tw.Step(12);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 1.2f, 1e-6f);
    EXPECT_NEAR(ArmX(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, StateSpeedIsMultipliedByItsFloatParameterAndTheAnimatorSpeed) {
    Animator* a = Rig(kArm);
    a->SetFloat("Rate", 2);
    a->SetSpeed(1.5f);
    // State speed 1 (none is given) times Rate 2 times animator speed 1.5 makes 3, so one 0.1 s
    // frame adds 0.3. The info's speed is this product, not the state's own number.
    tw.Step(1);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().speed, 3.0f);
}

TEST_F(AnimatorTest, NegativeOrZeroSpeedHoldsTheClip) {
    Animator* a = Rig(kArm);
    // A negative product does not play the clip backwards; it counts as 0. The second half puts
    // Rate back to 1, so that the animator's own speed of 0 is the one thing holding the clip.
    a->SetFloat("Rate", -1);
    tw.Step(3);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
    a->SetFloat("Rate", 1);
    a->SetSpeed(0);
    tw.Step(3);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, GameTimeScaleSlowsTheAnimator) {
    Animator* a = Rig(kArm);
    tw->SetTimeScale(0.5f);
    // Two frames of 0.1 s at half time scale are 0.1 s of game time.
    tw.Step(2);
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.1f, 1e-6f);
}

TEST_F(AnimatorTest, AConditionSwitchesStateInTheSameFrame) {
    Animator* a = Rig(kArm);
    tw.Step(2);
    a->SetInteger("Go", 1);
    // The step that finds the condition true also makes the switch and writes the new pose. The
    // new state starts at 0 and does not receive this frame's 0.1 s.
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("back"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(ArmX(), -1.0f);
}

TEST_F(AnimatorTest, AnyStateTransitionsFireFromEveryOtherState) {
    Animator* a = Rig(kArm);
    a->SetInteger("Go", 1);
    tw.Step(1);
    ASSERT_TRUE(a->GetCurrentStateInfo().IsName("back"));
    // Go has to be cleared first: left at 1, it would send "move" back to "back" as soon as the
    // any-state transition had arrived there.
    a->SetInteger("Go", 0);
    a->SetBool("Back", true);
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("move"));
    // Back is still true during these steps, so entering "move" again would keep its time at 0
    // instead of 0.2.
    tw.Step(2);  // not re-entered while it is the current state
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.2f, 1e-6f);
}

// One condition mode with a value that must not fire it and one that must. Both values are floats
// for every parameter type and are converted by the test's setter.
struct ConditionCase {
    const char* name;
    const char* type;
    const char* condition;  // the condition's "mode" and "value" members
    const char* setter;     // "i", "f" or "b"
    float falseValue, trueValue;
};

class AnimatorConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(AnimatorConditions, HoldOnlyForMatchingValues) {
    const ConditionCase& k = GetParam();
    TestWorld tw(0.1);
    SceneObject* o = tw->CreateObject("Rig");
    auto* a = o->AddComponent<Animator>();
    // The type and the condition's members are spliced in as raw JSON text, so a row has to supply
    // valid members without a trailing comma.
    a->SetController(Make(std::string(R"({"parameters": [{"name": "P", "type": ")") + k.type +
                          R"("}], "states": [{"name": "x", "length": 1}, {"name": "y", "length": 1}],
        "transitions": [{"from": "x", "to": "y", "conditions": [{"parameter": "P", )" +
                          k.condition + "}]}]}"));
    // The setter has to match the declared type. A mismatch would log an error line and leave the
    // parameter unchanged, which the Errors check at the end would catch. The failing value is set
    // before the first step, since the parameter's starting value might already satisfy a row's
    // condition.
    auto set = [&](float v) {
        if (k.setter[0] == 'i') a->SetInteger("P", static_cast<int>(v));
        if (k.setter[0] == 'f') a->SetFloat("P", v);
        if (k.setter[0] == 'b') a->SetBool("P", v != 0);
    };
    set(k.falseValue);
    // Two steps, so that a condition firing a frame late is noticed too.
    tw.Step(2);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("x"));
    set(k.trueValue);
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("y"));
    EXPECT_TRUE(tw.Errors().empty());
}

// The greater and less rows use the threshold itself as the failing value, which pins the
// comparisons as strict: with "greater" 3, a value of 3 stays in x and 4 moves on to y.
const ConditionCase kConditions[] = {
    {"IntEquals", "int", R"("mode": "equals", "value": 3)", "i", 2, 3},
    {"IntNotEqual", "int", R"("mode": "notEqual", "value": 0)", "i", 0, -1},
    {"IntGreater", "int", R"("mode": "greater", "value": 3)", "i", 3, 4},
    {"IntLess", "int", R"("mode": "less", "value": 0)", "i", 0, -1},
    {"FloatGreater", "float", R"("mode": "greater", "value": 0.5)", "f", 0.5f, 0.51f},
    {"FloatLess", "float", R"("mode": "less", "value": 0.5)", "f", 0.5f, 0.49f},
    {"BoolTrue", "bool", R"("mode": "true")", "b", 0, 1},
    {"BoolFalse", "bool", R"("mode": "false")", "b", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Modes, AnimatorConditions, ::testing::ValuesIn(kConditions),
                         [](const ::testing::TestParamInfo<ConditionCase>& i) { return std::string(i.param.name); });

// "a" (0.5 s) runs out into "b" with an exit-time transition of `duration`.
std::string ExitJson(const char* duration) {
    // Arm is constant in both states, 0 in "a" and 10 in "b", so during a blend its x divided by
    // 10 is the weight of "b". The duration is inserted as text and must be a valid JSON number.
    return std::string(R"({"states": [
      {"name": "a", "length": 0.5, "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}]}]},
      {"name": "b", "length": 1, "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [10, 0, 0]}]}]}],
      "transitions": [{"from": "a", "to": "b", "exitTime": 1, "duration": )") +
           duration + "}]}";
}

TEST_F(AnimatorTest, TheSourceStaysCurrentDuringATransitionsDuration) {
    Animator* a = Rig(ExitJson("0.2"));
    // The blend starts with nothing of its 0.2 s used up. The next step is halfway (0 to 10 gives
    // 5), and the one after completes it and makes "b" current. Until then the current state is
    // still "a", so code polling it can see the clip at its end.
    tw.Step(5);  // a reaches 1.0: the transition begins
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("a"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 1.0f);
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_TRUE(a->GetNextStateInfo().IsName("b"));
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("a"));
    EXPECT_NEAR(ArmX(), 5.0f, 1e-4f);  // halfway through the blend
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("b"));
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime, 0.2f, 1e-6f);  // b played during the blend
    EXPECT_FLOAT_EQ(ArmX(), 10.0f);
}

TEST_F(AnimatorTest, ATransitionShorterThanAFrameStillShowsItsSourceForOneFrame) {
    Animator* a = Rig(ExitJson("0.001"));
    // The blend is far shorter than the 0.1 s frame, yet it does not begin and end within one
    // step. Code that polls once a frame therefore gets one look at "a" with a time of at least 1,
    // which a switch in the same step would hide.
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("a"));
    EXPECT_GE(a->GetCurrentStateInfo().normalizedTime, 1.0f);
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("b"));
}

TEST_F(AnimatorTest, AZeroDurationTransitionSwitchesAtOnce) {
    Animator* a = Rig(ExitJson("0"));
    // With a duration of exactly 0 there is no blend: "a" reaches its end inside this step and "b"
    // is already current after it, at time 0. Code waiting to see "a" finished would miss it.
    tw.Step(5);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("b"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, PlayStartsAStateFromANormalizedTime) {
    Animator* a = Rig(kArm);
    a->Play("back");
    // Leaving the default state first makes this a real change of state. The middle argument is
    // the layer, and the start time is normalized, so 0.4 plus one frame of 0.1 s puts the arm at
    // 0.5. Play takes effect at once, before any step.
    a->Play("move", 0, 0.4f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("move"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.4f);
    tw.Step(1);
    EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, PlayDropsARunningTransition) {
    Animator* a = Rig(ExitJson("0.5"));
    // "a" ends on the fifth step; the sixth is 0.1 s into the 0.5 s blend.
    tw.Step(6);
    ASSERT_TRUE(a->IsInTransition());
    // Plays the state that is still current as the blend's source. It must start over from 0 and
    // the pending switch to "b" must be forgotten.
    a->Play("a");
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, ActiveKeysSwitchTheChildOnAndOff) {
    Rig(R"({"states": [{"name": "s", "length": 1,
      "tracks": [{"path": "Arm", "active": [{"time": 0, "value": true}, {"time": 0.25, "value": false}]}]}]})");
    EXPECT_TRUE(arm->ActiveSelf());
    // At 0.2 the key at 0.25 has not been reached; the next step, at 0.3, passes it. The flag
    // steps at its key and is not blended.
    tw.Step(2);
    EXPECT_TRUE(arm->ActiveSelf());
    tw.Step(1);
    EXPECT_FALSE(arm->ActiveSelf());
}

TEST_F(AnimatorTest, AnimatesItsOwnObjectThroughTheEmptyPath) {
    Rig(R"({"states": [{"name": "s", "length": 1, "tracks": [{"path": "",
      "scale": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 1, 1]}],
      "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]}]}]})");
    // Halfway through, scale x is midway between 1 and 3, and the rotation, given in degrees, is
    // midway between 0 and 90.
    tw.Step(5);
    EXPECT_NEAR(root->LocalScale().x, 2.0f, 1e-5f);
    EXPECT_NEAR(root->LocalEulerAngles().z, 45.0f, 1e-3f);
}

// A state whose pose holds (one key per track) and that nothing leaves: the
// idle pieces' state. Whatever else writes the targets between frames (game
// code, a parent change), the next step puts the held pose back, as it does
// for a clip that moves; and its time still counts on.
TEST_F(AnimatorTest, AHeldPoseIsWrittenAgainAfterSomethingElseChangedItsTarget) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. The cases that
        // change the target directly ignore the holder; it is there for the one that changes the
        // parent.
        void (*disturb)(SceneObject& target, SceneObject& holder);
    };
    const Case cases[] = {
        {"position",
         [](SceneObject& t, SceneObject&) {
             t.SetLocalPosition({7, 7, 7});
         }},
        {"rotation",
         [](SceneObject& t, SceneObject&) {
             t.SetLocalEulerAngles({0, 0, 80});
         }},
        {"scale",
         [](SceneObject& t, SceneObject&) {
             t.SetLocalScale({1, 1, 1});
         }},
        {"a new parent, world pose kept",
         [](SceneObject& t, SceneObject& holder) {
             // The holder is scaled before it takes the target. Keeping the world pose under an
             // unscaled parent at the origin would leave the local values as they were, and the
             // case would prove nothing. With a scale of 3, the target's local scale of 2 has to
             // change. It also shows that a track stays bound to its object: under the holder, the
             // arm can no longer be found by its path from the rig.
             holder.SetLocalScale({3, 3, 3});
             t.SetParent(&holder);
         }},
    };
    // The pose on a child, and on the animator's own object (the idle pieces' case).
    for (const char* path : {"Arm", ""}) {
        // One key per track and no transitions: this is what makes the state a held one. Adding a
        // second key or a transition would take the test off the path it is meant for.
        const std::string held = std::string(R"({"states": [{"name": "idle", "length": 1, "loop": true, "tracks": [
            {"path": ")") + path +
                                 R"(", "position": [{"time": 0, "value": [1, 2, 0]}],
             "rotation": [{"time": 0, "value": [0, 0, 30]}], "scale": [{"time": 0, "value": [2, 2, 2]}]}]}]})";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of " + (*path != '\0' ? "a child" : "its own object"));
            Animator* a = Rig(held);
            SceneObject* target = *path != '\0' ? arm : root;
            SceneObject* holder = tw->CreateObject("Holder");
            tw.Step(3);  // held for a few frames first
            const float before = a->GetCurrentStateInfo().normalizedTime;
            c.disturb(*target, *holder);
            // A single step has to restore position, rotation and scale together, whichever of
            // them was disturbed, and still add its 0.1 to the time.
            tw.Step(1);
            EXPECT_EQ(target->LocalPosition(), Vec3(1, 2, 0));
            EXPECT_NEAR(target->LocalEulerAngles().z, 30.0f, 1e-3f);
            EXPECT_EQ(target->LocalScale(), Vec3(2, 2, 2));
            EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime - before, 0.1f, 1e-5f);
            // The target may be under the holder or under the rig by now, so each object is named
            // here. The step that follows separates this case from the next, which builds a new
            // rig.
            tw->Destroy(holder);
            tw->Destroy(root);
            tw->Destroy(arm);
            tw.Step(1);
        }
    }
}

// A held pose's time follows every speed: the animator's (changed while it
// holds), the state's own and a speed parameter's; Play restarts the count.
// An idle piece's hold at speed 1 takes a shorter path than the others, so
// each case checks that a change of speed or state leaves that path.
TEST_F(AnimatorTest, AHeldPoseCountsItsTimeAtEverySpeed) {
    struct Case {
        const char* what;
        // Inserted directly before "tracks", so a setting that is given must end with a comma.
        const char* stateSpeed;  // the state's "speed" and "speedParameter" settings
        void (*change)(Animator& a);
        // The clip is 1 s long, so the gain is 0.1 times the product of the animator's speed, the
        // state's speed and the speed parameter: 0.2 at animator speed 2, 0.05 at state speed 0.5,
        // 0.3 at Rate 3.
        float gain;  // normalized time gained in the 0.1 s step after the change
    };
    const Case cases[] = {
        {"unchanged at speed 1", "", [](Animator&) {}, 0.1f},
        {"animator speed 2 while held", "", [](Animator& a) { a.SetSpeed(2); }, 0.2f},
        {"animator speed 0 while held", "", [](Animator& a) { a.SetSpeed(0); }, 0.0f},
        {"animator speed 2, then 1 again", "",
         [](Animator& a) {
             // Both changes fall between two steps, so the hold must go by the speed in force when
             // the step runs, not by the fact that it was changed.
             a.SetSpeed(2);
             a.SetSpeed(1);
         },
         0.1f},
        {"state speed 0.5", R"("speed": 0.5,)", [](Animator&) {}, 0.05f},
        {"speed parameter set to 3", R"("speedParameter": "Rate",)", [](Animator& a) { a.SetFloat("Rate", 3); }, 0.3f},
        {"Play at half a play", "", [](Animator& a) { a.Play("idle", 0, 0.5f); }, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animator* a =
            Rig(std::string(R"({"parameters": [{"name": "Rate", "type": "float", "default": 1}],
            "states": [{"name": "idle", "length": 1, "loop": true, )") +
                c.stateSpeed + R"( "tracks": [{"path": "", "position": [{"time": 0, "value": [1, 2, 0]}]}]}]})");
        tw.Step(3);  // held for a few frames first
        c.change(*a);
        // Counted from the change: Play sets the time itself.
        const float from = a->GetCurrentStateInfo().normalizedTime;
        // The start time was read after the change, so the Play case is measured from 0.5 and
        // still has to gain 0.1.
        tw.Step(1);
        EXPECT_NEAR(a->GetCurrentStateInfo().normalizedTime - from, c.gain, 1e-5f);
        // The held position must stand whatever the speed, including 0, where no time passes.
        EXPECT_EQ(root->LocalPosition(), Vec3(1, 2, 0));
        tw->Destroy(root);
        tw.Step(1);
    }
}

// A one-key state that a transition leaves is not held: its exit time and
// conditions are still checked every frame.
TEST_F(AnimatorTest, AOneKeyStateStillLeavesByItsExitTime) {
    Animator* a = Rig(R"({"states": [
        {"name": "wait", "length": 1, "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [1, 0, 0]}]}]},
        {"name": "gone", "length": 1, "tracks": [{"path": "Arm", "position": [{"time": 0, "value": [5, 0, 0]}]}]}],
      "transitions": [{"from": "wait", "to": "gone", "exitTime": 0.5}]})");
    // At 0.4 the exit time of 0.5 is not reached and the arm still has the first state's 1. Two
    // more steps carry the time past it.
    tw.Step(4);
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
    tw.Step(2);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("gone"));
    EXPECT_FLOAT_EQ(ArmX(), 5.0f);
}

// --- restarts -----------------------------------------------------------------

TEST_F(AnimatorTest, DeactivatingAndActivatingInOneFrameRestartsFromTheDefaults) {
    Animator* a = Rig(kArm);
    a->SetFloat("Rate", 3);
    a->SetInteger("Go", 1);
    tw.Step(2);
    ASSERT_TRUE(a->GetCurrentStateInfo().IsName("back"));
    // No step runs between the two calls, so the restart has to happen in the activation itself;
    // an animator that merely looked at the active flag once a frame would miss the change. State,
    // time, parameters and pose all return to the controller's defaults: Rate to 1, Go to 0, and
    // so "back" to "move".
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("move"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
    EXPECT_EQ(a->GetInteger("Go"), 0);
    EXPECT_FLOAT_EQ(a->GetFloat("Rate"), 1.0f);
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);  // the default pose, before any step
}

TEST_F(AnimatorTest, ReenablingTheComponentRestartsIt) {
    Animator* a = Rig(kArm);
    tw.Step(4);
    // The same restart through the component's own switch, while the object stays active. The arm
    // had moved to 0.4, so the 0 below is a fresh write of the default pose.
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
}

TEST_F(AnimatorTest, KeepsItsSpeedAcrossARestart) {
    Animator* a = Rig(kArm);
    // The animator's speed is a setting of the component, not a controller parameter, so the
    // restart that resets parameters leaves it alone.
    a->SetSpeed(2);
    root->SetActive(false);
    root->SetActive(true);
    EXPECT_FLOAT_EQ(a->Speed(), 2.0f);
}

TEST_F(AnimatorTest, OnlyActiveEnabledAnimatorsAreStepped) {
    Animator* a = Rig(kArm);
    // An animator is counted while its object is active and the component is enabled. The test
    // turns off one switch at a time to show that either is enough to take it out, and that
    // turning it back on brings it back once, not twice.
    EXPECT_EQ(Animator::LiveCount(tw.world()), 1u);
    root->SetActive(false);
    EXPECT_EQ(Animator::LiveCount(tw.world()), 0u);
    tw.Step(3);
    root->SetActive(true);
    a->SetEnabled(false);
    EXPECT_EQ(Animator::LiveCount(tw.world()), 0u);
    a->SetEnabled(true);
    EXPECT_EQ(Animator::LiveCount(tw.world()), 1u);
}

TEST_F(AnimatorTest, AnAnimatorOnAnInactiveObjectDoesNotAdvance) {
    Animator* a = Rig(kArm);
    arm->SetParent(nullptr);  // keep the child visible while its parent is off
    root->SetActive(false);
    // If the animator still ran, four steps would take both its time and the detached arm to 0.4.
    tw.Step(4);
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
}

// --- bad names ------------------------------------------------------------------

TEST_F(AnimatorTest, AnUnknownParameterLogsOneErrorLineAndChangesNothing) {
    Animator* a = Rig(kArm);
    a->SetInteger("Nope", 1);
    a->SetInteger("Nope", 2);
    // Reading goes through the same check as writing and answers 0. Three uses of the unknown name
    // share one line, so game code that sets it every frame does not flood the log.
    EXPECT_EQ(a->GetInteger("Nope"), 0);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "Animator on \"Rig\": controller \"test\" has no parameter \"Nope\"");
}

TEST_F(AnimatorTest, AParameterOfAnotherTypeLogsOneErrorLine) {
    Animator* a = Rig(kArm);
    // The value is not converted: Go keeps its 0. The message names the call made and both types.
    a->SetBool("Go", true);
    EXPECT_EQ(a->GetInteger("Go"), 0);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "Animator on \"Rig\": SetBool: parameter \"Go\" is an int, not a bool");
}

TEST_F(AnimatorTest, AnUnknownStateLogsOneErrorLineAndKeepsPlaying) {
    Animator* a = Rig(kArm);
    tw.Step(2);
    // A failed Play must leave the running state alone, and repeating it adds no second line.
    a->Play("Missing");
    a->Play("Missing");
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("move"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "Animator on \"Rig\": controller \"test\" has no state \"Missing\"");
}

TEST_F(AnimatorTest, OnlyLayerZeroExists) {
    Animator* a = Rig(kArm);
    // The second argument is the layer. "back" exists, so it is the layer that makes this call do
    // nothing. Asking for the info of layer 1 answers with a state index of -1 and does not add
    // another line.
    a->Play("back", 1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("move"));
    EXPECT_EQ(a->GetCurrentStateInfo(1).stateIndex, -1);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("layer 1 does not exist"), std::string::npos);
}

TEST_F(AnimatorTest, WithoutAControllerCallsLogOnceAndAnswerZero) {
    SceneObject* o = tw->CreateObject("Bare");
    auto* a = o->AddComponent<Animator>();
    // These calls use different names, yet the missing controller is reported once for all of them
    // rather than once per name or call.
    a->SetInteger("X", 1);
    a->Play("Y");
    EXPECT_EQ(a->GetInteger("X"), 0);
    EXPECT_EQ(a->GetCurrentStateInfo().stateIndex, -1);
    EXPECT_EQ(tw.Errors().size(), 1u);
    // Stepping an animator that has no controller must be harmless as well.
    tw.Step(2);
}

TEST_F(AnimatorTest, AMissingChildLogsOneErrorLineAndTheRestStillAnimates) {
    // The missing path comes first on purpose: if a failed lookup ended the setup, Arm would never
    // move.
    Rig(R"({"states": [{"name": "s", "length": 1, "tracks": [
      {"path": "Ghost", "position": [{"time": 0, "value": [1, 1, 1]}]},
      {"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [1, 0, 0]}]}]}]})");
    tw.Step(5);
    EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
    // A restart must not report the missing child a second time.
    root->SetActive(false);
    root->SetActive(true);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0],
              "Animator on \"Rig\": controller \"test\" animates \"Ghost\", which \"Rig\" does not have");
}

TEST_F(AnimatorTest, ADestroyedChildIsSkipped) {
    Rig(kArm);
    // The arm was found when the controller was set and disappears afterwards. The track has to
    // notice that its target is gone and skip it, without the error line that a child missing from
    // the start gets. The fixture's arm pointer must not be used after this.
    tw->Destroy(arm);
    tw.Step(3);
    EXPECT_TRUE(tw.Errors().empty());
}

// --- templates and resources ------------------------------------------------------

TEST(AnimatorTemplate, TakesItsControllerFromATemplateSetting) {
    TestWorld tw(0.1);
    tw.Asset("Anim/Arm.controller.json", kArm);
    SceneObject* o = tw.Instantiate(R"({"name": "Rig", "components": [{"type": "Animator",
        "settings": {"controller": "Anim/Arm", "speed": 2}}], "children": [{"name": "Arm", "position": [9, 9, 9]}]})");
    auto* a = o->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->Controller());
    // The template puts the child at 9, 9, 9. Reading 0 before any step shows that the default
    // pose is written after the children have been created and placed.
    EXPECT_EQ(o->FindChild("Arm")->LocalPosition(), Vec3(0, 0, 0));
    tw.Step(1);
    // The speed of 2 from the settings makes one 0.1 s frame worth 0.2.
    EXPECT_NEAR(o->FindChild("Arm")->LocalPosition().x, 0.2f, 1e-5f);
}

TEST(AnimatorTemplate, AMalformedControllerGivesOneErrorLineAndTheObjectStillLoads) {
    TestWorld tw(0.1);
    tw.Asset("Anim/Bad.controller.json", R"({"states": []})");
    SceneObject* o = tw.Instantiate(
        R"({"name": "Rig", "components": [{"type": "Animator", "settings": {"controller": "Anim/Bad"}}]})");
    ASSERT_NE(o, nullptr);
    // The object goes on without a controller. Neither these steps nor the loader may add to the
    // single line, which names the object in front of the parser's message.
    tw.Step(2);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0],
              "Animator on \"Rig\": controller \"Anim/Bad\": \"states\" must be an array of at least one state");
}

TEST(AnimatorTemplate, AMissingControllerNamesThePath) {
    TestWorld tw(0.1);
    tw.UseTempAssets();
    auto* a = tw->CreateObject("Rig")->AddComponent<Animator>();
    // The loader is silent about a missing file, so the one line expected here is the animator's
    // own, and the false result tells the caller.
    EXPECT_FALSE(a->SetController("Anim/None"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "Animator on \"Rig\": no controller at \"Anim/None\"");
}

// --- hooks run by active keys ------------------------------------------------------

// Destroys the object named by `victim` at once when its own object is switched off.
class Saboteur : public host::Component {
public:
    // Not owned. It is cleared when used, so the hook destroys at most one object per assignment.
    SceneObject* victim = nullptr;

protected:
    void OnDisable() override {
        if (victim != nullptr) {
            SceneObject* v = victim;
            // Cleared before the destruction, so that if this hook ran again in the course of it,
            // it would find nothing left to destroy.
            victim = nullptr;
            // Must be the immediate form: the point is that the other animator vanishes while the
            // animation phase is still running.
            GetWorld().DestroyImmediate(v);
        }
    }
};

TEST(AnimatorHooks, AnAnimatorDestroyedByAHookItsKeysRanIsLeftAlone) {
    TestWorld tw(0.1);
    SceneObject* rigs[2];
    for (SceneObject*& r : rigs) {
        r = tw->CreateObject("Rig");
        tw->CreateObject("Arm", r);
        // The first step, at 0.1, leaves the arm on. The second, at 0.2, passes the key at 0.15
        // and switches it off, which runs the hook.
        r->AddComponent<Animator>()->SetController(Make(R"({"states": [{"name": "s", "length": 1,
          "tracks": [{"path": "Arm", "active": [{"time": 0, "value": true}, {"time": 0.15, "value": false}]}]}]})"));
    }
    // Switching off rig 0's arm destroys rig 1 in the middle of the animation phase.
    auto* s0 = rigs[0]->FindChild("Arm")->AddComponent<Saboteur>();
    s0->victim = rigs[1];
    tw.Step(3);
    // Only rig 0 is left. Its own arm must be off, so the animator whose key ran the hook finished
    // its work normally.
    EXPECT_EQ(Animator::LiveCount(tw.world()), 1u);
    EXPECT_FALSE(rigs[0]->FindChild("Arm")->ActiveSelf());
    // Further steps show that the set of live animators is still usable after losing a member in
    // the middle of a pass.
    tw.Step(2);
}

// --- allocation --------------------------------------------------------------------

TEST(AnimatorAllocation, SteppingWarmAnimatorsAllocatesNothing) {
    // At 0.05 s a frame, "a" ends after 10 frames and the 0.3 s blend takes 6 more.
    TestWorld tw(0.05);
    std::vector<Animator*> all;
    for (int i = 0; i < 20; ++i) {
        SceneObject* r = tw->CreateObject("Rig");
        tw->CreateObject("Arm", r);
        auto* a = r->AddComponent<Animator>();
        a->SetController(Make(ExitJson("0.3")));
        all.push_back(a);
    }
    // Gives anything allocated on first use the chance to happen before counting starts.
    tw.Step(2);
    // Counts from its construction, so it has to come after the rigs are built and warmed up.
    host::testing::AllocationCounter count;
    // Runs from 0.1 s to 1.1 s: the exit at 0.5 s and the end of the blend at 0.8 s both fall
    // inside the counted stretch. Fewer steps could leave the switch to "b" unmeasured; the last
    // check confirms that it happened.
    tw.Step(20);  // steps, exit times, blends and switches
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_TRUE(all[0]->GetCurrentStateInfo().IsName("b"));
}

// --- the game's controllers --------------------------------------------------------

class GameController : public ::testing::Test {
protected:
    // Creates the children before the controller is set, as the controller looks them up by name.
    // The check is an EXPECT because the fatal ASSERT form cannot be used in a function that
    // returns a value.
    Animator* Load(const char* path, const char* objectName, std::initializer_list<const char*> children) {
        SceneObject* o = tw->CreateObject(objectName);
        for (const char* c : children) tw->CreateObject(c, o);
        auto* a = o->AddComponent<Animator>();
        EXPECT_TRUE(a->SetController(path));
        return a;
    }
    TestWorld tw;  // 1/60 s frames
};

TEST_F(GameController, TheBeltRunsOnConveyorIntOneAndIdlesOtherwise) {
    Animator* a = Load("Animations/Conveyor", "Conveyor", {"Stripes"});
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("CSDStay"));
    a->SetInteger("ConveyorInt", 1);
    // The running state's name is not pinned, only that the idle one was left and that the stripes
    // move towards negative x.
    tw.Step(10);
    EXPECT_FALSE(a->GetCurrentStateInfo().IsName("CSDStay"));
    EXPECT_LT(a->Object().FindChild("Stripes")->LocalPosition().x, 0.0f);
    a->SetInteger("ConveyorInt", -1);
    // One step must be enough to return to idle, with the stripes back at 0 rather than left where
    // they stopped.
    tw.Step(1);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("CSDStay"));
    EXPECT_FLOAT_EQ(a->Object().FindChild("Stripes")->LocalPosition().x, 0.0f);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(GameController, APieceSquashesInBoomAndComesBackWholeWhenReused) {
    Animator* a = Load("Animations/Piece", "apple", {"apple_base"});
    SceneObject& piece = a->Object();
    a->Play("Boom");
    // Half a second at 1/60 s a frame.
    tw.Step(30);
    EXPECT_LT(piece.LocalScale().y, 0.5f);
    piece.SetActive(false);  // parked in the pool
    piece.SetActive(true);   // placed again
    // Read without a step in between: reactivating must itself write the idle pose, or a reused
    // piece would first appear squashed.
    EXPECT_EQ(piece.LocalScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("Idle"));
}

TEST_F(GameController, TheJuiceStreamPlaysLiushuiFromATenth) {
    Animator* a = Load("Animations/JuiceStream", "WaterObj", {});
    a->SetInteger("Play", 1);
    // Play as a method starts the state directly; "Play" in the line above is a parameter of this
    // controller. The start at 0.1 must survive until the first step, with the parameter already
    // set.
    a->Play("liushui", 0, 0.1f);
    EXPECT_TRUE(a->GetCurrentStateInfo().IsName("liushui"));
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo().normalizedTime, 0.1f);
    tw.Step(1);
    EXPECT_GT(a->Object().LocalScale().y, 0.9f);
    EXPECT_TRUE(tw.Errors().empty());
}

// Drives "Hammers" the way the hammer's state machine does: Reason (watch the
// current state's normalized time), then Act (write the phase's parameters),
// every tick, before the animation phase. Journals each phase it enters and
// whether the animator was in the clip of the phase being left.
class HammerDriver : public host::Component {
public:
    // The order must match the names in Name(), which is indexed by the enum value.
    enum Phase { Rest, Fall, Dwell, Rise, Bounce };
    Animator* ani = nullptr;
    // Stands for the player's input. It is looked at in Rest alone, so letting go in the middle of
    // a stroke does not cut the stroke short.
    bool holding = false;
    Phase phase = Rest;
    // Filled on entering a phase, so the Rest that the driver starts in is not recorded and a full
    // stroke begins with "fall".
    std::vector<std::string> journal;
    int outOfStep = 0;
    float values[4] = {0.6f, 0.4f, 0.65f, 0.45f};  // time factors of a middle gear

    static const char* Name(Phase p) {
        static const char* names[] = {"rest", "fall", "dwell", "rise", "bounce"};
        return names[p];
    }

protected:
    void OnTick() override {
        // Read once per tick, before anything is written, so the decision below and the check in
        // Enter judge the same moment: the result of the previous animation phase.
        const host::AnimatorStateInfo info = ani->GetCurrentStateInfo();
        const bool done = info.normalizedTime >= 1.0f;
        switch (phase) {
            case Rest:
                if (holding) Enter(Fall, info);
                break;
            case Fall:
                if (done) Enter(Dwell, info);
                break;
            case Dwell:
                // IsBottom is read when the dwell ends, not when it begins, so clearing it at some
                // point during the fall or the dwell still turns the rise into a bounce.
                if (done) Enter(ani->GetBool("IsBottom") ? Rise : Bounce, info);
                break;
            case Rise:
            case Bounce:
                if (done) Enter(Rest, info);
                break;
        }
        // Uses the phase as the switch above may just have changed it, so a new phase's parameters
        // are written in the same tick and the animation phase that follows already sees them.
        switch (phase) {
            // Rest is the one phase that puts HammerInt back to 0; it stays at 1 through the whole
            // stroke.
            case Rest: ani->SetInteger("HammerInt", 0); break;
            case Fall:
                ani->SetInteger("HammerInt", 1);
                // A time factor is turned into a speed by its reciprocal: 0.6 gives about 1.67, at
                // which a clip lasts 0.6 of its own length.
                ani->SetFloat("DownSpeed", 1 / values[0]);
                break;
            case Dwell: ani->SetFloat("PauseSpeed", 1 / values[1]); break;
            case Rise: ani->SetFloat("UpSpeed", 1 / values[2]); break;
            case Bounce: break;
        }
    }

private:
    void Enter(Phase next, const host::AnimatorStateInfo& info) {
        // Must run before phase is overwritten, as it compares the phase being left with the clip
        // the animator was in. Rest is exempt: it is left because of holding, not because a clip
        // has ended.
        if (phase != Rest && !info.IsName(Name(phase))) ++outOfStep;
        phase = next;
        journal.push_back(Name(next));
    }
};

// Frame rates: the controller must keep in step with the machine at each.
class HammerController : public ::testing::TestWithParam<double> {
protected:
    HammerController() : tw(GetParam()) {
        hams = tw->CreateObject("Hammers");
        head = tw->CreateObject("Hammer", hams);
        ani = hams->AddComponent<Animator>();
        EXPECT_TRUE(ani->SetController("Animations/Hammer"));
        // The driver sits on the child and the animator on the parent. Its ani pointer has to be
        // set before the first step, since OnTick uses it without a check.
        driver = head->AddComponent<HammerDriver>();
        driver->ani = ani;
        ani->SetBool("IsBottom", true);  // the hammer's enable
        ani->SetBool("HammerBool", true);
        ani->SetInteger("HammerInt", 0);  // GameEnter
    }
    // Holds until the first stroke has begun, then lets go and lets it finish.
    void Strike() {
        driver->holding = true;
        // The loops in here are bounded so that a controller that never starts or never ends its
        // stroke gives a failed check, not a hang.
        for (int i = 0; i < 10 && driver->phase == HammerDriver::Rest; ++i) tw.Step(1);
        // Must be dropped before the stroke ends, or Rest would start another one at once and the
        // journal would not stop at "rest".
        driver->holding = false;
        for (int i = 0; i < 2000 && driver->phase != HammerDriver::Rest; ++i) tw.Step(1);
        // Lets the animator settle in its own rest state after the driver has got there, and would
        // let an unwanted second stroke show up in the journal.
        tw.Step(5);
    }
    TestWorld tw;
    SceneObject* hams = nullptr;
    SceneObject* head = nullptr;
    Animator* ani = nullptr;
    HammerDriver* driver = nullptr;
};

TEST_P(HammerController, CyclesRestFallDwellRiseRest) {
    Strike();
    EXPECT_EQ(driver->journal, (std::vector<std::string>{"fall", "dwell", "rise", "rest"}));
    // Counts the phases in which driver and animator disagreed. The journal alone would not show
    // that, since it records the driver's view only.
    EXPECT_EQ(driver->outOfStep, 0);
    EXPECT_TRUE(ani->GetCurrentStateInfo().IsName("rest"));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_P(HammerController, EndsTheDwellInABounceWhenIsBottomIsFalse) {
    driver->holding = true;
    while (driver->phase != HammerDriver::Fall) tw.Step(1);
    // Cleared once the fall is under way and well before the dwell ends, which is when the driver
    // reads it.
    ani->SetBool("IsBottom", false);  // an obstacle touched
    // The phase is already Fall, so the first loop in Strike does nothing; the call drops holding
    // and waits for the stroke to finish.
    Strike();
    EXPECT_EQ(driver->journal, (std::vector<std::string>{"fall", "dwell", "bounce", "rest"}));
    EXPECT_EQ(driver->outOfStep, 0);
    EXPECT_TRUE(ani->GetCurrentStateInfo().IsName("rest"));
}

TEST_P(HammerController, BringsTheHeadDownOntoTheBeltInTheFall) {
    driver->holding = true;
    while (driver->phase != HammerDriver::Dwell) tw.Step(1);
    // The driver enters Dwell on seeing the fall clip at its end; one more step makes sure that
    // the animator is in "dwell" too before the head's height is read.
    tw.Step(1);
    EXPECT_TRUE(ani->GetCurrentStateInfo().IsName("dwell"));
    EXPECT_LT(head->LocalPosition().y, -1.0f);
    driver->holding = false;
}

TEST_P(HammerController, StrikesAgainAndAgainWhileHeld) {
    driver->holding = true;
    // A span of time, not a number of steps, so that each frame rate gets the same four seconds.
    tw.Advance(4.0);
    driver->holding = false;
    std::size_t rests = 0;
    for (const auto& p : driver->journal) rests += p == "rest" ? 1 : 0;
    // A lower bound, because the number of strokes that fit depends on the clip lengths in the
    // asset. Two rests mean that at least one stroke began again from Rest while the input was
    // held.
    EXPECT_GE(rests, 2u);
    EXPECT_EQ(driver->outOfStep, 0);
}

TEST_P(HammerController, StaysAtRestWhileHammerBoolIsFalse) {
    ani->SetBool("HammerBool", false);  // paused
    ani->SetInteger("HammerInt", 1);
    tw.Advance(0.5);
    EXPECT_TRUE(ani->GetCurrentStateInfo().IsName("rest"));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, HammerController, ::testing::Values(1.0 / 30, 1.0 / 60, 1.0 / 120, 1.0 / 240),
                         [](const ::testing::TestParamInfo<double>& i) {
                             // Rounds rather than truncates: the reciprocal of a frame time may
                             // land a hair below the whole number, and a bare cast would then turn
                             // 30 into 29.
                             return std::to_string(static_cast<int>(std::lround(1 / i.param))) + "fps";
                         });

}  // namespace
