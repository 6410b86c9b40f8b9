// The game session: options checked before anything starts, the default
// scene, stepping with a frame hook, and what the back key clicks.
#include "app/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/event_center.h"
#include "host/core/world.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "session_fixture.h"

namespace {

// A scene with the given panel objects, as template JSON.
const char* kScene = R"({"name": "S", "children": [%s]})";

// kScene is the format string, and its single %s takes the children. The result must fit the
// buffer: snprintf stops after 2047 characters, and cut text would no longer be complete JSON.
std::string SceneWith(const std::string& children) {
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, kScene, children.c_str());
    return buffer;
}

// The name goes into the JSON unescaped, so it must not hold quotes or backslashes.
std::string ButtonNode(const std::string& name, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]})";
}

class SessionTest : public ::testing::Test {
protected:
    // The resource root and the data folder override live outside the fixture object, so they are
    // put back here. Otherwise the next test could still point into this test's temporary folder.
    void TearDown() override {
        host::Resources::ResetRoot();
        host::data_dir::SetOverride(std::nullopt);
    }
    app::RunOptions Options() {
        app::RunOptions o;
        o.assets = (tmp.path() / "assets").string();
        o.dataDir = (tmp.path() / "data").string();
        return o;
    }
    // Writes where Options() points the assets: "Scenes/Demo" becomes assets/Scenes/Demo.tpl.json
    // under the temporary folder.
    void Scene(const std::string& name, const std::string& children) {
        tmp.Write("assets/" + name + ".tpl.json", SceneWith(children));
    }
    // Returns no click count: -1 means the object was not found, 0 that a listener now adds to
    // `clicks`. The object must carry a Button, since the component is used unchecked. Each call
    // adds another listener, so calling it twice for one button would count each click twice.
    int ClicksOf(app::GameSession& s, const std::string& name) {
        host::SceneObject* o = s.World().Find(name);
        if (o == nullptr) return -1;
        o->GetComponent<host::Button>()->onClick.Add([this] { ++clicks; });
        return 0;
    }
    host::testing::TempDir tmp;
    int clicks = 0;
};

