// Scale and value tweens: timing in game time, easing, replacement,
// cancellation when the object goes, completion callbacks and no
// steady-state allocation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/anim/tween.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::Ease;
using host::SceneObject;
using host::Vec3;
using host::testing::TestWorld;
namespace Tweens = host::Tweens;

namespace {

Vec3 Uniform(float s) { return {s, s, s}; }

// gtest builds a fresh fixture for each TEST_F, so no tween or scale leaks from one test to the
// next. Expected values follow from the step length: a 0.1 s tween lasts 6 steps and is half way
// after 3.
class Tween : public ::testing::Test {
protected:
    Tween() : obj(tw->CreateObject("GearImg")) {}
    // Must stay declared before obj: members are initialised in declaration order, and obj is
    // created through this world.
    TestWorld tw;  // 1/60 s steps
    SceneObject* obj;
};

TEST_F(Tween, GearPopSettlesAtTheTargetAfterATenthOfASecond) {
    obj->SetLocalScale(Uniform(2.4f));
    auto h = Tweens::ScaleTo(*obj, 1.2f, 0.1f);
    // 5/60 s is 5/6 of the way; the default curve gives 1 - (1/6)^2 = 0.972 there, so the scale is
    // about 1.233, near the target but still above it.
    tw.Step(5);
    EXPECT_GT(obj->LocalScale().x, 1.2f);
    EXPECT_LT(obj->LocalScale().x, 2.4f);
    EXPECT_TRUE(h.IsRunning());
    tw.Step(1);  // 6 x 1/60 s = 0.1 s
    EXPECT_EQ(obj->LocalScale(), Uniform(1.2f));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Tween, StartsFromTheCurrentScaleAndMovesEveryComponentAlongTheCurve) {
    obj->SetLocalScale({1, 2, 3});
    Tweens::ScaleTo(*obj, 2, 0.1f, Ease::Linear);
    // x goes from 1 to 1.5, y starts on its target and stays at 2, z comes down from 3 to 2.5, so
    // each axis needs its own start value.
    tw.Step(3);  // half way
    const Vec3 s = obj->LocalScale();
    EXPECT_FLOAT_EQ(s.x, 1.5f);
    EXPECT_FLOAT_EQ(s.y, 2.0f);
    EXPECT_FLOAT_EQ(s.z, 2.5f);
}

TEST_F(Tween, TheDefaultEasingIsOutQuad) {
    obj->SetLocalScale(Uniform(0));
    Tweens::ScaleTo(*obj, 1, 0.1f);
    // At t = 0.5 OutQuad gives 1 - 0.5^2 = 0.75, where Linear would give 0.5 and InQuad 0.25.
    tw.Step(3);
    EXPECT_FLOAT_EQ(obj->LocalScale().x, 0.75f);
}

TEST(Easing, CurvesTakeTheirDocumentedValues) {
    // InOutQuad is sampled on both sides of the middle because its halves use different formulas:
    // 2 * 0.25^2 = 0.125 and 1 - 2 * 0.25^2 = 0.875.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f},     {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(host::Eased(c.ease, c.t), c.expected, 1e-6f) << static_cast<int>(c.ease) << " at " << c.t;
    }
}

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndClampsOutsideTheRange) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutBack}) {
        // Compared exactly, not within a tolerance: an end value that was off by a rounding error
        // could leave a finished tween beside its target.
        EXPECT_EQ(host::Eased(e, 0), 0.f);
        EXPECT_EQ(host::Eased(e, 1), 1.f);
        EXPECT_EQ(host::Eased(e, -3), 0.f);
        EXPECT_EQ(host::Eased(e, 7), 1.f);
    }
}

TEST(Easing, OutBackOvershootsTheTargetBeforeSettling) {
    float peak = 0;
    // The curve peaks at about 1.1 near t = 0.58, so steps of 0.01 come close enough for the
    // narrow bounds below.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, host::Eased(Ease::OutBack, static_cast<float>(i) / 100));
    EXPECT_GT(peak, 1.09f);
    EXPECT_LT(peak, 1.11f);
}

