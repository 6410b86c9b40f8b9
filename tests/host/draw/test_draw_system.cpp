// The drawing pass: what a scene seen through "Main Camera" turns into, in
// which order, what is culled, text with and without a font, contributors,
// and a warm pass allocating nothing.
#include "host/draw/draw_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/draw/camera.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"
#include "host/png_fixture.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/draw_lists.h"
#include "host/testing/test_world.h"

using host::Color;
using host::DrawCommand;
using host::DrawKind;
using host::DrawList;
using host::DrawShape;
using host::DrawSystem;
using host::SceneObject;
using host::ShapeRenderer;
using host::SpriteRenderer;
using host::TextRenderer;
using host::Vec2;
using host::testing::TestWorld;

namespace {

// The contract's camera: half height 5 at the origin; 1080 x 1920 gives 192 px a unit.
SceneObject* AddCamera(TestWorld& tw, host::Vec3 at = {}) {
    // The drawing pass looks for its camera under this name; the test without a camera expects a
    // warning that mentions it.
    SceneObject* o = tw->CreateObject("Main Camera");
    o->SetPosition(at);
    o->AddComponent<host::Camera>();
    return o;
}

// The position is set after the object has its parent and is a world position. A child placed at
// (0, 0, 0) under a group at x 20 therefore gets a local x of -20, which the kept-box scene relies
// on. The renderer is returned, and its object is reached through Object().
ShapeRenderer* AddShape(TestWorld& tw, const std::string& name, host::Vec3 at, host::ShapeKind kind, Vec2 size = {1, 1},
                        SceneObject* parent = nullptr) {
    SceneObject* o = tw->CreateObject(name, parent);
    o->SetPosition(at);
    auto* r = o->AddComponent<ShapeRenderer>();
    r->shape = kind;
    r->SetSize(size);
    return r;
}

// The tolerance is in logical pixels. A hundredth of one absorbs the rounding of the unit-to-pixel
// arithmetic and still catches a wrong corner.
void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-2f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// Build leaves the list sorted, so the kinds come out in the order they are painted.
std::vector<DrawKind> Kinds(const DrawList& list) {
    std::vector<DrawKind> out;
    for (const DrawCommand& c : list.Commands()) out.push_back(c.kind);
    return out;
}

// The picture has to be written into the temporary assets before LoadSprite asks for it. The
// resource name leaves out the .png ending.
TEST(DrawSystem, ARectangleACircleAndASpriteGiveTheirCommandsInHierarchyOrder) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/box.png", png_fixture::Flat(100, 50));
    AddCamera(tw);
    auto* rect = AddShape(tw, "Rect", {0, 0, 0}, host::ShapeKind::Rectangle, {2, 1});
    rect->color = {1, 0, 0, 1};
    AddShape(tw, "Circle", {1, 2, 0}, host::ShapeKind::Circle, {1, 1});
    SceneObject* so = tw->CreateObject("Sprite");
    so->SetPosition({-1, -2, 0});
    auto* sprite = so->AddComponent<SpriteRenderer>();
    sprite->SetSprite(host::Resources::LoadSprite("Textures/box"));
    ASSERT_TRUE(sprite->GetSprite());

    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(Kinds(list), (std::vector<DrawKind>{DrawKind::Shape, DrawKind::Shape, DrawKind::Sprite}));
    const auto& c = list.Commands();
    EXPECT_EQ(c[0].shape, DrawShape::Rect);
    EXPECT_EQ(c[0].color, (Color{1, 0, 0, 1}));
    // At 192 pixels a unit the 2 x 1 box is 384 x 192 pixels about the screen's middle, (540,
    // 960). World y points up and screen y down, so the bottom edge has the larger y.
    ExpectNear(c[0].quad[0], {540 - 192, 960 + 96});  // bottom-left of a 2 x 1 box at the origin
    ExpectNear(c[0].quad[2], {540 + 192, 960 - 96});
    EXPECT_EQ(c[1].shape, DrawShape::Ellipse);
    // One unit right and two up puts the circle's middle at (732, 576). Its top-left corner is 96
    // pixels further left and up.
    ExpectNear(c[1].quad[3], {540 + 192 - 96, 960 - 384 - 96});
    // The sprite's own size: 100 x 50 pixels at 100 pixels a unit is 1 x 0.5 units.
    EXPECT_EQ(c[2].texture, sprite->GetSprite()->texture);
    // The sprite's middle is at (348, 1344), and its halves are 96 and 48 pixels.
    ExpectNear(c[2].quad[0], {540 - 192 - 96, 960 + 384 + 48});
    ExpectNear(c[2].uv[0], {0, 1});
    ExpectNear(c[2].uv[2], {1, 0});
    // The camera object has no renderer and is not counted as drawn.
    EXPECT_EQ(DrawSystem::Of(tw.world()).LastStats().drawn, 3u);
}

