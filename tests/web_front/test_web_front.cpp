// The game as the browser page drives it, on the shipped start scene: the
// status after start and after a tap on the start button, the pointer in
// logical coordinates, pause, the sound mix, the page's store syncs and
// their failures, the autoplay stopping after its levels, refused starts,
// and the page's console lines.
#include "web_front/web_front.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "game/game_state.h"
#include "host/audio/audio.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_text.h"
#include "ui/panel/main_page_panel.h"

namespace {

using web_front::WebFront;

// Each fixture test drives a WebFront as the page would: Make() builds it over a temporary folder,
// Init() starts the game, Frame() advances it, and calls such as Pointer(), Pause() and
// StorageSynced() bring in the page's events. Results are read back mainly from the JSON of
// Status() and from the captured error log. Game state, settings, asset root, platform and audio
// are process-wide, so the fixture puts them back once the WebFront is gone. The last test needs
// no game and checks the console sink alone.
class WebFrontTest : public ::testing::Test {
protected:
    WebFrontTest() {
        game::ResetGameState();
        host::prefs::Reload();
    }
    ~WebFrontTest() override {
        // Members are destroyed only after this body, so without this line the game would still be
        // alive while the state below is reset.
        front.reset();
        game::ResetGameState();
        host::Resources::ResetRoot();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
        // A started front leaves the platform set to web, and a pause leaves the audio paused;
        // both would carry over into the next test.
        host::app::SetPlatform(host::app::kPlatformDesktop);
        host::app::SetAudioPaused(false);
        host::Audio::Reset();
    }
    std::filesystem::path DataDir() const { return tmp.path() / "data"; }
    std::filesystem::path MadeDir() const { return tmp.path() / "made"; }
    // Stops short of Init(), so a test can also check a start that fails.
    WebFront& Make() {
        web_front::FrontSettings fs;
        fs.assets = "";  // the build's asset root (the tests' JUICEBELT_ASSETS)
        fs.dataDir = DataDir().string();
        fs.madePictures = MadeDir().string();
        front = std::make_unique<WebFront>(fs);
        // The callback only counts. No sync is ever reported as finished unless the test calls
        // StorageSynced() itself.
        front->SetSyncRequest([this] { ++syncCalls; });
        return *front;
    }
    WebFront& Start(const std::string& query = "") {
        Make();
        EXPECT_EQ(front->Init(query), 0);
        return *front;
    }
    // At the default speed each of these calls runs one game step; with "speed=64" it runs 64.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Frame(1.0 / 60.0);
    }
    nlohmann::json Status() { return nlohmann::json::parse(front->Status()); }
    host::World& World() { return front->Session()->World(); }
    // The middle of the active object at `path` in the page's logical coordinates (y down).
    std::optional<host::Vec2> LogicalCentre(const std::string& path) {
        host::SceneObject* o = World().Find(path);
        if (o == nullptr) return std::nullopt;
        // Brings the layout up to date before the rectangle is read, as objects may have changed
        // since the last frame.
        host::UiSystem::Of(World()).Refresh();
        const host::RectTransform* rt = host::RectTransform::Of(*o);
        const host::Canvas* canvas = o->GetComponentInParent<host::Canvas>();
        if (rt == nullptr || canvas == nullptr) return std::nullopt;
        const host::Vec2 ui = canvas->CanvasToScreen(rt->CanvasRect().Center());
        // The flip assumes a logical height of 1920, so this helper fits the 9:16 screen and not
        // the taller one a phone shape gives.
        return host::Vec2{ui.x, 1920 - ui.y};
    }
    // The frame between down and up lets the game see the press before the release. A tap thus
    // adds two frames to the count, and a path that is not found gives false with no input sent.
    bool Tap(const std::string& path) {
        const std::optional<host::Vec2> at = LogicalCentre(path);
        if (!at) return false;
        front->Pointer(WebFront::kDown, at->x, at->y);
        Frames(1);
        front->Pointer(WebFront::kUp, at->x, at->y);
        Frames(1);
        return true;
    }
    std::vector<std::string> Errors() const { return log.sink.Texts(host::LogLevel::Error); }

    host::testing::TempDir tmp;
    host::ScopedLogCapture log;
    std::unique_ptr<WebFront> front;
    int syncCalls = 0;
};

