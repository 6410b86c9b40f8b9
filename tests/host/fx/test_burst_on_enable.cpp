// Bursts from templates: every time the object switches on it throws its
// burst (and kicks the shake when asked), at its own world position or at a
// screen point; bad settings are refused naming the key.
#include "host/fx/burst_on_enable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/core/catalogue.h"
#include "host/fx/shake.h"
#include "host/testing/test_world.h"

using host::testing::TestWorld;

// The object starts inactive, so loading the template is not itself a switch on and the count
// begins from zero.
TEST(BurstOnEnable, EachSwitchOnThrowsTheBurstAndKicksTheShake) {
    host::RegisterHostComponents();
    TestWorld tw;
    host::SceneObject* o = tw.Instantiate(R"({"name": "Dust", "active": false, "position": [1, 2, 0], "components": [
        {"type": "BurstOnEnable", "settings": {"count": 7, "life": 0.2, "shake": [0.1, 0.2]}}]})");
    auto& fx = host::ParticleSystem::Of(tw.world());
    EXPECT_EQ(fx.LiveCount(), 0u) << "an inactive object throws nothing";
    // Several rounds on one object show that the component fires again after each switch on, not
    // just the first time.
    for (int round = 0; round < 3; ++round) {
        // In round 0 the object is already off; later this makes the next line a real change from
        // off to on.
        o->SetActive(false);
        o->SetActive(true);
        EXPECT_EQ(fx.LiveCount(), 7u) << round;
        EXPECT_FALSE(host::CameraShake::Of(tw.world()).AtRest());
        // 0.25 s outlasts the burst's life of 0.2 and both shake numbers, so the next round's 7
        // holds no leftovers.
        tw.Advance(0.25);
        EXPECT_EQ(fx.LiveCount(), 0u);
        EXPECT_TRUE(host::CameraShake::Of(tw.world()).AtRest());
    }
}

TEST(BurstOnEnable, BadSettingsAreRefusedNamingTheKey) {
    host::RegisterHostComponents();
    TestWorld tw;
    // Each pair is a settings fragment and the key its error must name.
    const char* cases[][2] = {
        {R"("count": -1)", "count"},     {R"("count": 5000)", "count"},   {R"("life": 0)", "life"},
        {R"("shape": "star")", "shape"}, {R"("space": "moon")", "space"}, {R"("color": [1, 0])", "color"},
    };
    for (const auto& c : cases) {
        // The fragment becomes the only setting, so a refusal can only come from it.
        const std::string json =
            std::string(R"({"name": "B", "components": [{"type": "BurstOnEnable", "settings": {)") + c[0] + "}}]}";
        try {
            tw.Instantiate(json);
            ADD_FAILURE() << c[0] << " was taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c[1]), std::string::npos) << e.what();
        }
    }
}
