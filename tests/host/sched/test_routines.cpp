// Routines and timers: waits in game time without drift, names, stopping
// from inside, lifetime with the owner, errors, and no steady-state allocation.
#include <gtest/gtest.h>

#include "host/systems/collider.h"
#include "host/systems/triggers.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

using host::Component;
using host::Routine;
using host::testing::TestWorld;

namespace {

// Adds no behaviour of its own; it is there because routines and timers are tied to a component's
// lifetime.
struct Owner : Component {};

// Counts destructions of routine locals.
struct Tracker {
    // Points at a counter in the test or component, which must outlive the coroutine frame that
    // holds the Tracker.
    int* destroyed;
    explicit Tracker(int* d) : destroyed(d) {}
    ~Tracker() { ++*destroyed; }
};

// Writes the frame number once the wait ends. Callers start *resumedAt at 0 and read 0 as "still
// waiting", which works because even a zero wait ends on frame 1 at the earliest.
Routine WaitThenMark(float seconds, std::uint64_t* resumedAt, host::World* w) {
    co_await host::WaitSeconds(seconds);
    *resumedAt = w->FrameCount();
}

// A wait ends on the first frame whose game time reaches it: 40.1 s at 144 frames per second is
// 5774.4 frames, so frame 5775. Float rounding must not add a frame: 0.3f lies slightly above 0.3,
// yet three frames of 0.1 s have to satisfy it.
TEST(Routines, SecondsOfGameTimeResumeOnTheRightFrame) {
    struct Case {
        double dt;
        float seconds;
        std::uint64_t frame;  // frame at which the wait ends, started at frame 0
    } cases[] = {
        {1.0 / 60, 1.0f, 60},
        {1.0 / 3, 1.0f, 3},
        {1.0 / 50, 1.0f, 50},
        {0.1, 0.3f, 3},
        {1.0 / 60, 0.0f, 1},
        {1.0 / 60, 0.01f, 1},
        {0.001, 0.01f, 10},
        // Long waits: the float is more than 1 µs off the decimal it stands for.
        {1.0 / 30, 32.4f, 972},
        {1.0 / 144, 40.1f, 5775},
        {0.1, 50.3f, 503},
    };
    for (const Case& c : cases) {
        TestWorld tw(c.dt);
        auto* o = tw->CreateObject("O")->AddComponent<Owner>();
        std::uint64_t at = 0;
        o->StartRoutine(WaitThenMark(c.seconds, &at, &tw.world()));
        // The bound of 6000 lies above the longest case, 5775 frames, so a wait that never ends
        // fails the comparison with at still 0 instead of hanging the test.
        for (int i = 0; i < 6000 && at == 0; ++i) tw.Step();
        EXPECT_EQ(at, c.frame) << "dt " << c.dt << " wait " << c.seconds;
    }
}

TEST(Routines, TimeScaleSlowsGameTimeOnly) {
    TestWorld tw(0.1);
    tw->SetTimeScale(0.5f);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    std::uint64_t at = 0;
    o->StartRoutine(WaitThenMark(1.0f, &at, &tw.world()));
    // At half speed each 0.1 s frame adds 0.05 s of game time, so 19 frames give 0.95 s and the
    // 20th completes the 1 s wait. Real time has then advanced by the full 20 * 0.1 = 2 s.
    tw.Step(19);
    EXPECT_EQ(at, 0u);
    tw.Step();
    EXPECT_EQ(at, 20u);
    EXPECT_NEAR(tw->RealTime(), 2.0, 1e-9);
}

// A frame of 1/60 s need not be a whole number of ticks, so single deltas may be rounded. Their
// sum must still match the clock exactly: 12 frames make 0.2 s, with no rounding error building
// up.
TEST(Routines, FrameTicksSumExactlyToTheGameTime) {
    TestWorld tw(1.0 / 60);
    std::int64_t sum = 0;
    for (int i = 0; i < 12; ++i) {
        tw.Step();
        sum += tw->DeltaTicks();
    }
    EXPECT_EQ(sum, host::WorldClock::FloatSecondsToTicks(0.2f));
    EXPECT_EQ(sum, tw->GameTicks());
    tw->SetTimeScale(0.5f);
    tw.Step();
    EXPECT_EQ(tw->DeltaTicks(), host::WorldClock::SecondsToTicks(1.0 / 120));
}

// Leaves a trace at each stage: "first" inside the StartRoutine call, "second" one frame later,
// then a 10 s wait in which the tests stop it. The Tracker is built when the body starts running,
// so a routine that is dropped before its first step adds nothing to the counter.
Routine Steps(std::vector<std::string>* out, int* destroyed) {
    Tracker t(destroyed);
    out->push_back("first");
    co_await host::NextFrame();
    out->push_back("second");
    co_await host::WaitSeconds(10);
    out->push_back("never");
}

TEST(Routines, FirstStepRunsAtOnceAndStopDestroysTheFrame) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> out;
    int destroyed = 0;
    auto h = o->StartRoutine("S", Steps(&out, &destroyed));
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
    tw.Step();
    EXPECT_EQ(out.size(), 2u);
    EXPECT_TRUE(o->IsRoutineRunning("S"));
    EXPECT_TRUE(o->IsRoutineRunning(h));
    o->StopRoutine("S");
    EXPECT_EQ(destroyed, 1) << "locals destroyed with the frame";
    EXPECT_FALSE(o->IsRoutineRunning(h));
    o->StopRoutine("S");  // a name not running: nothing
    o->StopRoutine("Unknown");
    // Runs past the 10 s wait, so a stopped routine that was still queued would show up here as a
    // third entry.
    tw.Advance(11);
    EXPECT_EQ(out.size(), 2u);
}

