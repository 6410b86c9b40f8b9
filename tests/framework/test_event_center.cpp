// The event center: shapes and their messages, listener equality, chains as
// values during a broadcast, nesting, errors from listeners, gone components,
// and no allocation per broadcast.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/event_center.h"
#include "host/core/error.h"
#include "host/core/math.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace {

using fw::CallBack;
using fw::EventCenter;
using fw::EventCode;

// One log shared by the whole file: listeners append a text when they run, and a test compares the
// complete list, which pins who was called, with which argument and in which order. It is
// function-local, so it is built on first use, and it survives from test to test until the
// fixture's SetUp clears it.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each method leaves its own mark, so an entry shows both the object and the method that ran. With
// the name "a" and the argument "x", Plain writes "a", Text "a:x", ByValue "a=x" and Other "a!".
// Listeners are bound to the address of a test's local Recorder, so nothing may be broadcast to
// them after the test body returns.
struct Recorder {
    std::string name;
    void Plain() { Calls().push_back(name); }
    void Text(const std::string& t) { Calls().push_back(name + ":" + t); }
    void ByValue(std::string t) { Calls().push_back(name + "=" + t); }
    void Other() { Calls().push_back(name + "!"); }
};

void FreePlain() { Calls().push_back("free"); }

// Turns a thrown GameError into its text, so one EXPECT_EQ checks both that the call threw and
// what it said. A call that does not throw yields "<no error>", which matches no expected message.
// Exceptions of other types are not caught here and fail the test.
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const host::GameError& e) {
        return e.what();
    }
    return "<no error>";
}

// The event center is reached through static calls, so listeners left by one test would reach the
// next. Resetting on both sides keeps this fixture independent of what ran before it and leaves
// nothing behind for tests outside it.
class EventCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventCenter::ResetForTests();
        Calls().clear();
    }
    void TearDown() override { EventCenter::ResetForTests(); }
};

TEST_F(EventCenterTest, ShapeNames) {
    EXPECT_EQ(CallBack<>::ShapeName(), "CallBack");
    EXPECT_EQ(CallBack<std::string>::ShapeName(), "CallBack<string>");
    EXPECT_EQ((CallBack<int, float>::ShapeName()), "CallBack<int, float>");
    // The names are not always the C++ spellings: std::int64_t appears as "long" and std::uint32_t
    // as "uint". They are compared literally because shape names are part of the error messages
    // checked below.
    EXPECT_EQ((CallBack<bool, double, std::int64_t, char, std::uint32_t>::ShapeName()),
              "CallBack<bool, double, long, char, uint>");
    // A type without a short name keeps its own, distinct name.
    const std::string vec = CallBack<host::Vec3>::ShapeName(), quat = CallBack<host::Quat>::ShapeName();
    // rfind with position 0 can match only at the very start, so this is a prefix test. The size
    // check after it demands some text between the angle brackets, without fixing what the type's
    // own name looks like.
    EXPECT_EQ(vec.rfind("CallBack<", 0), 0u) << vec;
    EXPECT_GT(vec.size(), std::string("CallBack<>").size()) << vec;
    EXPECT_NE(vec, quat);
}

// The codes' values and names are part of the messages and of every Part.
TEST_F(EventCenterTest, EveryEventCodeValueAndName) {
    // Lists the codes from 0 to 7 with their numbers written out, so reordering the enumerators or
    // inserting one in the middle fails here even if the names still print correctly.
    const struct {
        EventCode code;
        std::int32_t value;
        const char* name;
    } codes[] = {
        {EventCode::Test, 0, "Test"},         {EventCode::GameEnter, 1, "GameEnter"},
        {EventCode::GameExit, 2, "GameExit"}, {EventCode::GamePause, 3, "GamePause"},
        {EventCode::PressYes, 4, "PressYes"}, {EventCode::ObjPutFinish, 5, "ObjPutFinish"},
        {EventCode::ShowGear, 6, "ShowGear"}, {EventCode::RefreshAllData, 7, "RefreshAllData"},
    };
    static_assert(sizeof(EventCode) == 4);
    for (const auto& c : codes) {
        EXPECT_EQ(static_cast<std::int32_t>(c.code), c.value) << c.name;
        EXPECT_EQ(fw::ToString(c.code), c.name);
    }
    // 8 is one past the last listed code and prints as its number instead of failing. Adding a
    // code with the value 8 means changing this line together with the table.
    EXPECT_EQ(fw::ToString(static_cast<EventCode>(8)), "8");
}

