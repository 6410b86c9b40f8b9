// A broken asset under the real start scene - a missing texture, a font file
// that does not load - gives one clear error line naming it and a stand-in on
// screen (the magenta checker, text as boxes); the game still starts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "backend/offscreen.h"
#include "game/made_pictures.h"
#include "host/core/log.h"
#include "host/draw/draw_system.h"
#include "host/draw/texture.h"
#include "host/ui/scroll_rect.h"
#include "session_fixture.h"

namespace {

using session_test::StartSceneSession;

class BrokenAssetTest : public StartSceneSession {
protected:
    // A copy of the shipped assets to break.
    std::filesystem::path CopyAssets() {
        const std::filesystem::path copy = tmp.path() / "assets";
        std::filesystem::copy(host::Resources::Root(), copy, std::filesystem::copy_options::recursive);
        return copy;
    }
    app::GameSession& StartOn(const std::filesystem::path& assets) {
        app::RunOptions o;
        o.assets = assets.string();
        return Start(o);
    }
    // The start scene's sky with neither a file nor a maker: the game makes
    // the skies the level table names, so the copy's levels name another.
    void RemoveSkyMorning(const std::filesystem::path& assets) {
        std::filesystem::remove(assets / "Textures/sky_morning.png");
        const std::filesystem::path table = assets / "SceneInfo.json";
        std::ifstream in(table);
        std::stringstream text;
        text << in.rdbuf();
        std::string rows = text.str();
        for (std::size_t at = rows.find("sky_morning"); at != std::string::npos; at = rows.find("sky_morning"))
            rows.replace(at, 11, "sky_noon");
        std::ofstream(table, std::ios::trunc) << rows;
    }
    std::vector<std::string> ErrorsMentioning(const std::string& what) const {
        std::vector<std::string> found;
        for (const std::string& e : cap.sink.Texts(host::LogLevel::Error)) {
            if (e.find(what) != std::string::npos) found.push_back(e);
        }
        return found;
    }
    // The first scrolling list under the world's roots (the main page's card list).
    static host::ScrollRect* FindScrollRect(host::World& world) {
        for (host::SceneObject* root : world.Roots()) {
            if (auto* s = root->GetComponentInChildren<host::ScrollRect>()) return s;
        }
        return nullptr;
    }
    void Draw() {
        host::DrawSystem::Of(session->World()).Build(list);
        shot.Draw(list);
    }
    host::ScopedLogCapture cap;
    host::DrawList list;
    backend::OffscreenRenderer shot{270, 480};
};

TEST_F(BrokenAssetTest, AMissingTextureIsOneErrorLineAndAPlaceholderAndTheGameStarts) {
    const std::filesystem::path assets = CopyAssets();
    RemoveSkyMorning(assets);
    StartOn(assets);
    Steps(5);
    Draw();
    const auto errors = ErrorsMentioning("Textures/sky_morning");
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(cap.sink.Texts(host::LogLevel::Error));
    EXPECT_NE(errors[0].find("placeholder"), std::string::npos) << errors[0];
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u) << "nothing else fails";
    EXPECT_NE(session->World().Find("MainPagePanel"), nullptr);
    // The sky, seen with the UI hidden, is the magenta and black checker.
    session->World().Find("Canvas")->SetActive(false);
    Draw();
    const backend::Rgba p = shot.Pixel(3, 3);
    const bool magenta = p.r > 240 && p.g < 15 && p.b > 240, black = p.r < 15 && p.g < 15 && p.b < 15;
    EXPECT_TRUE(magenta || black) << int(p.r) << " " << int(p.g) << " " << int(p.b);
}

