// The reset screen of a save that cannot be used: shown over the start scene
// naming the file and the fault; its button moves the file aside and starts
// anew. Also the --reset-save path of the session.
#include "app/save_error_screen.h"

#include <gtest/gtest.h>

#include "data/data_center.h"
#include "host/io/prefs.h"
#include "host/ui/ui_text.h"
#include "session_fixture.h"

namespace {

using session_test::FilesStartingWith;
using session_test::StartSceneSession;

class SaveErrorTest : public StartSceneSession {
protected:
    // A first run makes good saves; then `file` gets `content`.
    void BreakSave(const std::string& file, const std::string& content) {
        // Order matters: the session must have stepped to leave both saves, and must be gone
        // before the file is overwritten, so that it cannot write over the bad content. The other
        // save stays good. The caller then needs its own Start() to load what is left here.
        Start();
        Steps(2);
        session.reset();
        host::data_dir::SetOverride(std::nullopt);
        tmp.Write("data/" + file, content);
    }
    std::string TextOf(const std::string& path) {
        // A missing part comes back as a marker text instead of a null access, so a failed
        // comparison prints whether the screen or the text was absent. A session must be running.
        host::SceneObject* screen = session->ResetScreen();
        if (screen == nullptr) return "<no screen>";
        host::SceneObject* o = screen->FindChild(path);
        host::Text* t = o != nullptr ? o->GetComponent<host::Text>() : nullptr;
        return t != nullptr ? t->GetText() : "<no text>";
    }
};

// One row of the table below: which save is spoiled, with what, and how the game must report it.
struct BadSave {
    // Becomes the end of the test's name, where gtest takes letters, digits and underscores and
    // needs each name to be unique.
    const char* name;
    const char* file;
    const char* content;
    const char* fault;  // part of the fault the screen shows
    data::SaveFaultKind kind;
};

// Joins the session fixture with gtest's parameter interface, so GetParam() gives the row while
// BreakSave and TextOf stay usable.
class SaveErrorCases : public SaveErrorTest, public ::testing::WithParamInterface<BadSave> {};

TEST_P(SaveErrorCases, AnUnusableSaveShowsTheResetScreenNamingTheFileAndTheFault) {
    const BadSave& c = GetParam();
    BreakSave(c.file, c.content);
    Start();
    Steps(3);
    ASSERT_TRUE(session->SaveProblem().has_value());
    // The problem carries the full path within the data directory, not the bare file name.
    EXPECT_EQ(session->SaveProblem()->file, (DataDir() / c.file).string());
    EXPECT_EQ(session->SaveProblem()->kind, c.kind);
    // The game's face carries the same value.
    game::GameView view;
    // `view` is filled by Read, and its saveFault pointer must be checked before the file name is
    // read through it.
    session->Face().Read(view);
    ASSERT_NE(view.saveFault, nullptr);
    EXPECT_EQ(view.saveFault->file, (DataDir() / c.file).string());
    ASSERT_NE(session->ResetScreen(), nullptr);
    EXPECT_EQ(TextOf(app::SaveErrorScreen::kFileText), (DataDir() / c.file).string());
    // Part of the message is enough, so the wording around it can change without breaking the
    // cases.
    EXPECT_NE(TextOf(app::SaveErrorScreen::kFaultText).find(c.fault), std::string::npos)
        << TextOf(app::SaveErrorScreen::kFaultText);
    EXPECT_EQ(TextOf("Box/ResetBtn/Label"), "Reset progress");
}

// The rows go from outside to inside: text that is no XML, a wrong root element, a right root
// without a record, and a record whose gold is "lots". The first two are Unreadable and the next
// two BadValue. The last row leaves the root element open in the goods save, to show that this
// file is checked too.
INSTANTIATE_TEST_SUITE_P(
    Saves, SaveErrorCases,
    ::testing::Values(
        BadSave{"NotXml", "PlayerInfo.xml", "garbage", "not well-formed XML", data::SaveFaultKind::Unreadable},
        BadSave{"WrongRoot", "PlayerInfo.xml", "<Other></Other>", "the document element",
                data::SaveFaultKind::Unreadable},
        BadSave{"NoRecord", "PlayerInfo.xml", "<PlayerInfo></PlayerInfo>", "no row with key",
                data::SaveFaultKind::BadValue},
        BadSave{"GoldNotANumber", "PlayerInfo.xml",
                "<PlayerInfo><Player ID=\"1\"><PlayerLevel>1</PlayerLevel><PlayerGold>lots</PlayerGold>"
                "<PlayerMachineID>1</PlayerMachineID><PlayerObjectGroupID>10</PlayerObjectGroupID>"
                "<PlayerUpgradeNum>1</PlayerUpgradeNum></Player></PlayerInfo>",
                "PlayerGold", data::SaveFaultKind::BadValue},
        BadSave{"GoodsNotXml", "GoodsInfo.xml", "<GoodsInfo>", "not well-formed XML", data::SaveFaultKind::Unreadable}),
    [](const ::testing::TestParamInfo<BadSave>& i) { return std::string(i.param.name); });

TEST_F(SaveErrorTest, TheResetScreenIsAboveEverythingAndTakesEveryTouch) {
    BreakSave("PlayerInfo.xml", "garbage");
    Start();
    Steps(2);
    host::SceneObject* screen = session->ResetScreen();
    ASSERT_NE(screen, nullptr);
    const host::Canvas* canvas = screen->GetComponent<host::Canvas>();
    ASSERT_NE(canvas, nullptr);
    for (const host::Canvas* c : host::UiSystem::Of(session->World()).Canvases()) {
        if (c == canvas) continue;
        // Strictly less: a canvas with an equal sort order could still be drawn or touched ahead
        // of this one.
        EXPECT_LT(c->SortOrder(), canvas->SortOrder()) << c->Object().Name();
    }
    // The element hit at this point may be any below the screen's root; what counts is that the
    // touch does not reach the page underneath.
    host::SceneObject* hit = host::UiSystem::Of(session->World()).Router().HitTest(session->World(), {540, 1700});
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->IsChildOf(screen)) << hit->Name();
}