// The list's own size sets the scale: 960 pixels over the camera's 10 units of height is 96 a
// unit, half of what the full-size screen gives.
TEST(DrawSystem, TheCameraPositionIsTheMiddleOfTheScreen) {
    TestWorld tw;
    AddCamera(tw, {2, 1, -10});
    AddShape(tw, "Dot", {2, 1, 0}, host::ShapeKind::Rectangle, {0.5f, 0.5f});
    DrawList list({540, 960});
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(list.Size(), 1u);
    // The box is 0.5 units, or 48 pixels, wide, so 24 past its left edge is its middle, which must
    // be the middle of a 540 wide screen.
    EXPECT_NEAR(list.Commands()[0].QuadBounds().x + 24, 270, 1e-2f);
    const host::ScreenMapping& m = DrawSystem::Of(tw.world()).Mapping();
    EXPECT_FLOAT_EQ(m.pixelsPerUnit, 96);
    // World y 6 is five units above the camera at y 1, which is the top edge of the view, so it
    // maps to screen y 0.
    ExpectNear(m.ToScreen({2, 6, 0}), {270, 0});
    // The inverse, for the bottom-left corner: half the width is 270 / 96 = 2.8125 units left of x
    // 2, and the bottom is 1 - 5 = -4.
    ExpectNear(m.ToWorld({0, 960}), {2 - 270.f / 96, -4});
}

// There are no renderers here, so the clear colour must be set even when no command is. The
// background is given without an alpha and comes out opaque.
TEST(DrawSystem, TheClearColourIsTheCameraBackground) {
    TestWorld tw;
    AddCamera(tw)->GetComponent<host::Camera>()->backgroundColor = {0.2f, 0.4f, 0.6f};
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    EXPECT_EQ(list.ClearColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
}

// The local bottom-right corner is (1, -0.25). A quarter turn anticlockwise takes it to (0.25, 1),
// which is 48 pixels right of the middle and 192 above it.
TEST(DrawSystem, RotationTurnsTheQuad) {
    TestWorld tw;
    AddCamera(tw);
    auto* r = AddShape(tw, "Bar", {}, host::ShapeKind::Rectangle, {2, 0.5f});
    r->Object().SetLocalEulerAngles({0, 0, 90});
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    // The bar's local right edge now points up the screen.
    ExpectNear(list.Commands()[0].quad[1], {540 + 48, 960 - 192});
}

TEST(DrawSystem, NestedObjectsGiveExactlyTheCornersOfTheirWorldGeometry) {
    // The pass works each pose out from its parent's on the way down: the
    // floats must be the ones SceneObject's own transforms give.
    TestWorld tw;
    AddCamera(tw, {0.3f, -0.2f, -10});
    SceneObject* parent = nullptr;
    std::vector<ShapeRenderer*> shapes;
    for (int depth = 0; depth < 6; ++depth) {
        SceneObject* o = tw->CreateObject("level" + std::to_string(depth), parent);
        o->SetLocalPosition({0.17f * static_cast<float>(depth) - 0.3f, 0.21f, 0.1f});
        // Level 3 also tilts about x, so the chain is not a plain rotation in the plane, and a
        // shortcut that handles only turns about z would show up as a difference.
        o->SetLocalEulerAngles({depth == 3 ? 20.f : 0.f, 0, 13.7f * static_cast<float>(depth + 1)});
        o->SetLocalScale({1.1f, 0.93f + 0.02f * static_cast<float>(depth), 1});
        // Only levels 1, 3 and 5 draw. The pass must carry the pose through the levels between
        // them although they have no renderer.
        if (depth % 2 == 1) {
            auto* r = o->AddComponent<ShapeRenderer>();
            r->SetSize({0.7f, 0.3f});
            shapes.push_back(r);
        }
        parent = o;
    }
    DrawList list;
    DrawSystem& draw = DrawSystem::Of(tw.world());
    draw.Build(list);
    // Parents are drawn before their children and the shapes were collected on the way down, so
    // command i belongs to shape i.
    ASSERT_EQ(list.Size(), shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const host::WorldQuad w = shapes[i]->WorldGeometry();
        for (int k = 0; k < 4; ++k) {
            const Vec2 want = draw.Mapping().ToScreen(w.corners[k]);
            // The comparison is exact, with no tolerance. Any change to the order of the
            // arithmetic in the pass or in the transforms can break it by a last bit.
            EXPECT_EQ(list.Commands()[i].quad[k].x, want.x) << i << " corner " << k;
            EXPECT_EQ(list.Commands()[i].quad[k].y, want.y) << i << " corner " << k;
        }
    }
}

// One placement of a 1 x 1 box and whether the drawing pass should keep it. The name also becomes
// the name of the test case, so it must be unique and a valid identifier.
struct CullCase {
    const char* name;
    host::Vec3 at;
    bool drawn;
    float turn = 0;  // degrees about z
};

class DrawCulling : public ::testing::TestWithParam<CullCase> {};

// A box counts as on the screen while any of it reaches in. At x -3.2 its right edge is at -2.7,
// inside the left border of -2.8125; at -3.4 the edge is at -2.9 and the box is culled. Turned by
// 45 degrees it reaches further, so -3.45 + 0.707 = -2.743 is drawn again.
TEST_P(DrawCulling, OnlyBoxesTouchingTheScreenAreDrawn) {
    TestWorld tw;
    AddCamera(tw);
    AddShape(tw, "Box", GetParam().at, host::ShapeKind::Rectangle, {1, 1})
        ->Object()
        .SetLocalEulerAngles({0, 0, GetParam().turn});
    DrawList list;
    auto& draw = DrawSystem::Of(tw.world());
    draw.Build(list);
    EXPECT_EQ(list.Size(), GetParam().drawn ? 1u : 0u);
    // A box left out must be counted as culled, so an empty list cannot pass merely because the
    // box was not considered.
    EXPECT_EQ(draw.LastStats().culled, GetParam().drawn ? 0u : 1u);
}

// The screen spans x -2.8125 .. 2.8125 and y -5 .. 5; the box is 1 x 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCulling,
    ::testing::Values(CullCase{"Centre", {0, 0, 0}, true}, CullCase{"PokesInLeft", {-3.2f, 0, 0}, true},
                      CullCase{"OffLeft", {-3.4f, 0, 0}, false},
                      CullCase{"OffRightStartPoint", {3.8f, -0.88f, 0}, false}, CullCase{"OffTop", {0, 5.6f, 0}, false},
                      CullCase{"PokesInBottom", {0, -5.4f, 0}, true}, CullCase{"DepthIgnored", {0, 0, 50}, true},
                      // Turned an eighth, the box's corner reaches 0.707 from its middle.
                      CullCase{"TurnedCornerPokesInLeft", {-3.45f, 0, 0}, true, 45},
                      CullCase{"TurnedOffLeft", {-3.6f, 0, 0}, false, 45},
                      CullCase{"TurnedCornerPokesInTop", {1, 5.65f, 0}, true, 45}),
    [](const auto& info) { return std::string(info.param.name); });

