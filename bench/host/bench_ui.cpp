// User-interface costs, each timed side by side with its floor in every
// iteration:
// - hit testing one pointer event over 500 elements on two canvases (the
//   router's walk with its unchanged-layout check) against a flat loop over
//   the same 500 rects already in canvas space, the least any hit test does;
// - laying out a list of 50 cards (7 elements each) after a change against
//   the check that finds nothing changed (what every quiet frame pays).
// Allocations per warm hit test are counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/layout_group.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

namespace {

using Clock = std::chrono::steady_clock;
using host::RectTransform;
using host::SceneObject;

double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

SceneObject* Canvas(host::World& w, const char* name, int order) {
    SceneObject* o = w.CreateObject(name);
    o->AddComponent<RectTransform>();
    o->AddComponent<host::Canvas>()->SetSortOrder(order);
    return o;
}

RectTransform* Element(SceneObject* parent, const std::string& name, host::Vec2 min, host::Vec2 size) {
    SceneObject* o = parent->GetWorld().CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(min);
    return rt;
}

void BM_UiHitTest500(benchmark::State& state) {
    host::testing::TestWorld tw;
    SceneObject* scene = Canvas(tw.world(), "SceneCanvas", 0);
    Element(scene, "TouchArea", {0, 0}, {1080, 1920})->Object().AddComponent<host::Image>();
    SceneObject* ui = Canvas(tw.world(), "Canvas", 1);
    SceneObject* layer = &Element(ui, "Layer3", {0, 0}, {1080, 1920})->Object();
    // A HUD-like grid of 25 x 20 small buttons that do not cover the probe.
    std::vector<host::Rect> flat;
    for (int i = 0; i < 500; ++i) {
        const host::Vec2 at{static_cast<float>(i % 25) * 40.f, 1000.f + static_cast<float>(i / 25) * 40.f};
        RectTransform* rt = Element(layer, "E" + std::to_string(i), at, {30, 30});
        rt->Object().AddComponent<host::Image>();
        flat.push_back({at, at + host::Vec2{30, 30}});
    }
    tw.Step();
    auto& router = host::UiSystem::Of(tw.world()).Router();
    const host::Vec2 probe{540, 300};  // misses the grid: every element is tested
    double hitNs = 0, flatNs = 0;
    std::size_t allocs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host::testing::AllocationCounter counter;
        SceneObject* hit = router.HitTest(tw.world(), probe);
        allocs += counter.Allocations();
        const auto t1 = Clock::now();
        const host::Rect* found = nullptr;
        for (std::size_t i = flat.size(); i-- > 0;) {
            if (flat[i].Contains(probe)) {
                found = &flat[i];
                break;
            }
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(found);
        hitNs += Ns(t0, t1);
        flatNs += Ns(t1, t2);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["hit_ns"] = hitNs / iters;
    state.counters["flat_ns"] = flatNs / iters;
    state.counters["hit_over_flat"] = flatNs > 0 ? hitNs / flatNs : 0;
    state.counters["allocs_per_hit"] = static_cast<double>(allocs) / iters;
}
BENCHMARK(BM_UiHitTest500);

void BM_UiLayoutList50(benchmark::State& state) {
    host::testing::TestWorld tw;
    SceneObject* ui = Canvas(tw.world(), "Canvas", 1);
    RectTransform* view = Element(ui, "Viewport", {0, 200}, {1000, 1400});
    view->Object().AddComponent<host::Image>();
    auto* list = view->Object().AddComponent<host::ScrollRect>();
    SceneObject* content = tw->CreateObject("Content", &view->Object());
    auto* crt = content->AddComponent<RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 0});
    auto* group = content->AddComponent<host::VerticalLayoutGroup>();
    group->SetSpacing(20);
    group->SetFitHeight(true);
    group->SetControlChildWidth(true);
    list->SetContent(crt);
    for (int i = 0; i < 50; ++i) {
        RectTransform* card = Element(content, "ObjGroupGridPanel", {0, 0}, {1000, 240});
        SceneObject* c = &card->Object();
        c->AddComponent<host::Image>();
        Element(c, "ObjImg", {20, 20}, {200, 200})->Object().AddComponent<host::Image>();
        Element(c, "UpgEarnImg", {240, 120}, {80, 80})->Object().AddComponent<host::Image>();
        Element(c, "UpgEarnTex", {240, 120}, {300, 80})->Object().AddComponent<host::Text>()->SetText("1.2k");
        RectTransform* btn = Element(c, "UpgExpeBtn", {640, 60}, {320, 120});
        btn->Object().AddComponent<host::Image>();
        btn->Object().AddComponent<host::Button>();
        RectTransform* label = Element(&btn->Object(), "UpgExpeText", {0, 0}, {0, 0});
        label->SetAnchors({0, 0}, {1, 1});
        label->Object().AddComponent<host::Text>()->SetText("600");
    }
    tw.Step();
    auto& ui_ = host::UiSystem::Of(tw.world());
    double layoutNs = 0, idleNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        group->SetSpacing(20);  // any setting marks the layout dirty: the whole canvas again
        ui_.Refresh();
        const auto t1 = Clock::now();
        ui_.Refresh();  // nothing changed
        const auto t2 = Clock::now();
        layoutNs += Ns(t0, t1);
        idleNs += Ns(t1, t2);
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["layout_ns"] = layoutNs / iters;
    state.counters["unchanged_ns"] = idleNs / iters;
    state.counters["layout_over_unchanged"] = idleNs > 0 ? layoutNs / idleNs : 0;
    state.counters["content_height"] = crt->Size().y;
}
BENCHMARK(BM_UiLayoutList50);

}  // namespace
