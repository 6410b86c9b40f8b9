// Touch gestures through the world's pointer routing at 60 frames a second:
// press threshold (exclusive), click window (inclusive, from the first click),
// swallowed closing clicks, the window pausing under a once-only press, and
// the settings a template gives.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gameplay/interactive_extension.h"
#include "host/core/catalogue.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/testing/test_world.h"

namespace {

using gameplay::InteractiveExtension;
using host::testing::TestWorld;

// The touch area covers x < 10.
struct TouchAreaRouter : host::PointerRouter {
    host::SceneObject* area = nullptr;
    host::SceneObject* HitTest(host::World&, host::Vec2 p) override { return p.x < 10 ? area : nullptr; }
};

constexpr host::Vec2 kOn{1, 1};
constexpr host::Vec2 kOff{50, 1};

// What the gestures did, by frame (the first step of a script is frame 1).
struct Heard {
    std::vector<int> presses, clicks, doubles;
};

class Gestures {
public:
    explicit Gestures(bool responseOnceByPress = false) {
        router_.area = tw_->CreateObject("TouchArea");
        gestures_ = router_.area->AddComponent<InteractiveExtension>();
        gestures_->responseOnceByPress = responseOnceByPress;
        gestures_->onPress.AddListener(fw::CallBack<>::Of([this] { heard_.presses.push_back(Frame()); }));
        gestures_->onClick.AddListener(fw::CallBack<>::Of([this] { heard_.clicks.push_back(Frame()); }));
        gestures_->onDoubleClick.AddListener(fw::CallBack<>::Of([this] { heard_.doubles.push_back(Frame()); }));
        tw_->PointerInput().SetRouter(&router_);
    }
    ~Gestures() { tw_->PointerInput().SetRouter(nullptr); }

    // Runs a script of space-separated steps: D down on the area, U up on it,
    // u up off it, L the pointer leaving it, S<n> n frames. Pointer steps are
    // delivered in the next frame.
    const Heard& Run(const std::string& script) {
        std::istringstream in(script);
        std::string op;
        while (in >> op) {
            if (op == "D") {
                tw_.world().PointerInput().Queue({host::PointerPhase::Down, kOn, 0});
            } else if (op == "U") {
                tw_.world().PointerInput().Queue({host::PointerPhase::Up, kOn, 0});
            } else if (op == "u") {
                tw_.world().PointerInput().Queue({host::PointerPhase::Up, kOff, 0});
            } else if (op == "L") {
                tw_.world().PointerInput().Queue({host::PointerPhase::Move, kOff, 0});
            } else if (op[0] == 'S') {
                tw_.Step(std::stoi(op.substr(1)));
            } else {
                ADD_FAILURE() << "unknown script step " << op;
            }
        }
        return heard_;
    }

    TestWorld& tw() { return tw_; }
    InteractiveExtension& gestures() { return *gestures_; }

private:
    int Frame() { return static_cast<int>(tw_->FrameCount()); }

    TestWorld tw_;
    TouchAreaRouter router_;
    InteractiveExtension* gestures_ = nullptr;
    Heard heard_;
};

std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int f = first; f <= last; ++f) out.push_back(f);
    return out;
}

// Frames at 1/60 s: the threshold 0.2 s is 12 ticks, the window 0.5 s is 30.
// A click is delivered before the ticks of its frame, and that frame's tick
// is the first that counts toward its window: a click at frame 4 closes its
// window at frame 33.
struct Case {
    const char* what;
    bool responseOnceByPress;
    const char* script;
    std::vector<int> presses, clicks, doubles;
};

const Case kCases[] = {
    {"a 0.1 s tap is one click when its window closes", false, "D S6 U S40", {}, {36}, {}},
    {"two taps 0.2 s apart are one double click", false, "D S3 U S9 D S3 U S40", {}, {}, {33}},
    {"three taps inside the window are still one double click", false, "D S3 U S4 D S3 U S4 D S3 U S40", {}, {}, {33}},
    {"two taps 0.6 s apart are two clicks", false, "D S3 U S33 D S3 U S40", {}, {33, 69}, {}},
    {"a 1 s hold presses on every tick past 0.2 s and swallows its click", false, "D S60 U S40", Range(13, 60), {}, {}},
    {"a 1 s hold presses once with responseOnceByPress", true, "D S60 U S40", {13}, {}, {}},
    {"leaving after a press clears it: no click, and the next tap clicks",
     false,
     "D S20 L S5 u S10 D S3 U S40",
     Range(13, 20),
     {68},
     {}},
    {"a hold of exactly the threshold does not press; its release clicks", false, "D S12 U S40", {}, {42}, {}},
    {"a hold one tick past the threshold presses once and clicks not", false, "D S13 U S40", {13}, {}, {}},
    {"a window of exactly the interval closes: the next frame's click opens another",
     false,
     "D S3 U S27 D S3 U S40",
     {},
     {33, 63},
     {}},
    {"a click on the window's closing frame still joins it", false, "D S3 U S26 D S3 U S40", {}, {}, {33}},
    {"a once-only press pauses the window of an earlier tap, which then clicks",
     true,
     "D S3 U S3 D S30 U S40",
     {19},
     {50},
     {}},
    {"a repeating press does not pause the window of an earlier tap",
     false,
     "D S3 U S3 D S30 U S40",
     Range(19, 36),
     {33},
     {}},
};