TEST_F(SaveErrorTest, PressingResetMovesTheFileAsideAndTheMainPageAppears) {
    BreakSave("PlayerInfo.xml", "garbage");
    host::prefs::Reload();
    Start();
    Steps(2);
    ASSERT_NE(session->ResetScreen(), nullptr);
    // The path begins at the root object "SaveError", while the paths given to TextOf begin inside
    // it.
    ASSERT_TRUE(session_test::TapObject(*session, "SaveError/Box/ResetBtn"));
    Steps(3);
    EXPECT_EQ(session->ResetScreen(), nullptr);
    // Checked in the world as well as in the session, so the screen's object is really gone and
    // not just forgotten by its owner.
    EXPECT_EQ(session->World().Find("SaveError"), nullptr);
    EXPECT_FALSE(session->SaveProblem().has_value());
    EXPECT_NE(session->World().Find("MainPagePanel"), nullptr);
    ASSERT_NE(data::DataCenter::InstanceOrNull(), nullptr);
    EXPECT_EQ(data::DataCenter::Instance().SceneId, "1");
    const auto kept = FilesStartingWith(DataDir(), "PlayerInfo.xml.broken-");
    // ASSERT, because kept[0] is read next. Exactly one file means the press moved the save once.
    ASSERT_EQ(kept.size(), 1u);
    // The bad content survives under the new name, so a reset loses nothing; an unreadable file
    // gives "" and fails the comparison.
    EXPECT_EQ(host::ReadFile(kept[0]).value_or(""), "garbage");
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "PlayerInfo.xml"));
    EXPECT_TRUE(FilesStartingWith(DataDir(), "GoodsInfo.xml.broken-").empty()) << "only the bad file moves";
}

TEST_F(SaveErrorTest, AfterTheResetTheStartButtonStartsALevel) {
    // The goods save is the spoiled one here, so the reset is also tried with the other file.
    BreakSave("GoodsInfo.xml", "garbage");
    Start();
    Steps(2);
    ASSERT_TRUE(session_test::TapObject(*session, "SaveError/Box/ResetBtn"));
    Steps(2);
    ASSERT_TRUE(session_test::TapObject(*session, "MainPagePanel/StartGameBtn"));
    Steps(2);
    EXPECT_NE(session->World().Find("GamePanel"), nullptr);
    // The page must have left the world, not just be covered by the level's panel.
    EXPECT_EQ(session->World().Find("MainPagePanel"), nullptr);
}

TEST_F(SaveErrorTest, AFaultOfNoSaveShowsNoResetScreen) {
    // A good save: nothing to reset.
    Start();
    Steps(2);
    EXPECT_FALSE(session->SaveProblem().has_value());
    EXPECT_EQ(session->ResetScreen(), nullptr);
    // With no save fault, a reset request is turned down and returns false.
    EXPECT_FALSE(session->ResetProgress());
}

TEST_F(SaveErrorTest, ResetSaveMovesBothSavesAsideAndStartsANewGame) {
    BreakSave("PlayerInfo.xml", "garbage");
    app::RunOptions o;
    // The option moves the good GoodsInfo.xml as well as the bad file, while the screen's button
    // moves just the one at fault. The main page must then appear without a tap.
    o.resetSave = true;
    Start(o);
    Steps(2);
    EXPECT_FALSE(session->SaveProblem().has_value());
    EXPECT_NE(session->World().Find("MainPagePanel"), nullptr);
    EXPECT_EQ(FilesStartingWith(DataDir(), "PlayerInfo.xml.broken-").size(), 1u);
    EXPECT_EQ(FilesStartingWith(DataDir(), "GoodsInfo.xml.broken-").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "PlayerInfo.xml"));
}

TEST_F(SaveErrorTest, MovingSavesAsideNamesWhereTheyWentInOneLine) {
    // No session is started here, so the test itself points the data directory at the folder it
    // fills.
    host::data_dir::SetOverride(DataDir());
    tmp.Write("data/PlayerInfo.xml", "a");
    const std::string line = app::MoveSavesAside();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The line gives the full new path, so a player can find the old save from the message alone.
    EXPECT_NE(line.find((DataDir() / "PlayerInfo.xml.broken-").string()), std::string::npos) << line;
    EXPECT_EQ(line.find("GoodsInfo"), std::string::npos) << "no goods save to move: " << line;
    // The call above moved the single save there was, so a second call finds nothing and must say
    // so.
    EXPECT_NE(app::MoveSavesAside().find("no saves"), std::string::npos);
}

}  // namespace
