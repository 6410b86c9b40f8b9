// The screens that say what the game is doing, drawn as a player sees them
// (offscreen, the shipped start scene): the back key's question covers the
// running level with its box, "Paused" dims the whole screen (the question's
// words too, when it is open), and both go away again leaving the level's
// picture as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "backend/offscreen.h"
#include "host/audio/audio.h"
#include "host/draw/draw_system.h"
#include "host/fx/fx_settings.h"
#include "host/fx/particles.h"
#include "host/io/prefs.h"
#include "host/ui/ui_text.h"
#include "session_fixture.h"

namespace {

class FeedbackScreens : public session_test::StartSceneSession {
protected:
    backend::Rgba Draw(int x, int y) {
        host::DrawSystem::Of(session->World()).Build(list);
        shot.Draw(list);
        if (const char* keep = std::getenv("JB_KEEP_SHOTS")) {
            shot.SavePng(std::string(keep) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                         "_" + std::to_string(shots++) + ".png");
        }
        return shot.Pixel(x, y);
    }
    host::DrawList list;
    backend::OffscreenRenderer shot{540, 960};
    int shots = 0;
};

bool Near(backend::Rgba p, int r, int g, int b) {
    return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

TEST_F(FeedbackScreens, TheQuestionCoversTheRunWithItsBoxAndLeavesNothingBehind) {
    app::GameSession& s = Start();
    Steps(5);
    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/StartGameBtn"));
    Steps(60);
    const backend::Rgba before = Draw(270, 330);
    ASSERT_TRUE(s.Back());
    Steps(1);
    EXPECT_TRUE(Near(Draw(270, 330), 255, 247, 230)) << "the question's box in the middle";
    ASSERT_TRUE(s.AnswerStay());
    Steps(1);
    EXPECT_EQ(Draw(270, 330), before) << "the run's picture as it was (game time stood still)";
}

TEST_F(FeedbackScreens, PausedDimsTheScreenUntilItGoes) {
    app::GameSession& s = Start();
    // Past the main page's first frames (and a fade-in, where one runs:
    // after another session in the same process), so the corner stands still.
    Steps(30);
    const backend::Rgba corner = Draw(10, 950);
    s.ShowPaused(true);
    const backend::Rgba dimmed = Draw(10, 950);
    EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, (corner.r + corner.g + corner.b) * 3 / 5);
    s.ShowPaused(false);
    Steps(1);
    EXPECT_EQ(Draw(10, 950), corner);
}

// The app going to the background while the question is open: "Paused"
// covers it, and the question's words no longer show through the dim to
// cross "Paused" and "Touch to go on".
TEST_F(FeedbackScreens, PausedOverTheQuestionHidesTheQuestionsWords) {
    app::GameSession& s = Start();
    Steps(5);
    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/StartGameBtn"));
    Steps(60);
    ASSERT_TRUE(s.Back());
    Steps(1);
    Draw(0, 0);
    // The box (its cream) and the dark words in it, as the question shows.
    int x0 = shot.Width(), x1 = -1, y0 = shot.Height(), y1 = -1;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            if (!Near(shot.Pixel(x, y), 255, 247, 230)) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    ASSERT_GT(x1, x0) << "the question's box shows";
    std::vector<std::pair<int, int>> words;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const backend::Rgba p = shot.Pixel(x, y);
            if (p.r + p.g + p.b < 300) words.emplace_back(x, y);
        }
    }
    ASSERT_GT(words.size(), 100u) << "the question's words";
    s.ShowPaused(true);
    const backend::Rgba box = Draw((x0 + x1) / 2, y0 + 4);
    // Dark words on the cream box stay darker than the box under the dim;
    // "Paused" and its note are light, so any pixel lighter than the box is theirs.
    int worst = 0;
    for (const auto& [x, y] : words) {
        const backend::Rgba p = shot.Pixel(x, y);
        worst = std::max({worst, box.r - p.r, box.g - p.g, box.b - p.b});
    }
    EXPECT_LE(worst, 24) << "how far the question's words stand out from its box under the dim";
    s.ShowPaused(false);
}

}  // namespace

namespace {

std::string LabelOf(app::GameSession& s, const std::string& path) {
    host::SceneObject* o = s.World().Find(path);
    host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr;
    return t != nullptr ? t->GetText() : "<none>";
}

// Each switch beside the sound switch: its label says the state, a tap
// changes the setting it names, keeps it in the settings file, and the
// label follows.
TEST_F(FeedbackScreens, TheSettingsSwitchesSayWhatTheyDoAndKeepIt) {
    app::GameSession& s = Start();
    Steps(5);
    ASSERT_TRUE(session_test::TapObject(s, "MainPagePanel/TopBar/SetBtn"));
    Steps(5);
    Draw(0, 0);
    struct Case {
        const char* button;
        const char* label;
        const char* before;
        const char* after;
        const char* key;
        int stored;
    };
    const Case cases[] = {
        {"MusicBtn", "MusicBtn/MusicTex", "Music: On", "Music: Off", host::Audio::kMusicOnKey, 0},
        {"HapticsBtn", "HapticsBtn/HapticsTex", "Vibration: On", "Vibration: Off", host::fx_settings::kHapticsKey, 0},
        {"MotionBtn", "MotionBtn/MotionTex", "Motion: Full", "Motion: Reduced", host::fx_settings::kReducedMotionKey,
         1},
    };
    const std::string more = "MainPagePanel/SetPanel/Box/MoreSettings/";
    for (const Case& c : cases) {
        EXPECT_EQ(LabelOf(s, more + c.label), c.before) << c.button;
        ASSERT_TRUE(session_test::TapObject(s, more + c.button)) << c.button;
        Steps(2);
        EXPECT_EQ(LabelOf(s, more + c.label), c.after) << c.button;
        EXPECT_EQ(host::prefs::GetInt(c.key, -1), c.stored) << c.button;
    }
    EXPECT_FALSE(host::Audio::MusicOn());
    EXPECT_FALSE(host::fx_settings::Haptics());
    EXPECT_TRUE(host::ParticleSystem::Of(s.World()).ReducedMotion()) << "the world follows at once";
    Draw(0, 0);
    host::fx_settings::Reload();
    host::Audio::Reset();
}

}  // namespace