TEST_F(WebFrontTest, TheScreenTakesTheCanvasShapeAndItsSafeAreaLessTheBars) {
    Start();
    Frames(3);  // the main page opens
    host::UiSystem& ui = host::UiSystem::Of(World());
    // A 390 x 844 phone: no bars to speak of, the insets scaled to logical pixels.
    front->Screen(390, 844, 47, 0, 34, 0);
    // The width stays 1080 and the height follows the shape: 1080 * 844 / 390 is about 2337.
    EXPECT_EQ(front->List().LogicalSize(), (host::Vec2{1080, 2337}));
    EXPECT_EQ(ui.ScreenSize(), (host::Vec2{1080, 2337}));
    // CSS pixels per logical pixel, about 0.361, so the top inset of 47 becomes about 130 logical
    // pixels and the bottom one of 34 about 94.
    const float s = 390.f / 1080.f;
    EXPECT_NEAR(ui.SafeAreaInsets().top, 47 / s, 0.5f);
    EXPECT_NEAR(ui.SafeAreaInsets().bottom, 34 / s, 0.5f);
    EXPECT_FLOAT_EQ(ui.SafeAreaInsets().left, 0);
    // The HUD's and the main page's top bar sit below the notch: the page's top
    // bar reaches no higher than the inset.
    host::SceneObject* bar = World().Find("MainPagePanel/TopBar");
    ASSERT_NE(bar, nullptr);
    ui.Refresh();
    const host::Canvas* canvas = bar->GetComponentInParent<host::Canvas>();
    // Screen y points up here, so the highest place the bar may reach is the height less the top
    // inset, about 2207.
    EXPECT_NEAR(canvas->CanvasToScreen(host::RectTransform::Of(*bar)->CanvasRect().max).y, 2337 - 47 / s, 1.f);
    // A wide window: letterboxed at 9:16, the side bars take the side insets.
    front->Screen(1000, 1000, 0, 200, 0, 200);
    EXPECT_EQ(front->List().LogicalSize(), (host::Vec2{1080, 1920}));
    const float bar16 = (1000 - 1080 * (1000.f / 1920)) / 2;  // 218.75 CSS pixels
    // Guards the premise of the next two checks: each 200 pixel inset lies wholly inside a 218.75
    // pixel bar, so nothing of it is left for the picture.
    EXPECT_GT(bar16, 200);
    EXPECT_FLOAT_EQ(ui.SafeAreaInsets().left, 0);
    EXPECT_FLOAT_EQ(ui.SafeAreaInsets().right, 0);
    // Sizes that are no sizes change nothing.
    front->Screen(0, 844);
    // NaN compares false with everything, so a plain "not above zero" test and a "zero or below"
    // test would treat it differently.
    front->Screen(NAN, 844);
    EXPECT_EQ(front->List().LogicalSize(), (host::Vec2{1080, 1920}));
}

TEST_F(WebFrontTest, TheGameStartsOnTheMainPageWithItsNewSavesSynced) {
    Start();
    Frames(10);
    const nlohmann::json s = Status();
    EXPECT_EQ(s["screen"], "main");
    EXPECT_EQ(s["frames"], 10);
    EXPECT_EQ(s["gold"], 0);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["cupFill"], 0);
    EXPECT_EQ(s["errors"], 0);
    EXPECT_EQ(s["paused"], false);
    // A lower bound, as the number of files written at the start is not the point here.
    EXPECT_GE(s["saveWrites"].get<int>(), 1) << "the saves made from their templates";
    // The status and the page's callback must agree on how often a sync was asked for.
    EXPECT_EQ(s["syncRequests"], syncCalls);
    EXPECT_GE(syncCalls, 1);
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "PlayerInfo.xml"));
    EXPECT_EQ(host::app::Platform(), host::app::kPlatformWeb);
    EXPECT_TRUE(Errors().empty());
}

