// The pictures the game makes instead of shipping (and the shipped materials,
// the sky's among them, with the game's makers): every sky the level table
// names and every group picture the account table names reads with its size,
// nothing drawn until it is first decoded, and its pixels are pinned (a
// change to a recipe, to the drawing kit or to a card's piece picture shows
// here; look at the pictures before moving a pin). The asset root is the
// runtime's ($JUICEBELT_ASSETS, set by CTest, else the source tree's assets/).
#include "game/made_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/error.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"

using host::Resources;
using host::testing::TestWorld;

namespace {

// The non-empty texts of `field` in every row of a table, once each.
std::vector<std::string> Names(const char* table, const char* field) {
    const auto text = Resources::LoadText(table);
    EXPECT_TRUE(text) << table << " is missing";
    std::vector<std::string> out;
    if (!text) return out;
    const auto rows = nlohmann::json::parse(*text, nullptr, false);
    EXPECT_TRUE(rows.is_array()) << table << " is not a JSON array";
    if (!rows.is_array()) return out;
    std::set<std::string> seen;
    for (const auto& row : rows) {
        if (!row.is_object() || !row.contains(field) || !row[field].is_string()) continue;
        const std::string name = row[field].get<std::string>();
        if (!name.empty() && seen.insert(name).second) out.push_back(name);
    }
    EXPECT_FALSE(out.empty()) << table << " names no " << field;
    return out;
}

void ExpectTexture(const std::string& path) {
    auto t = Resources::LoadTexture(path);
    ASSERT_TRUE(t) << path << " is missing or does not read";
    EXPECT_GT(t->width, 0) << path;
    EXPECT_GT(t->height, 0) << path;
    auto s = Resources::LoadSprite(path);
    ASSERT_TRUE(s) << path;
    EXPECT_EQ(s->Size(), (host::Vec2{static_cast<float>(t->width), static_cast<float>(t->height)})) << path;
}

struct MadePictures : ::testing::Test {
    TestWorld tw;
    MadePictures() { game::RegisterMadePictures(); }
    // Every made picture is pinned, and every pin is made.
    void ExpectPinned(const std::string& path) {
        auto t = Resources::LoadTexture(path);
        ASSERT_TRUE(t) << path;
        EXPECT_TRUE(host::IsMade(*t)) << path << " is shipped as a file: the game makes it";
        const game::MadePicturePin* pin = nullptr;
        for (const game::MadePicturePin& p : game::kMadePicturePins) {
            if (path == p.path) pin = &p;
        }
        ASSERT_NE(pin, nullptr) << path << " has no pin; its pixels hash to 0x" << std::hex
                                << game::PixelHash(host::DecodePixels(*t));
        EXPECT_EQ(game::PixelHash(host::DecodePixels(*t)), pin->pixelHash)
            << path << std::hex << " hashes to 0x" << game::PixelHash(host::DecodePixels(*t));
        EXPECT_TRUE(game::MadePictureMatchesItsPin(*pin)) << path;
    }
};

TEST_F(MadePictures, EverySkyTheLevelsNameReads) {
    for (const std::string& sky : Names("SceneInfo", "BackgroundColor")) ExpectTexture("Textures/" + sky);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(MadePictures, EveryGroupPictureTheAccountTableNamesReads) {
    for (const std::string& g : Names("AccountInfo", "ObjectGroupTexture")) ExpectTexture("Textures/" + g);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(MadePictures, EachIsItsPinnedPixels) {
    std::size_t seen = 0;
    for (const std::string& sky : Names("SceneInfo", "BackgroundColor")) {
        ExpectPinned("Textures/" + sky);
        ++seen;
    }
    for (const std::string& g : Names("AccountInfo", "ObjectGroupTexture")) {
        ExpectPinned("Textures/" + g);
        ++seen;
    }
    for (const char* fixed :
         {"Textures/TitleBar", "Textures/1", "Textures/2", "Textures/3", "Textures/4", "Textures/5"}) {
        ExpectPinned(fixed);
        ++seen;
    }
    EXPECT_EQ(seen, game::kMadePictureCount) << "a pin for a picture no table names";
    EXPECT_TRUE(tw.Errors().empty());
}

// Only the tables' names are made: a piece's picture or another name under
// "Textures/" is a file or missing.
// A file at a made picture's path stands in for it; the pin check says so.
TEST_F(MadePictures, AFileAtThePathStandsInForTheMadePicture) {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const char* table : {"SceneInfo", "AccountInfo", "ObjectInfo"}) {
        const std::optional<std::string> text = host::Resources::LoadText(table);
        ASSERT_TRUE(text) << table;
        tables.emplace_back(std::string(table) + ".json", *text);
    }
    for (const auto& [file, text] : tables) tw.Asset(file, text);
    const game::MadePicturePin& noon = game::kMadePicturePins[1];
    ASSERT_STREQ(noon.path, "Textures/sky_noon");
    EXPECT_TRUE(game::MadePictureMatchesItsPin(noon));
    const std::vector<std::uint8_t> px(4, 255);
    tw.Asset("Textures/sky_noon.png", host::EncodePng(1, 1, px));
    host::Resources::ClearCache();
    auto t = Resources::LoadTexture("Textures/sky_noon");
    ASSERT_TRUE(t);
    EXPECT_FALSE(host::IsMade(*t));
    EXPECT_EQ(t->width, 1);
    EXPECT_FALSE(game::MadePictureMatchesItsPin(noon));
    EXPECT_TRUE(tw.Errors().empty());
}

// The names are read from the tables' texts by a scan: spacing as JSON
// allows, only the field's own string values, none with an escape.
TEST_F(MadePictures, TheNamesAreTheFieldsPlainStringValues) {
    tw.Asset("SceneInfo.json",
             "[{\"BackgroundColor\" :\n \"sky_spaced\", \"CupIDs\": \"sky_cup\"},\n"
             " {\"BackgroundColor\": \"sky_\\u0065\"}, {\"BackgroundColor\": 7},\n"
             " {\"BackgroundColor\":\"sky_tight\"}]");
    tw.Asset("AccountInfo.json", "[{\"ObjectGroupTexture\": \"group_7\"}]");
    struct Case {
        const char* path;
        bool made;
    };
    for (const Case c : {Case{"Textures/sky_spaced", true}, Case{"Textures/sky_tight", true},
                         Case{"Textures/group_7", true}, Case{"Textures/sky_cup", false}, Case{"Textures/sky_e", false},
                         Case{"Textures/sky_\\u0065", false}, Case{"Textures/7", false}}) {
        EXPECT_EQ(game::FindMadePicture(c.path).has_value(), c.made) << c.path;
    }
    // A new text is read again.
    tw.Asset("SceneInfo.json", "[{\"BackgroundColor\": \"sky_new\"}]");
    EXPECT_TRUE(game::FindMadePicture("Textures/sky_new"));
    EXPECT_FALSE(game::FindMadePicture("Textures/sky_spaced"));
}

TEST_F(MadePictures, OnlyTheTablesNamesAreMade) {
    for (const char* path : {"Textures/sky_elsewhere", "Textures/group_99", "Textures/Pieces/sky_morning",
                             "Sounds/sky_morning", "Textures/"}) {
        EXPECT_FALSE(game::FindMadePicture(path)) << path;
    }
    EXPECT_TRUE(game::FindMadePicture("Textures/sky_night"));
    EXPECT_TRUE(game::FindMadePicture("Textures/group_33"));
    EXPECT_TRUE(game::FindMadePicture("Textures/TitleBar"));
    EXPECT_FALSE(game::FindMadePicture("Textures/Logo"));
    // The gear badges are the five gears' numbers, nothing else.
    for (const char* path : {"Textures/1", "Textures/5"}) EXPECT_TRUE(game::FindMadePicture(path)) << path;
    for (const char* path : {"Textures/0", "Textures/6", "Textures/12", "Textures/Digits/1"})
        EXPECT_FALSE(game::FindMadePicture(path)) << path;
}

// The title bar is drawn with the shipped logo at the bar's size; without a
// logo it reads (its size is known) but its pixels fail with the reason.
TEST_F(MadePictures, TheTitleBarIsDrawnWithTheLogo) {
    ExpectTexture("Textures/TitleBar");
    auto t = Resources::LoadTexture("Textures/TitleBar");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, game::kTitleBarWidth);
    EXPECT_EQ(t->height, game::kTitleBarHeight);
    // The bare band differs from the bar with its logo.
    EXPECT_NE(game::PixelHash(game::TitleBarPicture(nullptr).TakePixels()), game::PixelHash(host::DecodePixels(*t)));
    EXPECT_TRUE(tw.Errors().empty());

    tw.Asset("SceneInfo.json", "[]");
    Resources::ClearCache();
    auto bare = Resources::LoadTexture("Textures/TitleBar");
    ASSERT_TRUE(bare);
    try {
        host::DecodePixels(*bare);
        ADD_FAILURE() << "a title bar without its logo was drawn";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("Textures/Logo"), std::string::npos) << e.what();
    }
}

TEST_F(MadePictures, EveryShippedMaterialLoads) {
    const std::filesystem::path folder = Resources::Root() / "Materials";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = ".mat.json";
        if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string path = "Materials/" + file.substr(0, file.size() - suffix.size());
        EXPECT_TRUE(Resources::LoadMaterial(path)) << path;
        ++seen;
    }
    EXPECT_GT(seen, 0) << "no materials under " << folder;
    EXPECT_TRUE(tw.Errors().empty()) << (tw.Errors().empty() ? "" : tw.Errors()[0]);
}

TEST_F(MadePictures, TheGameplayMaterialsAreThere) {
    auto sky = Resources::LoadMaterial("Materials/Sky");
    ASSERT_TRUE(sky);
    EXPECT_TRUE(sky->MainTexture());
    for (const char* cup : {"Materials/CupFlow", "Materials/CupWater"}) {
        auto m = Resources::LoadMaterial(cup);
        ASSERT_TRUE(m) << cup;
        EXPECT_TRUE(m->HasColor(host::Material::kEmissionColor)) << cup;
    }
}

}  // namespace