// The second start under the same name destroys the first routine's frame at once, while that
// routine is suspended at its first wait. Hence a keeps its single entry and b alone moves on to
// "second".
TEST(Routines, StartingARunningNameStopsTheOldOne) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> a, b;
    int da = 0, db = 0;
    o->StartRoutine("S", Steps(&a, &da));
    o->StartRoutine("S", Steps(&b, &db));
    EXPECT_EQ(da, 1);
    EXPECT_EQ(db, 0);
    tw.Step();
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
}

// Restarts its own name from inside its step, as a repeating gear timer does.
struct Restarter : Component {
    int runs = 0;
    int destroyed = 0;
    // Each run starts its successor from within its own step. That stops the current run under the
    // shared name, but its frame is still executing, so it can be destroyed no earlier than its
    // next suspension. The fifth run returns by itself, which gives 5 runs and 5 destroyed
    // Trackers.
    static Routine Loop(Restarter* self) {
        Tracker t(&self->destroyed);
        ++self->runs;
        co_await host::WaitSeconds(0.1f);
        if (self->runs == 5) co_return;
        self->StartRoutine("Loop", Loop(self));
        co_await host::NextFrame();  // stopped: never resumed here
        // Marks a wrong resume: if a stopped run were ever continued, runs would jump by 100 and
        // the check for 5 would fail. The 1000 in StopSelf does the same job.
        self->runs += 100;
    }
    // StopRoutine on the running routine returns normally and the step carries on to its next
    // co_await, where the routine ends. So runs becomes 1, and the Tracker is destroyed once.
    static Routine StopSelf(Restarter* self) {
        Tracker t(&self->destroyed);
        co_await host::NextFrame();
        self->StopRoutine("Self");
        ++self->runs;  // the rest of the step still runs
        co_await host::NextFrame();
        self->runs += 1000;
    }
};

TEST(Routines, RoutineMayRestartOrStopItsOwnName) {
    TestWorld tw;
    auto* r = tw->CreateObject("O")->AddComponent<Restarter>();
    r->StartRoutine("Loop", Restarter::Loop(r));
    tw.Advance(1);
    EXPECT_EQ(r->runs, 5);
    EXPECT_EQ(r->destroyed, 5);
    EXPECT_TRUE(tw.Errors().empty());

    auto* s = tw->CreateObject("P")->AddComponent<Restarter>();
    s->StartRoutine("Self", Restarter::StopSelf(s));
    tw.Step(3);
    EXPECT_EQ(s->runs, 1);
    EXPECT_EQ(s->destroyed, 1);
}

