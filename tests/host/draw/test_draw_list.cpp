// The draw list: painter's order by key, clips recorded per command, shape
// outlines, the stand-in text layout, and a warm list allocating nothing.
#include "host/draw/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/testing/alloc_counter.h"

using host::Color;
using host::DrawCommand;
using host::DrawKind;
using host::DrawList;
using host::DrawRect;
using host::DrawShape;
using host::Vec2;

namespace {

// The x of each command's rectangle, which the tests use as its label.
std::vector<float> Labels(const DrawList& list) {
    // Corners run bottom-left, bottom-right, top-right, top-left, so quad[3] is the top-left one
    // and its x is the x the rectangle was added with.
    std::vector<float> out;
    for (const DrawCommand& c : list.Commands()) out.push_back(c.quad[3].x);
    return out;
}

// Appends five commands out of painter's order, labelled 1 to 5 by their x, over both layers and
// with one tie: 2 and 4 share the key (scene, 5). It clears first, so the allocation test can call
// it again on the same list.
void Fill(DrawList& list) {
    list.Clear();
    list.SetKey(DrawList::kOverlayLayer, 0);
    list.AddRect({1, 0, 10, 10}, Color::White());
    list.SetKey(DrawList::kSceneLayer, 5);
    list.AddRect({2, 0, 10, 10}, Color::White());
    list.SetKey(DrawList::kSceneLayer, -1);
    list.AddEllipse({3, 0, 10, 10}, Color::White());
    list.SetKey(DrawList::kSceneLayer, 5);
    list.AddRoundedRect({4, 0, 10, 10}, 2, Color::White());
    list.SetKey(DrawList::kOverlayLayer, -3);
    list.AddRect({5, 0, 10, 10}, Color::White());
    list.Finish();
}

// A list made without a size gets 1080 x 1920; one made with a size reports a screen that starts
// at (0, 0) and spans that size.
TEST(DrawList, DefaultsToAPortraitLogicalScreen) {
    DrawList list;
    EXPECT_EQ(list.LogicalSize(), (Vec2{1080, 1920}));
    DrawList small({540, 960});
    EXPECT_EQ(small.Screen(), (DrawRect{0, 0, 540, 960}));
}

// The keys sort as scene -1 (3), scene 5 (2, then 4), overlay -3 (5), overlay 0 (1). The overlay's
// -3 still comes after the scene's 5 because the layer is compared first, and the tied 2 and 4
// stay in the order they were added.
TEST(DrawList, FinishPaintsByLayerThenOrderThenAppendSequence) {
    DrawList list;
    Fill(list);
    EXPECT_EQ(Labels(list), (std::vector<float>{3, 2, 4, 5, 1}));
}

// No key is set, so the four commands share the default one and the append sequence alone decides
// their order.
TEST(DrawList, FinishKeepsAnAlreadySortedList) {
    DrawList list;
    for (int i = 0; i < 4; ++i) list.AddRect({static_cast<float>(i), 0, 1, 1}, Color::White());
    list.Finish();
    EXPECT_EQ(Labels(list), (std::vector<float>{0, 1, 2, 3}));
}

// Without the reset, the first command of a new frame would inherit overlay 7 from the last one
// and paint above the scene.
TEST(DrawList, ClearResetsTheKeyToTheScene) {
    DrawList list;
    list.SetKey(DrawList::kOverlayLayer, 7);
    list.Clear();
    list.AddRect({0, 0, 1, 1}, Color::White());
    EXPECT_EQ(list.Commands()[0].layer, DrawList::kSceneLayer);
    EXPECT_EQ(list.Commands()[0].order, 0);
}

// Screen y grows downwards, so the bottom edge is 20 + 40 = 60 and the top edge is 20. QuadBounds
// has to give back the rectangle that went in.
TEST(DrawList, RectanglesKeepTheirCornersBottomLeftFirst) {
    DrawList list;
    list.AddRect({10, 20, 30, 40}, Color::Black());
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Shape);
    EXPECT_EQ(c.shape, DrawShape::Rect);
    EXPECT_EQ(c.quad[0], (Vec2{10, 60}));
    EXPECT_EQ(c.quad[1], (Vec2{40, 60}));
    EXPECT_EQ(c.quad[2], (Vec2{40, 20}));
    EXPECT_EQ(c.quad[3], (Vec2{10, 20}));
    EXPECT_EQ(c.QuadBounds(), (DrawRect{10, 20, 30, 40}));
}

