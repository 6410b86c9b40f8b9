// Pointer dispatch: the polling state of the primary pointer and the routing
// of down, up, click and exit to the element under the pointer or its nearest
// handling parent.
#include "host/systems/pointer_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/test_world.h"

using host::Component;
using host::SceneObject;
using host::testing::TestWorld;

namespace {

// Stores the hooks' names in call order, so comparing one vector checks both which events arrived
// and in what order.
struct Pad : Component {
    std::vector<std::string> got;
    void OnPointerDown(const host::PointerEvent&) override { got.push_back("down"); }
    void OnPointerUp(const host::PointerEvent&) override { got.push_back("up"); }
    void OnPointerExit(const host::PointerEvent&) override { got.push_back("exit"); }
    void OnPointerClick(const host::PointerEvent&) override { got.push_back("click"); }
};

// Hits `target` when x < 10.
struct LeftHalf : host::PointerRouter {
    SceneObject* target = nullptr;
    // Only x decides, and 10 itself is already a miss: x = 2 gives `target`, x = 50 gives null,
    // meaning nothing is under the pointer.
    SceneObject* HitTest(host::World&, host::Vec2 p) override { return p.x < 10 ? target : nullptr; }
};

TEST(Pointer, PollingStateAndRoutingToTheElementOrItsHandlingParent) {
    TestWorld tw;
    SceneObject* area = tw->CreateObject("TouchArea");
    auto* pad = area->AddComponent<Pad>();
    SceneObject* label = tw->CreateObject("Label", area);  // no handler: events bubble up
    LeftHalf router;
    router.target = label;
    tw->PointerInput().SetRouter(&router);

    tw.PointerDown({1, 1});
    tw.Step();
    EXPECT_TRUE(tw->PointerInput().State().held);
    EXPECT_TRUE(tw->PointerInput().State().wentDown);
    // A frame without new input: wentDown lasts for the one frame that handled the press, while
    // held stays until the release.
    tw.Step();
    EXPECT_FALSE(tw->PointerInput().State().wentDown);
    EXPECT_TRUE(tw->PointerInput().State().held);
    // x = 2 still hits the label, so the release counts as a click. The exit follows because touch
    // mode is on unless switched off, and a lifted finger hovers over nothing.
    tw.PointerUp({2, 2});
    tw.Step();
    EXPECT_TRUE(tw->PointerInput().State().wentUp);
    EXPECT_FALSE(tw->PointerInput().State().held);
    EXPECT_EQ(pad->got, (std::vector<std::string>{"down", "up", "click", "exit"}));

    // Released elsewhere: no click; dragged off: exit first.
    pad->got.clear();
    // All three events are handled in one step, in the order queued. The move to x = 50 leaves the
    // element before the release, yet the up still goes to the element that was pressed.
    tw.PointerDown({1, 1});
    tw.PointerMove({50, 1});
    tw.PointerUp({50, 1});
    tw.Step();
    EXPECT_EQ(pad->got, (std::vector<std::string>{"down", "exit", "up"}));
    // The router is declared after the world and so is destroyed before it; clearing it here keeps
    // the world from holding a dangling pointer.
    tw->PointerInput().SetRouter(nullptr);
}

TEST(Pointer, MouseModeKeepsHoveringTheElementReleasedOver) {
    TestWorld tw;
    SceneObject* area = tw->CreateObject("TouchArea");
    auto* pad = area->AddComponent<Pad>();
    LeftHalf router;
    router.target = area;
    tw->PointerInput().SetRouter(&router);
    tw->PointerInput().SetTouchMode(false);
    tw.PointerDown({1, 1});
    tw.PointerUp({1, 1});
    tw.Step();
    EXPECT_EQ(pad->got, (std::vector<std::string>{"down", "up", "click"}));
    // Without touch mode the release leaves the pointer hovering, so the exit waits until the move
    // to x = 50 makes HitTest return null.
    tw.PointerMove({50, 1});
    tw.Step();
    EXPECT_EQ(pad->got, (std::vector<std::string>{"down", "up", "click", "exit"}));
    tw->PointerInput().SetRouter(nullptr);
}

TEST(Pointer, OnlyThePrimaryPointerCounts) {
    TestWorld tw;
    SceneObject* area = tw->CreateObject("TouchArea");
    auto* pad = area->AddComponent<Pad>();
    LeftHalf router;
    router.target = area;
    tw->PointerInput().SetRouter(&router);
    // The last field is the pointer's id: 0 is the primary one, and a press from id 1 must change
    // neither the polling state nor the element.
    tw->PointerInput().Queue({host::PointerPhase::Down, {1, 1}, 1});
    tw.Step();
    EXPECT_FALSE(tw->PointerInput().State().held);
    EXPECT_TRUE(pad->got.empty());
    tw->PointerInput().SetRouter(nullptr);
}

TEST(Pointer, PressedElementDestroyedBeforeTheReleaseGetsNothingMore) {
    TestWorld tw;
    SceneObject* area = tw->CreateObject("TouchArea");
    auto* pad = area->AddComponent<Pad>();
    LeftHalf router;
    router.target = area;
    tw->PointerInput().SetRouter(&router);
    tw.PointerDown({1, 1});
    tw.Step();
    EXPECT_EQ(pad->got, std::vector<std::string>{"down"});
    // Cleared before the destruction, since HitTest would otherwise hand out a pointer to a
    // destroyed object.
    router.target = nullptr;
    tw->Destroy(area);
    tw.Step();
    tw.PointerUp({1, 1});
    tw.Step();
    // The polling state follows the release even though no element is left to hear it.
    EXPECT_TRUE(tw->PointerInput().State().wentUp);
    EXPECT_FALSE(tw->PointerInput().State().held);
    EXPECT_TRUE(tw.Errors().empty());
    tw->PointerInput().SetRouter(nullptr);
}

// Queues a release from its own down hook, as a front end might mid-frame.
struct QueuesUp : Component {
    int downs = 0, ups = 0;
    void OnPointerDown(const host::PointerEvent&) override {
        ++downs;
        GetWorld().PointerInput().Queue({host::PointerPhase::Up, {1, 1}, 0});
    }
    void OnPointerUp(const host::PointerEvent&) override { ++ups; }
};

TEST(Pointer, EventQueuedDuringThePointerPhaseWaitsForTheNextFrame) {
    TestWorld tw;
    SceneObject* area = tw->CreateObject("TouchArea");
    auto* q = area->AddComponent<QueuesUp>();
    LeftHalf router;
    router.target = area;
    tw->PointerInput().SetRouter(&router);
    tw.PointerDown({1, 1});
    tw.Step();
    // The release was queued while the down was being delivered, so this frame still ends with the
    // pointer held.
    EXPECT_EQ(q->downs, 1);
    EXPECT_EQ(q->ups, 0);
    EXPECT_TRUE(tw->PointerInput().State().held);
    tw.Step();
    EXPECT_EQ(q->ups, 1);
    EXPECT_TRUE(tw->PointerInput().State().wentUp);
    tw->PointerInput().SetRouter(nullptr);
}

}  // namespace