TEST_F(EventCenterTest, BroadcastWithoutListenersDoesNothing) {
    EXPECT_NO_THROW(EventCenter::Broadcast<std::string>(EventCode::ShowGear, "1"));
    EXPECT_NO_THROW(EventCenter::Broadcast(EventCode::RefreshAllData));
    // Broadcasting must not create an entry as a side effect. An entry has a shape, so one left
    // behind here could make a later AddListener of another shape fail.
    EXPECT_FALSE(EventCenter::HasEntry(EventCode::ShowGear));
}

TEST_F(EventCenterTest, AddOfAnotherShapeIsRefusedAndTheChainStays) {
    Recorder a{"a"};
    EventCenter::AddListener(EventCode::GameEnter, CallBack<>::Bind<&Recorder::Plain>(&a));
    // The message names the event, then the shape already registered, then the refused one. The
    // count and the broadcast that follow show that the refusal happened without touching the
    // existing chain.
    EXPECT_EQ(
        ErrorOf(
            [&] { EventCenter::AddListener(EventCode::GameEnter, CallBack<std::string>::Bind<&Recorder::Text>(&a)); }),
        "尝试为事件GameEnter添加不同类型的委托，当前事件所对应的委托是CallBack，要添加的委托类型为CallBack<string>");
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::GameEnter), 1u);
    EventCenter::Broadcast(EventCode::GameEnter);
    EXPECT_EQ(Calls(), std::vector<std::string>{"a"});
}

TEST_F(EventCenterTest, BroadcastOfAnotherShapeIsRefusedAndCallsNobody) {
    Recorder a{"a"};
    EventCenter::AddListener(EventCode::GameEnter, CallBack<std::string>::Bind<&Recorder::Text>(&a));
    // A broadcast has a shape too, taken from its argument types. No argument and a single int are
    // both refused against a string listener, and the empty log afterwards proves that the check
    // comes before the first call.
    EXPECT_EQ(ErrorOf([] { EventCenter::Broadcast(EventCode::GameEnter); }),
              "广播事件错误：事件GameEnter对应委托具有不同的类型");
    EXPECT_EQ(ErrorOf([] { EventCenter::Broadcast<int>(EventCode::GameEnter, 1); }),
              "广播事件错误：事件GameEnter对应委托具有不同的类型");
    EXPECT_TRUE(Calls().empty());
    // The explicit template argument fixes the shape as CallBack<string>, and the literal is only
    // converted to fit it. This also shows that the two refused broadcasts left the listener in
    // place.
    EventCenter::Broadcast<std::string>(EventCode::GameEnter, "进入游戏");
    EXPECT_EQ(Calls(), std::vector<std::string>{"a:进入游戏"});
}

