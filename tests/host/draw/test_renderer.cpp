// Renderers: template settings, shared and own materials, local and world
// rectangles, tint, and when a renderer is drawn.
#include "host/draw/renderer.h"

#include <gtest/gtest.h>

#include "host/core/catalogue.h"
#include "host/core/error.h"
#include "host/core/scene.h"
#include "host/io/resources.h"
#include "host/png_fixture.h"
#include "host/testing/test_world.h"
#include "host/ui/ui_graphic.h"

using host::Color;
using host::Material;
using host::SceneObject;
using host::ShapeRenderer;
using host::SpriteRenderer;
using host::TextRenderer;
using host::Vec2;
using host::Vec3;
using host::testing::TestWorld;

namespace {

// Compares each axis within 1e-4. Corners that went through a rotation carry rounding error from
// sine and cosine, so exact equality would be too strict.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// One object carrying one component of `type` with `settings`.
std::string OneComponent(const std::string& type, const std::string& settings) {
    // `settings` is pasted in as raw JSON and must be a complete value, while `type` is put inside
    // quotes. For example "ShapeRenderer" and "{}" give {"name": "R", "components": [{"type":
    // "ShapeRenderer", "settings": {}}]}.
    return R"({"name": "R", "components": [{"type": ")" + type + R"(", "settings": )" + settings + "}]}";
}

TEST(Renderers, TheCatalogueKnowsAllThree) {
    TestWorld tw;
    EXPECT_NE(host::Catalogue::Find("ShapeRenderer"), nullptr);
    EXPECT_NE(host::Catalogue::Find("SpriteRenderer"), nullptr);
    EXPECT_NE(host::Catalogue::Find("TextRenderer"), nullptr);
}

TEST(Renderers, DefaultsAreVisibleWhiteOrderZeroCentred) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    EXPECT_TRUE(r->visible);
    EXPECT_EQ(r->sortingOrder, 0);
    EXPECT_EQ(r->color, Color::White());
    EXPECT_EQ(r->Pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(r->shape, host::ShapeKind::Rectangle);
    EXPECT_FALSE(r->SharedMaterial());
    // With neither a shared nor an own material, DrawnMaterial() is null, so code that draws must
    // cope with a renderer without a material.
    EXPECT_EQ(r->DrawnMaterial(), nullptr);
}

// The shape, colour, order, visibility and pivot all differ from the defaults checked above, so a
// setting that was read but not applied would fail here. The colour has three numbers and gets an
// alpha of 1.
TEST(Renderers, ShapeSettingsFromATemplate) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(OneComponent("ShapeRenderer", R"({"shape": "roundedBox", "size": [2, 0.5],
        "cornerRadius": 0.2, "color": [1, 0, 0], "sortingOrder": -3, "visible": false, "pivot": [0, 1]})"));
    ASSERT_NE(o, nullptr);
    auto* r = o->GetComponent<ShapeRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->shape, host::ShapeKind::RoundedBox);
    EXPECT_EQ(r->Size(), (Vec2{2, 0.5f}));
    EXPECT_FLOAT_EQ(r->cornerRadius, 0.2f);
    EXPECT_EQ(r->color, Color(1, 0, 0, 1));
    EXPECT_EQ(r->sortingOrder, -3);
    EXPECT_FALSE(r->visible);
    EXPECT_EQ(r->Pivot(), (Vec2{0, 1}));
}

TEST(Renderers, CircleIsAShape) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(OneComponent("ShapeRenderer", R"({"shape": "circle"})"));
    EXPECT_EQ(o->GetComponent<ShapeRenderer>()->shape, host::ShapeKind::Circle);
}

TEST(Renderers, TextSettingsFromATemplate) {
    TestWorld tw;
    SceneObject* o = tw.Instantiate(OneComponent(
        "TextRenderer",
        R"({"text": "120 ✓", "fontSize": 0.5, "alignment": "left", "size": [3, 0], "color": [0, 0, 1, 0.5]})"));
    auto* t = o->GetComponent<TextRenderer>();
    ASSERT_NE(t, nullptr);
    // The tick is outside ASCII, so this also checks that the text comes through the JSON parse
    // with its UTF-8 bytes unchanged.
    EXPECT_EQ(t->text, "120 ✓");
    EXPECT_FLOAT_EQ(t->fontSize, 0.5f);
    EXPECT_EQ(t->alignment, host::TextAlign::Left);
    // The box asks for height 0 at a font size of 0.5, so the height is raised to 0.5 while the
    // width stays 3.
    EXPECT_EQ(t->LocalSize(), (Vec2{3, 0.5f})) << "a box lower than a line is one line high";
    EXPECT_EQ(t->color, Color(0, 0, 1, 0.5f));
}

