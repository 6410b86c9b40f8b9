// Export and import of the saves on a running page game: the export holds
// both saves (and the settings), an import of it with other values replaces
// the files, and a bad file - not JSON, another format, a save the strict
// readers refuse, an unknown file - writes nothing and says why in one line,
// leaving the game's save holders as the files on disk say.
#include "web_front/save_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "data/records.h"
#include "game/game_state.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"
#include "web_front/web_front.h"

namespace {

using web_front::WebFront;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

class SaveTransferTest : public ::testing::Test {
protected:
    SaveTransferTest() {
        game::ResetGameState();
        host::prefs::Reload();
        web_front::FrontSettings fs;
        fs.assets = "";
        fs.dataDir = DataDir().string();
        front = std::make_unique<WebFront>(fs);
        EXPECT_EQ(front->Init(""), 0);
        for (int i = 0; i < 5; ++i) front->Frame(1.0 / 60.0);
    }
    ~SaveTransferTest() override {
        front.reset();
        game::ResetGameState();
        host::Resources::ResetRoot();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
    }
    std::filesystem::path DataDir() const { return tmp.path() / "data"; }
    std::string File(const char* name) const { return host::ReadFile(DataDir() / name).value_or("<none>"); }
    nlohmann::json Export() { return nlohmann::json::parse(front->ExportSaves()); }
    std::vector<std::string> Errors() const { return log.sink.Texts(host::LogLevel::Error); }
    // The player record's gold as the game holds it in memory.
    std::string HeldGold() const {
        const data::PlayerInfo* p = data::PlayerInfoDic::playerInfoDic.Find("1");
        return p != nullptr ? p->PlayerGold : "<none>";
    }

    host::testing::TempDir tmp;
    host::ScopedLogCapture log;
    std::unique_ptr<WebFront> front;
};

TEST_F(SaveTransferTest, TheExportHoldsBothSavesAsTheFilesAre) {
    const nlohmann::json e = Export();
    EXPECT_EQ(e["format"], "juicebelt-saves");
    EXPECT_EQ(e["version"], 1);
    EXPECT_EQ(e["files"]["PlayerInfo.xml"], File("PlayerInfo.xml"));
    EXPECT_EQ(e["files"]["GoodsInfo.xml"], File("GoodsInfo.xml"));
    EXPECT_TRUE(Errors().empty());
}

// The export as it was written before the runtime had its own JSON writer
// (nlohmann-json's dump with one space): the same bytes, settings included.
TEST_F(SaveTransferTest, TheExportIsWrittenAsBeforeByteForByte) {
    host::prefs::SetInt("Music", 0);
    nlohmann::json files = nlohmann::json::object();
    for (const char* name : {"PlayerInfo.xml", "GoodsInfo.xml", "settings.json"}) files[name] = File(name);
    const nlohmann::json expected = {
        {"format", "juicebelt-saves"}, {"version", 1}, {"game", host::app::Version()}, {"files", files}};
    EXPECT_EQ(front->ExportSaves(), expected.dump(1));
}

// A save that is not UTF-8 text cannot travel in the export's JSON: the export
// is refused with one line naming it, never written with the bytes altered.
TEST_F(SaveTransferTest, AnExportOfASaveThatIsNotUtf8IsRefused) {
    host::WriteFileAtomic(DataDir() / "GoodsInfo.xml", File("GoodsInfo.xml") + "<!-- \xff -->");
    EXPECT_EQ(front->ExportSaves(), "");
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GoodsInfo.xml is not UTF-8 text"), std::string::npos) << errors[0];
}

TEST_F(SaveTransferTest, AnImportedExportReplacesTheSaves) {
    nlohmann::json e = Export();
    e["files"]["PlayerInfo.xml"] =
        Replace(e["files"]["PlayerInfo.xml"], "<PlayerGold>0</PlayerGold>", "<PlayerGold>4321</PlayerGold>");
    const std::string goods = e["files"]["GoodsInfo.xml"];
    EXPECT_EQ(front->ImportSaves(e.dump()), 0);
    EXPECT_NE(File("PlayerInfo.xml").find("<PlayerGold>4321</PlayerGold>"), std::string::npos);
    EXPECT_EQ(File("GoodsInfo.xml"), goods);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SaveTransferTest, ABadFileWritesNothingAndSaysWhyInOneLine) {
    const std::string player = File("PlayerInfo.xml"), goods = File("GoodsInfo.xml");
    const nlohmann::json good = Export();
    struct Case {
        std::string file, reason;
    };
    auto with = [&](const char* name, const std::string& text) {
        nlohmann::json e = good;
        e["files"][name] = text;
        return e.dump();
    };
    nlohmann::json other = good;
    other["format"] = "something-else";
    nlohmann::json extra = good;
    extra["files"]["../evil.xml"] = "x";
    nlohmann::json lacking = good;
    lacking["files"].erase("GoodsInfo.xml");
    const std::string gold = good["files"]["PlayerInfo.xml"];
    const Case cases[] = {
        {"not json {", "not a JSON object"},
        {other.dump(), "not a Juicebelt save export"},
        {extra.dump(), "no save of the game"},
        {lacking.dump(), "lacks GoodsInfo.xml"},
        {with("PlayerInfo.xml", Replace(gold, "<PlayerGold>0</PlayerGold>", "<PlayerGold>A & B</PlayerGold>")),
         "PlayerInfo.xml: "},
        {with("GoodsInfo.xml", "<GoodsInfo><Goods ID=\"1\"></Goods"), "GoodsInfo.xml: "},
    };
    for (const Case& c : cases) {
        log.sink.Clear();
        EXPECT_EQ(front->ImportSaves(c.file), 1) << c.reason;
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.reason;
        EXPECT_NE(errors[0].find("import of saves refused, nothing changed: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(File("PlayerInfo.xml"), player) << c.reason;
        EXPECT_EQ(File("GoodsInfo.xml"), goods) << c.reason;
    }
    // A good player save with a bad goods save: nothing written, and the
    // game's memory holds the gold of the file on disk again.
    nlohmann::json mixed = good;
    mixed["files"]["PlayerInfo.xml"] = Replace(gold, "<PlayerGold>0</PlayerGold>", "<PlayerGold>777</PlayerGold>");
    mixed["files"]["GoodsInfo.xml"] = "<GoodsInfo><Goods ID=\"1\"><GoodsName>x</GoodsName></Goods>";
    EXPECT_EQ(front->ImportSaves(mixed.dump()), 1);
    EXPECT_EQ(File("PlayerInfo.xml"), player);
    EXPECT_EQ(HeldGold(), "0");
}

}  // namespace
