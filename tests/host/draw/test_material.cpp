// Materials: keywords, colour and float properties, the material file format,
// loading and sharing by resource path.
#include "host/draw/material.h"

#include <gtest/gtest.h>

#include "host/core/error.h"
#include "host/io/resources.h"
#include "host/png_fixture.h"
#include "host/testing/test_world.h"

using host::Color;
using host::Material;
using host::Resources;
using host::testing::TestWorld;

namespace {

TEST(Material, KeywordsSwitchOnAndOff) {
    Material m;
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
    m.EnableKeyword("_EMISSION");
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
}

// Keywords() keeps each keyword once, in the order of its first enabling, so the second
// "_EMISSION" adds no entry and "_ALPHA" comes after it.
TEST(Material, EnablingAKeywordTwiceKeepsOneEntry) {
    Material m;
    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_EMISSION");
    m.EnableKeyword("_ALPHA");
    EXPECT_EQ(m.Keywords(), (std::vector<std::string>{"_EMISSION", "_ALPHA"}));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION")) << "one disable undoes any number of enables";
}

// The counterpart of EveryChangeCountsARevision: a disable that finds nothing to remove must leave
// the revision alone, so whoever compares revisions sees no false change.
TEST(Material, DisablingAnAbsentKeywordChangesNothing) {
    Material m;
    const unsigned before = m.Revision();
    m.DisableKeyword("_NONE");
    EXPECT_EQ(m.Revision(), before);
    EXPECT_TRUE(m.Keywords().empty());
}

TEST(Material, ColoursByNameReplaceTheirValue) {
    Material m;
    EXPECT_FALSE(m.HasColor("_EmissionColor"));
    // The same name is set twice with different values. The second call has to overwrite the
    // first, which is why Colors() ends with one entry and not two.
    m.SetColor("_EmissionColor", Color::FromBytes(255, 128, 0, 255));
    m.SetColor("_EmissionColor", Color(0.5f, 0.25f, 0, 1));
    EXPECT_TRUE(m.HasColor("_EmissionColor"));
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(m.Colors().size(), 1u);
}

// Reading an unset colour is no error and gives Color::Clear(). A colour set to clear reads the
// same, so HasColor is what tells the two apart.
TEST(Material, AColourNeverSetIsClear) {
    Material m;
    EXPECT_EQ(m.GetColor("_Color"), Color::Clear());
}

TEST(Material, FloatsByName) {
    Material m;
    EXPECT_FALSE(m.HasFloat("_Glossiness"));
    // An unset float reads as 0 and not as an error, so HasFloat is needed to tell it from a
    // stored zero.
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.f);
    m.SetFloat("_Glossiness", 0.75f);
    EXPECT_TRUE(m.HasFloat("_Glossiness"));
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.75f);
}

TEST(Material, EveryChangeCountsARevision) {
    Material m;
    unsigned r = m.Revision();
    m.EnableKeyword("_EMISSION");
    // Only growth is required, not a step of exactly one. The value is read again before the next
    // change, so each of the three kinds of change has to raise it by itself.
    EXPECT_GT(m.Revision(), r);
    r = m.Revision();
    m.SetColor("_Color", Color::White());
    EXPECT_GT(m.Revision(), r);
    r = m.Revision();
    m.SetFloat("_X", 1);
    EXPECT_GT(m.Revision(), r);
}

TEST(Color, FromBytesDividesBy255) {
    // 51 / 255 is 0.2, and the ends of the range map to exactly 1 and 0.
    EXPECT_EQ(Color::FromBytes(255, 0, 51, 255), Color(1, 0, 0.2f, 1));
    EXPECT_EQ(Color::FromBytes(0, 0, 0, 0), Color::Clear());
}

TEST(MaterialFile, ReadsEveryMember) {
    TestWorld tw;
    tw.UseTempAssets();
    // Written before the parse so that the main texture resolves to a real picture. Without the
    // file the material would hold a placeholder, and the width of 4 would not show which picture
    // was loaded.
    tw.Asset("Textures/sky.png", png_fixture::Flat(4, 8));
    // The texture is given here as a "$resource" object; a plain string is accepted too, as the
    // later tests do. "_Color" has three numbers and "_EmissionColor" four, which covers both
    // accepted lengths of a colour.
    const Material m = host::ParseMaterial(R"({"mainTexture": {"$resource": "Textures/sky"},
        "keywords": ["_EMISSION"], "colors": {"_Color": [0, 0, 0], "_EmissionColor": [1, 0.5, 0, 0.5]},
        "floats": {"_Glossiness": 0.2}})",
                                           "Materials/Test");
    EXPECT_EQ(m.Name(), "Materials/Test");
    ASSERT_TRUE(m.MainTexture());
    EXPECT_EQ(m.MainTexture()->width, 4);
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m.GetColor("_Color"), Color(0, 0, 0, 1)) << "alpha defaults to 1";
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color(1, 0.5f, 0, 0.5f));
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.2f);
}

TEST(MaterialFile, EmptyObjectIsAPlainMaterialWithoutTexture) {
    // No TestWorld is set up, because a text that names no texture needs no assets. The second
    // argument becomes the material's name and appears in error messages.
    const Material m = host::ParseMaterial("{}", "Materials/Plain");
    EXPECT_FALSE(m.MainTexture());
    EXPECT_TRUE(m.Keywords().empty());
    EXPECT_TRUE(m.Colors().empty());
    // An explicit null counts as leaving the member out: no texture, and no placeholder either.
    EXPECT_FALSE(host::ParseMaterial(R"({"mainTexture": null})", "Materials/Plain").MainTexture());
}