// Three ways to switch things off behave differently. Disabling the component leaves its routine
// running, deactivating the object destroys the routine's frame during the call, and activating
// the object again does not bring it back.
TEST(Routines, DisableKeepsRoutinesDeactivateAndDestroyStopThem) {
    TestWorld tw;
    host::SceneObject* obj = tw->CreateObject("O");
    auto* o = obj->AddComponent<Owner>();
    std::vector<std::string> out;
    int destroyed = 0;
    o->StartRoutine("S", Steps(&out, &destroyed));
    o->SetEnabled(false);
    tw.Step();
    EXPECT_EQ(out.size(), 2u) << "a disabled component's routine goes on";
    obj->SetActive(false);
    EXPECT_EQ(destroyed, 1);
    obj->SetActive(true);
    EXPECT_FALSE(o->IsRoutineRunning("S"));

    std::vector<std::string> out2;
    int destroyed2 = 0;
    o->StartRoutine("T", Steps(&out2, &destroyed2));
    // Destruction is queued, but the routine's wait for the next frame must not be honoured in the
    // meantime, so out2 keeps just its "first" entry.
    tw->Destroy(obj);
    tw.Step(3);
    EXPECT_EQ(destroyed2, 1);
    EXPECT_EQ(out2.size(), 1u) << "a routine of an object being destroyed never resumes";

    // Starting on an inactive object does nothing but log.
    host::SceneObject* off = tw->CreateObject("Off");
    auto* oo = off->AddComponent<Owner>();
    off->SetActive(false);
    int d3 = 0;
    std::vector<std::string> out3;
    // The returned handle tests false and the body never begins, not even its first step. No
    // Tracker was therefore built, which is why d3 stays 0 although the coroutine object itself
    // was created and dropped.
    EXPECT_FALSE(oo->StartRoutine(Steps(&out3, &d3)));
    EXPECT_TRUE(out3.empty());
    EXPECT_EQ(d3, 0);
    EXPECT_EQ(tw.Errors().size(), 1u);
}

// Fails on its second step, when the scheduler resumes it, and not inside the StartRoutine call,
// so the exception has to be caught by the scheduler.
Routine Throws(int* steps) {
    ++*steps;
    co_await host::NextFrame();
    ++*steps;
    throw host::GameError("routine broke");
}

TEST(Routines, ErrorEndsOnlyThatRoutine) {
    TestWorld tw;
    auto* o = tw->CreateObject("Thing")->AddComponent<Owner>();
    int steps = 0;
    std::vector<std::string> out;
    int destroyed = 0;
    o->StartRoutine("Bad", Throws(&steps));
    o->StartRoutine("Good", Steps(&out, &destroyed));
    // Both routines are due in the first of these frames, and "Bad" was started first. Its
    // exception must not cut the pass short, or "Good" would miss its second entry. The logged
    // error carries the exception text, the routine's name and the object's name.
    tw.Step(3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(out.size(), 2u);
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("routine broke"), std::string::npos);
    EXPECT_NE(tw.Errors()[0].find("\"Bad\""), std::string::npos);
    EXPECT_NE(tw.Errors()[0].find("\"Thing\""), std::string::npos);
    EXPECT_FALSE(o->IsRoutineRunning("Bad"));
}

// A component queued for destruction runs none of its pending work in the
// rest of the frame: no routine step, no timer call, no contact.
struct Doomed : Component {
    bool go = false;
    std::vector<std::string>* out = nullptr;
    // Queues its own destruction during the tick, ahead of the frame's routine steps and timer
    // calls, so those must check for a queued owner and not just for a destroyed one.
    void OnTick() override {
        if (go) GetWorld().Destroy(this);
    }
    void OnTriggerEnter(host::BoxCollider&) override { out->push_back("contact"); }
    static Routine EveryFrame(std::vector<std::string>* out) {
        while (true) {
            co_await host::NextFrame();
            out->push_back("routine");
        }
    }
};