// Walks one event code through its life: no entry, an entry with one shape, a refused removal,
// removal of the last listener, and a new entry of a different shape. The steps build on each
// other, so their order matters.
TEST_F(EventCenterTest, RemovalErrorsAndTheEntryLifecycle) {
    Recorder a{"a"};
    const auto text = CallBack<std::string>::Bind<&Recorder::Text>(&a);
    EXPECT_EQ(ErrorOf([&] { EventCenter::RemoveListener(EventCode::PressYes, text); }),
              "移除监听错误：没有事件码PressYes");

    EventCenter::AddListener(EventCode::PressYes, text);
    EXPECT_EQ(
        ErrorOf([&] { EventCenter::RemoveListener(EventCode::PressYes, CallBack<>::Bind<&Recorder::Plain>(&a)); }),
        "移除监听错误：尝试为事件PressYes移除不同类型的委托，当前委托类型为CallBack<string>"
        "，要移除的委托类型为CallBack");
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::PressYes), 1u);

    // A newly bound value is enough for the removal, since it equals the registered one. Taking
    // out the last listener drops the entry as well, which is why repeating the removal reports a
    // missing code instead of passing silently.
    EventCenter::RemoveListener(EventCode::PressYes, CallBack<std::string>::Bind<&Recorder::Text>(&a));
    EXPECT_FALSE(EventCenter::HasEntry(EventCode::PressYes));
    EXPECT_EQ(ErrorOf([&] { EventCenter::RemoveListener(EventCode::PressYes, text); }),
              "移除监听错误：没有事件码PressYes");

    // With the entry gone, a listener of any shape may come.
    EventCenter::AddListener(EventCode::PressYes, CallBack<>::Bind<&Recorder::Plain>(&a));
    EventCenter::Broadcast(EventCode::PressYes);
    EXPECT_EQ(Calls(), std::vector<std::string>{"a"});
}

TEST_F(EventCenterTest, CodesWithoutNameAppearAsNumbers) {
    Recorder a{"a"};
    EXPECT_EQ(ErrorOf([&] {
                  // 42 has no enumerator, so the message falls back to the number. The removal is
                  // refused because nothing was ever registered under that code.
                  EventCenter::RemoveListener(static_cast<EventCode>(42), CallBack<>::Bind<&Recorder::Plain>(&a));
              }),
              "移除监听错误：没有事件码42");
}

// The chain is an ordered list that keeps duplicates: adding a, b and a again gives three calls in
// that order.
TEST_F(EventCenterTest, DuplicatesRunTwiceAndRemovalTakesTheLastOccurrence) {
    Recorder a{"a"}, b{"b"};
    const auto la = CallBack<>::Bind<&Recorder::Plain>(&a);
    EventCenter::AddListener(EventCode::GameExit, la);
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&Recorder::Plain>(&b));
    EventCenter::AddListener(EventCode::GameExit, la);
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b", "a"}));

    Calls().clear();
    // Only one of the two equal listeners goes. Dropping the last one leaves "a", "b", whereas
    // dropping the first would leave "b", "a", so the order of the next broadcast tells the two
    // apart.
    EventCenter::RemoveListener(EventCode::GameExit, CallBack<>::Bind<&Recorder::Plain>(&a));
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "b"}));

    // Same shape, no equal listener: nothing changes, nothing raised.
    Recorder c{"c"};
    // A removal that finds the entry and the right shape but no equal listener is silent, unlike
    // one with a missing entry or a wrong shape. The first call differs in the object, the second
    // in the method.
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventCode::GameExit, CallBack<>::Bind<&Recorder::Plain>(&c)));
    EXPECT_NO_THROW(EventCenter::RemoveListener(EventCode::GameExit, CallBack<>::Bind<&Recorder::Other>(&a)));
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::GameExit), 2u);
}

// Equality is what makes removal work. Two bound listeners are equal when both the object and the
// function match, so they can be bound again at removal instead of being stored.
TEST_F(EventCenterTest, ListenerEquality) {
    Recorder a{"a"}, b{"b"};
    EXPECT_EQ(CallBack<>::Bind<&Recorder::Plain>(&a), CallBack<>::Bind<&Recorder::Plain>(&a));
    EXPECT_FALSE(CallBack<>::Bind<&Recorder::Plain>(&a) == CallBack<>::Bind<&Recorder::Plain>(&b));
    EXPECT_FALSE(CallBack<>::Bind<&Recorder::Plain>(&a) == CallBack<>::Bind<&Recorder::Other>(&a));
    EXPECT_EQ(CallBack<>::Bind<&FreePlain>(), CallBack<>::Bind<&FreePlain>());
    // ByValue takes its string by value where Text takes a const reference, and both bind to the
    // same CallBack<string>. The shape follows the event's argument type, not the exact parameter
    // form of the method.
    EXPECT_EQ(CallBack<std::string>::Bind<&Recorder::ByValue>(&a), CallBack<std::string>::Bind<&Recorder::ByValue>(&a));

    auto lambda = [] { Calls().push_back("lambda"); };
    const auto l1 = CallBack<>::Of(lambda);
    const auto copy = l1;
    EXPECT_EQ(l1, copy);
    EXPECT_FALSE(l1 == CallBack<>::Of(lambda));  // a lambda listener equals only itself and its copies
}