TEST_F(Tween, ANewTweenOnTheSameObjectReplacesTheRunningOne) {
    int firstDone = 0, secondDone = 0;
    obj->SetLocalScale(Uniform(2.4f));
    auto first = Tweens::ScaleTo(*obj, 1.2f, 0.1f, Ease::OutQuad, [&] { ++firstDone; });
    tw.Step(3);
    // A tween starts from the scale the object has at the call; without this reset the second one
    // would start at 1.5, where the first had got to.
    obj->SetLocalScale(Uniform(2.4f));  // the next gear change pops again
    auto second = Tweens::ScaleTo(*obj, 1.2f, 0.1f, Ease::OutQuad, [&] { ++secondDone; });
    EXPECT_FALSE(first.IsRunning());
    // Eight steps since the first tween began, which would have ended at the sixth; a scale still
    // above 1.2 shows the second has its own clock.
    tw.Step(5);
    EXPECT_GT(obj->LocalScale().x, 1.2f) << "the second tween runs its full 0.1 s";
    EXPECT_TRUE(second.IsRunning());
    tw.Step(1);
    EXPECT_EQ(obj->LocalScale(), Uniform(1.2f));
    // Being replaced is not completion: the first callback is dropped, not run early or late.
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    EXPECT_EQ(Tweens::Of(tw.world()).RunningCount(), 0u);
}

// A value tween (a fade) beside a scale tween (a growth) on one object: each
// kind replaces only its own kind, the setter gets the start at once and the
// exact end last, and a zero length applies the end at once.
TEST_F(Tween, AValueTweenRunsBesideAScaleTweenAndReplacesOnlyAValueTween) {
    obj->SetLocalScale(Uniform(0.5f));
    auto grow = Tweens::ScaleTo(*obj, 1, 0.2f);
    std::vector<float> seen;
    int firstDone = 0, secondDone = 0;
    auto first = Tweens::ValueTo(
        *obj, 0, 1, 0.2f, Ease::Linear, [&](float v) { seen.push_back(v); }, [&] { ++firstDone; });
    // The setter has already run inside ValueTo, before any step, whereas ScaleTo writes nothing
    // until the tween phase.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0);
    tw.Step(3);
    EXPECT_TRUE(grow.IsRunning());
    EXPECT_GT(seen.back(), 0);
    EXPECT_LT(seen.back(), 1);
    float last = -1;
    Tweens::ValueTo(
        *obj, 10, 20, 0.1f, Ease::Linear, [&](float v) { last = v; }, [&] { ++secondDone; });
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(grow.IsRunning()) << "a value tween leaves the scale tween alone";
    EXPECT_EQ(last, 10);
    // Enough for both: the scale tween has 9 of its 12 steps left and the new value tween needs 6.
    tw.Step(20);
    EXPECT_EQ(last, 20);
    EXPECT_EQ(obj->LocalScale(), Uniform(1));
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);

    // No step follows this call, so both the end value and the completion callback must arrive
    // before ValueTo returns.
    Tweens::ValueTo(
        *obj, 0, 7, 0, Ease::Linear, [&](float v) { last = v; }, [&] { ++secondDone; });
    EXPECT_EQ(last, 7);
    EXPECT_EQ(secondDone, 2);
}

// A setter that starts other tweens (the records grow and move) while it runs.
TEST_F(Tween, AValueSetterMayStartTweensWhileItRuns) {
    std::vector<SceneObject*> others;
    // More objects than the setter gets calls (0.2 s is about 12 steps), so each call starts a
    // tween on a new object and adds a record instead of replacing one.
    for (int i = 0; i < 40; ++i) others.push_back(tw->CreateObject("o" + std::to_string(i)));
    int calls = 0;
    float last = 0;
    Tweens::ValueTo(*obj, 0, 1, 0.2f, Ease::Linear, [&](float v) {
        last = v;
        // These last 0.5 s, longer than the value tween, so none ends and frees its record while
        // the setter is still being called.
        if (calls < static_cast<int>(others.size())) Tweens::ScaleTo(*others[calls], 2, 0.5f);
        ++calls;
    });
    tw.Step(30);
    EXPECT_EQ(last, 1);
    EXPECT_GT(calls, 10);
}