// Four ways not to be drawn: the object is inactive, its parent is, the renderer is not visible,
// or it is disabled. The one object left is a circle and the others are rectangles, so the shape
// shows which one got through.
TEST(DrawSystem, InactiveObjectsHiddenAndDisabledRenderersAreNotDrawn) {
    TestWorld tw;
    AddCamera(tw);
    auto* parent = AddShape(tw, "Parent", {}, host::ShapeKind::Rectangle);
    AddShape(tw, "Child", {}, host::ShapeKind::Rectangle, {1, 1}, &parent->Object());
    AddShape(tw, "Hidden", {}, host::ShapeKind::Rectangle)->visible = false;
    AddShape(tw, "Disabled", {}, host::ShapeKind::Rectangle)->SetEnabled(false);
    AddShape(tw, "Shown", {}, host::ShapeKind::Circle);
    // Only the parent is switched off. The child is still active itself and must disappear because
    // of its parent.
    parent->Object().SetActive(false);
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Commands()[0].shape, DrawShape::Ellipse);
}

TEST(DrawSystem, SortingOrderBeatsHierarchyAndSiblingsDrawInSiblingOrder) {
    TestWorld tw;
    AddCamera(tw);
    auto* a = AddShape(tw, "A", {}, host::ShapeKind::Rectangle);
    auto* b = AddShape(tw, "B", {}, host::ShapeKind::Rectangle);
    auto* c = AddShape(tw, "C", {}, host::ShapeKind::Rectangle);
    // Created last, yet it belongs right behind A in the hierarchy. The sorting order is set on
    // parent and child separately below.
    auto* child = AddShape(tw, "AChild", {}, host::ShapeKind::Rectangle, {1, 1}, &a->Object());
    a->color = {1, 0, 0, 1};
    b->color = {0, 1, 0, 1};
    c->color = {0, 0, 1, 1};
    child->color = {1, 1, 0, 1};
    a->sortingOrder = 2;
    child->sortingOrder = 2;
    // C was created after A and B, so this shows that sibling order counts and not creation order.
    c->Object().SetAsFirstSibling();
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    std::vector<Color> colours;
    for (const DrawCommand& cmd : list.Commands()) colours.push_back(cmd.color);
    // Order 0: C (now first root) then B; order 2: A then its child.
    EXPECT_EQ(colours, (std::vector<Color>{c->color, b->color, a->color, child->color}));
}