// Covers listeners without an object: a capturing lambda wrapped by Of, a lambda given as a
// template argument to Bind, and a plain function. The capturing one has to be kept in a variable,
// because only that value or a copy of it can remove it later.
TEST_F(EventCenterTest, FreeFunctionsAndLambdasAsListeners) {
    int captured = 0;
    const auto counting =
        CallBack<std::string>::Of([&captured](const std::string& t) { captured += static_cast<int>(t.size()); });
    EventCenter::AddListener(EventCode::ShowGear, counting);
    EventCenter::AddListener(
        EventCode::ShowGear,
        CallBack<std::string>::Bind<[](const std::string& t) { Calls().push_back("nttp:" + t); }>());
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&FreePlain>());
    EventCenter::Broadcast<std::string>(EventCode::ShowGear, "123");
    EventCenter::Broadcast(EventCode::GameExit);
    // The lambda adds the length of the text, so "123" gives 3. A second call by mistake would
    // give 6.
    EXPECT_EQ(captured, 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"nttp:123", "free"}));

    // A fresh lambda does not remove the registered one; the kept value does.
    EventCenter::RemoveListener(EventCode::ShowGear, CallBack<std::string>::Of([](const std::string&) {}));
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::ShowGear), 2u);
    EventCenter::RemoveListener(EventCode::ShowGear, counting);
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::ShowGear), 1u);
    EventCenter::RemoveListener(EventCode::GameExit, CallBack<>::Bind<&FreePlain>());
    EXPECT_FALSE(EventCenter::HasEntry(EventCode::GameExit));
}

// A listener that removes itself, and one that adds a listener, during one
// broadcast: the running broadcast walks the chain it started with.
struct Mutator {
    std::string name;
    Recorder* late = nullptr;
    Mutator* victim = nullptr;
    // Logs first, then removes the listener bound to this very object. If that one is already gone
    // while the entry still exists, the removal finds nothing equal and passes silently, which the
    // victim in the test below relies on.
    void RemoveSelf() {
        Calls().push_back(name);
        EventCenter::RemoveListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveSelf>(this));
    }
    // Adds another copy on every run, since duplicates are kept. A third broadcast in the test
    // below would therefore reach late twice.
    void AddLate() {
        Calls().push_back(name);
        EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Recorder::Plain>(late));
    }
    // Names the victim's listener by binding the same method to the victim's address. The victim
    // must have been registered with RemoveSelf, or nothing would compare equal.
    void RemoveVictim() {
        Calls().push_back(name);
        EventCenter::RemoveListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveSelf>(victim));
    }
};

// The chain starts as self, adder, remover, victim. During the first broadcast self and victim are
// taken out and late is appended, so the second walks adder, remover, late. The late added again
// during that second run is not called in it.
TEST_F(EventCenterTest, ChangesDuringABroadcastCountFromTheNextOne) {
    Recorder late{"late"};
    Mutator self{"self"}, adder{"adder", &late}, remover{"remover"}, victim{"victim"};
    remover.victim = &victim;
    EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveSelf>(&self));
    EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::AddLate>(&adder));
    EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveVictim>(&remover));
    EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveSelf>(&victim));

    EventCenter::Broadcast(EventCode::RefreshAllData);
    // victim was removed by remover, yet this broadcast still reaches it (it
    // then finds nothing equal to remove); late is not called yet.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"self", "adder", "remover", "victim"}));

    Calls().clear();
    EventCenter::Broadcast(EventCode::RefreshAllData);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"adder", "remover", "late"}));
}