TEST_F(Tween, OnCompleteRunsOnceAfterTheTargetIsWritten) {
    std::vector<float> seen;
    // Recording the scale inside the callback checks two things at once: one element means one
    // call, and the value 3 means the target was written first.
    Tweens::ScaleTo(*obj, 3, 0.05f, Ease::Linear, [&] { seen.push_back(obj->LocalScale().x); });
    tw.Step(10);
    EXPECT_EQ(seen, std::vector<float>{3.f});
}

TEST_F(Tween, OnCompleteMayStartTheNextTweenOnTheSameObject) {
    bool back = false;
    Tweens::ScaleTo(*obj, 2, 0.1f, Ease::Linear,
                    [&] { Tweens::ScaleTo(*obj, 1, 0.1f, Ease::Linear, [&] { back = true; }); });
    // The callback runs within the sixth step, yet the scale is still exactly 2 afterwards: the
    // follow-up tween makes no progress until the next step and then takes its full 6.
    tw.Step(6);
    EXPECT_EQ(obj->LocalScale(), Uniform(2));
    EXPECT_TRUE(Tweens::Of(tw.world()).IsTweening(*obj));
    tw.Step(6);
    EXPECT_EQ(obj->LocalScale(), Uniform(1));
    EXPECT_TRUE(back);
}

TEST_F(Tween, AnErrorInOnCompleteIsLoggedAndOtherTweensGoOn) {
    SceneObject* other = tw->CreateObject("Other");
    // Throws at the third step, while the other tween still has three to go.
    Tweens::ScaleTo(*obj, 2, 0.05f, Ease::Linear, [] { throw host::GameError("boom"); });
    Tweens::ScaleTo(*other, 3, 0.1f, Ease::Linear);
    tw.Step(6);
    EXPECT_EQ(other->LocalScale(), Uniform(3));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(tw.Errors()[0], "tween OnComplete failed: boom");
}

TEST_F(Tween, AZeroDurationJumpsToTheTargetInTheNextTweenPhase) {
    bool done = false;
    Tweens::ScaleTo(*obj, 0.5f, 0, Ease::OutBack, [&] { done = true; });
    EXPECT_EQ(obj->LocalScale(), Uniform(1)) << "nothing is written inside the call";
    tw.Step();
    EXPECT_EQ(obj->LocalScale(), Uniform(0.5f));
    EXPECT_TRUE(done);
}

TEST_F(Tween, GameTimeStandingStillHoldsTheTween) {
    Tweens::ScaleTo(*obj, 2, 0.1f, Ease::Linear);
    tw.Step(3);
    tw->SetTimeScale(0);
    // Thirty steps would finish the tween five times over if it counted steps or unscaled time.
    tw.Step(30);
    EXPECT_FLOAT_EQ(obj->LocalScale().x, 1.5f);
    tw->SetTimeScale(1);
    tw.Step(3);
    EXPECT_EQ(obj->LocalScale(), Uniform(2));
}

