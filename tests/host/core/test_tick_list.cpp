// The tick list: only components that can tick are on it, they leave and join
// as they are disabled, parked and enabled again, and ticks come in join order.
#include "host/core/tick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/test_world.h"

using host::Component;
using host::SceneObject;
using host::testing::TestWorld;

namespace {

std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

struct Ticks : Component {
    std::string label;
    Ticks* toggles = nullptr;  // disables and enables this one in its own tick
    Ticks* enables = nullptr;
    Ticks* destroys = nullptr;
    void OnTick() override {
        Journal().push_back(label);
        if (toggles != nullptr) {
            toggles->SetEnabled(false);
            toggles->SetEnabled(true);
        }
        if (enables != nullptr) enables->SetEnabled(true);
        if (destroys != nullptr) {
            GetWorld().Destroy(&destroys->Object());
            destroys = nullptr;  // gone at the end of the frame
        }
    }
};

struct Quiet : Component {};  // does not override OnTick

Ticks* Make(TestWorld& tw, const std::string& label) {
    auto* t = tw->CreateObject(label)->AddComponent<Ticks>();
    t->label = label;
    return t;
}

std::vector<std::string> Take() {
    std::vector<std::string> out;
    std::swap(out, Journal());
    return out;
}

TEST(TickList, HoldsOnlyComponentsThatTick) {
    TestWorld tw;
    Take();
    Make(tw, "a");
    Make(tw, "off")->SetEnabled(false);
    Make(tw, "parked")->Object().SetActive(false);
    tw->CreateObject("quiet")->AddComponent<Quiet>();
    tw.Step(2);  // starts, then the quiet one has left after its first tick
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "a"}));
    tw.Step();
    EXPECT_EQ(tw->Ticks().Size(), 1u);
}

TEST(TickList, DisabledAndParkedComponentsLeaveAndComeBack) {
    TestWorld tw;
    Ticks* a = Make(tw, "a");
    Ticks* b = Make(tw, "b");
    tw.Step();
    a->SetEnabled(false);
    b->Object().SetActive(false);
    tw.Step(2);
    EXPECT_EQ(tw->Ticks().Size(), 0u);
    Take();
    a->SetEnabled(true);
    b->Object().SetActive(true);
    tw.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(tw->Ticks().Size(), 2u);
}

TEST(TickList, LeavingAndJoiningInOneFrameKeepsThePlace) {
    TestWorld tw;
    Ticks* a = Make(tw, "a");
    Make(tw, "b");
    Ticks* c = Make(tw, "c");
    tw.Step();
    Take();
    a->SetEnabled(false);
    a->SetEnabled(true);
    c->toggles = a;  // and once more during the ticks
    tw.Step(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
}

TEST(TickList, ComponentRejoiningLaterTicksAtTheEnd) {
    TestWorld tw;
    Ticks* a = Make(tw, "a");
    Make(tw, "b");
    tw.Step();
    a->SetEnabled(false);
    tw.Step();
    a->SetEnabled(true);
    Take();
    tw.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"b", "a"}));
}

TEST(TickList, EnabledDuringTheTicksTicksInTheSameFrame) {
    TestWorld tw;
    Ticks* a = Make(tw, "a");
    Ticks* b = Make(tw, "b");
    tw.Step();
    b->SetEnabled(false);
    tw.Step();
    a->enables = b;
    Take();
    tw.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "b"}));
}

TEST(TickList, DestroyedDuringTheTicksNeverTicksAgain) {
    TestWorld tw;
    Ticks* a = Make(tw, "a");
    Ticks* b = Make(tw, "b");
    tw.Step();
    a->destroys = b;
    Take();
    tw.Step(3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a", "a", "a"}));
    EXPECT_EQ(tw->Ticks().Size(), 1u);
}

}  // namespace