TEST_F(EventCenterTest, ReplacedChainsLiveUntilTheFrameEnds) {
    // Every change retires the chain it replaces; the walk of a running
    // broadcast goes on over it, and the world frees the retired chains when
    // its frame ends (checked under AddressSanitizer by the test above too).
    host::testing::TestWorld tw;
    // Frees whatever chains are already waiting, so the counts below start from zero and measure
    // only this test's changes.
    EventCenter::ReleaseRetired();
    Mutator self{"self"};
    EventCenter::AddListener(EventCode::RefreshAllData, CallBack<>::Bind<&Mutator::RemoveSelf>(&self));
    EXPECT_EQ(EventCenter::RetiredCount(), 0u) << "an empty chain needs no keeping";
    // The chain being walked holds one listener, which removes itself. The old chain must stay in
    // memory until the walk is over, and it is then still counted as retired, because it is freed
    // at the end of the frame, not at the end of the broadcast.
    EventCenter::Broadcast(EventCode::RefreshAllData);  // removes itself mid-walk
    EXPECT_EQ(Calls(), (std::vector<std::string>{"self"}));
    EXPECT_EQ(EventCenter::RetiredCount(), 1u);
    tw.Step();
    EXPECT_EQ(EventCenter::RetiredCount(), 0u);
}

// The marks before and after the inner broadcast show whether it ran to its end inside this
// listener or was put off until later.
struct Nester {
    void OnExit() {
        Calls().push_back("exit");
        EventCenter::Broadcast<std::string>(EventCode::PressYes, "inner");
        Calls().push_back("exit-done");
    }
};

TEST_F(EventCenterTest, BroadcastsNest) {
    Nester n;
    Recorder a{"a"}, b{"b"};
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&Nester::OnExit>(&n));
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&Recorder::Plain>(&b));
    EventCenter::AddListener(EventCode::PressYes, CallBack<std::string>::Bind<&Recorder::Text>(&a));
    EventCenter::Broadcast(EventCode::GameExit);
    // "a:inner" stands between "exit" and "exit-done", so the inner broadcast is synchronous. "b"
    // comes last: the outer walk resumes where it stopped, undisturbed by the nested one.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"exit", "a:inner", "exit-done", "b"}));
}

// Logs before it throws, so the test can tell a listener that ran and failed from one that was
// never reached.
struct Thrower {
    void Throw() {
        Calls().push_back("throw");
        throw host::GameError("listener failed");
    }
};

TEST_F(EventCenterTest, AnErrorFromAListenerStopsTheRestAndReachesTheBroadcaster) {
    Recorder a{"a"}, c{"c"};
    Thrower t;
    EventCenter::AddListener(EventCode::GamePause, CallBack<>::Bind<&Recorder::Plain>(&a));
    EventCenter::AddListener(EventCode::GamePause, CallBack<>::Bind<&Thrower::Throw>(&t));
    EventCenter::AddListener(EventCode::GamePause, CallBack<>::Bind<&Recorder::Plain>(&c));
    // The exception passes through Broadcast to its caller with its text unchanged. c stands
    // behind the thrower and is not called, while all three listeners stay registered, so the
    // failure costs nobody their place in the chain.
    EXPECT_EQ(ErrorOf([] { EventCenter::Broadcast(EventCode::GamePause); }), "listener failed");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a", "throw"}));
    EXPECT_EQ(EventCenter::ListenerCount(EventCode::GamePause), 3u);
}

struct FiveArgs {
    std::string seen;
    // Writes every argument into one text, so a swapped, lost or wrongly converted argument shows
    // up. std::to_string prints a float with six decimals, which turns 0.5 into "0.500000", and
    // 0.5 has an exact binary value, so no rounding creeps in.
    void On(int i, float f, const std::string& s, bool b, char ch) {
        seen = std::to_string(i) + "," + std::to_string(f) + "," + s + "," + (b ? "1" : "0") + "," + ch;
    }
    void Two(int i, const std::string& s) { seen = std::to_string(i) + s; }
};