TEST_F(Tween, EndsWithoutCallingAnythingWhenItsObjectGoes) {
    enum How { Destroy, DestroyImmediate, DestroyParent, Deactivate, DeactivateParent };
    for (How how : {Destroy, DestroyImmediate, DestroyParent, Deactivate, DeactivateParent}) {
        // A new world for each case, so the running count and the objects come from that case
        // alone.
        TestWorld w;
        SceneObject* parent = w->CreateObject("Panel");
        SceneObject* img = w->CreateObject("GearImg", parent);
        bool done = false;
        auto h = Tweens::ScaleTo(*img, 2, 0.1f, Ease::Linear, [&] { done = true; });
        w.Step(3);
        switch (how) {
            case Destroy: w->Destroy(img); break;
            case DestroyImmediate: w->DestroyImmediate(img); break;
            case DestroyParent: w->Destroy(parent); break;
            case Deactivate: img->SetActive(false); break;
            case DeactivateParent: parent->SetActive(false); break;
        }
        // Checked before the next step: the handle must report the end as soon as the call that
        // removes or deactivates the object returns.
        EXPECT_FALSE(h.IsRunning()) << how;
        w.Step(10);
        EXPECT_FALSE(done) << how;
        EXPECT_EQ(Tweens::Of(w.world()).RunningCount(), 0u) << how;
        if (how == Deactivate || how == DeactivateParent) {
            // Both calls serve both cases; the one whose object is already active changes nothing
            // that matters here. The tween stopped after 3 of 6 steps, hence 1.5.
            img->SetActive(true);
            parent->SetActive(true);
            w.Step(10);
            EXPECT_FLOAT_EQ(img->LocalScale().x, 1.5f) << "stays where it stopped; reactivation does not resume it";
        }
    }
}

TEST_F(Tween, NothingStartsOnAnInactiveObject) {
    obj->SetActive(false);
    auto h = Tweens::ScaleTo(*obj, 2, 0.1f);
    // The refused start shows in the handle itself, which tests false.
    EXPECT_FALSE(h);
    tw.Step(10);
    EXPECT_EQ(obj->LocalScale(), Uniform(1));
}

TEST_F(Tween, TheWorldKeepsOneTweenSystemThatGameCodeReachesThroughTheObject) {
    SceneObject* other = tw->CreateObject("Other");
    Tweens::ScaleTo(*obj, 2, 1);
    Tweens::ScaleTo(*other, 2, 1);
    host::TweenSystem& sys = Tweens::Of(tw.world());
    EXPECT_EQ(&sys, &Tweens::Of(obj->GetWorld()));
    // Tweens count as running from the call on, before their first step.
    EXPECT_EQ(sys.RunningCount(), 2u);
    tw.Step();
    EXPECT_GT(obj->LocalScale().x, 1) << "registered in the tween phase";
}

TEST(TweenWorld, AWorldGoingAwayWithRunningTweensCallsNothing) {
    // Declared outside the block so that it outlives the world; a callback run during teardown
    // would still write to a live variable and be caught.
    bool done = false;
    {
        TestWorld tw;
        SceneObject* o = tw->CreateObject("O");
        Tweens::ScaleTo(*o, 2, 1, Ease::Linear, [&] { done = true; });
        tw.Step();
    }
    EXPECT_FALSE(done);
}

TEST_F(Tween, NeitherFramesNorRestartsAllocateOnceWarm) {
    std::vector<SceneObject*> objs;
    for (int i = 0; i < 32; ++i) objs.push_back(tw->CreateObject("O"));
    auto restartAll = [&] {
        for (SceneObject* o : objs) {
            o->SetLocalScale(Uniform(2.4f));
            // The capture is one pointer and the name is short, which keeps the callback's own
            // heap use out of the measurement; a larger capture or longer name could make the
            // count fail for reasons unrelated to tweens.
            Tweens::ScaleTo(*o, 1.2f, 0.1f, Ease::OutBack, [o] { o->SetName("done"); });
        }
    };
    restartAll();
    tw.Step(10);
    restartAll();  // warm: the list has held all of them
    tw.Step(2);
    // Counting starts with all 32 tweens in mid-run, so it covers plain frames, a restart that
    // replaces running tweens, and their completion with callbacks.
    host::testing::AllocationCounter count;
    tw.Step(2);
    restartAll();
    tw.Step(10);
    EXPECT_EQ(count.Allocations(), 0u);
}

}  // namespace
