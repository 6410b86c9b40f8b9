// Cross-checks the shipped pictures and materials against the names the game
// loads: every sky the level table names, every group picture the account
// table names, the five gear badges and the ten digits exist under
// "Textures/" and read as PNGs with a size, and every shipped material loads.
// The asset root is the runtime's ($JUICEBELT_ASSETS, set by CTest, else the
// source tree's assets/).
#include <gtest/gtest.h>

#include <filesystem>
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

TEST(ContentTextures, EverySkyTheLevelsNameReads) {
    TestWorld tw;
    for (const std::string& sky : Names("SceneInfo", "BackgroundColor")) ExpectTexture("Textures/" + sky);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ContentTextures, EveryGroupPictureTheAccountTableNamesReads) {
    TestWorld tw;
    for (const std::string& g : Names("AccountInfo", "ObjectGroupTexture")) ExpectTexture("Textures/" + g);
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ContentTextures, EveryGearHasItsBadge) {
    TestWorld tw;
    for (int gear = 1; gear <= 5; ++gear) ExpectTexture("Textures/" + std::to_string(gear));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ContentTextures, EveryDigitHasItsPicture) {
    TestWorld tw;
    for (int d = 0; d <= 9; ++d) ExpectTexture("Textures/Digits/" + std::to_string(d));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(ContentTextures, EveryShippedMaterialLoads) {
    TestWorld tw;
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

TEST(ContentTextures, TheGameplayMaterialsAreThere) {
    TestWorld tw;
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