TEST(Routines, ComponentQueuedForDestructionGetsNoMoreWork) {
    TestWorld tw;
    host::SceneObject* obj = tw->CreateObject("O");
    auto* box = obj->AddComponent<host::BoxCollider>();
    auto* d = obj->AddComponent<Doomed>();
    auto* otherBox = tw->CreateObject("Other")->AddComponent<host::BoxCollider>();
    // Ten units away, the two boxes do not overlap, so no contact comes from their positions. The
    // one tried later is queued by hand.
    otherBox->Object().SetPosition({10, 0, 0});
    std::vector<std::string> out;
    d->out = &out;
    d->StartRoutine(Doomed::EveryFrame(&out));
    host::TimerOptions t;
    t.onUpdate = [&](float) { out.push_back("timer"); };
    t.loop = true;
    tw->Sched().StartTimer(d, std::move(t));
    tw.Step();
    // Control run with go still false: it proves that the routine and the timer both report in a
    // normal frame, so the empty list after the next step means something.
    EXPECT_EQ(out, (std::vector<std::string>{"routine", "timer"}));
    out.clear();
    host::Ref<Doomed> ref(d);
    d->go = true;
    tw.Step();
    EXPECT_EQ(out, std::vector<std::string>{});
    EXPECT_FALSE(ref);
    // The volume queued for destruction touches nothing either.
    auto* d2 = obj->AddComponent<Doomed>();
    d2->out = &out;
    tw->Destroy(box);
    // Puts the pair in the queue directly while box is already marked for destruction. The new d2
    // is alive and would record "contact", so an empty list shows that the pair was dropped
    // because of the box.
    tw->Triggers().Queue(box, otherBox);
    tw.Step();
    EXPECT_TRUE(out.empty());
}

// The condition itself deactivates the routine's object, which stops the
// routine while the condition runs.
Routine UntilHidden(host::SceneObject* o, int* tests) {
    co_await host::WaitUntil([o, tests] {
        if (++*tests == 1) return false;  // the first test is at the start
        o->SetActive(false);
        return true;
    });
    *tests += 100;
}

// The first test runs inside StartRoutine and gives 1. In the next frame the second test
// deactivates the object and returns true, but the routine is already stopped, so the 100 is not
// added. What the condition is still using must survive until it returns.
TEST(Routines, ConditionMayStopItsOwnRoutine) {
    TestWorld tw;
    host::SceneObject* obj = tw->CreateObject("O");
    auto* o = obj->AddComponent<Owner>();
    int tests = 0;
    auto h = o->StartRoutine(UntilHidden(obj, &tests));
    tw.Step(3);
    EXPECT_EQ(tests, 2) << "stopped: never resumed after the condition";
    EXPECT_FALSE(o->IsRoutineRunning(h));
    EXPECT_TRUE(tw.Errors().empty());
}

// 0.1f is about 1.5 ns above 0.1. Kept in each loop, that would add up to some 2.2 µs after 1500
// loops and could push a firing into the following frame. Comparing fired with the frame number
// every time also catches a firing that is late once and made up later.
TEST(Timers, LoopingTimerDoesNotDrift) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    int fired = 0, late = 0;
    host::TimerOptions t;
    t.duration = 0.1f;
    t.loop = true;
    t.onComplete = [&] { ++fired; };
    tw->Sched().StartTimer(o, std::move(t));
    for (int frame = 1; frame <= 1500; ++frame) {
        tw.Step();
        late += fired != frame ? 1 : 0;
    }
    EXPECT_EQ(late, 0) << "a 0.1 s loop at 0.1 s frames fires every frame";
}