TEST(Renderers, SpriteSettingsLoadTheSprite) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/3.png", png_fixture::Flat(50, 100));
    SceneObject* o =
        tw.Instantiate(OneComponent("SpriteRenderer", R"({"sprite": {"$resource": "Textures/3"}, "flipX": true})"));
    auto* s = o->GetComponent<SpriteRenderer>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSprite(), host::Resources::LoadSprite("Textures/3"));
    EXPECT_TRUE(s->flipX);
    EXPECT_FALSE(s->flipY);
    // The picture is 50 x 100 pixels at 100 pixels per unit, which gives 0.5 x 1. A size set
    // explicitly replaces this, as the next step shows.
    EXPECT_EQ(s->LocalSize(), (Vec2{0.5f, 1})) << "no size: the sprite's own size in units";
    s->SetSize({2, 2});
    EXPECT_EQ(s->LocalSize(), (Vec2{2, 2}));
    // A zero size hands the measuring back to the sprite. It has to be cleared here, or
    // LocalSize() would still answer 2 x 2 once the sprite is gone instead of 0 x 0.
    s->SetSize(Vec2{});
    s->SetSprite(nullptr);
    EXPECT_EQ(s->LocalSize(), (Vec2{0, 0}));
}

// One faulty setting for one renderer type. `fault` is the fragment the error must contain: mostly
// the setting's name in its quotes, or the resource path where the reference itself is at fault.
struct BadSetting {
    const char* name;
    const char* type;
    const char* settings;
    const char* fault;
};

class RendererBadSetting : public ::testing::TestWithParam<BadSetting> {};

// A bad setting makes Instantiate raise, so the caller gets no object with the setting silently
// left at its default.
TEST_P(RendererBadSetting, FailsTheInstanceNamingTheSetting) {
    TestWorld tw;
    tw.UseTempAssets();
    try {
        tw.Instantiate(OneComponent(GetParam().type, GetParam().settings));
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().fault), std::string::npos) << e.what();
    }
}

// The two resource cases mark where strictness begins. A material that does not exist fails the
// instance, although LoadMaterial answers the same path with a quiet null. A missing picture would
// only give a placeholder, but a sprite path containing ".." is refused outright and fails the
// instance too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RendererBadSetting,
    ::testing::Values(BadSetting{"UnknownShape", "ShapeRenderer", R"({"shape": "star"})", "\"shape\""},
                      BadSetting{"NegativeSize", "ShapeRenderer", R"({"size": [-1, 1]})", "\"size\""},
                      BadSetting{"NegativeCorner", "ShapeRenderer", R"({"cornerRadius": -0.1})", "\"cornerRadius\""},
                      BadSetting{"ShortColour", "ShapeRenderer", R"({"color": [1, 1]})", "\"color\""},
                      BadSetting{"MissingMaterial", "ShapeRenderer", R"({"material": {"$resource": "Materials/None"}})",
                                 "Materials/None"},
                      BadSetting{"RefusedSpritePath", "SpriteRenderer",
                                 R"({"sprite": {"$resource": "Textures/../none"}})", "Textures/../none"},
                      BadSetting{"UnknownAlignment", "TextRenderer", R"({"alignment": "justify"})", "\"alignment\""},
                      BadSetting{"TextNotAString", "TextRenderer", R"({"text": 12})", "\"text\""},
                      BadSetting{"UnknownSetting", "TextRenderer", R"({"font": "x"})", "\"font\""}),
    [](const ::testing::TestParamInfo<BadSetting>& i) { return std::string(i.param.name); });

