// Progress that cannot be saved, in the real game: with every write into the
// data directory failing, a first start still shows the main page with its
// cards and plays a level; a win whose save fails closes its popup, keeps the
// gold in play and says on the main page that it is not saved, while the last
// good save stays byte for byte; once writes work again the next win saves
// everything and the notice goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "autoplay/autoplay.h"
#include "data/data_center.h"
#include "framework/sys_convert.h"
#include "game/face.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/storage.h"
#include "host/ui/ui_text.h"
#include "session_fixture.h"
#include "ui/panel/main_page_panel.h"

namespace {

using host::storage_faults::Step;
using My::UI::Panel::MainPagePanel;

class UnsavedProgressSession : public session_test::FaceSession {
protected:
    void TearDown() override {
        host::storage_faults::Reset();
        FaceSession::TearDown();
    }
    // From the main page: START, the autoplay plays the run, and Collect on
    // the win popup; true once the main page shows again.
    bool WinALevel() {
        if (!StepUntil(game::Screen::MainPage) || !view.start.ok) return false;
        TapAt(view.start.at);
        if (!StepUntil(game::Screen::Run)) return false;
        autoplay::Autoplay player(session->World());
        for (int i = 0; i < 60 * 300; ++i) {
            session->Face().ReadBrief(view);
            if (view.screen == game::Screen::Won) break;
            player.BeforeStep();
            session->Step();
        }
        player.LetGo();
        if (!StepUntil(game::Screen::Won) || !view.collect.ok) return false;
        TapAt(view.collect.at);
        return StepUntil(game::Screen::MainPage);
    }
    // The main page's notice as shown: "" while it is hidden.
    std::string Notice() const {
        const host::SceneObject* page = session->World().Find("MainPagePanel");
        if (page == nullptr) return "<no main page>";
        const host::SceneObject* o = page->FindActiveDescendant("NoticeTex");
        const host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr;
        return t != nullptr ? t->GetText() : std::string();
    }
    std::string SaveText() const { return host::ReadFile(DataDir() / "PlayerInfo.xml").value_or("<missing>"); }
    bool Exists(const char* name) const { return std::filesystem::exists(DataDir() / name); }
};

TEST_F(UnsavedProgressSession, AFirstStartThatCannotWriteShowsTheCardsAndPlaysALevel) {
    host::storage_faults::FailEvery(Step::Open);
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    EXPECT_FALSE(view.cards.empty());
    EXPECT_EQ(view.gold, data::DataCenter::Instance().Gold);
    ASSERT_NE(view.unsaved, nullptr);
    EXPECT_EQ(view.unsaved->kind, data::SaveFaultKind::WriteFailed);
    EXPECT_EQ(Notice(), MainPagePanel::kCannotSaveText);
    EXPECT_FALSE(Exists("PlayerInfo.xml"));
    EXPECT_FALSE(Exists("GoodsInfo.xml"));
    ASSERT_TRUE(view.start.ok);
    TapAt(view.start.at);
    EXPECT_TRUE(StepUntil(game::Screen::Run));
}

TEST_F(UnsavedProgressSession, AWinWhoseSaveFailsIsKeptInPlayAndSavedOnceWritesWork) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    EXPECT_EQ(Notice(), "");
    EXPECT_EQ(view.unsaved, nullptr);
    const std::int64_t before = view.gold;
    const std::string save = SaveText();

    host::storage_faults::FailEvery(Step::Rename);
    ASSERT_TRUE(WinALevel());  // the popup closed although its save failed
    const std::int64_t earned = view.gold - before;
    EXPECT_GT(earned, 0);
    EXPECT_EQ(view.unsavedGold, earned);
    ASSERT_NE(view.unsaved, nullptr);
    EXPECT_EQ(view.unsaved->file, (DataDir() / "PlayerInfo.xml").string());
    EXPECT_EQ(Notice(), std::string(MainPagePanel::kCannotSaveText) + "\n" +
                            fw::SysConvert::NumToStr(static_cast<std::int32_t>(earned)) +
                            MainPagePanel::kUnsavedGoldText);
    EXPECT_EQ(SaveText(), save);
    EXPECT_FALSE(view.cards.empty());

    host::storage_faults::Reset();
    ASSERT_TRUE(WinALevel());
    EXPECT_EQ(view.unsaved, nullptr);
    EXPECT_EQ(view.unsavedGold, 0);
    EXPECT_EQ(Notice(), "");
    EXPECT_NE(SaveText().find("<PlayerGold>" + std::to_string(view.gold) + "</PlayerGold>"), std::string::npos)
        << SaveText();
    EXPECT_FALSE(Exists("ShowId.pending"));
}

}  // namespace
