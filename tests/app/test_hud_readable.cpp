// The HUD's lines over the open sky - the hammer's gear caption and the line
// under the cup row - read on every level's sky, from the pale morning to the
// dark night: at every point of the sky's upper half, the text stands out
// from the sky or from its own shadow by at least the 4.5 : 1 contrast of
// ordinary reading text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/draw/texture.h"
#include "host/io/resources.h"
#include "host/ui/ui_text.h"
#include "session_fixture.h"
#include "ui/panel/panel_widgets.h"
#include "ui/ui_mgr.h"

namespace {

using session_test::FaceSession;

float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(host::Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
float Contrast(host::Color a, host::Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
// `top` drawn with its alpha over the opaque `under`.
host::Color Over(host::Color top, host::Color under) {
    const float a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}

class HudReadableTest : public FaceSession {};

TEST_F(HudReadableTest, TheGearCaptionAndTheNoteReadOnEverySky) {
    Start();
    ASSERT_TRUE(StepUntil(game::Screen::MainPage));
    session->Step();
    TapAt(view.start.at);
    for (int i = 0; i < 10; ++i) session->Step();
    My::UI::BaseUI* hud = My::UI::UIMgr::Instance().GetPanel("GamePanel");
    ASSERT_NE(hud, nullptr);
    std::vector<std::pair<std::string, const host::Text*>> lines;
    for (const char* name : {"GearCaption", "Note"}) {
        host::SceneObject* o = My::UI::Panel::FindDescendant(hud->Object(), name);
        ASSERT_NE(o, nullptr) << name;
        lines.emplace_back(name, o->GetComponent<host::Text>());
        ASSERT_NE(lines.back().second, nullptr) << name;
    }

    int skies = 0;
    for (const auto& e : std::filesystem::directory_iterator(host::Resources::Root() / "Textures")) {
        const std::string file = e.path().filename().string();
        if (file.rfind("sky_", 0) != 0 || e.path().extension() != ".png") continue;
        ++skies;
        const auto tex = host::Resources::LoadTexture("Textures/" + e.path().stem().string());
        ASSERT_TRUE(tex && !host::IsPlaceholder(*tex)) << file;
        const std::vector<std::uint8_t> px = host::DecodePixels(*tex);
        for (const auto& [name, text] : lines) {
            float worst = 1e9f;
            for (int y = 0; y < tex->height / 2; y += 4) {
                for (int x = 0; x < tex->width; x += 4) {
                    const std::uint8_t* p = px.data() + (static_cast<std::size_t>(y) * tex->width + x) * 4;
                    const host::Color sky{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
                    const host::Color glyph = Over(text->color, sky);
                    const host::Color shadow = Over(text->Shadow(), sky);
                    worst = std::min(worst, std::max(Contrast(glyph, sky), Contrast(glyph, shadow)));
                }
            }
            EXPECT_GE(worst, 4.5f) << name << " over " << file;
        }
    }
    EXPECT_EQ(skies, 5) << "morning, noon, afternoon, sunset and night";
}

}  // namespace