// A command's clip is a one-based index into Clips(), with 0 for no clip, which is why the lookups
// subtract 1. The inner clip spans 50 to 150 and the outer one 0 to 100, so the recorded clip is
// their overlap, 50 to 100 on both axes.
TEST(DrawList, NestedClipsIntersectAndPopRestoresTheOuterOne) {
    DrawList list;
    list.AddRect({0, 0, 1, 1}, Color::White());
    list.PushClip({0, 0, 100, 100});
    list.AddRect({0, 0, 1, 1}, Color::White());
    list.PushClip({50, 50, 100, 100});
    list.AddRect({0, 0, 1, 1}, Color::White());
    list.PopClip();
    list.AddRect({0, 0, 1, 1}, Color::White());
    list.PopClip();
    list.PopClip();  // one too many: ignored
    list.AddRect({0, 0, 1, 1}, Color::White());
    const auto& c = list.Commands();
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].clip, 0u);
    EXPECT_EQ(list.Clips()[c[1].clip - 1], (DrawRect{0, 0, 100, 100}));
    EXPECT_EQ(list.Clips()[c[2].clip - 1], (DrawRect{50, 50, 50, 50}));
    // After the pop the outer clip's own index is used again, so this compares indices and not
    // just equal rectangles.
    EXPECT_EQ(c[3].clip, c[1].clip);
    EXPECT_EQ(c[4].clip, 0u);
}

// The clipped command is added first but painted last. Its clip index travels with it, so the
// scene command that moves in front of it stays unclipped.
TEST(DrawList, ACommandKeepsItsClipThroughSorting) {
    DrawList list;
    list.SetKey(DrawList::kOverlayLayer, 0);
    list.PushClip({0, 0, 10, 10});
    list.AddRect({1, 0, 1, 1}, Color::White());
    list.PopClip();
    list.SetKey(DrawList::kSceneLayer, 0);
    list.AddRect({2, 0, 1, 1}, Color::White());
    list.Finish();
    EXPECT_EQ(Labels(list), (std::vector<float>{2, 1}));
    EXPECT_EQ(list.Commands()[0].clip, 0u);
    EXPECT_EQ(list.Clips()[list.Commands()[1].clip - 1], (DrawRect{0, 0, 10, 10}));
}

// The clip is left open on purpose. Clear must drop both the open clip and the recorded
// rectangles, or the next frame would start out clipped to 10 x 10.
TEST(DrawList, ClearClosesOpenClips) {
    DrawList list;
    list.PushClip({0, 0, 10, 10});
    list.Clear();
    list.AddRect({0, 0, 1, 1}, Color::White());
    EXPECT_EQ(list.Commands()[0].clip, 0u);
    EXPECT_TRUE(list.Clips().empty());
}

// Two points, or a null pointer with a valid count, add no command at all. A valid polygon copies
// its points into the list's shared vertex array, where the command finds them from first over
// count entries.
TEST(DrawList, PolygonsNeedThreePoints) {
    DrawList list;
    const Vec2 pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    list.AddPolygon(pts, 2, Color::White());
    list.AddPolygon(nullptr, 4, Color::White());
    EXPECT_TRUE(list.Empty());
    list.AddPolygon(pts, 4, Color::White());
    ASSERT_EQ(list.Size(), 1u);
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Polygon);
    ASSERT_EQ(c.count, 4u);
    EXPECT_EQ(list.Vertices()[c.first + 2], (Vec2{10, 10}));
}