// The pictures the game makes go to the painter under the made folder at
// their resource paths, never into the asset root (where a file would stand
// in for the made picture from then on) or the synced data directory.
TEST_F(WebFrontTest, MadePicturesAreWrittenUnderTheMadeFolderOnly) {
    Start();
    Frames(30);  // the main page with its sky and the upgrade grid's cards
    for (const char* path : {"Textures/sky_morning", "Textures/group_10"}) {
        EXPECT_TRUE(std::filesystem::exists(MadeDir() / (std::string(path) + ".png"))) << path;
        EXPECT_FALSE(std::filesystem::exists(host::Resources::Root() / (std::string(path) + ".png"))) << path;
    }
    // The streamed message is evaluated only when the check fails, so Errors()[0] is not read from
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(WebFrontTest, ATapOnTheStartButtonStartsALevelRun) {
    Start();
    Frames(10);
    ASSERT_TRUE(Tap("MainPagePanel/StartGameBtn"));
    Frames(30);
    const nlohmann::json s = Status();
    EXPECT_EQ(s["screen"], "run");
    // 10 frames before the tap, 2 inside it and 30 after it; the game time below is the same 42
    // steps at 1/60 s, or 0.7 s.
    EXPECT_EQ(s["frames"], 42);
    EXPECT_NEAR(s["gameTime"].get<double>(), 42.0 / 60.0, 1e-6);
    EXPECT_GE(s["shownLevel"].get<int>(), 1);
    EXPECT_EQ(s["levelsWon"], 0);
    EXPECT_EQ(s["autoplay"], false);
    EXPECT_EQ(s["errors"], 0);
    // The run's picture is on the wire: header and some commands.
    const std::vector<float>& wire = front->Wire();
    // Fatal, so that the reads below stay inside the buffer.
    ASSERT_GE(wire.size(), 16u);
    EXPECT_EQ(wire[0], 1.f);
    EXPECT_GT(wire[1], 10.f);
}

TEST_F(WebFrontTest, HoldingTheTouchAreaCrushesPiecesAndFillsTheCup) {
    Start();
    Frames(10);
    ASSERT_TRUE(Tap("MainPagePanel/StartGameBtn"));
    Frames(30);
    const std::optional<host::Vec2> touch = LogicalCentre("TouchArea");
    ASSERT_TRUE(touch);
    // Logical y points down, so this presses 300 pixels below the middle of the area.
    front->Pointer(WebFront::kDown, touch->x, touch->y + 300);
    // Holds for at most 1200 frames, 20 seconds of game time, and lets go early at the third
    // crush. The check after it asks for just one, so a slow run still passes.
    for (int i = 0; i < 60 * 20 && Status()["crushes"].get<int>() < 3; ++i) Frames(1);
    front->Pointer(WebFront::kUp, touch->x, touch->y + 300);
    Frames(1);
    const nlohmann::json s = Status();
    EXPECT_GE(s["crushes"].get<int>(), 1);
    // The level may have ended during the hold, and the cup is checked only while the run is still
    // on screen.
    if (s["screen"] == "run") {
        EXPECT_GT(s["cupFill"].get<double>(), 0.0);
    }
}

TEST_F(WebFrontTest, ThePointerIsMappedFromLogicalCoordinatesAndClamped) {
    Start();
    front->Pointer(WebFront::kDown, 540, 480);
    Frames(1);
    EXPECT_TRUE(World().PointerInput().State().held);
    EXPECT_EQ(World().PointerInput().State().position, (host::Vec2{540, 1440})) << "y flipped: the world's y is up";
    // Unlike a down, a move past the edge is kept and clamped: x 2000 becomes 1080, and y -5 flips
    // to 1925 and becomes 1920.
    front->Pointer(WebFront::kMove, 2000, -5);
    Frames(1);
    EXPECT_EQ(World().PointerInput().State().position, (host::Vec2{1080, 1920}));
    // The release itself still counts, or the press would stay held for good.
    front->Pointer(WebFront::kUp, std::numeric_limits<float>::infinity(), 3);  // not a position: the last one stands
    Frames(1);
    EXPECT_FALSE(World().PointerInput().State().held);
    EXPECT_EQ(World().PointerInput().State().position, (host::Vec2{1080, 1920}));
}

TEST_F(WebFrontTest, ADownOutsideTheScreenIsIgnoredWithTheMovesAndTheUpAfterIt) {
    Start();
    front->Pointer(WebFront::kDown, -1, 500);
    // This point is on the screen, yet it must not turn the ignored down into a press.
    front->Pointer(WebFront::kMove, 100, 500);
    Frames(1);
    EXPECT_FALSE(World().PointerInput().State().held);
    // One pixel below the 1920 high screen.
    front->Pointer(WebFront::kDown, 100, 1921);
    front->Pointer(7, 100, 100);  // not a phase
    Frames(1);
    EXPECT_FALSE(World().PointerInput().State().held);
    EXPECT_FALSE(World().PointerInput().State().wentDown);
}

TEST_F(WebFrontTest, PauseStopsTheStepsShowsPausedAndATouchGoesOn) {
    Start();
    Frames(5);
    front->Pause(true);
    EXPECT_TRUE(host::app::AudioPaused());
    // Frame() returns the number of steps it ran, so a quarter of a second passes here without
    // one.
    EXPECT_EQ(front->Frame(0.25), 0);
    EXPECT_EQ(Status()["paused"], true);
    EXPECT_EQ(Status()["frames"], 5);
    EXPECT_GT(front->Wire().size(), 16u) << "the picture is still built";
    EXPECT_NE(front->Session()->PausedScreen(), nullptr) << "\"Paused\" shows";
    front->Pause(false);  // the page is shown again
    EXPECT_TRUE(front->AwaitingTouch());
    EXPECT_EQ(front->Frame(1.0 / 60.0), 0) << "it waits for a touch";
    front->Pointer(WebFront::kDown, 540, 960);
    front->Pointer(WebFront::kUp, 540, 960);
    // The sound comes back inside the pointer call, before any frame has run.
    EXPECT_FALSE(host::app::AudioPaused());
    // Exactly one step: the time handed in while paused and while waiting is dropped, not caught
    // up.
    EXPECT_EQ(front->Frame(1.0 / 60.0), 1);
    EXPECT_EQ(Status()["paused"], false);
    EXPECT_EQ(front->Session()->PausedScreen(), nullptr);
    EXPECT_FALSE(front->Session()->World().PointerInput().State().wentDown) << "the touch that resumed reached nothing";
    EXPECT_FALSE(front->Session()->World().PointerInput().State().wentUp);
}

TEST_F(WebFrontTest, WithTheAutoplayThePageGoesOnAsSoonAsItIsShown) {
    Start("autoplay=1");
    Frames(5);
    front->Pause(true);
    front->Pause(false);
    // No touch comes in this mode, so waiting for one would stop the autoplay for good.
    EXPECT_FALSE(front->AwaitingTouch());
    EXPECT_EQ(front->Frame(1.0 / 60.0), 1);
}

TEST_F(WebFrontTest, TheFrameRunsAtMostTheCapOfSteps) {
    Start("speed=64");
    // A quarter of a second at speed 64 would be 960 steps, but the cap holds it to 128.
    EXPECT_EQ(front->Frame(0.25), 128);
    // 64 steps are just this frame's own time; leftovers of the capped frame would have pushed it
    // up to 128 again.
    EXPECT_EQ(front->Frame(1.0 / 60.0), 64);
}

TEST_F(WebFrontTest, TheMixIsStereoSilenceBeforeTheOutputOpensAndAfterItDoes) {
    Start();
    // 512 stereo frames, filled with a value outside the range of samples so that any slot the mix
    // leaves unwritten shows up.
    std::vector<float> buf(512 * 2, 7.f);
    front->AudioMix(buf.data(), 512);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](float v) { return v == 0.f; }));
    EXPECT_EQ(front->AudioOpen(48000), 0);
    EXPECT_TRUE(host::Audio::OutputOpen());
    EXPECT_EQ(host::Audio::OutputChannels(), 2);
    std::fill(buf.begin(), buf.end(), 7.f);
    front->AudioMix(buf.data(), 512);
    // Only the range is checked, since the game may or may not be playing something by now.
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](float v) { return v >= -1.f && v <= 1.f; }));
    EXPECT_EQ(front->AudioOpen(44100), 0) << "a second open takes the new rate";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(WebFrontTest, ABadAudioRateFailsWithAnErrorLine) {
    Start();
    EXPECT_NE(front->AudioOpen(10), 0);
    EXPECT_EQ(Errors().size(), 1u);
    std::vector<float> buf(8, 7.f);
    // After the failed open the mix still has to overwrite the whole buffer, here 4 frames of 2
    // samples, with silence.
    front->AudioMix(buf.data(), 4);
    EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](float v) { return v == 0.f; }));
}