// A picture a template names that is missing, truncated or garbage does not
// stop the template: the sprite is a placeholder (front ends draw a magenta
// checker), one error line names the file, and later instances add none.
struct BrokenPicture {
    const char* name;
    const char* type;  // the component naming the sprite
    std::string file;  // the PNG's bytes; empty: no file at all
    const char* says;  // part of the error line
};

class TemplateWithABrokenPicture : public ::testing::TestWithParam<BrokenPicture> {};

// Runs the same checks on a SpriteRenderer and on an Image, since both take their sprite from a
// template setting and must treat a bad picture alike.
TEST_P(TemplateWithABrokenPicture, LoadsWithAPlaceholderAndOneErrorLineNamingTheFile) {
    const BrokenPicture& c = GetParam();
    TestWorld tw;
    tw.UseTempAssets();
    // An empty `file` means that nothing is written at all, which is how the missing cases differ
    // from the truncated and garbage ones.
    if (!c.file.empty()) tw.Asset("Textures/1.png", c.file);
    // For an Image the component list starts with a RectTransform; the SpriteRenderer cases go
    // without one. The fragment ends in a comma, so it can be put straight before the component
    // under test.
    const std::string rect = std::string(c.type) == "Image" ? R"({"type": "RectTransform"}, )" : "";
    const std::string json = R"({"name": "R", "components": [)" + rect + R"({"type": ")" + c.type +
                             R"(", "settings": {"sprite": {"$resource": "Textures/1"}}}]})";
    // The first instance meets the bad picture and logs it. The other two must get their
    // placeholder from the remembered result, which is why the log is read only after the loop and
    // must hold one line, not three.
    for (int i = 0; i < 3; ++i) {
        SceneObject* o = nullptr;
        ASSERT_NO_THROW(o = tw.Instantiate(json));
        std::shared_ptr<const host::Sprite> sprite;
        // Just one of the two lookups finds a component, depending on the case. If neither did,
        // `sprite` would stay null and the next assertion would stop the test.
        if (auto* r = o->GetComponent<SpriteRenderer>()) sprite = r->GetSprite();
        if (auto* img = o->GetComponent<host::Image>()) sprite = img->sprite;
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->texture, nullptr);
        EXPECT_TRUE(host::IsPlaceholder(*sprite->texture));
        // The placeholder carries the resource path without an ending, while the error line below
        // names the file with its ".png".
        EXPECT_EQ(sprite->texture->path, "Textures/1");
    }
    const std::vector<std::string> errors = tw.Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Textures/1.png"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("drawn as a placeholder"), std::string::npos) << errors[0];
}

// A missing file is reported as "no file", and both kinds of damaged content as a PNG fault. The
// last case is 100 bytes of 0xff, which cannot start with a PNG signature.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateWithABrokenPicture,
    ::testing::Values(BrokenPicture{"MissingForASpriteRenderer", "SpriteRenderer", "", "no file"},
                      BrokenPicture{"TruncatedForASpriteRenderer", "SpriteRenderer", png_fixture::Truncated(40), "PNG"},
                      BrokenPicture{"GarbageForASpriteRenderer", "SpriteRenderer", "not a picture at all", "PNG"},
                      BrokenPicture{"MissingForAnImage", "Image", "", "no file"},
                      BrokenPicture{"TruncatedForAnImage", "Image", png_fixture::Truncated(60), "PNG"},
                      BrokenPicture{"GarbageForAnImage", "Image", std::string(100, '\xff'), "PNG"}),
    [](const ::testing::TestParamInfo<BrokenPicture>& i) { return std::string(i.param.name); });

TEST(RendererMaterials, ATemplateMaterialIsTheSharedResource) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Materials/CupFlow.mat.json", R"({"colors": {"_EmissionColor": [0, 0, 0, 1]}})");
    // The same template is instantiated twice, so equal pointers show that the instances share one
    // material and that neither made a copy while loading.
    const std::string json = OneComponent("ShapeRenderer", R"({"material": {"$resource": "Materials/CupFlow"}})");
    auto* a = tw.Instantiate(json)->GetComponent<ShapeRenderer>();
    auto* b = tw.Instantiate(json)->GetComponent<ShapeRenderer>();
    ASSERT_TRUE(a->SharedMaterial());
    EXPECT_EQ(a->SharedMaterial(), host::Resources::LoadMaterial("Materials/CupFlow"));
    EXPECT_EQ(a->SharedMaterial(), b->SharedMaterial());
    // As long as no own copy exists, the shared material is the one drawn.
    EXPECT_EQ(a->DrawnMaterial(), a->SharedMaterial().get());
}