// The uv rectangle starts at (0.25, 0.5) and is 0.5 wide and high, so u runs from 0.25 to 0.75 and
// v from 0.5 to 1. Since v grows downwards, the bottom corners take v = 1.
TEST(DrawList, SpritesMapTheUvRectangleOntoTheirCorners) {
    DrawList list;
    list.AddSprite(nullptr, {0, 0, 10, 20}, {0.25f, 0.5f, 0.5f, 0.5f}, Color::White());
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Sprite);
    EXPECT_EQ(c.uv[0], (Vec2{0.25f, 1}));     // bottom-left
    EXPECT_EQ(c.uv[2], (Vec2{0.75f, 0.5f}));  // top-right
}

// At size 10 a box is 6 wide, so the second glyph starts at 100 + 6 = 106. The bounds come from
// the layout and not from the glyphs: two boxes make 12 wide and one line is 12 high.
TEST(DrawList, TextGlyphsAreOffsetByTheOrigin) {
    DrawList list;
    host::TextLayout layout;
    host::LayoutBoxes("ab", 10, {}, layout);
    list.AddText(nullptr, 10, Color::White(), {100, 200}, layout);
    const DrawCommand& c = list.Commands()[0];
    EXPECT_EQ(c.kind, DrawKind::Text);
    ASSERT_EQ(c.count, 2u);
    const host::DrawGlyph& b = list.Glyphs()[c.first + 1];
    EXPECT_EQ(b.codepoint, U'b');
    EXPECT_FLOAT_EQ(b.x, 106);
    EXPECT_FLOAT_EQ(b.y, 209);  // baseline: 0.9 em below the top
    EXPECT_EQ(c.QuadBounds(), (DrawRect{100, 200, 12, 12}));
}

// A kept picture appended to a list that already holds commands, glyphs,
// vertices and clips of its own: every index points at the kept picture's
// own data, keys stay, alphas are faded and the sequence continues.
TEST(DrawList, AFadedPictureAppendedKeepsItsOwnClipsGlyphsAndVertices) {
    // The frame is given two glyphs, three vertices and one clip before the append, so an index
    // copied over without its offset would land on the frame's data and fail the checks below.
    host::TextLayout layout;
    host::LayoutBoxes("xy", 10, {}, layout);
    const Vec2 tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    DrawList frame;
    frame.PushClip({0, 0, 50, 50});
    frame.AddText(nullptr, 10, Color::White(), {1, 1}, layout);
    frame.AddPolygon(tri, 3, Color::White());
    frame.PopClip();

    DrawList kept;
    kept.SetKey(DrawList::kOverlayLayer, 4);
    kept.PushClip({100, 100, 20, 20});
    kept.AddText(nullptr, 10, Color{1, 0, 0, 0.5f}, {300, 400}, layout);
    kept.PopClip();
    // The first vertex, (7, 7), occurs nowhere in the frame's triangle, so finding it shows that
    // first was shifted past the frame's vertices.
    const Vec2 quad[4] = {{7, 7}, {8, 7}, {8, 8}, {7, 8}};
    kept.AddPolygon(quad, 4, Color::White());

    frame.AppendFaded(kept, 0.5f);
    ASSERT_EQ(frame.Size(), 4u);
    const DrawCommand& text = frame.Commands()[2];
    EXPECT_EQ(text.layer, DrawList::kOverlayLayer);
    EXPECT_EQ(text.order, 4);
    // The frame already holds sequences 0 and 1. Going on from 2 keeps appended commands behind
    // earlier ones with the same key. The alpha below is 0.5 faded by 0.5.
    EXPECT_EQ(text.sequence, 2u);
    EXPECT_FLOAT_EQ(text.color.a, 0.25f);
    ASSERT_NE(text.clip, 0u);
    EXPECT_EQ(frame.Clips()[text.clip - 1], (DrawRect{100, 100, 20, 20}));
    EXPECT_EQ(frame.Glyphs()[text.first].codepoint, U'x');
    EXPECT_FLOAT_EQ(frame.Glyphs()[text.first].x, 300);
    const DrawCommand& poly = frame.Commands()[3];
    // A clip of 0 means none and must stay 0. Shifted by the frame's clip count like the other
    // indices, it would pick up the frame's 50 x 50 clip.
    EXPECT_EQ(poly.clip, 0u);
    ASSERT_EQ(poly.count, 4u);
    EXPECT_EQ(frame.Vertices()[poly.first], (Vec2{7, 7}));
    EXPECT_EQ(frame.Commands()[0].clip, 1u) << "the frame's own commands are untouched";
}