// Advance steps until an amount of game time has passed, which at time scale 0 would never happen.
// It has to give up after one frame without progress instead of looping for ever.
TEST(Timers, AdvanceReturnsWhenGameTimeStandsStill) {
    TestWorld tw;
    tw->SetTimeScale(0);
    tw.Advance(1);
    EXPECT_EQ(tw->FrameCount(), 1u);
}

Routine UntilFlag(const bool* flag, int* done) {
    co_await host::WaitUntil([flag] { return *flag; });
    ++*done;
}

// A false condition is tested again in each later frame, so setting the flag takes effect in the
// next Step. If the first test is already true the routine does not suspend at all, and done rises
// before StartRoutine returns.
TEST(Routines, WaitUntilTestsOncePerFrame) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    bool flag = false;
    int done = 0;
    o->StartRoutine(UntilFlag(&flag, &done));
    tw.Step(5);
    EXPECT_EQ(done, 0);
    flag = true;
    tw.Step();
    EXPECT_EQ(done, 1);
    // Already true: no wait at all.
    o->StartRoutine(UntilFlag(&flag, &done));
    EXPECT_EQ(done, 2);
}

// After four frames of 0.1 s the 0.5 s timer has 0.1 s left. The fifth frame calls onUpdate with
// the full 0.5 as well as onComplete, which makes five updates.
TEST(Timers, CompletionUpdateLoopAndOwnerLifetime) {
    TestWorld tw(0.1);
    host::SceneObject* obj = tw->CreateObject("O");
    auto* o = obj->AddComponent<Owner>();
    int completed = 0, looped = 0, updates = 0, orphan = 0;
    float lastElapsed = -1;
    host::TimerOptions once;
    once.duration = 0.5f;
    once.onComplete = [&] { ++completed; };
    once.onUpdate = [&](float e) {
        ++updates;
        lastElapsed = e;
    };
    auto h = tw->Sched().StartTimer(o, std::move(once));
    host::TimerOptions loop;
    loop.duration = 0.2f;
    loop.loop = true;
    loop.onComplete = [&] { ++looped; };
    tw->Sched().StartTimer(o, std::move(loop));
    tw.Step(4);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(h.IsDone());
    EXPECT_NEAR(h.Remaining(), 0.1f, 1e-5f);
    tw.Step();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 5);
    EXPECT_NEAR(lastElapsed, 0.5f, 1e-6f);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(looped, 2);  // at 0.2 and 0.4

    host::TimerOptions gone;
    gone.duration = 0.1f;
    gone.onComplete = [&] { ++orphan; };
    tw->Sched().StartTimer(o, std::move(gone));
    // The 0.2 s loop is still running at this point and would never end by itself. The count of 0
    // therefore shows that destroying the owner removes looping timers as well as the pending one.
    tw->Destroy(obj);
    tw.Step(5);
    EXPECT_EQ(orphan, 0) << "never called after its component is gone";
    EXPECT_EQ(tw->Sched().ActiveTimerCount(), 0u);
}

// The pause freezes the elapsed time: one frame before it and two after it make the 0.3 s, and the
// ten paused frames count for nothing.
TEST(Timers, PauseCancelAndRealTime) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    int fired = 0, real = 0, cancelled = 0;
    host::TimerOptions a;
    a.duration = 0.3f;
    a.onComplete = [&] { ++fired; };
    auto h = tw->Sched().StartTimer(o, std::move(a));
    tw.Step();
    h.Pause();
    tw.Step(10);
    EXPECT_EQ(fired, 0);
    h.Resume();
    tw.Step(2);
    EXPECT_EQ(fired, 1);

    tw->SetTimeScale(0);
    host::TimerOptions r;
    r.duration = 0.2f;
    r.realTime = true;
    r.onComplete = [&] { ++real; };
    tw->Sched().StartTimer(o, std::move(r));
    host::TimerOptions c;
    c.duration = 0.1f;
    c.onComplete = [&] { ++cancelled; };
    // A null owner is accepted; such a timer is tied to no component's lifetime, and its handle
    // can still cancel it.
    auto hc = tw->Sched().StartTimer(nullptr, std::move(c));
    hc.Cancel();
    tw.Step(2);
    EXPECT_EQ(real, 1) << "real time runs while game time is frozen";
    EXPECT_EQ(cancelled, 0);
}

