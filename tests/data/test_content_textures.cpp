// Cross-checks the shipped pictures and materials against the names the game
// loads: the ten digits exist under "Textures/" and read as PNGs with a
// size. (The skies and group pictures the tables name, the gear badges and
// the title bar are made by the game, so they and the shipped materials - the
// sky's among them - are checked with the game's makers:
// tests/game/test_made_pictures.cpp.)
// The asset root is the runtime's ($JUICEBELT_ASSETS, set by CTest, else the
// source tree's assets/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/io/resources.h"
#include "host/testing/test_world.h"

using host::Resources;
using host::testing::TestWorld;

namespace {

void ExpectTexture(const std::string& path) {
    auto t = Resources::LoadTexture(path);
    ASSERT_TRUE(t) << path << " is missing or does not read";
    EXPECT_GT(t->width, 0) << path;
    EXPECT_GT(t->height, 0) << path;
    auto s = Resources::LoadSprite(path);
    ASSERT_TRUE(s) << path;
    EXPECT_EQ(s->Size(), (host::Vec2{static_cast<float>(t->width), static_cast<float>(t->height)})) << path;
}

TEST(ContentTextures, EveryDigitHasItsPicture) {
    TestWorld tw;
    for (int d = 0; d <= 9; ++d) ExpectTexture("Textures/Digits/" + std::to_string(d));
    EXPECT_TRUE(tw.Errors().empty());
}

}  // namespace
