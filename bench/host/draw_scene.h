// The drawing benchmarks' scene: a camera and 100 renderers spread over the
// screen (60 shapes of the three kinds, 25 sprites, 15 numbers as text), a
// few of them off-screen, each object turned by a ticking component.
// Header-only, so the backend benchmark draws the same scene.
#pragma once

#include <string>

#include "host/core/world.h"
#include "host/draw/camera.h"
#include "host/draw/renderer.h"
#include "host/io/resources.h"

namespace bench {

struct Turn : host::Component {
    void OnTick() override {
        host::Vec3 e = Object().LocalEulerAngles();
        e.z += 30 * GetWorld().DeltaTime();
        Object().SetLocalEulerAngles(e);
    }
};

inline void BuildDrawScene(host::World& world) {
    world.CreateObject("Main Camera")->AddComponent<host::Camera>();
    const auto sprite = host::Resources::LoadSprite("Textures/1");
    for (int i = 0; i < 100; ++i) {
        host::SceneObject* o = world.CreateObject("R" + std::to_string(i));
        // A 10 x 10 grid over x -3.3 .. 3.3 and y -4.5 .. 4.5: the outer columns partly off-screen.
        o->SetPosition({-3.3f + 0.733f * static_cast<float>(i % 10), -4.5f + static_cast<float>(i / 10), 0});
        o->AddComponent<Turn>();
        if (i % 20 < 12) {
            auto* s = o->AddComponent<host::ShapeRenderer>();
            s->shape = static_cast<host::ShapeKind>(i % 3);
            s->SetSize({0.5f, 0.4f});
            s->color = {0.2f + 0.008f * static_cast<float>(i), 0.5f, 0.8f, 1};
            s->sortingOrder = i % 4;
        } else if (i % 20 < 17) {
            auto* p = o->AddComponent<host::SpriteRenderer>();
            p->SetSprite(sprite);
            p->SetSize({0.5f, 0.5f});
            p->sortingOrder = 1;
        } else {
            auto* t = o->AddComponent<host::TextRenderer>();
            t->text = std::to_string(100 * i + 7);
            t->fontSize = 0.3f;
            t->sortingOrder = 5;
        }
    }
}

}  // namespace bench