Routine Waiter(host::World* w) {
    (void)w;
    while (true) co_await host::WaitSeconds(0.25f);
}

struct Ticker : Component {
    int n = 0;
    void OnTick() override { ++n; }
};

// Alternates a condition wait with a real-time wait. The condition may already hold, as it does at
// n == 0, and then does not suspend, so the second wait is what keeps the loop from spinning
// inside one step.
Routine Poller(Ticker* self) {
    while (true) {
        co_await host::WaitUntil([self] { return self->n % 7 == 0; });
        co_await host::WaitRealSeconds(0.1f);
    }
}

// Moves its object back and forth so its volume keeps entering others.
struct Shuttle : Component {
    int frame = 0;
    int contacts = 0;
    // Frames 1 to 9 sit at x = 0, 10 to 19 at x = 5, 20 to 29 at 0 again. The volume thus leaves
    // the others and enters them anew every 20 frames, which keeps contact handling busy during
    // the measurement.
    void OnTick() override { Object().SetPosition({(++frame / 10) % 2 == 0 ? 0.f : 5.f, 0, 0}); }
    void OnTriggerEnter(host::BoxCollider&) override { ++contacts; }
};

// Mixes the kinds of work a frame can hold: game-time, real-time and condition waits, looping
// timers with both callbacks, and volumes that meet and part. After the warm-up, all of it must
// run on memory already held.
TEST(Routines, SteadyStateFrameDoesNotAllocate) {
    TestWorld tw;
    Shuttle* shuttle = nullptr;
    for (int i = 0; i < 4; ++i) {
        host::SceneObject* v = tw->CreateObject("V");
        v->AddComponent<host::BoxCollider>();
        if (i == 0) shuttle = v->AddComponent<Shuttle>();
    }
    for (int i = 0; i < 50; ++i) {
        auto* o = tw->CreateObject(std::string("O").append(std::to_string(i)))->AddComponent<Ticker>();
        o->StartRoutine("W", Waiter(&tw.world()));
        o->StartRoutine("P", Poller(o));
        host::TimerOptions t;
        t.duration = 0.5f;
        t.loop = true;
        t.onComplete = [o] { ++o->n; };
        t.onUpdate = [o](float) { ++o->n; };
        tw->Sched().StartTimer(o, std::move(t));
    }
    tw.Step(120);  // warm up: first frames, compaction, vectors at full size
    // Created after the warm-up so that the growth of containers and the setup above stay out of
    // the count.
    host::testing::AllocationCounter count;
    tw.Step(120);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_GT(shuttle->contacts, 6) << "the volumes kept touching";
}

// A component whose routine starts itself again after each wait, as the
// hammer's gear timers do, for ever.
struct GearTimer : Component {
    int runs = 0;
    // The successor is started before this run has ended, so two frames exist for a moment. Once
    // both blocks have been allocated, each new run can take the memory an earlier one gave back.
    static Routine Again(GearTimer* self) {
        co_await host::WaitSeconds(0.1f);
        ++self->runs;
        self->StartRoutine("Again", Again(self));
    }
};

TEST(Routines, ARoutineThatRestartsItselfAllocatesNothingOnceWarm) {
#if defined(__SANITIZE_ADDRESS__)
    // GCC announces the address sanitizer with this macro, while Clang answers through
    // __has_feature. That query sits in a nested #if because a compiler without it could not parse
    // the expression.
    GTEST_SKIP() << "frames come from the heap under the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "frames come from the heap under the address sanitizer";
#endif
#endif
    TestWorld tw;
    auto* r = tw->CreateObject("Timer")->AddComponent<GearTimer>();
    r->StartRoutine("Again", GearTimer::Again(r));
    tw.Step(60);  // warm: the frame memory of an ended run is on its free list
    host::testing::AllocationCounter count;
    tw.Step(120);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_GE(r->runs, 25);
}

