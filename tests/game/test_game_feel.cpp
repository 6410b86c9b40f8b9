// The game's feedback on the real start scene: a crush throws a splash in
// the crushed fruit's own juice colour from the hammer, drawn in the scene's
// layer; and the effects change nothing of the game: the same held run with
// effects on and off ends in the same objects, positions, pours and log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/records.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "game/start_scene_fixture.h"
#include "gameplay/cup_control.h"
#include "host/draw/draw_list.h"
#include "host/draw/draw_system.h"
#include "host/fx/particles.h"
#include "host/fx/shake.h"

namespace {

using level_test::kBelowBelt;
using level_test::StartSceneWorld;

// Every object's name, active flag and position, depth first.
void Describe(const host::SceneObject& o, std::ostringstream& out) {
    const host::Vec3 p = o.Position();
    out << o.Name() << (o.ActiveSelf() ? "+" : "-") << p.x << "," << p.y << ";";
    for (const host::SceneObject* c : o.Children()) Describe(*c, out);
}

struct HeldRun {
    std::string objects;
    int pours = 0;
    std::size_t lines = 0;
};

// 12 s of a run held from the start, drawn every frame as a window would.
HeldRun PlayHeld(bool effects) {
    StartSceneWorld w;
    w.Build();
    host::ParticleSystem::Of(w.tw.world()).SetEnabled(effects);
    host::CameraShake::Of(w.tw.world()).SetEnabled(effects);
    host::DrawSystem& draw = host::DrawSystem::Of(w.tw.world());
    host::DrawList list;
    w.PressStart();
    w.tw.PointerDown(kBelowBelt);
    for (int i = 0; i < 60 * 12; ++i) {
        w.tw.Step();
        draw.Build(list);
    }
    HeldRun r;
    std::ostringstream out;
    for (const host::SceneObject* root : w.tw->Roots()) Describe(*root, out);
    r.objects = out.str();
    for (host::SceneObject* c : w.Cups()->Children()) r.pours += c->GetComponent<gameplay::CupControl>()->pourNum;
    r.lines = w.tw.log().lines.size();
    return r;
}

}  // namespace

TEST(GameFeel, ACrushThrowsASplashInTheFruitsJuiceColourFromTheHammer) {
    StartSceneWorld w;
    w.Build();
    host::DrawSystem& draw = host::DrawSystem::Of(w.tw.world());
    std::string crushed;
    const auto listener = fw::CallBack<std::string>::Of([&](const std::string& name) { crushed = name; });
    fw::EventCenter::AddListener(fw::EventCode::PressYes, listener);
    w.PressStart();
    w.tw.PointerDown(kBelowBelt);
    for (int i = 0; i < 60 * 20 && crushed.empty(); ++i) w.tw.Step();
    fw::EventCenter::RemoveListener(fw::EventCode::PressYes, listener);
    ASSERT_FALSE(crushed.empty()) << "no crush in 20 s";
    EXPECT_GT(host::ParticleSystem::Of(w.tw.world()).LiveCount(), 0u);
    EXPECT_FALSE(host::CameraShake::Of(w.tw.world()).AtRest()) << "a strike jolts the view";
    // The juice colour of the crushed fruit, as the object table gives it.
    host::Color juice;
    bool found = false;
    for (const auto& entry : data::ObjectInfoDic::objectInfoInfoDic) {
        if (entry.second.ObjectName != crushed) continue;
        const fw::Colour c = fw::ParseColour(entry.second.ObjectFlowColor);
        juice = {c.r, c.g, c.b, 1};
        found = true;
    }
    ASSERT_TRUE(found) << crushed;
    host::DrawList list;
    draw.Build(list);
    int drops = 0;
    const host::Vec2 hammer = draw.Mapping().ToScreen(w.tw->Find("Hammer")->Position());
    for (const host::DrawCommand& c : list.Commands()) {
        if (c.order != host::ParticleSystem::kWorldOrder || c.layer != host::DrawList::kSceneLayer) continue;
        if (c.color.r != juice.r || c.color.g != juice.g || c.color.b != juice.b) continue;
        ++drops;
        EXPECT_NEAR(c.QuadBounds().x, hammer.x, 300);
        EXPECT_NEAR(c.QuadBounds().y, hammer.y, 300);
    }
    EXPECT_GE(drops, 10);
}

TEST(GameFeel, EffectsOnOrOffTheSameHeldRunEndsTheSame) {
    const HeldRun on = PlayHeld(true);
    const HeldRun off = PlayHeld(false);
    EXPECT_GT(on.pours, 0);
    EXPECT_EQ(on.pours, off.pours);
    EXPECT_EQ(on.lines, off.lines);
    EXPECT_EQ(on.objects, off.objects);
}
