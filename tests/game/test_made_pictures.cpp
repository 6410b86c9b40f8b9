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
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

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

// FNV-1a of each made picture's RGBA pixels (the skies are the pixels the
// shipped files had before their colours were reduced to 256).
const std::map<std::string, std::uint64_t> kPins = {
    {"Textures/sky_morning", 0xe52a7c25dbd1ab81ull},   {"Textures/sky_noon", 0xddff86d3711c6881ull},
    {"Textures/sky_afternoon", 0x38486462662c4726ull}, {"Textures/sky_sunset", 0x1bb3749fdc14171bull},
    {"Textures/sky_night", 0x9a0ddd0d7bce044full},     {"Textures/group_10", 0xb87d1a8fd3874945ull},
    {"Textures/group_11", 0x7d3b903519cc4b8eull},      {"Textures/group_12", 0xa586637bd6a76f77ull},
    {"Textures/group_13", 0x454531b6e85690daull},      {"Textures/group_14", 0x7aede972f0f39e35ull},
    {"Textures/group_15", 0x8f0c513767262634ull},      {"Textures/group_16", 0xcb6d8cd3e38ab582ull},
    {"Textures/group_17", 0x4091114dfcb6060aull},      {"Textures/group_18", 0x7d5b043a7dd8b8a8ull},
    {"Textures/group_19", 0xd6f81b9be63db5c8ull},      {"Textures/group_20", 0x870c0b8eeb8fd3c3ull},
    {"Textures/group_21", 0xea1c598560168199ull},      {"Textures/group_22", 0x625ee7b8d21e64afull},
    {"Textures/group_23", 0x839becc2706bb5e2ull},      {"Textures/group_24", 0x8ec1f558e75c45a0ull},
    {"Textures/group_25", 0x999822c67197a714ull},      {"Textures/group_26", 0x6d0a4ede0fb481e8ull},
    {"Textures/group_27", 0x37fa744e56e6e9b5ull},      {"Textures/group_28", 0xd09598558ca6f6e5ull},
    {"Textures/group_29", 0x12c4a8668f67db5dull},      {"Textures/group_30", 0x7c08ad915b6c5caeull},
    {"Textures/group_31", 0x9b73f135d2a5e27full},      {"Textures/group_32", 0x7691c9690b213c31ull},
    {"Textures/group_33", 0x695fc8d69cc54363ull},
};

struct MadePictures : ::testing::Test {
    TestWorld tw;
    MadePictures() { game::RegisterMadePictures(); }
    // Every made picture is pinned, and every pin is made.
    void ExpectPinned(const std::string& path) {
        auto t = Resources::LoadTexture(path);
        ASSERT_TRUE(t) << path;
        EXPECT_TRUE(host::IsMade(*t)) << path << " is shipped as a file: the game makes it";
        const auto pin = kPins.find(path);
        ASSERT_NE(pin, kPins.end()) << path << " has no pin; its pixels hash to 0x" << std::hex
                                    << game::PixelHash(host::DecodePixels(*t));
        EXPECT_EQ(game::PixelHash(host::DecodePixels(*t)), pin->second)
            << path << std::hex << " hashes to 0x" << game::PixelHash(host::DecodePixels(*t));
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
    EXPECT_EQ(seen, kPins.size()) << "a pin for a picture no table names";
    EXPECT_TRUE(tw.Errors().empty());
}

// Only the tables' names are made: a piece's picture or another name under
// "Textures/" is a file or missing.
TEST_F(MadePictures, OnlyTheTablesNamesAreMade) {
    for (const char* path : {"Textures/sky_elsewhere", "Textures/group_99", "Textures/Pieces/sky_morning",
                             "Sounds/sky_morning", "Textures/"}) {
        EXPECT_FALSE(game::FindMadePicture(path)) << path;
    }
    EXPECT_TRUE(game::FindMadePicture("Textures/sky_night"));
    EXPECT_TRUE(game::FindMadePicture("Textures/group_33"));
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