TEST(InteractiveExtension, GestureTimingTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Gestures g(c.responseOnceByPress);
        const Heard& heard = g.Run(c.script);
        EXPECT_EQ(heard.presses, c.presses);
        EXPECT_EQ(heard.clicks, c.clicks);
        EXPECT_EQ(heard.doubles, c.doubles);
        EXPECT_TRUE(g.tw().Errors().empty());
    }
}

TEST(InteractiveExtension, PressAndHoldStatesFollowThePointer) {
    Gestures g;
    g.Run("D S1");
    EXPECT_TRUE(g.gestures().IsDown());
    EXPECT_FALSE(g.gestures().IsPress());
    g.Run("S12");
    EXPECT_TRUE(g.gestures().IsPress());
    g.Run("U S1");  // up, the swallowed click, and the touch's exit
    EXPECT_FALSE(g.gestures().IsDown());
    EXPECT_FALSE(g.gestures().IsPress());
    EXPECT_EQ(g.gestures().ClickTimes(), 0);
}

TEST(InteractiveExtension, ANewHoldKeepsAPressThatWasReleasedElsewhere) {
    // With a mouse, a release off the element sends no exit: the press state
    // outlives the hold, and the next click on the element is swallowed.
    Gestures g;
    g.tw()->PointerInput().SetTouchMode(false);
    g.Run("D S13 u S1");
    EXPECT_FALSE(g.gestures().IsDown());
    EXPECT_TRUE(g.gestures().IsPress());
    const Heard& heard = g.Run("D S1");
    EXPECT_TRUE(g.gestures().IsPress());
    g.Run("U S40");
    EXPECT_FALSE(g.gestures().IsPress());
    EXPECT_TRUE(heard.clicks.empty());
}

TEST(InteractiveExtension, GesturesWithoutListenersDoNothing) {
    TestWorld tw;
    TouchAreaRouter router;
    router.area = tw->CreateObject("TouchArea");
    auto* gestures = router.area->AddComponent<InteractiveExtension>();
    tw->PointerInput().SetRouter(&router);
    tw.PointerDown(kOn);
    tw.Step(30);
    tw.PointerUp(kOn);
    tw.PointerDown(kOn);
    tw.Step();
    tw.PointerUp(kOn);
    tw.Step(40);
    EXPECT_TRUE(tw.Errors().empty());
    EXPECT_EQ(gestures->ClickTimes(), 0);
    tw->PointerInput().SetRouter(nullptr);
}

TEST(InteractiveExtension, AFailingListenerDoesNotReopenItsWindow) {
    Gestures g;
    g.gestures().onClick.AddListener(fw::CallBack<>::Of([] { throw host::GameError("listener failed"); }));
    const Heard& heard = g.Run("D S3 U S80");
    EXPECT_EQ(heard.clicks, (std::vector<int>{33}));
    EXPECT_EQ(g.tw().Errors().size(), 1u);
}

TEST(InteractiveExtension, TemplateSettingsReplaceTheDefaults) {
    TestWorld tw;
    host::Catalogue::Register<InteractiveExtension>("InteractiveExtension");
    host::SceneObject* o = tw.Instantiate(R"({"name": "TouchArea", "components": [{"type": "InteractiveExtension",
        "settings": {"pressDurationTime": 0.5, "responseOnceByPress": true, "doubleClickIntervalTime": 0.25}}]})");
    auto* g = o->GetComponent<InteractiveExtension>();
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->pressDurationTime, 0.5f);
    EXPECT_TRUE(g->responseOnceByPress);
    EXPECT_FLOAT_EQ(g->doubleClickIntervalTime, 0.25f);

    auto* d = tw.Instantiate(R"({"name": "Plain", "components": [{"type": "InteractiveExtension"}]})")
                  ->GetComponent<InteractiveExtension>();
    EXPECT_FLOAT_EQ(d->pressDurationTime, 0.2f);
    EXPECT_FALSE(d->responseOnceByPress);
    EXPECT_FLOAT_EQ(d->doubleClickIntervalTime, 0.5f);
}

TEST(InteractiveExtension, ASettingOfTheWrongFormIsRefused) {
    TestWorld tw;
    host::Catalogue::Register<InteractiveExtension>("InteractiveExtension");
    EXPECT_THROW(tw.Instantiate(R"({"name": "TouchArea", "components": [{"type": "InteractiveExtension",
                                    "settings": {"pressDurationTime": "long"}}]})"),
                 host::GameError);
    EXPECT_EQ(tw->Find("TouchArea"), nullptr);
}

TEST(InteractiveExtension, ChangedSettingsTakeEffectOnTheNextTick) {
    Gestures g;
    g.gestures().pressDurationTime = 0.5f;
    const Heard& heard = g.Run("D S30 U S1");
    EXPECT_TRUE(heard.presses.empty());
    g.gestures().pressDurationTime = 0.1f;
    g.Run("D S7 U S1");
    EXPECT_EQ(heard.presses, (std::vector<int>{38}));
}

}  // namespace
