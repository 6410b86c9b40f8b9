// Layer values and the names of their nodes.
#include <gtest/gtest.h>

#include "ui/ui_layer.h"

namespace {

using My::UI::LayerName;
using My::UI::UILayer;

// Pins each layer's number and the text LayerName gives it, which is also the name of that layer's
// node under the canvas.
TEST(UILayer, ValuesRunFromOneToFive) {
    EXPECT_EQ(static_cast<int>(UILayer::Layer1), 1);
    EXPECT_EQ(static_cast<int>(UILayer::Layer2), 2);
    EXPECT_EQ(static_cast<int>(UILayer::Layer3), 3);
    EXPECT_EQ(static_cast<int>(UILayer::Layer4), 4);
    EXPECT_EQ(static_cast<int>(UILayer::Layer5), 5);
}

TEST(UILayer, EachNameIsTheEnumerationName) {
    EXPECT_EQ(LayerName(UILayer::Layer1), "Layer1");
    EXPECT_EQ(LayerName(UILayer::Layer2), "Layer2");
    EXPECT_EQ(LayerName(UILayer::Layer3), "Layer3");
    EXPECT_EQ(LayerName(UILayer::Layer4), "Layer4");
    EXPECT_EQ(LayerName(UILayer::Layer5), "Layer5");
}

// 0 and 7 lie on either side of the range 1 to 5, and -1 shows that the sign is kept in the
// fallback name.
TEST(UILayer, AValueOutsideTheEnumerationIsNamedByItsNumber) {
    EXPECT_EQ(LayerName(static_cast<UILayer>(0)), "0");
    EXPECT_EQ(LayerName(static_cast<UILayer>(7)), "7");
    EXPECT_EQ(LayerName(static_cast<UILayer>(-1)), "-1");
}

}  // namespace