// --- shapes as polygons --------------------------------------------------------

DrawCommand ShapeIn(DrawShape shape, DrawRect r, float radius = 0) {
    // The command is returned by value because the list that holds it ends with this function. The
    // radius is used for the rounded rectangle only.
    DrawList list;
    if (shape == DrawShape::Rect) list.AddRect(r, Color::White());
    if (shape == DrawShape::Ellipse) list.AddEllipse(r, Color::White());
    if (shape == DrawShape::RoundedRect) list.AddRoundedRect(r, radius, Color::White());
    return list.Commands()[0];
}

// The outline keeps the quad's corner order, so index 0 is the bottom-left and index 2 the
// top-right.
TEST(ShapeOutline, ARectangleIsItsFourCorners) {
    std::vector<Vec2> out;
    host::ShapeOutline(ShapeIn(DrawShape::Rect, {0, 0, 4, 2}), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (Vec2{0, 2}));
    EXPECT_EQ(out[2], (Vec2{4, 0}));
}

// The box is centred on (200, 250) with half sizes 100 and 50. Dividing by those turns the ellipse
// into a unit circle, where each point must be at distance 1.
TEST(ShapeOutline, EllipsePointsLieOnTheEllipseInsideTheBox) {
    std::vector<Vec2> out;
    host::ShapeOutline(ShapeIn(DrawShape::Ellipse, {100, 200, 200, 100}), out);
    ASSERT_GE(out.size(), 12u);
    for (const Vec2& p : out) {
        const float nx = (p.x - 200) / 100, ny = (p.y - 250) / 50;
        EXPECT_NEAR(nx * nx + ny * ny, 1, 1e-3f);
    }
}

// Both calls use the default segment setting, so the extra points come from the larger radius
// alone.
TEST(ShapeOutline, BiggerCirclesGetMoreSegments) {
    std::vector<Vec2> small, big;
    host::ShapeOutline(ShapeIn(DrawShape::Ellipse, {0, 0, 20, 20}), small);
    host::ShapeOutline(ShapeIn(DrawShape::Ellipse, {0, 0, 400, 400}), big);
    EXPECT_GT(big.size(), small.size());
}

TEST(ShapeOutline, RoundedCornersAreCutInsideTheBox) {
    std::vector<Vec2> out;
    host::ShapeOutline(ShapeIn(DrawShape::RoundedRect, {0, 0, 100, 50}, 10), out, 0.5f);  // fine segments
    // Eight points would be just the two ends of each corner's arc. More than that means the arcs
    // themselves are divided.
    ASSERT_GT(out.size(), 8u);
    float minCornerDistance = 1e9f;
    for (const Vec2& p : out) {
        EXPECT_GE(p.x, -1e-3f);
        EXPECT_LE(p.x, 100 + 1e-3f);
        EXPECT_GE(p.y, -1e-3f);
        EXPECT_LE(p.y, 50 + 1e-3f);
        minCornerDistance = std::min(minCornerDistance, std::hypot(p.x, p.y));
    }
    // The top-left corner is rounded off by radius 10: the nearest point is 10 (sqrt 2 - 1) away.
    EXPECT_NEAR(minCornerDistance, 10 * (std::sqrt(2.f) - 1), 0.1f);
}

// A radius of 500 is cut to half the box's side, 10, which makes the rounded square a circle about
// (10, 10).
TEST(ShapeOutline, ARadiusLargerThanTheBoxIsClampedToIt) {
    std::vector<Vec2> out;
    host::ShapeOutline(ShapeIn(DrawShape::RoundedRect, {0, 0, 20, 20}, 500), out);
    for (const Vec2& p : out) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 10), 10, 1e-3f);
}

