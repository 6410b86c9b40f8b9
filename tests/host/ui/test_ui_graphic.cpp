// Images: sprites by resource path, native size, aspect fitting, settings;
// and a scale tween on an image replaced by the next.
#include <gtest/gtest.h>

#include "host/anim/tween.h"
#include "host/png_fixture.h"
#include "host/ui/ui_graphic.h"
#include "host/ui_fixture.h"

using host::Image;
using host::Rect;
using host::RectTransform;
using host::SceneObject;
using host::Vec2;
using host::Vec3;
using host::testing::TestWorld;

namespace {

class ImageTest : public ::testing::Test {
protected:
    ImageTest() {
        tw.UseTempAssets();
        tw.Asset("Textures/3.png", png_fixture::Flat(120, 60));
        SceneObject* canvas = ui_fixture::MakeCanvas(tw.world(), "Canvas", 0);
        obj = ui_fixture::Box(canvas, "GearImg", {0, 0}, {100, 100});
        img = obj->GetComponent<Image>();
        rt = obj->GetComponent<RectTransform>();
        tw.Step();
    }
    TestWorld tw;
    SceneObject* obj;
    Image* img;
    RectTransform* rt;
};

TEST_F(ImageTest, SetNativeSizeTakesTheSpritesPixelSize) {
    ASSERT_TRUE(img->SetSprite("Textures/3"));
    img->SetNativeSize();
    tw.Step();
    EXPECT_EQ(rt->Size(), (Vec2{120, 60}));
}

TEST_F(ImageTest, AMissingSpriteLeavesNoPictureAndTheSizeAsItWas) {
    ASSERT_TRUE(img->SetSprite("Textures/3"));
    EXPECT_FALSE(img->SetSprite("Textures/9"));
    EXPECT_EQ(img->sprite, nullptr);
    img->SetNativeSize();
    tw.Step();
    EXPECT_EQ(rt->Size(), (Vec2{100, 100}));
}

TEST_F(ImageTest, PreserveAspectFitsThePictureInsideTheRect) {
    img->SetSprite("Textures/3");
    EXPECT_EQ(img->DrawRect(), rt->LocalRect());
    img->preserveAspect = true;
    EXPECT_EQ(img->DrawRect(), (Rect{{0, 25}, {100, 75}}));  // 2:1 in a 100 x 100 box, pivot at the corner
}

TEST_F(ImageTest, AGearPopReplacesTheRunningTweenOfTheImage) {
    obj->SetLocalScale({2.4f, 2.4f, 2.4f});
    auto first = host::Tweens::ScaleTo(*obj, 1.2f, 0.1f);
    tw.Step(3);
    obj->SetLocalScale({2.4f, 2.4f, 2.4f});  // the next announcement
    auto second = host::Tweens::ScaleTo(*obj, 1.2f, 0.1f);
    EXPECT_FALSE(first.IsRunning());
    tw.Step(5);
    EXPECT_GT(obj->LocalScale().x, 1.2f);  // the second runs its full 0.1 s
    tw.Step(1);
    EXPECT_EQ(obj->LocalScale(), (Vec3{1.2f, 1.2f, 1.2f}));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(rt->Size(), (Vec2{100, 100}));  // layout never touches the scale, nor the scale the size
}

TEST(ImageSettings, ATemplateSetsSpriteColourAspectAndNativeSize) {
    TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("Textures/apple.png", png_fixture::Flat(64, 32));
    SceneObject* o = tw.Instantiate(R"({"name": "ObjImg", "components": [{"type": "RectTransform"},
        {"type": "Image", "settings": {"sprite": {"$resource": "Textures/apple"}, "color": [1, 1, 1, 0.5],
         "preserveAspect": true, "nativeSize": true, "raycastTarget": false}}]})");
    auto* i = o->GetComponent<Image>();
    ASSERT_NE(i->sprite, nullptr);
    EXPECT_TRUE(i->preserveAspect);
    EXPECT_FALSE(i->raycastTarget);
    EXPECT_FLOAT_EQ(i->color.a, 0.5f);
    EXPECT_EQ(RectTransform::Of(*o)->SizeDelta(), (Vec2{64, 32}));
}

// A missing picture is a placeholder (test_renderer.cpp); a refused path
// still fails the setting.
TEST(ImageSettings, ARefusedSpritePathFailsTheSetting) {
    TestWorld tw;
    tw.UseTempAssets();
    EXPECT_THROW(tw.Instantiate(R"({"name": "X", "components": [{"type": "RectTransform"},
        {"type": "Image", "settings": {"sprite": "Textures/../none"}}]})"),
                 std::exception);
}

}  // namespace