// On the 200 x 100 sheet, x 50 to 100 is u 0.25 to 0.5. The y range 0 to 25 is measured from the
// bottom while v grows downwards, so it is v 1 down to 0.75. The flip swaps the two u values and
// leaves v alone.
TEST(DrawSystem, SpritesDrawTheirPartOfTheTextureFlippedAsAsked) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sheet.png", png_fixture::Flat(200, 100));
    AddCamera(tw);
    auto* r = tw->CreateObject("S")->AddComponent<SpriteRenderer>();
    auto sheet = host::Resources::LoadTexture("Textures/sheet");
    ASSERT_TRUE(sheet);
    auto part = std::make_shared<host::Sprite>(host::Sprite::Whole(sheet));
    part->rect = {50, 0, 50, 25};  // from the bottom-left: x 50..100, y 0..25
    r->SetSprite(part);
    r->flipX = true;
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    const DrawCommand& c = list.Commands()[0];
    ExpectNear(c.uv[0], {0.5f, 1});       // bottom-left shows the part's right edge
    ExpectNear(c.uv[2], {0.25f, 0.75f});  // top-right shows its left edge, a quarter down
}

// With a texture in its material a rectangle becomes a sprite command instead of a shape, and the
// command carries the material's colour.
TEST(DrawSystem, ARectangleWithATexturedMaterialDrawsTheTexture) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/sky.png", png_fixture::Flat(4, 4));
    AddCamera(tw);
    auto* r = AddShape(tw, "Sky", {}, host::ShapeKind::Rectangle, {6, 10});
    r->OwnMaterial().SetMainTexture(host::Resources::LoadTexture("Textures/sky"));
    r->OwnMaterial().SetColor(host::Material::kColor, {0.5f, 0.5f, 0.5f, 1});
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Commands()[0].kind, DrawKind::Sprite);
    EXPECT_EQ(list.Commands()[0].color, (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(DrawSystem, RoundedBoxRadiusIsInLocalUnitsTimesScale) {
    TestWorld tw;
    AddCamera(tw);
    auto* r = AddShape(tw, "Card", {}, host::ShapeKind::RoundedBox, {2, 1});
    // The object is scaled by 2 and 1. Taking the smaller gives 0.25 x 1 x 192 = 48 pixels; the
    // larger would give 96.
    r->cornerRadius = 0.25f;
    r->Object().SetLocalScale({2, 1, 1});
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    EXPECT_NEAR(list.Commands()[0].radius, 0.25f * 192, 1e-2f);  // the smaller of the two scales
}

// --- kept subtree boxes -----------------------------------------------------------

// A group of objects right of the screen (x 20; the screen spans x -2.8 ..
// 2.8, y -5 .. 5), passed over whole once its box is kept, and one change
// that brings part of it onto the screen without moving the group's own
// origin: the next build must draw what the plain build draws.
struct KeptScene {
    // The world comes first because the pointers below refer to objects it owns.
    TestWorld tw;
    SceneObject* group = nullptr;
    ShapeRenderer* part = nullptr;      // 1 x 1 at the group's origin
    SceneObject* arm = nullptr;         // at the origin, holding a 1 x 1 "Hand" at local (20, 0): world (40, 0)
    ShapeRenderer* hidden = nullptr;    // inactive, at local (-20, 0): world (0, 0)
    ShapeRenderer* inner = nullptr;     // active, under the inactive "Holder", at world (0, 0)
    SpriteRenderer* picture = nullptr;  // its own size: a 1 x 1 pixel sprite at the origin
    TextRenderer* label = nullptr;      // one letter at the origin
    SceneObject* empty = nullptr;       // no components, at local (-20, 0)
    SceneObject* loose = nullptr;       // a root on the screen, outside the group
    // A second group at x 20 with a hidden and a disabled renderer at world (0, 0).
    ShapeRenderer* unseen = nullptr;
    ShapeRenderer* off = nullptr;

    KeptScene() {
        // This has to come before the two pictures are written, and they before the sprites that
        // load them.
        tw.UseTempAssets();
        tw.Asset("Textures/dot.png", png_fixture::Flat(1, 1));
        tw.Asset("Textures/wide.png", png_fixture::Flat(4500, 10));  // 45 x 0.1 units
        AddCamera(tw);
        group = tw->CreateObject("Group");
        group->SetPosition({20, 0, 0});
        part = AddShape(tw, "Part", {20, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, group);
        // The arm gets no position, so it sits at the group's origin, and turning it swings the
        // hand around that point.
        arm = tw->CreateObject("Arm", group);
        AddShape(tw, "Hand", {40, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, arm);
        // The hidden part stands in the middle of the screen but is inactive, so it must not count
        // in the group's box; otherwise the group could not be passed over. Activating it
        // therefore has to make the kept box out of date.
        hidden = AddShape(tw, "Hidden", {0, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, group);
        hidden->Object().SetActive(false);
        SceneObject* holder = tw->CreateObject("Holder", group);
        // The holder is switched off and the inner part is not, so activating the holder changes
        // what is drawn without touching the part itself.
        holder->SetActive(false);
        inner = AddShape(tw, "Inner", {0, 0, 0}, host::ShapeKind::Circle, {1, 1}, holder);
        SceneObject* po = tw->CreateObject("Picture", group);
        picture = po->AddComponent<SpriteRenderer>();
        picture->SetSprite(host::Resources::LoadSprite("Textures/dot"));
        SceneObject* lo = tw->CreateObject("Label", group);
        label = lo->AddComponent<TextRenderer>();
        label->text = "a";
        empty = tw->CreateObject("Empty", group);
        // At local x -20 the empty object is in the middle of the screen, but without a renderer
        // it adds nothing to the box until it gets one.
        empty->SetLocalPosition({-20, 0, 0});
        // Placed at y -3, inside the screen, so each comparison has at least one command to
        // compare.
        loose = &AddShape(tw, "Loose", {0, -3, 0}, host::ShapeKind::Rectangle)->Object();
        SceneObject* shy = tw->CreateObject("Shy");
        shy->SetPosition({20, 0, 0});
        // Unlike an inactive object, a renderer that is merely hidden or disabled still counts in
        // the box. This group therefore reaches the screen and is not passed over, and showing the
        // renderer later works without a new box.
        unseen = AddShape(tw, "Unseen", {0, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, shy);
        unseen->visible = false;
        off = AddShape(tw, "Off", {0, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, shy);
        off->SetEnabled(false);
    }
    // Builds the list the kept way and the plain way; "" when they agree.
    std::string Compare(DrawList& fast, std::size_t* skipped = nullptr) {
        DrawSystem& draw = DrawSystem::Of(tw.world());
        DrawList plain;
        draw.SetKeepBounds(true);
        draw.Build(fast);
        // Read now, because the plain build below replaces the statistics of the last build.
        if (skipped != nullptr) *skipped = draw.LastStats().skipped;
        draw.SetKeepBounds(false);
        draw.Build(plain);
        // Switched back on so that the next build, here or in the test, uses kept boxes again.
        draw.SetKeepBounds(true);
        return host::testing::DrawListDifference(fast, plain);
    }
};

// A change to the scene and the number of commands expected after it. The default of 2 fits a
// change that brings in one renderer.
struct KeptCase {
    const char* name;
    std::function<void(KeptScene&)> change;
    std::size_t shown = 2;  // commands after the change: the loose root and what the change brought on
};

class KeptBoxes : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptBoxes, AChangeInsideAPassedOverSubtreeIsDrawnInTheNextFrame) {
    KeptScene k;
    DrawList list;
    // The label (a text) gives the group no box; without it the group is passed over.
    const bool text = GetParam().name == std::string("TextGrew");
    // The text case needs the label active; its 500 letters then spread from x 20 onto the screen.
    // In the other cases an active label would keep the group from being passed over, and the test
    // would prove nothing about kept boxes.
    k.label->Object().SetActive(text);
    std::size_t skipped = 0;
    // The first comparison lets the boxes be worked out, and the second shows that they are used
    // and still give the same picture.
    ASSERT_EQ(k.Compare(list), "");
    ASSERT_EQ(k.Compare(list, &skipped), "");
    ASSERT_EQ(list.Size(), 1u);  // the loose root only
    // Passed over: the camera (it draws nothing) and the group whole; the
    // second group's box reaches the screen (its hidden renderers count).
    if (!text) {
        ASSERT_EQ(skipped, 2u);
    }
    GetParam().change(k);
    // A whole frame runs between the change and the next build, as it would in a running world.
    k.tw.Step();
    EXPECT_EQ(k.Compare(list), "");
    // Agreement alone is not enough, since both builds could miss the change in the same way. The
    // count shows that it really reached the screen.
    EXPECT_EQ(list.Size(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptBoxes,
    ::testing::Values(KeptCase{"ChildMoved",
                               [](KeptScene& k) {
                                   // The group is at x 20, so the part ends up at world x 0.
                                   k.part->Object().SetLocalPosition({-20, 0, 0});
                               }},
                      KeptCase{"ChildScaled",
                               [](KeptScene& k) {
                                   // Fifty units wide about x 20, the part spans -5 to 45 and
                                   // covers the screen. Its position is unchanged, so a box that
                                   // followed moves only would miss it.
                                   k.part->Object().SetLocalScale({50, 1, 1});
                               }},
                      KeptCase{"ChildTurned",
                               [](KeptScene& k) {
                                   // The hand swings from 20 right of the arm to 20 left of it,
                                   // from world x 40 to 0. Only its parent's rotation changes.
                                   k.arm->SetLocalEulerAngles({0, 0, 180});
                               }},
                      KeptCase{"GroupTurned",
                               [](KeptScene& k) {
                                   // The same swing, made by the group itself: the hand lands at
                                   // world x 0 while the group's origin stays at 20.
                                   k.group->SetLocalEulerAngles({0, 0, 180});
                               }},
                      KeptCase{"GroupMirrored",
                               [](KeptScene& k) {
                                   // The negative x scale mirrors the hand from local 20 to -20. A
                                   // box grown from a signed scale instead of its size would come
                                   // out inside out.
                                   k.group->SetLocalScale({-1, 1, 1});
                               }},
                      KeptCase{"ShapeResized",
                               [](KeptScene& k) {
                                   // Half of 45 is 22.5, so the left edge reaches 20 - 22.5 =
                                   // -2.5, just inside the border at -2.8125.
                                   k.part->SetSize({45, 1});
                               }},
                      KeptCase{"PivotMoved",
                               [](KeptScene& k) {
                                   // The pivot is a fraction of the size, with 0.5 in the middle.
                                   // At 20.5 the shape lies 20 widths left of its object, at world
                                   // x 0, although neither the object nor the size has changed.
                                   k.part->SetPivot({20.5f, 0.5f});
                               }},
                      KeptCase{
                          "SpriteChanged",
                          [](KeptScene& k) { k.picture->SetSprite(host::Resources::LoadSprite("Textures/wide")); }},
                      KeptCase{"SpriteResized",
                               [](KeptScene& k) {
                                   // The same reach as the resized shape, to x -2.5, but through
                                   // the size set on the sprite renderer and not through a
                                   // different picture.
                                   k.picture->SetSize({45, 1});
                               }},
                      KeptCase{"ChildActivated", [](KeptScene& k) { k.hidden->Object().SetActive(true); }},
                      KeptCase{"HolderActivated", [](KeptScene& k) { k.inner->Object().Parent()->SetActive(true); }},
                      KeptCase{"ChildAdded",
                               [](KeptScene& k) {
                                   // The position is a world one, so the new child appears in the
                                   // middle of the screen under a group that was passed over until
                                   // now.
                                   AddShape(k.tw, "New", {0, 0, 0}, host::ShapeKind::Rectangle, {1, 1}, k.group);
                               }},
                      KeptCase{"ComponentAdded", [](KeptScene& k) { k.empty->AddComponent<ShapeRenderer>(); }},
                      KeptCase{"RootReparented", [](KeptScene& k) { k.loose->SetParent(k.group); }, 1},
                      KeptCase{"RendererShown", [](KeptScene& k) { k.unseen->visible = true; }},
                      KeptCase{"RendererEnabled", [](KeptScene& k) { k.off->SetEnabled(true); }},
                      KeptCase{"TextGrew", [](KeptScene& k) { k.label->text = std::string(500, 'w'); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrawSystem, APassedOverSubtreeIsVisitedAgainWhenItComesNear) {
    KeptScene k;
    k.label->Object().SetActive(false);
    DrawList list;
    std::size_t skipped = 0;
    ASSERT_EQ(k.Compare(list), "");
    // The belt's case: the group moves as a whole, frame by frame, onto the
    // screen; its box moves with it, and its part shows once it reaches in.
    int firstShown = -1;
    for (int frame = 0; frame < 80; ++frame) {
        // The group moves a quarter of a unit per frame, from 20 down to 0.25. These steps can be
        // represented exactly, so the frame of the first appearance is predictable.
        const float x = 20 - 0.25f * static_cast<float>(frame);
        k.group->SetPosition({x, 0, 0});
        ASSERT_EQ(k.Compare(list, &skipped), "") << "frame " << frame;
        // Two commands mean the loose root and the part. Only the first such frame is kept.
        if (firstShown < 0 && list.Size() > 1) firstShown = frame;
        // Its box (the part's reach, 0.71 left of its origin) a unit clear of the screen: passed over.
        if (x > 4.6f) {
            // The two passed over are again the camera and the group. A moved group must not lose
            // its kept box, or it would be walked in every frame.
            EXPECT_EQ(skipped, 2u) << "frame " << frame;
        }
    }
    // The part (x +- 0.5 from the group) shows first with the group at x 3.25 (the screen ends at 2.8125).
    EXPECT_EQ(firstShown, 67);
}

// --- text ----------------------------------------------------------------------

TEST(DrawSystem, TextIsLaidOutWithTheUiFontCentredOnItsObject) {
    TestWorld tw;
    auto font = host::Font::Default();
    ASSERT_TRUE(font);
    AddCamera(tw);
    SceneObject* o = tw->CreateObject("Digits");
    o->SetPosition({0, 1, 0});
    auto* t = o->AddComponent<TextRenderer>();
    t->text = "42";
    t->fontSize = 0.5f;  // 96 logical pixels of line height
    t->color = {0, 1, 0, 1};
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(list.Size(), 1u);
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Text);
    EXPECT_EQ(c.font, font);
    // The renderer's size of 0.5 units is a line height: 0.5 x 192 = 96 pixels. The command's font
    // size is whatever makes the font's line that high, so it is checked through the metrics for
    // size 1.
    EXPECT_NEAR(c.fontSize * font->Metrics(1).lineHeight, 96, 1e-2f);
    const host::TextLayout lay = font->LayoutText("42", c.fontSize);
    ASSERT_EQ(c.count, 2u);
    const host::DrawGlyph& first = list.Glyphs()[c.first];
    EXPECT_EQ(first.glyph, font->GlyphIndex(U'4'));
    // The text is centred both ways. Its left edge is half the layout's width left of 540; the
    // object's y is 960 - 192, the line's top is 48 above that, and the baseline lies one ascent
    // below the top.
    EXPECT_NEAR(first.x, 540 - lay.width / 2, 1e-2f);
    EXPECT_NEAR(first.y, 960 - 192 - 48 + lay.metrics.ascent, 1e-2f);
    EXPECT_NEAR(list.Glyphs()[c.first + 1].x - first.x, lay.glyphs[1].x, 1e-2f);
}

TEST(DrawSystem, TextWithABoxWrapsInIt) {
    TestWorld tw;
    ASSERT_TRUE(host::Font::Default());
    AddCamera(tw);
    auto* t = tw->CreateObject("Label")->AddComponent<TextRenderer>();
    t->text = "one two three four";
    t->fontSize = 0.25f;
    // One unit wide, so lines wrap at 192 pixels. The height of 0 does not hold the text to one
    // line: it grows past one and a half lines of 48 pixels.
    t->size = {1, 0};
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_LE(list.Commands()[0].QuadBounds().width, 192 + 1e-2f);
    EXPECT_GT(list.Commands()[0].QuadBounds().height, 48 * 1.5f);  // more than one line
}

TEST(DrawSystem, AFontThatDoesNotLoadLogsOnceAndDrawsBoxes) {
    TestWorld tw;
    host::testing::TempDir dir;
    // The directory is new and empty, so loading from this path has to fail.
    host::Font::SetDefaultPath(dir.path() / "missing.ttf");
    AddCamera(tw);
    auto* t = tw->CreateObject("Label")->AddComponent<TextRenderer>();
    t->text = "ab";
    DrawList list;
    auto& draw = DrawSystem::Of(tw.world());
    draw.Build(list);
    // Builds again to show that the failure is remembered and not logged once per frame.
    draw.Build(list);
    // The default path is shared by the whole process. It is put back before the assertions,
    // because a failed ASSERT leaves the test at once and later tests would inherit the bad path.
    host::Font::SetDefaultPath({});
    const auto errors = tw.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.ttf"), std::string::npos);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_FALSE(list.Commands()[0].font);
    EXPECT_EQ(list.Commands()[0].count, 2u);
    EXPECT_GT(list.Glyphs()[list.Commands()[0].first].advance, 0);
}

TEST(DrawSystem, EmptyTextDrawsNothing) {
    TestWorld tw;
    AddCamera(tw);
    // The text is left at its default, which is empty, and must add no command, not even one
    // without glyphs.
    tw->CreateObject("Label")->AddComponent<TextRenderer>();
    DrawList list;
    DrawSystem::Of(tw.world()).Build(list);
    EXPECT_TRUE(list.Empty());
}

// --- camera, contributors, frames ------------------------------------------------

class Overlay : public host::DrawContributor {
public:
    // Stands in for a user interface. It draws one rectangle on the overlay layer, with its x as
    // the label that Labels reads back, and counts how often it was asked.
    explicit Overlay(float label, int order = 0) : label_(label), order_(order) {}
    void ContributeDraw(DrawList& list) override {
        list.SetKey(DrawList::kOverlayLayer, order_);
        list.AddRect({label_, 0, 10, 10}, Color::White());
        ++calls;
        // Runs after the rectangle is added, so a contributor that removes itself here is still
        // drawn in this frame. The check is needed because calling an empty std::function throws.
        if (onDraw) onDraw();
    }
    int calls = 0;
    std::function<void()> onDraw;

private:
    float label_;
    int order_;
};

// For a contributor this is the label it was given; for a scene shape it is the left edge in
// pixels.
std::vector<float> Labels(const DrawList& list) {
    std::vector<float> out;
    for (const DrawCommand& c : list.Commands()) out.push_back(c.quad[3].x);
    return out;
}

TEST(DrawSystem, WithoutACameraTheSceneIsNotDrawnAndOneWarningSaysSo) {
    TestWorld tw;
    AddShape(tw, "Box", {}, host::ShapeKind::Rectangle);
    Overlay ui(7);
    auto& draw = DrawSystem::Of(tw.world());
    draw.AddContributor(&ui);
    DrawList list;
    draw.Build(list);
    // The second build shows that the warning is not repeated, while the contributor goes on
    // drawing without a camera.
    draw.Build(list);
    EXPECT_EQ(Labels(list), (std::vector<float>{7}));
    ASSERT_EQ(tw.Warnings().size(), 1u);
    EXPECT_NE(tw.Warnings()[0].find("Main Camera"), std::string::npos);
    // The system holds a plain pointer, and the overlay is destroyed before the world because it
    // was declared later. It therefore has to be taken out first.
    draw.RemoveContributor(&ui);
}

TEST(DrawSystem, ContributorsDrawAboveTheSceneInTheirCanvasOrder) {
    TestWorld tw;
    AddCamera(tw);
    // A far higher order than any contributor has, to show that the layer is decided before the
    // order.
    AddShape(tw, "Box", {}, host::ShapeKind::Rectangle)->sortingOrder = 1000;
    Overlay top(1, 5), bottom(2, -5), same(3, 5);
    auto& draw = DrawSystem::Of(tw.world());
    draw.AddContributor(&top);
    draw.AddContributor(&bottom);
    draw.AddContributor(&same);
    DrawList list;
    draw.Build(list);
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.Commands()[0].layer, DrawList::kSceneLayer);
    // The scene's 1 x 1 box starts at 540 - 96 = 444. Then come order -5 and the two with order 5,
    // in the order they were added.
    EXPECT_EQ(Labels(list), (std::vector<float>{444, 2, 1, 3}));
    for (Overlay* o : {&top, &bottom, &same}) draw.RemoveContributor(o);
}

TEST(DrawSystem, AContributorMayRemoveItselfWhileDrawing) {
    TestWorld tw;
    AddCamera(tw);
    auto& draw = DrawSystem::Of(tw.world());
    Overlay a(1), b(2);
    // The contributor leaves the list while the pass is walking it. The next one must not be
    // skipped in that build, so b has to reach two calls and a only one.
    a.onDraw = [&] { draw.RemoveContributor(&a); };
    draw.AddContributor(&a);
    draw.AddContributor(&b);
    DrawList list;
    draw.Build(list);
    draw.Build(list);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
    draw.RemoveContributor(&b);
}

TEST(DrawSystem, StepsDoNotDrawUnlessAskedToDrawEveryFrame) {
    TestWorld tw;
    AddCamera(tw);
    AddShape(tw, "Box", {}, host::ShapeKind::Rectangle);
    auto& draw = DrawSystem::Of(tw.world());
    tw.Step();
    // This is the system's own list, which only the per-frame build fills; the other tests pass in
    // theirs.
    EXPECT_TRUE(draw.List().Empty());
    draw.SetBuildEveryFrame(true);
    tw.Step();
    EXPECT_EQ(draw.List().Size(), 1u);
    draw.SetBuildEveryFrame(false);
    // The last built frame stays in the list after the switch is turned off. Emptying it by hand
    // makes sure that a command found later could only come from a new build.
    draw.List().Clear();
    tw.Step();
    EXPECT_TRUE(draw.List().Empty());
}

TEST(DrawSystem, AWarmPassOverAHundredRenderersAllocatesNothing) {
    TestWorld tw;
    ASSERT_TRUE(host::Font::Default());
    AddCamera(tw);
    for (int i = 0; i < 100; ++i) {
        // The positions run diagonally from (-2.5, -4.5) to (2.45, 4.41), with every middle on the
        // screen, so nothing is culled.
        const host::Vec3 at{-2.5f + 0.05f * static_cast<float>(i), -4.5f + 0.09f * static_cast<float>(i), 0};
        // Every fourth object is a text, 25 in all. The rest are circles and rounded boxes, and
        // the differing sorting orders force the list to be sorted.
        if (i % 4 == 3) {
            SceneObject* o = tw->CreateObject("T");
            o->SetPosition(at);
            auto* t = o->AddComponent<TextRenderer>();
            t->text = std::to_string(i);
            t->sortingOrder = i % 3;
        } else {
            AddShape(tw, "S", at, i % 2 ? host::ShapeKind::Circle : host::ShapeKind::RoundedBox)->sortingOrder = i % 5;
        }
    }
    Overlay ui(1);
    auto& draw = DrawSystem::Of(tw.world());
    draw.AddContributor(&ui);
    DrawList list;
    // Two builds warm the buffers and whatever the text layout keeps before counting starts.
    draw.Build(list);
    draw.Build(list);
    host::testing::AllocationCounter count;
    draw.Build(list);
    EXPECT_EQ(count.Allocations(), 0u);
    // The hundred renderers and the overlay's rectangle. A pass that allocated nothing because it
    // drew less would fail here.
    EXPECT_EQ(list.Size(), 101u);
    draw.RemoveContributor(&ui);
}

}  // namespace

namespace {

TEST(DrawSystem, AWorldThatDrawsEveryFrameIsDestroyedCleanly) {
    // Held by pointer so that the world can be destroyed at a chosen point inside the test.
    auto tw = std::make_unique<TestWorld>();
    AddCamera(*tw);
    AddShape(*tw, "Box", {}, host::ShapeKind::Rectangle);
    // Puts the draw system among those run each frame, so the world has a link to it that must be
    // undone on the way down.
    DrawSystem::Of(tw->world()).SetBuildEveryFrame(true);
    tw->Step();
    EXPECT_EQ(DrawSystem::Of(tw->world()).List().Size(), 1u);
    tw.reset();  // the service leaves the frame's systems as the world goes
}

}  // namespace