TEST_F(WebFrontTest, MutedTheOutputStaysClosed) {
    Start("mute=1");
    // Muting is no failure: the call reports success and opens nothing.
    EXPECT_EQ(front->AudioOpen(48000), 0);
    EXPECT_FALSE(host::Audio::OutputOpen());
}

TEST_F(WebFrontTest, AFailedStoreSyncIsOneErrorLineAndTheSaveStaysAndTheNextWriteAsksAgain) {
    Start();
    Frames(3);
    // The start has asked for syncs of its own, so later checks count from here.
    const int asked = syncCalls;
    const std::optional<std::string> saved = host::ReadFile(DataDir() / "PlayerInfo.xml");
    ASSERT_TRUE(saved);
    front->StorageSynced(false, "QuotaExceededError: full");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("saving to the browser's storage failed: QuotaExceededError: full"), std::string::npos);
    const nlohmann::json s = Status();
    EXPECT_EQ(s["syncFailures"], 1);
    EXPECT_EQ(s["errors"], 1);
    EXPECT_EQ(s["lastSyncError"], "QuotaExceededError: full");
    EXPECT_EQ(host::ReadFile(DataDir() / "PlayerInfo.xml"), saved) << "the save is untouched";
    EXPECT_EQ(syncCalls, asked) << "no retry loop of its own";
    // The settings are stored in the data directory too, so this write is what brings the next
    // request.
    host::prefs::SetInt("WebTestKey", 1);  // a settings write
    Frames(1);
    EXPECT_EQ(syncCalls, asked + 1);
    // A null message is accepted with a success, and with a failure it becomes "unknown error", as
    // the last check shows.
    front->StorageSynced(true, nullptr);
    EXPECT_EQ(Status()["syncsDone"], 1);
    front->StorageSynced(false, nullptr);
    EXPECT_EQ(Status()["lastSyncError"], "unknown error");
}

