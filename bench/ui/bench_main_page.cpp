// Opening and closing the main page with its full card list (24 object
// groups, the shipped tables' size), timed side by side in every iteration
// with its floor: the same templates instantiated bare (the panel components
// taken out of them), the cards put under the list's content, the same frames
// stepped and everything destroyed again. What the page adds over the bare
// objects is its own work: listeners, the data center's values, the amount
// texts, the pictures and the list's layout. Heap allocations of both are
// counted per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/records.h"
#include "framework/testing_reset.h"
#include "game/game_panels.h"
#include "host/draw/texture.h"
#include "host/io/resources.h"
#include "host/io/storage.h"
#include "host/io/template.h"
#include "host/testing/alloc_counter.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/panel_registry.h"
#include "ui/ui_mgr.h"

namespace {

using Clock = std::chrono::steady_clock;
// Sets the number of group rows, of group pictures and of bare cards, so both timed paths handle
// the same number of cards. The group ids built from it run from 10 to 33.
constexpr int kGroups = 24;

double Ns(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::nano>(b - a).count(); }

// A failed read becomes an empty string, which the benchmark tests for before it builds a world.
std::string Shipped(const std::string& relative) {
    return host::ReadFile(host::Resources::Root() / relative, host::read_limit::kTemplate).value_or("");
}

// Builds a JSON array as text: 30 level rows for "levels", kGroups object group rows for any other
// kind.
std::string Tables(const char* kind) {
    std::string s = "[";
    for (int i = 0; i < (std::string(kind) == "levels" ? 30 : kGroups); ++i) {
        if (i > 0) s += ",";
        if (std::string(kind) == "levels") {
            // Level rows differ only in ScenesID, 1 to 30. They all name conveyor c1 and cup cupA,
            // the single rows of the conveyor and cup tables set up in the benchmark.
            s += "{\"ScenesID\":" + std::to_string(i + 1) +
                 ",\"ConveyorID\":\"c1\",\"CupIDs\":\"cupA\",\"BackgroundColor\":\"sky\",\"ObjectPut\":\"1,1,1\","
                 "\"GapPut\":\"1,1,2\",\"CreateInterval\":\"0.5\",\"CupWaterColor\":\"1,2,3,4\","
                 "\"ObjectPutSum\":1,\"FixedBonus\":10}";
        } else {
            // The picture assets are named by the same 10 + i, so each row's texture has its file;
            // change both together.
            const std::string id = std::to_string(10 + i);
            // The amounts grow with i, so the cards show different texts: row i = 2 unlocks at
            // 1000 + 2468 = 3468, upgrades at 170 + 194 = 364 and earns 7.
            s += "{\"ObjectGroupID\":" + id + ",\"ObjectGroupTexture\":\"group_" + id +
                 "\",\"UnClockExpend\":" + std::to_string(1000 + 1234 * i) +
                 ",\"UpgradeExpend\":" + std::to_string(170 + 97 * i) + ",\"UnClockEarning\":" + std::to_string(5 + i) +
                 ",\"UpgradeEarning\":" + std::to_string(5 + i) + ",\"MaxUpgrade\":10}";
        }
    }
    return s + "]";
}

// The template without the component entries of `type`.
host::Template Bare(const std::string& text, const char* path, const char* type) {
    host::Template t = host::ParseTemplate(text, path);
    auto& comps = t.root.components;
    // Erasing yields the entry after the removed one, so the iterator advances only past entries
    // that are kept. Only the root's components are searched; those of child objects stay.
    for (auto it = comps.begin(); it != comps.end();) it = it->type == type ? comps.erase(it) : it + 1;
    return t;
}

void BM_MainPageOpenClose(benchmark::State& state) {
    const std::string canvas = Shipped("UI/Canvas.tpl.json");
    const std::string page = Shipped("UI/MainPagePanel.tpl.json");
    const std::string card = Shipped("UI/ObjGroupGridPanel.tpl.json");
    // A card picture of the group pictures' size (the game draws the shipped ones).
    const std::string picture = host::EncodePng(120, 120, std::vector<std::uint8_t>(120 * 120 * 4, 255));
    if (page.empty() || card.empty() || picture.empty()) {
        // SkipWithError only marks the run as failed and does not leave the function, hence the
        // return.
        state.SkipWithError("the shipped templates are not found (set JUICEBELT_ASSETS)");
        return;
    }
    // The library may call this function several times while it settles on an iteration count; the
    // static initializer registers the resets once per process.
    static const bool resets = [] {
        host::testing::AddReset(fw::ResetForTests);
        host::testing::AddReset(My::UI::UIMgr::ResetForTests);
        host::testing::AddReset(data::DataCenter::ResetForTests);
        host::testing::AddReset(data::ClearAllHolders);
        host::testing::AddReset(platform::GameEntry::ResetForTests);
        return true;
    }();
    (void)resets;
    host::testing::TestWorld tw;
    tw.Asset("UI/Canvas.tpl.json", canvas);
    tw.Asset("UI/MainPagePanel.tpl.json", page);
    tw.Asset("UI/ObjGroupGridPanel.tpl.json", card);
    for (int i = 0; i < kGroups; ++i) tw.Asset("Textures/group_" + std::to_string(10 + i) + ".png", picture);
    tw.Asset("SceneInfo.json", Tables("levels"));
    tw.Asset("AccountInfo.json", Tables("groups"));
    tw.Asset("ConveyorInfo.json",
             R"([{"ConveyorID": "c1", "ConveyorName": "belt", "ConveyorSpeed": 1.5, "ConveyorStyle": "wood"}])");
    tw.Asset("ObjectInfo.json", R"([{"ObjectID": 1, "ObjectName": "apple", "ObjectFlowColor": "200,0,0,255",
                                    "ObjectOutPut": 3, "ObjectInterval": 0.5}])");
    tw.Asset("CupInfo.json",
             R"([{"CupID": "cupA", "CupModelType": "small", "CupMaxCapacity": 12, "CupPassCapacity": 9}])");
    tw.Asset("GearInfo.json", R"([{"GearID": 1, "GearValue": "1,1,1,1", "GearChangeTime": "0.5,1"}])");
    tw.Asset("PlayerInfo.xml",
             "<PlayerInfo><Player ID=\"1\"><PlayerLevel>1</PlayerLevel><PlayerGold>123456</PlayerGold>"
             "<PlayerMachineID>1</PlayerMachineID><PlayerObjectGroupID>10</PlayerObjectGroupID>"
             "<PlayerUpgradeNum>3</PlayerUpgradeNum></Player></PlayerInfo>");
    tw.Asset("GoodsInfo.xml",
             "<GoodsInfo><Goods ID=\"1\"><GoodsName>Mallet</GoodsName><GoodsValue>1,2,3</GoodsValue>"
             "<GoodsPrice>0</GoodsPrice><GoodsClock>False</GoodsClock></Goods></GoodsInfo>");
    game::RegisterGamePanels();
    tw->CreateObject("DataCenter")->AddComponent<data::DataCenter>();
    host::SceneObject* entry = tw->CreateObject("GameEntry");
    tw->CreateObject("Platform", entry)->AddComponent<platform::PlatformComponent>();
    entry->AddComponent<platform::GameEntry>();
    My::UI::UIMgr& ui = My::UI::UIMgr::Instance();
    ui.InitUI();
    // The bare page goes under the layer child that bears the name of the layer given to OpenUI.
    host::SceneObject* layer = ui.UIRoot()->FindChild("Layer2");
    // Parsed and stripped once, outside the loop, so the bare path's time holds no template
    // parsing.
    const host::Template barePage = Bare(page, "UI/MainPagePanel", "MainPagePanel");
    const host::Template bareCard = Bare(card, "UI/ObjGroupGridPanel", "ObjGroupGridPanel");

    // Warm the caches (templates, pictures, the font) on both paths.
    ui.OpenUI("MainPagePanel", My::UI::kNoArg, My::UI::UILayer::Layer2);
    tw.Step(2);
    ui.CloseUI("MainPagePanel", true);
    tw.Step();

    // Sums over all iterations, divided by their number at the end.
    double pageNs = 0, bareNs = 0;
    std::size_t pageAllocs = 0, bareAllocs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        host::testing::AllocationCounter pageCount;
        ui.OpenUI("MainPagePanel", My::UI::kNoArg, My::UI::UILayer::Layer2);
        tw.Step(2);  // the page's first frame builds the list, the cards' first frame shows them
        ui.CloseUI("MainPagePanel", true);
        tw.Step();
        // Read before the bare path starts, because this counter lives until the end of the
        // iteration.
        pageAllocs += pageCount.Allocations();
        // One clock reading ends the page's share and begins the bare one, so no time falls
        // between them.
        const auto t1 = Clock::now();
        host::testing::AllocationCounter bareCount;
        host::SceneObject* p = tw->Instantiate(barePage, layer);
        host::SceneObject* content = p->FindChild("ActSV/Content");
        // The cards hang below the page object, so destroying that one object removes them too.
        for (int i = 0; i < kGroups; ++i) tw->Instantiate(bareCard, content);
        // Two steps here and one after the destroy mirror the page path. Keep the step counts
        // equal, or the ratio compares different numbers of frames.
        tw.Step(2);
        tw->Destroy(p);
        tw.Step();
        bareAllocs += bareCount.Allocations();
        const auto t2 = Clock::now();
        pageNs += Ns(t0, t1);
        bareNs += Ns(t1, t2);
    }
    const double iters = static_cast<double>(state.iterations());
    // Nanoseconds per iteration, then microseconds: 5,000,000 ns over 10 iterations gives 500.
    state.counters["page_us"] = pageNs / iters / 1000;
    state.counters["bare_us"] = bareNs / iters / 1000;
    // The iteration count cancels out, so the sums are divided directly; 0 stands for no measured
    // bare time.
    state.counters["page_over_bare"] = bareNs > 0 ? pageNs / bareNs : 0;
    state.counters["page_allocs"] = static_cast<double>(pageAllocs) / iters;
    state.counters["bare_allocs"] = static_cast<double>(bareAllocs) / iters;
}
// The library's own time column covers both paths together; the counters split it.
BENCHMARK(BM_MainPageOpenClose)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
