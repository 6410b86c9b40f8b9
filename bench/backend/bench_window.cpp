// Window frame time: one fixed step, the draw list built and painted with
// SDL's software renderer into a real window, and present - against painting
// the same list offscreen at the same size, side by side in every iteration.
// Percentiles (p50, p99) of both. Needs an X server: run it under
// `xvfb-run -a -s "-screen 0 1280x1024x24"`; skipped without a display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "backend/offscreen.h"
#include "backend/window.h"
#include "host/draw_scene.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A HUD-like canvas over the scene: a bar, three buttons with labels.
void AddHud(host::World& world) {
    host::SceneObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<host::RectTransform>();
    canvas->AddComponent<host::Canvas>();
    for (int i = 0; i < 3; ++i) {
        host::SceneObject* b = world.CreateObject("Btn", canvas);
        auto* rt = b->AddComponent<host::RectTransform>();
        rt->SetSizeDelta({300, 120});
        rt->SetAnchoredPosition({-350.f + 350.f * static_cast<float>(i), 800});
        b->AddComponent<host::Image>()->color = host::Color{0.9f, 0.6f, 0.2f, 1};
        host::SceneObject* label = world.CreateObject("Label", b);
        auto* lrt = label->AddComponent<host::RectTransform>();
        lrt->SetAnchors({0, 0}, {1, 1});
        lrt->SetSizeDelta({0, 0});
        auto* text = label->AddComponent<host::Text>();
        text->SetText("Gold 1.2k");
        text->SetAlignment(host::TextAlign::Center);
        text->SetVerticalAlignment(host::VerticalAlign::Middle);
    }
}

void BM_WindowFrameVsOffscreen(benchmark::State& state) {
    if (!backend::DisplayAvailable()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    host::World world;
    bench::BuildDrawScene(world);
    AddHud(world);
    backend::WindowOptions options;
    options.software = true;
    options.vsync = false;
    std::unique_ptr<backend::Window> window;
    try {
        window = std::make_unique<backend::Window>(world, options);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    window->StepFrames(1);  // warm: textures decoded, glyphs rendered
    backend::OffscreenRenderer shot(window->OutputWidth(), window->OutputHeight());
    shot.Draw(window->List());
    std::vector<double> frameUs, offscreenUs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        window->StepFrames(1);
        const auto t1 = Clock::now();
        shot.Draw(window->List());
        const auto t2 = Clock::now();
        frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        offscreenUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double p50 = Percentile(frameUs, 0.5), p99 = Percentile(frameUs, 0.99);
    const double o50 = Percentile(offscreenUs, 0.5), o99 = Percentile(offscreenUs, 0.99);
    state.counters["frame_p50_us"] = p50;
    state.counters["frame_p99_us"] = p99;
    state.counters["offscreen_p50_us"] = o50;
    state.counters["offscreen_p99_us"] = o99;
    state.counters["frame_over_offscreen_p50"] = o50 > 0 ? p50 / o50 : 0;
    state.counters["commands"] = static_cast<double>(window->List().Size());
}
BENCHMARK(BM_WindowFrameVsOffscreen)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