// The browser's storage refusing the saves is progress that is not kept:
// the main page's notice says so at once (the result comes between
// refreshes), the status reports it, and a sync that works clears both.
TEST_F(WebFrontTest, AStoreThatRefusesTheSavesIsToldOnTheMainPageUntilASyncWorks) {
    Start();
    Frames(3);
    // A hidden or absent notice gives "", while a visible one without its text gives "<no text>",
    // so a broken notice cannot pass for a hidden one.
    const auto notice = [&]() -> std::string {
        const host::SceneObject* o = World().Find("MainPagePanel/Notice");
        if (o == nullptr || !o->ActiveInHierarchy()) return "";
        const host::SceneObject* t = o->FindChild("NoticeTex");
        return t != nullptr && t->GetComponent<host::Text>() != nullptr ? t->GetComponent<host::Text>()->GetText()
                                                                        : "<no text>";
    };
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(Status()["unsaved"], false);
    front->StorageSynced(false, "QuotaExceededError: full");
    // The notice is read one frame after the result, which is all the delay the page is allowed.
    Frames(1);
    EXPECT_EQ(notice(), My::UI::Panel::MainPagePanel::kCannotSaveText);
    const nlohmann::json s = Status();
    EXPECT_EQ(s["unsaved"], true);
    EXPECT_EQ(s["unsavedError"], "the browser's storage refused the saves: QuotaExceededError: full");
    front->StorageSynced(true, nullptr);
    Frames(1);
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(Status()["unsaved"], false);
}

TEST_F(WebFrontTest, WritesOutsideTheDataDirectoryAskForNoSync) {
    Start();
    Frames(1);
    const nlohmann::json before = Status();
    host::WriteFileAtomic(tmp.path() / "elsewhere.txt", "x");
    tmp.Write("datax/seed.txt", "");  // a folder whose name only starts like the data directory's
    host::WriteFileAtomic(tmp.path() / "datax" / "f.txt", "x");
    // A write is turned into a request by the next frame at the latest, so the counts are compared
    // only after one has run.
    Frames(1);
    EXPECT_EQ(Status()["saveWrites"], before["saveWrites"]);
    EXPECT_EQ(Status()["syncRequests"], before["syncRequests"]);
}

TEST_F(WebFrontTest, SeveralWritesInOneCallAskForOneSync) {
    Start();
    Frames(1);
    const int asked = syncCalls;
    host::prefs::SetInt("A", 1);
    host::prefs::SetInt("B", 2);
    Frames(1);
    // The request made at the start was never answered in this test, so an open request does not
    // hold back the next one.
    EXPECT_EQ(syncCalls, asked + 1);
}

TEST_F(WebFrontTest, TheBackKeyAsksAndItsLeaveLeavesALevelRun) {
    Start();
    Frames(10);
    ASSERT_TRUE(Tap("MainPagePanel/StartGameBtn"));
    Frames(30);
    ASSERT_EQ(Status()["screen"], "run");
    front->Back();
    Frames(10);
    EXPECT_EQ(Status()["screen"], "run") << "it asks first";
    // The tap finds its button only if the question is open, so this also proves that the back key
    // brought it up.
    ASSERT_TRUE(Tap("LeaveQuestion/Box/LeaveBtn"));
    Frames(10);
    EXPECT_EQ(Status()["screen"], "main");
}