// One list shared by the Mark routines of several tests. It outlives each test, so a test that
// reads it has to clear it first.
std::vector<std::string>& Order() {
    static std::vector<std::string> o;
    return o;
}

// The label is kept as a bare pointer across the wait, so it must outlive the routine; the tests
// pass string literals.
Routine MarkAfterGame(float seconds, const char* label) {
    co_await host::WaitSeconds(seconds);
    Order().push_back(label);
}
Routine MarkAfterReal(float seconds, const char* label) {
    co_await host::WaitRealSeconds(seconds);
    Order().push_back(label);
}
Routine MarkAfterFrames(int frames, const char* label) {
    for (int i = 0; i < frames; ++i) co_await host::NextFrame();
    Order().push_back(label);
}
Routine MarkWhenFrame(host::World* w, std::uint64_t frame, const char* label) {
    co_await host::WaitUntil([w, frame] { return w->FrameCount() >= frame; });
    Order().push_back(label);
}

// All five waits end on frame 3: with 0.1 s frames, 0.25 s is not reached at 0.2 and is passed at
// 0.3. Although its due time is earlier, that routine comes last because it was started last.
TEST(Routines, RoutinesDueInOneFrameResumeInStartOrderWhateverTheirWait) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    Order().clear();
    o->StartRoutine(MarkAfterGame(0.3f, "game"));
    o->StartRoutine(MarkAfterReal(0.3f, "real"));
    o->StartRoutine(MarkAfterFrames(3, "frames"));
    o->StartRoutine(MarkWhenFrame(&tw.world(), 3, "until"));
    o->StartRoutine(MarkAfterGame(0.25f, "earlier due, started last"));
    tw.Step(2);
    EXPECT_TRUE(Order().empty());
    tw.Step();
    EXPECT_EQ(Order(), (std::vector<std::string>{"game", "real", "frames", "until", "earlier due, started last"}));
}

// The scheduler may reuse a freed record, so a handle must tell which routine it was made for and
// not just where the record is. Stopping through the old handle has to leave the second routine
// running.
TEST(Routines, HandleOfAnEndedRoutineNeverReachesALaterOne) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> out;
    int destroyed = 0;
    const auto first = o->StartRoutine(Steps(&out, &destroyed));
    o->StopRoutine(first);
    const auto second = o->StartRoutine(Steps(&out, &destroyed));  // may take the freed record
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(o->IsRoutineRunning(first));
    o->StopRoutine(first);
    EXPECT_TRUE(o->IsRoutineRunning(second));
    EXPECT_EQ(tw->Sched().RunningRoutineCount(), 1u);
}

// Each round leaves 100 waits behind whose routines are gone, and later rounds may reuse their
// records. A leftover entry must neither resume anything nor be mistaken for the newer routine in
// the same record; "kept" must appear exactly once.
TEST(Routines, RoutinesStoppedWhileWaitingNeverResume) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    Order().clear();
    for (int round = 0; round < 5; ++round) {
        std::vector<host::RoutineHandle> waiting;
        for (int i = 0; i < 100; ++i) waiting.push_back(o->StartRoutine(MarkAfterGame(0.1f, "stopped")));
        for (const auto& h : waiting) o->StopRoutine(h);
        tw.Step();
    }
    o->StartRoutine(MarkAfterGame(0.1f, "kept"));
    tw.Step(3);
    EXPECT_EQ(Order(), std::vector<std::string>{"kept"});
    EXPECT_EQ(tw->Sched().RunningRoutineCount(), 0u);
}

TEST(Timers, TimersDueInOneFrameRunInStartOrder) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    std::vector<std::string> got;
    const auto add = [&](float duration, const char* label, bool update) {
        host::TimerOptions t;
        t.duration = duration;
        t.onComplete = [&got, label] { got.push_back(label); };
        // An update callback makes the timer need a call in every frame, while the others need one
        // only when due. Both sorts must still complete in one common start order.
        if (update) t.onUpdate = [](float) {};
        tw->Sched().StartTimer(o, std::move(t));
    };
    add(0.3f, "a", false);
    add(0.3f, "b with update", true);
    add(0.25f, "c earlier", false);
    tw.Step(2);
    EXPECT_TRUE(got.empty());
    tw.Step();
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b with update", "c earlier"}));
}