TEST_F(EventCenterTest, ArgumentsOfHigherArities) {
    FiveArgs f;
    using Five = CallBack<int, float, std::string, bool, char>;
    EventCenter::AddListener(EventCode::Test, Five::Bind<&FiveArgs::On>(&f));
    EventCenter::Broadcast<int, float, std::string, bool, char>(EventCode::Test, 3, 0.5f, "x", true, 'z');
    EXPECT_EQ(f.seen, "3,0.500000,x,1,z");
    EXPECT_EQ(ErrorOf([] { EventCenter::Broadcast<int, std::string>(EventCode::Test, 1, "y"); }),
              "广播事件错误：事件Test对应委托具有不同的类型");
    // Takes out the only listener and with it the entry. Without this step the two-argument
    // listener below would be refused as a different shape.
    EventCenter::RemoveListener(EventCode::Test, Five::Bind<&FiveArgs::On>(&f));

    EventCenter::AddListener(EventCode::Test, CallBack<int, std::string>::Bind<&FiveArgs::Two>(&f));
    EventCenter::Broadcast<int, std::string>(EventCode::Test, 7, "up");
    EXPECT_EQ(f.seen, "7up");
}

// A component listener whose component is destroyed without removing it.
class Listening : public host::Component {
public:
    std::string name;
    void OnGear(const std::string& t) { Calls().push_back(name + ":" + t); }
    void OnExit() { Calls().push_back(name + "-exit"); }
};

// A destroyed component leaves its listeners in the chain. Broadcasts must step over them without
// calling into the dead object, report each skip as an error line and still serve the listeners
// behind them.
TEST_F(EventCenterTest, ListenersOfGoneComponentsAreSkippedWithAnErrorLine) {
    host::testing::TestWorld tw;
    auto* first = tw->CreateObject("first")->AddComponent<Listening>();
    auto* second = tw->CreateObject("second")->AddComponent<Listening>();
    first->name = "first";
    second->name = "second";
    EventCenter::AddListener(EventCode::ShowGear, CallBack<std::string>::Bind<&Listening::OnGear>(first));
    EventCenter::AddListener(EventCode::ShowGear, CallBack<std::string>::Bind<&Listening::OnGear>(second));
    // A lambda has no object of its own, so the component is passed next to it. That ties the
    // lambda to the component's life, and it is skipped like a bound method once first is gone.
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Of(first, [] { Calls().push_back("lambda-exit"); }));

    // Destruction takes effect at the end of the frame. The broadcast of "2" therefore still
    // reaches both components, and only after Step does "3" reach second alone.
    tw->Destroy(&first->Object());
    EventCenter::Broadcast<std::string>(EventCode::ShowGear, "2");  // same frame: still alive
    tw.Step();
    EventCenter::Broadcast<std::string>(EventCode::ShowGear, "3");
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first:2", "second:2", "second:3"}));
    const std::vector<std::string> errors = tw.Errors();
    // One line for the skipped ShowGear listener and one for the GameExit lambda. The broadcast of
    // "2" adds none, because first was still alive then.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(
        errors[0],
        "EventCenter: skipped a listener of ShowGear whose component is destroyed; remove listeners in OnDestroy");
    EXPECT_EQ(
        errors[1],
        "EventCenter: skipped a listener of GameExit whose component is destroyed; remove listeners in OnDestroy");
}

// The listener convention on real hooks: added in OnCreate, an equal one
// removed in OnDestroy; a second generation of components registers afresh
// and nothing is called twice or after its component is gone.
class Conventional : public host::Component {
public:
    // Read when a listener runs, not when it is registered, so it can be set after AddComponent
    // has returned.
    std::string name;

protected:
    void OnCreate() override {
        EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&Conventional::OnExit>(this));
        EventCenter::AddListener(EventCode::PressYes, CallBack<std::string>::Bind<&Conventional::OnPress>(this));
    }
    // Must mirror OnCreate pair by pair, with the same code, shape, method and object. A listener
    // forgotten here would stay in the chain after the component is gone and be reported as an
    // error at the next broadcast.
    void OnDestroy() override {
        EventCenter::RemoveListener(EventCode::GameExit, CallBack<>::Bind<&Conventional::OnExit>(this));
        EventCenter::RemoveListener(EventCode::PressYes, CallBack<std::string>::Bind<&Conventional::OnPress>(this));
    }