TEST_F(WebFrontTest, TheAutoplayPlaysThroughThePointerAndStopsAfterItsLevels) {
    // A fixed seed, so that the run does not depend on chance.
    Start("autoplay=1&levels=1&speed=64&seed=3");
    // The bound of 24000 calls only keeps a stuck autoplay from hanging the test; normally the
    // status flag ends the loop.
    for (int i = 0; i < 60 * 400 && !Status()["autoplayDone"].get<bool>(); ++i) Frames(1);
    const nlohmann::json s = Status();
    EXPECT_EQ(s["autoplayDone"], true);
    EXPECT_EQ(s["levelsWon"], 1);
    EXPECT_EQ(s["screen"], "main");
    EXPECT_GT(s["crushes"].get<int>(), 0);
    EXPECT_GT(s["gold"].get<int>(), 0);
    EXPECT_EQ(s["errors"], 0);
    const std::uint64_t frames = s["frames"];
    Frames(60);
    // The "frames" value counts game steps, not calls of Frame(): 60 calls at speed 64 add 3840.
    EXPECT_EQ(Status()["frames"].get<std::uint64_t>(), frames + 60 * 64) << "the game goes on, unplayed";
    EXPECT_EQ(Status()["levelsWon"], 1);
}

TEST_F(WebFrontTest, ABadQueryValueIsAnErrorLineAndTheGameRunsOnTheDefault) {
    Start("speed=1000&unknown=1");
    // One line for two odd keys: the speed is above its limit of 64, and the unknown key is passed
    // over silently.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("speed"), std::string::npos);
    EXPECT_EQ(front->Options().speed, 1.0);
    EXPECT_EQ(front->Frame(1.0 / 60.0), 1);
}

TEST_F(WebFrontTest, ASecondStartIsRefused) {
    Start();
    EXPECT_NE(front->Init(""), 0);
    EXPECT_EQ(Errors().size(), 1u);
    // The refusal leaves the first game running.
    EXPECT_TRUE(front->Running());
}

TEST_F(WebFrontTest, AStartThatCannotUseTheDataDirectoryFailsWithAnErrorLine) {
    // Must come before Init(): with a file at that path, the folder cannot be made there.
    tmp.Write("data", "a file, not a folder");
    Make();
    EXPECT_NE(front->Init(""), 0);
    EXPECT_FALSE(front->Running());
    EXPECT_GE(Errors().size(), 1u);
    EXPECT_EQ(front->Frame(1.0 / 60.0), 0);
    // The page may ask for the status although nothing started, so it must still be valid JSON;
    // accept() checks that without throwing.
    EXPECT_TRUE(nlohmann::json::accept(front->Status()));
}

// The page's console sink hands every line whole, in one call, to its
// writer (the browser build's writer is one console call per line).
std::vector<std::pair<host::LogLevel, std::string>>& WrittenLines() {
    // The writer given to the sink below captures nothing, so it reaches its results through this
    // static list, which the test clears before each round.
    static std::vector<std::pair<host::LogLevel, std::string>> lines;
    return lines;
}

TEST(PageConsoleSinkTest, EachLineReachesTheWriterWholeInOneCall) {
    struct Case {
        host::LogLevel level;
        std::string text, object, want;
    };
    // The object's name follows in brackets only when there is one, a line break inside the text
    // does not split the call, and an empty text still gives its prefix with the space after it.
    const std::vector<Case> cases = {
        {host::LogLevel::Info, "长按", "", "[info] 长按"},
        {host::LogLevel::Warning, "slow", "Hammer", "[warning] slow (Hammer)"},
        {host::LogLevel::Error, "two\nlines", "", "[error] two\nlines"},
        {host::LogLevel::Info, "", "", "[info] "},
    };
    WrittenLines().clear();
    web_front::PageConsoleSink sink(
        [](host::LogLevel level, const char* line) { WrittenLines().emplace_back(level, line); });
    for (const Case& c : cases) sink.Write(host::LogLine{c.level, c.text, c.object});
    ASSERT_EQ(WrittenLines().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(WrittenLines()[i].first, cases[i].level) << i;
        EXPECT_EQ(WrittenLines()[i].second, cases[i].want) << i;
    }
    // From warnings up, info lines are left out.
    WrittenLines().clear();
    sink.SetLeast(host::LogLevel::Warning);
    for (const Case& c : cases) sink.Write(host::LogLine{c.level, c.text, c.object});
    // Of the four lines the two info ones are dropped, and the warning and the error keep their
    // order.
    ASSERT_EQ(WrittenLines().size(), 2u);
    EXPECT_EQ(WrittenLines()[0].second, "[warning] slow (Hammer)");
    EXPECT_EQ(WrittenLines()[1].second, "[error] two\nlines");
}

}  // namespace