TEST(Timers, HandleOfAnEndedTimerNeverReachesALaterOne) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    int later = 0;
    host::TimerOptions a;
    a.duration = 0.1f;
    auto first = tw->Sched().StartTimer(o, std::move(a));
    tw.Step(2);  // completes, then is dropped
    host::TimerOptions b;
    b.duration = 0.1f;
    b.onComplete = [&] { ++later; };
    auto second = tw->Sched().StartTimer(o, std::move(b));  // may take the freed record
    EXPECT_TRUE(first.IsDone());
    // Calls through a handle whose timer has ended must do nothing. If they reached the record's
    // new user, the second timer would be cancelled or paused and later would stay 0.
    first.Cancel();
    first.Pause();
    EXPECT_FALSE(second.IsPaused());
    tw.Step();
    EXPECT_EQ(later, 1);
}

TEST(Timers, PausedTimerWithUpdateIsNotCalledUntilResumed) {
    TestWorld tw(0.1);
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    int updates = 0;
    host::TimerOptions t;
    t.duration = 1.0f;
    t.onUpdate = [&](float) { ++updates; };
    auto h = tw->Sched().StartTimer(o, std::move(t));
    tw.Step(2);
    h.Pause();
    tw.Step(5);
    EXPECT_EQ(updates, 2);
    h.Resume();
    tw.Step();
    EXPECT_EQ(updates, 3);
    // Three running frames of 0.1 s; the five paused ones add neither updates nor elapsed time.
    EXPECT_NEAR(h.Elapsed(), 0.3f, 1e-5f);
}

Routine Spawner(Owner* self, int* resumed) {
    co_await host::NextFrame();
    // Each call runs the new routine up to its first wait at once, so the scheduler's records grow
    // by 2000 while it is in the middle of resuming this one. The pass must survive that growth
    // and still reach the second Spawner.
    for (int i = 0; i < 2000; ++i) self->StartRoutine(MarkAfterFrames(1, "spawned"));
    ++*resumed;
}

TEST(Routines, StepStartingManyRoutinesLetsTheRestOfTheFrameRun) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    Order().clear();
    int resumed = 0;
    o->StartRoutine(Spawner(o, &resumed));
    o->StartRoutine(Spawner(o, &resumed));  // after the first one, in the same pass
    tw.Step();
    EXPECT_EQ(resumed, 2);
    EXPECT_TRUE(Order().empty()) << "started routines wait for the next frame";
    tw.Step();
    EXPECT_EQ(Order().size(), 4000u);
}

// The timers have no duration set and complete in the first frame after their start. Those started
// by a callback must wait for the next frame, even though the timer phase is still running, which
// gives 0 and then 2 * 2000 = 4000.
TEST(Timers, CallbackStartingManyTimersLetsTheRestOfThePhaseRun) {
    TestWorld tw;
    auto* o = tw->CreateObject("O")->AddComponent<Owner>();
    int fired = 0, spawnedFired = 0;
    for (int k = 0; k < 2; ++k) {
        host::TimerOptions t;
        t.onComplete = [&, o] {
            ++fired;
            for (int i = 0; i < 2000; ++i) {
                host::TimerOptions s;
                // The nested capture by reference refers to the test's own spawnedFired, so it
                // stays valid after the outer callback has returned.
                s.onComplete = [&] { ++spawnedFired; };
                tw->Sched().StartTimer(o, std::move(s));
            }
        };
        tw->Sched().StartTimer(o, std::move(t));
    }
    tw.Step();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(spawnedFired, 0);
    tw.Step();
    EXPECT_EQ(spawnedFired, 4000);
}

}  // namespace