// A group card whose piece picture is gone cannot be made: one error line
// per card that shows that piece, and the magenta checker in its place.
TEST_F(BrokenAssetTest, ACardThatCannotBeMadeIsOneErrorLineAndThePlaceholder) {
    const std::filesystem::path assets = CopyAssets();
    // The card of the first group shows the pouring piece its number picks (game::GroupCardFruit).
    std::ifstream in(assets / "ObjectInfo.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto rows = nlohmann::json::parse(text.str());
    std::vector<std::string> pouring;
    for (const auto& row : rows) {
        if (row.value("ObjectOutPut", 0) > 0) pouring.push_back(row["ObjectName"].get<std::string>());
    }
    ASSERT_FALSE(pouring.empty());
    const std::string piece = pouring[game::GroupCardFruit("group_10", pouring.size())];
    ASSERT_TRUE(std::filesystem::remove(assets / "Textures/Pieces" / (piece + ".png"))) << piece;
    std::size_t cards = 0;  // the cards showing that piece
    for (int g = 10; g <= 33; ++g)
        cards += game::GroupCardFruit("group_" + std::to_string(g), pouring.size()) ==
                 game::GroupCardFruit("group_10", pouring.size());
    StartOn(assets);
    Steps(30);
    Draw();
    Draw();
    int magenta = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            const backend::Rgba p = shot.Pixel(x, y);
            magenta += p.r > 240 && p.g < 15 && p.b > 240;
        }
    }
    EXPECT_GT(magenta, 20) << "the first card's picture is the checker";
    EXPECT_GE(ErrorsMentioning("could not be made").size(), 1u) << "the first card is made when it shows";
    // A card is made when it scrolls into view: scrolled through, every one is.
    host::ScrollRect* scroll = FindScrollRect(session->World());
    ASSERT_NE(scroll, nullptr);
    for (float at = 0; at <= scroll->MaxOffset() + 100; at += 100) {
        scroll->SetOffset(at);
        Draw();
    }
    const auto errors = ErrorsMentioning("could not be made");
    EXPECT_EQ(errors.size(), cards) << testing::PrintToString(cap.sink.Texts(host::LogLevel::Error));
    for (const std::string& e : errors) {
        EXPECT_NE(e.find("Textures/Pieces/" + piece), std::string::npos) << e;
        EXPECT_NE(e.find("placeholder"), std::string::npos) << e;
    }
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), errors.size()) << "nothing else fails";
    EXPECT_NE(ErrorsMentioning("\"Textures/group_10\"").size(), 0u);
}

TEST_F(BrokenAssetTest, AFontThatCannotLoadIsOneErrorLineAndTextsShowAsBoxes) {
    const std::filesystem::path assets = CopyAssets();
    tmp.Write("assets/Fonts/DejaVuSans.ttf", "not a font");
    StartOn(assets);
    Steps(5);
    Draw();
    // The second draw shows that the fault is not logged again for each picture: the count below
    // must still be one.
    Draw();
    const auto errors = ErrorsMentioning("DejaVuSans.ttf");
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(cap.sink.Texts(host::LogLevel::Error));
    EXPECT_NE(errors[0].find("font not loaded"), std::string::npos) << errors[0];
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u) << "nothing else fails";
    std::size_t boxes = 0;
    // The comparison adds 0 or 1. A text command without a font is what counts as boxes here.
    for (const host::DrawCommand& c : list.Commands()) boxes += c.kind == host::DrawKind::Text && c.font == nullptr;
    EXPECT_GT(boxes, 3u) << "the main page's texts stand as boxes";
    EXPECT_NE(session->World().Find("MainPagePanel"), nullptr);
}

TEST_F(BrokenAssetTest, TheProgramRunsOnBrokenAssetsAndSaysWhatIsBroken) {
    const std::filesystem::path assets = CopyAssets();
    RemoveSkyMorning(assets);
    tmp.Write("assets/Fonts/DejaVuSans.ttf", "not a font");
    const std::filesystem::path png = tmp.path() / "shot.png";
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u JUICEBELT_FONT '") +
                                JB_JUICEBELT_BINARY + "' --headless --frames 20 --assets '" + assets.string() +
                                "' --data-dir '" + DataDir().string() + "' --screenshot '" + png.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw)) << out;
    EXPECT_EQ(WEXITSTATUS(raw), 2) << "errors were logged: " << out;
    EXPECT_NE(out.find("Textures/sky_morning\" is missing"), std::string::npos) << out;
    EXPECT_NE(out.find("font not loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("log: "), std::string::npos) << out;
    EXPECT_NE(out.find(", 2 errors"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