// --- stand-in layout ----------------------------------------------------------

TEST(LayoutBoxes, BoxesAreSixTenthsOfAnEmOnLinesOfOnePointTwo) {
    host::TextLayout lay;
    host::LayoutBoxes("ab\ncde", 10, {}, lay);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_FLOAT_EQ(lay.width, 18);
    EXPECT_FLOAT_EQ(lay.height, 24);
    ASSERT_EQ(lay.glyphs.size(), 5u);
    EXPECT_FLOAT_EQ(lay.glyphs[2].x, 0);
    EXPECT_FLOAT_EQ(lay.glyphs[2].y, 21);  // second baseline: 9 + 12
}

// The text is 12 wide: centred it starts at (100 - 12) / 2 = 44, and on the right at 88, which
// puts the second glyph at 94. The second call replaces what the first left in the layout.
TEST(LayoutBoxes, LinesAlignInTheBox) {
    host::TextLayout lay;
    host::LayoutBoxes("ab", 10, {.boxWidth = 100, .align = host::TextAlign::Center}, lay);
    EXPECT_FLOAT_EQ(lay.glyphs[0].x, 44);
    host::LayoutBoxes("ab", 10, {.boxWidth = 100, .align = host::TextAlign::Right}, lay);
    EXPECT_FLOAT_EQ(lay.glyphs[1].x, 94);
}

TEST(LayoutBoxes, MalformedBytesBecomeOneBoxEach) {
    host::TextLayout lay;
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The byte 0xFF cannot occur in UTF-8, so it becomes a replacement character and the b
    // after it is still read.
    host::LayoutBoxes(std::string("a\xff") + "b", 10, {}, lay);
    ASSERT_EQ(lay.glyphs.size(), 3u);
    EXPECT_EQ(lay.glyphs[1].codepoint, U'\xFFFD');
}

// --- allocation ---------------------------------------------------------------

TEST(DrawList, AWarmListRebuildsAndSortsWithoutAllocating) {
    DrawList list;
    host::TextLayout lay;
    host::LayoutBoxes("hello", 10, {}, lay);
    // The text is laid out beforehand and the points sit on the stack, so the only storage this
    // frame can need is the list's own.
    auto frame = [&] {
        Fill(list);
        list.PushClip({0, 0, 50, 50});
        const Vec2 pts[3] = {{0, 0}, {1, 0}, {0, 1}};
        list.AddPolygon(pts, 3, Color::White());
        list.AddText(nullptr, 10, Color::White(), {0, 0}, lay);
        list.PopClip();
        list.Finish();
    };
    // The first frame lets the buffers grow. The counter is made after it, so only the two
    // rebuilds are measured.
    frame();
    host::testing::AllocationCounter count;
    frame();
    frame();
    EXPECT_EQ(count.Allocations(), 0u);
}

// The warm frame needed no sorting; later frames that do, one of them a
// command longer, find the sorting buffers already as large as the list's.
TEST(DrawList, AListWarmedInOrderSortsLaterFramesWithoutAllocating) {
    DrawList list;
    auto frame = [&](bool reversed, int n) {
        list.Clear();
        for (int i = 0; i < n; ++i) {
            // Reversed keys run from n down to 1 and put every command out of order; the others
            // run from 0 up and are sorted already.
            list.SetKey(DrawList::kSceneLayer, reversed ? n - i : i);
            list.AddRect({0, 0, 1, 1}, Color::White());
        }
        list.Finish();
    };
    frame(false, 40);
    host::testing::AllocationCounter count;
    frame(true, 40);
    // Sorting buffers sized to the 40 commands seen so far would have to grow here; sized to the
    // list's capacity they do not.
    frame(true, 41);  // one longer: the list's own buffer has room for it
    frame(false, 40);
    EXPECT_EQ(count.Allocations(), 0u);
    // The last frame ran in order from key 0, so a 0 in front shows that nothing of the reversed
    // frames is left.
    EXPECT_EQ(list.Commands().front().order, 0);
}

}  // namespace