// Null is a valid way to ask for no material, unlike a path that finds none, which fails the
// instance.
TEST(RendererMaterials, NullMaterialSettingMeansNone) {
    TestWorld tw;
    auto* r = tw.Instantiate(OneComponent("ShapeRenderer", R"({"material": null})"))->GetComponent<ShapeRenderer>();
    EXPECT_FALSE(r->SharedMaterial());
}

TEST(RendererMaterials, OwnMaterialIsACopyMadeOnFirstUse) {
    TestWorld tw;
    auto shared = std::make_shared<Material>("Materials/Cup");
    shared->SetColor("_EmissionColor", Color(0.1f, 0.2f, 0.3f, 1));
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    r->SetSharedMaterial(shared);
    // Assigning a shared material copies nothing yet. The copy is made by the first call of
    // OwnMaterial() below, so renderers that never ask for one go on sharing.
    EXPECT_FALSE(r->HasOwnMaterial());
    Material& own = r->OwnMaterial();
    EXPECT_TRUE(r->HasOwnMaterial());
    EXPECT_EQ(own.GetColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 1)) << "starts as the shared one";
    // The copy takes the shared material's name with " (Instance)" added, so the two can be told
    // apart.
    EXPECT_EQ(own.Name(), "Materials/Cup (Instance)");
    // The keyword and the colour are changed on the copy only. The checks on `shared` would fail
    // if the two still had their storage in common, and then a change to one renderer would
    // recolour the others.
    own.EnableKeyword("_EMISSION");
    own.SetColor("_EmissionColor", Color(1, 0, 0, 1));
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION")) << "the shared material stays as it was";
    EXPECT_EQ(shared->GetColor("_EmissionColor"), Color(0.1f, 0.2f, 0.3f, 1));
    // Later calls return the same object and do not copy again, so changes made through an earlier
    // reference are kept.
    EXPECT_EQ(&r->OwnMaterial(), &own) << "one copy per renderer";
    EXPECT_EQ(r->DrawnMaterial(), &own);
}

// OwnMaterial() returns a reference even when there is nothing to copy: it then starts from an
// empty material, so callers need no check for a shared one first.
TEST(RendererMaterials, OwnMaterialWithoutASharedOneIsEmpty) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    Material& own = r->OwnMaterial();
    EXPECT_TRUE(own.Colors().empty());
    EXPECT_FALSE(own.MainTexture());
}

// Setting a shared material throws away the changes made to the own copy, here the black "_Color".
// A reference from OwnMaterial() must not be used after this call.
TEST(RendererMaterials, SettingTheSharedMaterialDropsTheOwnCopy) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    r->OwnMaterial().SetColor("_Color", Color::Black());
    auto other = std::make_shared<Material>("Other");
    r->SetSharedMaterial(other);
    EXPECT_FALSE(r->HasOwnMaterial());
    EXPECT_EQ(r->DrawnMaterial(), other.get());
}

TEST(RendererGeometry, LocalBoundsSitAroundThePivot) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    r->SetSize({2, 4});
    // The lower corner is minus the pivot times the size, and the upper corner is that plus the
    // size. The default pivot (0.5, 0.5) with size 2 x 4 gives (-1, -2) and (1, 2).
    EXPECT_EQ(r->LocalBounds().min, (Vec2{-1, -2}));
    EXPECT_EQ(r->LocalBounds().max, (Vec2{1, 2}));
    // With the pivot at the left and top edges the rectangle reaches right and down from the
    // origin: (0, -4) to (2, 0), as y points up.
    r->SetPivot({0, 1});
    EXPECT_EQ(r->LocalBounds().min, (Vec2{0, -4}));
    EXPECT_EQ(r->LocalBounds().max, (Vec2{2, 0}));
}

