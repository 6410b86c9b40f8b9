// A panel's entrance: it starts smaller, grows with a small overshoot, and
// ends on exactly the pose a hard cut gives - every object of the tree at
// the same world position and scale as the same tree without the entrance;
// each time it opens again it enters again.
#include "host/anim/pop_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/catalogue.h"
#include "host/testing/test_world.h"

using host::testing::TestWorld;

namespace {

std::string Tree(bool popIn) {
    return std::string(R"({"name": "Popup", "children": [{"name": "Box", "position": [0.5, -1, 0],
        "scale": [2, 2, 2], "components": [)") +
           (popIn ? R"({"type": "PopInOnEnable", "settings": {"from": 0.8, "seconds": 0.2}})" : "") +
           R"(], "children": [{"name": "Button", "position": [1, 0.25, 0]},
                              {"name": "Label", "position": [-0.75, 0.5, 0]}]}]})";
}

struct Pose {
    host::Vec3 position, scale;
};

void Collect(const host::SceneObject& o, std::vector<Pose>& out) {
    out.push_back({o.Position(), o.LossyScale()});
    for (const host::SceneObject* c : o.Children()) Collect(*c, out);
}

}  // namespace

TEST(PopInOnEnable, ItEndsExactlyWhereTheHardCutIsAndEntersAgainOnEachOpening) {
    host::RegisterHostComponents();
    TestWorld tw;
    host::SceneObject* cut = tw.Instantiate(Tree(false));
    host::SceneObject* pop = tw.Instantiate(Tree(true));
    host::SceneObject* box = pop->FindChild("Box");
    for (int opening = 0; opening < 2; ++opening) {
        tw.Step();
        EXPECT_LT(box->LocalScale().x, 2.f) << "it starts smaller";
        float largest = 0;
        for (int i = 0; i < 14; ++i) {
            tw.Step();
            largest = std::max(largest, box->LocalScale().x);
        }
        EXPECT_GT(largest, 2.f) << "OutBack overshoots a little";
        tw.Advance(0.1);
        std::vector<Pose> a, b;
        Collect(*cut, a);
        Collect(*pop, b);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].position, b[i].position) << i;
            EXPECT_EQ(a[i].scale, b[i].scale) << i;
        }
        pop->SetActive(false);
        pop->SetActive(true);
    }
}