private:
    void OnExit() { Calls().push_back(name + "-exit"); }
    void OnPress(const std::string& t) { Calls().push_back(name + ":" + t); }
};

TEST_F(EventCenterTest, ComponentsAddInCreateAndRemoveAnEqualListenerInDestroy) {
    host::testing::TestWorld tw;
    auto make = [&](const std::string& name) {
        auto* c = tw->CreateObject(name)->AddComponent<Conventional>();
        c->name = name;
        return c;
    };
    auto* a = make("a");
    auto* b = make("b");
    EventCenter::Broadcast<std::string>(EventCode::PressYes, "apple");
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a:apple", "b:apple", "a-exit", "b-exit"}));

    tw->Destroy(&a->Object());
    tw->Destroy(&b->Object());
    // The hooks run when the frame ends, so the entries are checked only after this step. a and b
    // were the only listeners, so both entries must vanish completely.
    tw.Step();
    EXPECT_FALSE(EventCenter::HasEntry(EventCode::GameExit));
    EXPECT_FALSE(EventCenter::HasEntry(EventCode::PressYes));

    Calls().clear();
    // Second generation: only c may answer. A leftover of a or b would appear in the log or as an
    // error line, and both are checked.
    make("c");
    EventCenter::Broadcast<std::string>(EventCode::PressYes, "pear");
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"c:pear", "c-exit"}));
    EXPECT_TRUE(tw.Errors().empty());
}

// Counts into a plain number instead of using Calls(), because pushing strings into the log would
// itself allocate and spoil the measurement.
class Counting : public host::Component {
public:
    std::size_t n = 0;
    void On(const std::string& t) { n += t.size(); }
    void Plain() { ++n; }
};

TEST_F(EventCenterTest, ABroadcastDoesNotAllocate) {
    host::testing::TestWorld tw;
    // Longer than the inline buffer of a std::string, so copying it anywhere on the way to a
    // listener would need the heap and be counted. A short text could hide such a copy.
    const std::string text = "a text longer than any small-string buffer";
    Counting plain;  // not attached: no liveness check
    std::vector<Counting*> comps;
    for (int i = 0; i < 4; ++i) {
        comps.push_back(tw->CreateObject("c" + std::to_string(i))->AddComponent<Counting>());
        // The same unattached listener goes in four times, alternating with attached components,
        // so the walk covers both the path with a liveness check and the one without.
        EventCenter::AddListener(EventCode::ShowGear, CallBack<std::string>::Bind<&Counting::On>(&plain));
        EventCenter::AddListener(EventCode::ShowGear, CallBack<std::string>::Bind<&Counting::On>(comps.back()));
        EventCenter::AddListener(EventCode::GameExit, CallBack<>::Bind<&Counting::Plain>(comps.back()));
    }
    EventCenter::AddListener(EventCode::GameExit, CallBack<>::Of([&plain] { ++plain.n; }));
    // Created only after all the setup, which allocates freely. Keep further setup above this
    // line, or it will be counted as well.
    host::testing::AllocationCounter count;
    EventCenter::Broadcast<std::string>(EventCode::ShowGear, text);
    EventCenter::Broadcast(EventCode::GameExit);
    EXPECT_EQ(count.Allocations(), 0u);
    // The text has 42 characters. plain hears it four times and gets one more from the GameExit
    // lambda, 4 * 42 + 1 = 169. Each component hears it once and gets one from Plain, 42 + 1 = 43.
    // The sums prove that the listeners really ran, since a broadcast reaching nobody would not
    // allocate either.
    EXPECT_EQ(plain.n, 4 * text.size() + 1);
    for (const Counting* c : comps) EXPECT_EQ(c->n, text.size() + 1);
}

}  // namespace