// One malformed material text. `name` becomes the suffix of the generated test, so it must be
// unique and hold only letters, digits or underscores. `fault` is a fragment the error message has
// to contain, not the whole message.
struct BadFile {
    const char* name;
    const char* json;
    const char* fault;
};

class MaterialFileBad : public ::testing::TestWithParam<BadFile> {};

TEST_P(MaterialFileBad, RaisesNamingThePathAndTheFault) {
    TestWorld tw;
    tw.UseTempAssets();
    // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
    // FAIL() returns from the test, so a parse that wrongly succeeds cannot pass unnoticed.
    try {
        host::ParseMaterial(GetParam().json, "Materials/Bad");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("material \"Materials/Bad\""), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().fault), std::string::npos) << what;
    }
}

// The faults go from the outside in: text that is no JSON, JSON that is no object, an unknown
// member, then wrong values inside known members. Unknown members raise instead of being skipped,
// so a misspelt "colour" shows up. Nothing is converted either: the text "1" is not taken as the
// number 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialFileBad,
    ::testing::Values(BadFile{"NotJson", "{", "JSON"}, BadFile{"NotAnObject", "[1]", "object"},
                      BadFile{"UnknownMember", R"({"colour": {}})", "unknown member \"colour\""},
                      BadFile{"ShortColour", R"({"colors": {"_Color": [1, 1]}})", "colour \"_Color\""},
                      BadFile{"TextColour", R"({"colors": {"_Color": "red"}})", "colour \"_Color\""},
                      BadFile{"KeywordNotText", R"({"keywords": [1]})", "keywords"},
                      BadFile{"FloatNotNumber", R"({"floats": {"_X": "1"}})", "float \"_X\""},
                      BadFile{"TextureNotText", R"({"mainTexture": 3})", "mainTexture"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

// A texture path that finds nothing is milder than a wrongly typed "mainTexture", which raises.
// The parse still returns a material, and the fault goes to the error log.
TEST(MaterialFile, AMissingMainTextureIsOneErrorLineAndAPlaceholder) {
    TestWorld tw;
    tw.UseTempAssets();
    const host::Material m =
        host::ParseMaterial(R"({"mainTexture": "Textures/none", "colors": {"_Color": [1, 0, 0]}})", "Materials/Bad");
    ASSERT_TRUE(m.MainTexture());
    EXPECT_TRUE(host::IsPlaceholder(*m.MainTexture()));
    // The placeholder keeps the path that was asked for, so it can still be traced to the picture
    // it stands in for.
    EXPECT_EQ(m.MainTexture()->path, "Textures/none");
    EXPECT_TRUE(m.HasColor(host::Material::kColor)) << "the rest of the material loads";
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("material \"Materials/Bad\""), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("Textures/none"), std::string::npos) << tw.Errors()[0];
    EXPECT_NE(tw.Errors()[0].find("placeholder"), std::string::npos) << tw.Errors()[0];
}

TEST(MaterialResources, LoadByPathIsOneSharedObject) {
    TestWorld tw;
    tw.UseTempAssets();
    // The resource path leaves out the ".mat.json" ending: this file is loaded as "Materials/Sky".
    tw.Asset("Materials/Sky.mat.json", R"({"colors": {"_Color": [1, 1, 1, 1]}})");
    auto a = Resources::LoadMaterial("Materials/Sky");
    ASSERT_TRUE(a);
    auto b = Resources::LoadMaterial("Materials/Sky");
    // This compares pointers, not contents: both loads must return the same object, or the change
    // made through `a` below would not show through `b`.
    EXPECT_EQ(a, b);
    a->EnableKeyword("_EMISSION");
    EXPECT_TRUE(b->IsKeywordEnabled("_EMISSION")) << "a change reaches every user";
    EXPECT_EQ(Resources::KindOf("Materials/Sky"), host::AssetKind::Material);
}

// A missing file is an ordinary answer here, so nothing is logged and the caller has to check for
// null.
TEST(MaterialResources, MissingGivesNoneAndLogsNothing) {
    TestWorld tw;
    tw.UseTempAssets();
    EXPECT_FALSE(Resources::LoadMaterial("Materials/None"));
    EXPECT_TRUE(tw.Errors().empty());
}

TEST(MaterialResources, BrokenFileLogsOnceAndGivesNone) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Materials/Bad.mat.json", R"({"colors": 1})");
    EXPECT_FALSE(Resources::LoadMaterial("Materials/Bad"));
    // The failure is remembered, so the second load gives none again without adding a line to the
    // log.
    EXPECT_FALSE(Resources::LoadMaterial("Materials/Bad"));
    ASSERT_EQ(tw.Errors().size(), 1u);
    EXPECT_NE(tw.Errors()[0].find("Materials/Bad"), std::string::npos);
}

// Unlike a broken file, a refused path is not remembered: two loads of "../x" give two error
// lines.
TEST(MaterialResources, RefusedPathsLogEveryTime) {
    TestWorld tw;
    tw.UseTempAssets();
    EXPECT_FALSE(Resources::LoadMaterial("../x"));
    EXPECT_FALSE(Resources::LoadMaterial("../x"));
    EXPECT_EQ(tw.Errors().size(), 2u);
}

TEST(MaterialResources, MainTextureIsTheLoadedTexture) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(4, 8));
    tw.Asset("Materials/Sky.mat.json", R"({"mainTexture": "Textures/sky"})");
    auto m = Resources::LoadMaterial("Materials/Sky");
    ASSERT_TRUE(m);
    // Again a comparison of pointers: a material gets its texture from the same cache as
    // LoadTexture, so the picture is held once however it is reached.
    EXPECT_EQ(m->MainTexture(), Resources::LoadTexture("Textures/sky"));
}

}  // namespace