TEST_F(SessionTest, RefusedOptionsAreNamed) {
    struct Case {
        double fps, speed;
        const char* names;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Each case spoils one value and keeps the other usable (1 or 60), so the message has to name
    // the right option. NaN needs its own cases because every ordered comparison with it is false,
    // so a plain "<= 0" test would let it pass.
    for (const Case& c : {Case{nan, 1, "--fps"}, Case{inf, 1, "--fps"}, Case{0, 1, "--fps"}, Case{60, nan, "--speed"},
                          Case{60, -inf, "--speed"}, Case{60, 0, "--speed"}}) {
        app::RunOptions o;
        o.fps = c.fps;
        o.speed = c.speed;
        EXPECT_NE(app::ValidateOptions(o).find(c.names), std::string::npos) << c.fps << " " << c.speed;
    }
    // An empty string means the options are accepted.
    EXPECT_EQ(app::ValidateOptions(app::RunOptions{}), "");
}

TEST_F(SessionTest, ADataDirectoryThatIsAFileIsRefusedBeforeTheRunStarts) {
    tmp.Write("plain", "x");
    app::RunOptions o = Options();
    o.dataDir = (tmp.path() / "plain").string();
    EXPECT_NE(app::ValidateOptions(o).find("is not a folder"), std::string::npos);
    // The scene exists, so a missing scene cannot be what makes Start() fail.
    Scene("Scenes/Demo", "");
    app::GameSession s(o);
    EXPECT_FALSE(s.Start());
    EXPECT_EQ(s.ErrorCount(), 1u);
}

TEST_F(SessionTest, TheDefaultSceneIsTheStartSceneWhenTheAssetsHaveIt) {
    Scene("Scenes/Demo", "");
    app::RunOptions o = Options();
    // No session is started in this test, so it sets the resource root itself before scenes are
    // resolved.
    host::Resources::SetRoot(o.assets);
    EXPECT_EQ(app::ResolveScene(o), "Scenes/Demo");
    Scene("Scenes/Start", "");
    EXPECT_EQ(app::ResolveScene(o), "Scenes/Start");
    // This scene is never written: a name given in the options comes back as it is, even though
    // Scenes/Start exists.
    o.scene = "Scenes/Other";
    EXPECT_EQ(app::ResolveScene(o), "Scenes/Other");
}

TEST_F(SessionTest, StepsRunAtTheFixedStepAndCallTheFrameHook) {
    Scene("Scenes/Demo", "");
    app::RunOptions o = Options();
    // 50 frames a second make a step of 0.02 s, so the three steps below bring the world's time to
    // 0.06 s. The hook's frame numbers start at 1.
    o.fps = 50;
    app::GameSession s(o);
    ASSERT_TRUE(s.Start());
    std::vector<std::uint64_t> seen;
    s.SetFrameHook([&](std::uint64_t frame) { seen.push_back(frame); });
    for (int i = 0; i < 3; ++i) s.Step();
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_NEAR(s.World().Time(), 0.06, 1e-9);
}

// The question as the shipped template names its parts.
const char* kQuestion = R"({"name": "LeaveQuestion", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
    "children": [{"name": "Box", "components": [{"type": "RectTransform"}], "children": [
      {"name": "LeaveBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "StayBtn", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]}]})";

TEST_F(SessionTest, TheBackKeyAsksFirstAndOnlyLeaveClicksTheHudsBackButton) {
    Scene("Scenes/Demo", R"({"name": "GamePanel", "children": [)" + ButtonNode("BackBtn") + "]}");
    tmp.Write("assets/UI/LeaveQuestion.tpl.json", kQuestion);
    app::GameSession s(Options());
    ASSERT_TRUE(s.Start());
    // One listener serves all three cases, so the loop sets `clicks` back to 0 instead of adding
    // it again.
    ASSERT_EQ(ClicksOf(s, "BackBtn"), 0);
    // Each way out of the question: what the HUD's back button got.
    struct Case {
        const char* answer;
        int clicks;
    };
    for (const Case& c : {Case{"stay", 0}, Case{"back key again", 0}, Case{"leave", 1}}) {
        clicks = 0;
        EXPECT_TRUE(s.Back());
        ASSERT_NE(s.LeaveQuestion(), nullptr) << c.answer;
        EXPECT_EQ(clicks, 0) << "asking clicks nothing";
        EXPECT_EQ(s.World().TimeScale(), 0.f) << "game time stands still while it asks";
        const std::string answer = c.answer;
        bool answered = false;
        if (answer == "stay") answered = s.AnswerStay();
        // With the question open, a second back key counts as staying: it closes the question and
        // leaves the HUD's button unclicked.
        if (answer == "back key again") answered = s.Back();
        if (answer == "leave") answered = s.AnswerLeave();
        EXPECT_TRUE(answered) << c.answer;
        EXPECT_EQ(s.LeaveQuestion(), nullptr) << c.answer;
        EXPECT_EQ(clicks, c.clicks) << c.answer;
        EXPECT_EQ(s.World().TimeScale(), 1.f) << c.answer;
        // LeaveQuestion() must be null as soon as the answer is given, while the object is only
        // required to be gone from the world after one more step.
        s.Step();
        EXPECT_EQ(s.World().Find("LeaveQuestion"), nullptr) << c.answer;
    }
    EXPECT_FALSE(s.AnswerLeave()) << "no question open";
}

TEST_F(SessionTest, TheBackKeyClosesTheSettingsSubPanelOnlyWhenItIsOpen) {
    Scene("Scenes/Demo", R"({"name": "MainPagePanel", "children": [{"name": "SetPanel", "active": false,
        "children": [)" + ButtonNode("SetCloseBtn") +
                             "]}]}");
    app::GameSession s(Options());
    ASSERT_TRUE(s.Start());
    EXPECT_FALSE(s.Back()) << "closed: nothing to do";
    s.World().Find("MainPagePanel")->FindChild("SetPanel")->SetActive(true);
    ASSERT_EQ(ClicksOf(s, "SetCloseBtn"), 0);
    EXPECT_TRUE(s.Back());
    // The back key works through the panel's own close button, so that button's listener sees
    // exactly one click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(SessionTest, TheBackKeyDoesNothingElsewhere) {
    // The same button as in the question test, but at the scene's root and not under GamePanel:
    // its name alone must not make the back key click it.
    Scene("Scenes/Demo", ButtonNode("BackBtn"));
    app::GameSession s(Options());
    ASSERT_TRUE(s.Start());
    ASSERT_EQ(ClicksOf(s, "BackBtn"), 0);
    EXPECT_FALSE(s.Back());
    EXPECT_EQ(clicks, 0);
}

// The back key on the shipped panels: it closes the open settings sub-panel
// of the main page, and during a level run it leaves through the HUD's back
// button to the main page.
class BackKeyOnTheStartScene : public session_test::StartSceneSession {};

TEST_F(BackKeyOnTheStartScene, ClosesTheSettingsAndLeavesALevelRunThroughTheQuestion) {
    app::GameSession& s = Start();
    Steps(5);
    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/TopBar/SetBtn"));
    Steps(5);
    ASSERT_NE(s.World().Find("MainPagePanel/SetPanel"), nullptr) << "the settings sub-panel opened";
    EXPECT_TRUE(s.Back());
    Steps(2);
    EXPECT_EQ(s.World().Find("MainPagePanel/SetPanel"), nullptr);

    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/StartGameBtn"));
    Steps(30);
    ASSERT_NE(s.World().Find("GamePanel"), nullptr);
    EXPECT_TRUE(s.Back());
    Steps(5);
    ASSERT_NE(s.World().Find("LeaveQuestion"), nullptr);
    EXPECT_NE(s.World().Find("GamePanel"), nullptr) << "the run goes on behind the question";
    ASSERT_TRUE(session_test::TapObject(s, "LeaveQuestion/Box/LeaveBtn"));
    Steps(5);
    EXPECT_EQ(s.World().Find("LeaveQuestion"), nullptr);
    EXPECT_EQ(s.World().Find("GamePanel"), nullptr);
    EXPECT_NE(s.World().Find("MainPagePanel"), nullptr);
    EXPECT_FALSE(s.Back()) << "on the main page with the settings closed the key does nothing";
}

// The question stops the run where it is without a game event: a pause event
// would stop the spawner for good. Nothing moves while it asks, nothing is
// broadcast, and "Keep playing" lets the run go on from there.
TEST_F(BackKeyOnTheStartScene, TheQuestionFreezesTheRunAndBroadcastsNothing) {
    app::GameSession& s = Start();
    Steps(5);
    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/StartGameBtn"));
    Steps(90);
    host::SceneObject* carrier = s.World().Find("ConveyorEnity");
    ASSERT_NE(carrier, nullptr);
    int events = 0;
    const auto plain = fw::CallBack<>::Of([&] { ++events; });
    const auto text = fw::CallBack<std::string>::Of([&](const std::string&) { ++events; });
    // Every event code, in whichever shape its listeners have.
    std::vector<fw::EventCode> plainCodes, textCodes;
    // The loop covers every code only while RefreshAllData is the last one and the values run on
    // from 0. It runs after the level has started, so events from the start are not counted.
    for (int code = 0; code <= static_cast<int>(fw::EventCode::RefreshAllData); ++code) {
        const auto c = static_cast<fw::EventCode>(code);
        // AddListener throws when the callback's shape does not match the code's listeners, and
        // the text shape is tried next. A code is noted only after it was added, so each list
        // holds exactly what must be removed with that callback.
        try {
            fw::EventCenter::AddListener(c, plain);
            plainCodes.push_back(c);
        } catch (const std::exception&) {
            fw::EventCenter::AddListener(c, text);
            textCodes.push_back(c);
        }
    }
    const host::Vec3 before = carrier->Position();
    ASSERT_TRUE(s.Back());
    Steps(60);
    // Exact equality is meant: over 60 steps the position may not change at all.
    EXPECT_EQ(carrier->Position().x, before.x) << "the belt stands still while it asks";
    ASSERT_TRUE(session_test::TapObject(s, "LeaveQuestion/Box/StayBtn"));
    Steps(2);
    EXPECT_EQ(s.World().Find("LeaveQuestion"), nullptr);
    // Checked after the answer and two more steps, so opening, waiting and closing must all stay
    // silent.
    EXPECT_EQ(events, 0);
    // The callbacks refer to the local `events`, so they must be removed before this function
    // returns.
    for (fw::EventCode c : plainCodes) fw::EventCenter::RemoveListener(c, plain);
    for (fw::EventCode c : textCodes) fw::EventCenter::RemoveListener(c, text);
    Steps(30);
    EXPECT_NE(carrier->Position().x, before.x) << "the run goes on";
    EXPECT_NE(s.World().Find("GamePanel"), nullptr);
}

}  // namespace