// Parent and child each have an offset, and only one has the scale and the other the turn, so
// leaving out a step or applying them in the wrong order moves the corners.
TEST(RendererGeometry, WorldCornersFollowTheWholeTransformChain) {
    TestWorld tw;
    SceneObject* parent = tw->CreateObject("P");
    parent->SetLocalPosition({10, 0, 5});
    parent->SetLocalScale({2, 2, 2});
    SceneObject* child = tw->CreateObject("C", parent);
    child->SetLocalPosition({1, 1, 0});
    child->SetLocalEulerAngles({0, 0, 90});
    auto* r = child->AddComponent<ShapeRenderer>();
    r->SetSize({2, 1});
    const host::WorldQuad q = r->WorldGeometry();
    // Local corners (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5), turned a quarter
    // left, moved by (1, 1), then scaled by 2 and moved by (10, 0, 5).
    ExpectNear(q.corners[0], {13, 0, 5});
    // The corner (1, -0.5) turned a quarter left is (0.5, 1). Moved by (1, 1) it is (1.5, 2),
    // doubled (3, 4), and with the parent's position (13, 4, 5).
    ExpectNear(q.corners[1], {13, 4, 5});
    ExpectNear(q.corners[2], {11, 4, 5});
    ExpectNear(q.corners[3], {11, 0, 5});
    // The child's origin gives the centre: (0, 0) goes to (1, 1), then (2, 2), then (12, 2), with
    // the parent's depth of 5.
    ExpectNear(q.Center(), {12, 2, 5});
}

TEST(RendererTint, ColourTimesTheMaterialColour) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    r->color = Color(1, 0.5f, 1, 0.5f);
    EXPECT_EQ(r->TintColor(), Color(1, 0.5f, 1, 0.5f)) << "no material: the colour itself";
    r->OwnMaterial().SetColor("_Color", Color(0.5f, 1, 0, 1));
    // Channel by channel: 1 x 0.5, 0.5 x 1, 1 x 0, and alpha 0.5 x 1.
    EXPECT_EQ(r->TintColor(), Color(0.5f, 0.5f, 0, 0.5f));
}

TEST(RendererTint, EmissionAddsOnlyWhileItsKeywordIsOn) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    Material& m = r->OwnMaterial();
    // A black base makes the product of the colours zero, so any red, green or blue in the tint
    // comes from the emission alone. Setting the emission colour is not enough; the first check
    // still expects black.
    m.SetColor("_Color", Color::Black());
    m.SetColor("_EmissionColor", Color(0.9f, 0.4f, 0.2f, 1));
    EXPECT_EQ(r->TintColor(), Color::Black());
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(r->TintColor(), Color(0.9f, 0.4f, 0.2f, 1));
}

TEST(RendererTint, ChannelsAreClampedToOne) {
    TestWorld tw;
    auto* r = tw->CreateObject("R")->AddComponent<ShapeRenderer>();
    Material& m = r->OwnMaterial();
    m.EnableKeyword("_EMISSION");
    // Clamping works at both ends. Added to the white base, red is 1 + 3 = 4 and becomes 1, green
    // is 1.5 and becomes 1, and blue is 1 - 2 = -1 and becomes 0. The material has no "_Color"
    // here, and the tint leaves the base white instead of multiplying by the clear colour GetColor
    // would return.
    m.SetColor("_EmissionColor", Color(3, 0.5f, -2, 1));
    EXPECT_EQ(r->TintColor(), Color(1, 1, 0, 1));
}

// Each switch is turned off while the other two are on, and is turned back on before the next, so
// every one of them is shown to stop the drawing alone.
TEST(RendererDrawn, OnlyWhenVisibleEnabledAndActive) {
    TestWorld tw;
    SceneObject* o = tw->CreateObject("R");
    auto* r = o->AddComponent<ShapeRenderer>();
    EXPECT_TRUE(r->IsDrawn());
    r->visible = false;
    EXPECT_FALSE(r->IsDrawn());
    r->visible = true;
    r->SetEnabled(false);
    EXPECT_FALSE(r->IsDrawn());
    r->SetEnabled(true);
    // Activity belongs to the object and not to the renderer, so this hides the renderer although
    // its own two switches are on.
    o->SetActive(false);
    EXPECT_FALSE(r->IsDrawn());
}

}  // namespace
