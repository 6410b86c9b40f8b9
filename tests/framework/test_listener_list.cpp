// Listener lists: call order, removal by equality, changes during a call
// counting from the next call, gone components skipped, errors reaching the
// caller, and no allocation per call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/listener_list.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"

namespace {

using fw::CallBack;
using fw::ListenerList;
using Lines = std::vector<std::string>;

// Checks the listener list with recorders and lambdas that mostly append to a local vector of
// strings, so that call order, skipped listeners and early stops show up as the exact contents of
// that vector. A test builds its own list, adds callbacks that are either bound to a method of an
// object or wrap a lambda, invokes the list and compares. Callbacks reach the vector through a
// pointer or a captured reference, so the vector must outlive the calls.
struct Recorder {
    Lines* out;
    std::string name;
    void Note() { out->push_back(name); }
    void Text(const std::string& t) { out->push_back(name + ":" + t); }
};

TEST(ListenerList, CallsListenersInTheOrderTheyWereAdded) {
    Lines out;
    Recorder a{&out, "a"}, b{&out, "b"};
    ListenerList<> list;
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&b));
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&a));
    list.AddListener(CallBack<>::Of([&out] { out.push_back("lambda"); }));
    list.Invoke();
    EXPECT_EQ(out, (Lines{"b", "a", "lambda"}));
}

TEST(ListenerList, AnEmptyListDoesNothing) {
    ListenerList<std::string> list;
    EXPECT_TRUE(list.Empty());
    list.Invoke("x");
    // Removing from an empty list is allowed and leaves the count at 0.
    list.RemoveListener(CallBack<std::string>::Of([](const std::string&) {}));
    EXPECT_EQ(list.Count(), 0u);
}

TEST(ListenerList, ListenersTakeTheListsArguments) {
    Lines out;
    Recorder a{&out, "a"};
    ListenerList<std::string> list;
    list.AddListener(CallBack<std::string>::Bind<&Recorder::Text>(&a));
    list.Invoke("1");
    EXPECT_EQ(out, (Lines{"a:1"}));
}

TEST(ListenerList, RemovingTakesTheLastEqualListenerOnly) {
    Lines out;
    Recorder a{&out, "a"}, b{&out, "b"};
    ListenerList<> list;
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&a));
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&b));
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&a));
    list.RemoveListener(CallBack<>::Bind<&Recorder::Note>(&a));  // an equal, freshly built one
    list.Invoke();
    // The list held a, b, a. Taking out the last equal entry leaves a, b, while taking out the
    // first would have left b, a.
    EXPECT_EQ(out, (Lines{"a", "b"}));
    Recorder never{&out, "never added"};
    // Equality covers the bound object as well as the method: this callback names the same method
    // on another recorder, so it matches nothing and the count stays 2.
    list.RemoveListener(CallBack<>::Bind<&Recorder::Note>(&never));
    EXPECT_EQ(list.Count(), 2u);
    list.RemoveAllListeners();
    EXPECT_TRUE(list.Empty());
}

TEST(ListenerList, ChangesDuringACallCountFromTheNextCall) {
    Lines out;
    ListenerList<> list;
    CallBack<> late = CallBack<>::Of([&out] { out.push_back("late"); });
    CallBack<> second = CallBack<>::Of([&out] { out.push_back("second"); });
    // Captures the list and the other two callbacks by reference, because it changes the list from
    // inside the list's own call.
    CallBack<> first = CallBack<>::Of([&] {
        out.push_back("first");
        list.RemoveListener(second);
        list.AddListener(late);
    });
    list.AddListener(first);
    list.AddListener(second);
    list.Invoke();
    // The removed listener still runs and the added one does not yet: a call works through the
    // listeners as they stood when it began.
    EXPECT_EQ(out, (Lines{"first", "second"}));
    out.clear();
    // Without this, first would run again and be recorded a second time. What is left is late
    // alone.
    list.RemoveListener(first);
    list.Invoke();
    EXPECT_EQ(out, (Lines{"late"}));
}

TEST(ListenerList, AListenerMayRemoveEveryListenerDuringTheCall) {
    Lines out;
    ListenerList<> list;
    list.AddListener(CallBack<>::Of([&] {
        out.push_back("clears");
        list.RemoveAllListeners();
    }));
    list.AddListener(CallBack<>::Of([&out] { out.push_back("still called"); }));
    list.Invoke();
    // The list is empty by now, so this call adds nothing to the two lines of the first.
    list.Invoke();
    EXPECT_EQ(out, (Lines{"clears", "still called"}));
}

struct Listening : host::Component {
    Lines* out = nullptr;
    void Note() { out->push_back("component"); }
};

TEST(ListenerList, AListenerOfAGoneComponentIsSkipped) {
    host::testing::TestWorld tw;
    Lines out;
    host::SceneObject* o = tw->CreateObject("Listener");
    auto* c = o->AddComponent<Listening>();
    c->out = &out;
    ListenerList<> list;
    list.AddListener(CallBack<>::Bind<&Listening::Note>(c));
    // Passing the component ties the lambda to it, so the lambda is skipped with its owner just
    // like the bound method.
    list.AddListener(CallBack<>::Of(c, [&out] { out.push_back("owned lambda"); }));
    list.Invoke();
    tw->Destroy(o);
    tw.Step();
    list.Invoke();
    EXPECT_EQ(out, (Lines{"component", "owned lambda"}));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ListenerList, AnErrorStopsTheRestAndReachesTheCaller) {
    Lines out;
    ListenerList<> list;
    list.AddListener(CallBack<>::Of([] { throw host::GameError("listener failed"); }));
    list.AddListener(CallBack<>::Of([&out] { out.push_back("after"); }));
    EXPECT_THROW(list.Invoke(), host::GameError);
    EXPECT_TRUE(out.empty());
}

TEST(ListenerList, ACallDoesNotAllocate) {
    int calls = 0;
    // Note would go through this null pointer, so its listener has to be removed before the first
    // Invoke.
    Recorder r{nullptr, "r"};
    ListenerList<> list;
    list.AddListener(CallBack<>::Of([&calls] { ++calls; }));
    list.AddListener(CallBack<>::Bind<&Recorder::Note>(&r));
    list.RemoveListener(CallBack<>::Bind<&Recorder::Note>(&r));
    // Counting starts once the list is built, which keeps allocations made by adding and removing
    // out of the result.
    host::testing::AllocationCounter count;
    for (int i = 0; i < 100; ++i) list.Invoke();
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_EQ(calls, 100);
}

}  // namespace
