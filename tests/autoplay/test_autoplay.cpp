// The autoplay player's human limits, seen from outside: every press comes
// at least the reaction time after what it answers appeared, and it plays
// through pointer events only (the recorded log is all it did).
#include "autoplay/autoplay.h"

#include <gtest/gtest.h>

#include <vector>

#include "autoplay/replay.h"
#include "autoplay/run.h"
#include "host/core/world.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "host/ui_fixture.h"

namespace {

// Frames after which each of these screens first appeared (one entry per appearance).
struct Appearances {
    std::vector<std::uint64_t> mainPage, win;
    bool onMain = false, onWin = false;
    void Watch(host::World& w, std::uint64_t frame) {
        const bool main = w.Find("MainPagePanel") != nullptr;
        const bool win = w.Find("PopFullPanel") != nullptr;
        if (main && !onMain) mainPage.push_back(frame);
        if (win && !onWin) this->win.push_back(frame);
        onMain = main;
        onWin = win;
    }
};

// The first event queued at or after `frame`.
const autoplay::RecordedEvent* FirstFrom(const autoplay::PointerLog& log, std::uint64_t frame) {
    for (const autoplay::RecordedEvent& e : log.events) {
        if (e.frame >= frame) return &e;
    }
    return nullptr;
}

class AutoplayLimits : public ::testing::Test {
protected:
    void SetUp() override {
        autoplay::AutoplayOptions o;
        o.seed = 4;
        o.levels = 2;
        o.assets = JB_AUTOPLAY_ASSETS;
        o.record = dir.path() / "run.replay";
        o.frameHook = [this](host::World& w, std::uint64_t frame) { seen.Watch(w, frame); };
        result = autoplay::RunAutoplay(o);
        ASSERT_TRUE(result.ok) << result.error;
        log = autoplay::ReadPointerLog(o.record);
    }
    // 150 ms at 60 frames a second.
    static constexpr std::uint64_t kReactionFrames = 9;

    host::testing::TempDir dir;
    Appearances seen;
    autoplay::AutoplayResult result;
    autoplay::PointerLog log;
};

TEST_F(AutoplayLimits, PressesNothingBeforeTheMainPageHasBeenSeenForTheReactionTime) {
    // The run ends on the main page after the last win: nothing is pressed there.
    ASSERT_EQ(seen.mainPage.size(), 3u);
    seen.mainPage.pop_back();
    for (std::uint64_t appeared : seen.mainPage) {
        const autoplay::RecordedEvent* e = FirstFrom(log, appeared);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->frame - appeared, kReactionFrames) << "main page at frame " << appeared;
    }
}

TEST_F(AutoplayLimits, CollectsTheWinningsNoSoonerThanTheReactionTimeAfterThePopup) {
    ASSERT_EQ(seen.win.size(), 2u);
    for (std::uint64_t appeared : seen.win) {
        // The first press after the popup appeared (a release may come first).
        const autoplay::RecordedEvent* e = nullptr;
        for (const autoplay::RecordedEvent& r : log.events) {
            if (r.frame >= appeared && r.event.phase == host::PointerPhase::Down) {
                e = &r;
                break;
            }
        }
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->frame - appeared, kReactionFrames) << "win popup at frame " << appeared;
    }
}

TEST_F(AutoplayLimits, EveryPressIsReleasedAndNoPressStartsWhileHeld) {
    bool down = false;
    for (const autoplay::RecordedEvent& e : log.events) {
        if (e.event.phase == host::PointerPhase::Down) {
            EXPECT_FALSE(down) << "a second press at frame " << e.frame;
            down = true;
        } else if (e.event.phase == host::PointerPhase::Up) {
            EXPECT_TRUE(down) << "a release without a press at frame " << e.frame;
            down = false;
        }
    }
    EXPECT_FALSE(down);
}

TEST_F(AutoplayLimits, EventsStayOnTheScreen) {
    for (const autoplay::RecordedEvent& e : log.events) {
        EXPECT_GE(e.event.position.x, 0);
        EXPECT_LE(e.event.position.x, 1080);
        EXPECT_GE(e.event.position.y, 0);
        EXPECT_LE(e.event.position.y, 1920);
    }
}

}  // namespace

namespace {

// The look cadence on an empty world (a snapshot of nothing costs the same
// walk as one of the game): one look per interval, not one per frame.
TEST(AutoplayLooks, TakesASnapshotOncePerLookIntervalNotEveryFrame) {
    const struct {
        double lookSeconds;
        std::uint64_t looksIn60Frames;
    } cases[] = {{0.05, 20}, {0.1, 10}, {0, 60}, {1.0 / 60, 60}};
    for (const auto& c : cases) {
        host::testing::TestWorld tw;
        autoplay::AutoplaySettings settings;
        settings.lookSeconds = c.lookSeconds;
        autoplay::Autoplay player(tw.world(), settings);
        for (int i = 0; i < 60; ++i) {
            player.BeforeStep();
            tw.Step();
        }
        EXPECT_EQ(player.Looks(), c.looksIn60Frames) << c.lookSeconds;
        EXPECT_EQ(player.EventsSent(), 0u);
    }
}

// A level run's screen as the player sees it, with no game behind it: the
// touch area, the HUD with its back button, and the dead-end notice with its
// button, hidden until the test shows it.
TEST(AutoplayDeadEnd, LeavesByTheNoticeButtonOnceItShowsAndNotBefore) {
    host::testing::TestWorld tw;
    ui_fixture::FullBox(ui_fixture::MakeCanvas(tw.world(), "StartCanvas", 0), "TouchArea", true);
    host::SceneObject* hud = ui_fixture::FullBox(ui_fixture::MakeCanvas(tw.world(), "Canvas", 10), "GamePanel", false);
    int backs = 0, leaves = 0;
    ui_fixture::Box(hud, "BackBtn", {36, 1700}, {200, 150})->AddComponent<host::Button>()->onClick.Add([&] {
        ++backs;
    });
    host::SceneObject* notice = ui_fixture::Box(hud, "DeadEnd", {60, 1000}, {960, 400}, false);
    // Leaving closes the HUD, as the real button does.
    ui_fixture::Box(notice, "DeadEndBtn", {270, 36}, {420, 140})->AddComponent<host::Button>()->onClick.Add([&] {
        ++leaves;
        hud->SetActive(false);
    });
    notice->SetActive(false);
    autoplay::Autoplay player(tw.world());
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            player.BeforeStep();
            tw.Step();
        }
    };
    play(300);
    EXPECT_TRUE(player.Holding()) << "no obstacle comes: it holds the touch area";
    EXPECT_EQ(leaves, 0);
    notice->SetActive(true);
    play(60);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(player.DeadEndsLeft(), 1);
    EXPECT_EQ(player.GiveUps(), 0);
    EXPECT_FALSE(player.Holding());
}

}  // namespace
