// Level run after level run through the real panels, played by pointer
// events only: every return to the main page leaves the event table and the
// scene exactly as big as the first main page after a run of the same object
// group did (the page lists that group's cards; no listener, panel, piece or
// cup is left behind by a run).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "autoplay/run.h"
#include "data/data_center.h"
#include "framework/event_center.h"
#include "framework/event_code.h"
#include "host/core/world.h"
#include "host/testing/test_world.h"

namespace {

struct Baseline {
    std::size_t objects = 0;
    std::array<std::size_t, 8> listeners{};
    bool operator==(const Baseline& o) const { return objects == o.objects && listeners == o.listeners; }
};

Baseline Measure(host::World& w) {
    Baseline b;
    b.objects = w.ObjectCount();
    for (int code = 0; code < 8; ++code)
        b.listeners[code] = fw::EventCenter::ListenerCount(static_cast<fw::EventCode>(code));
    return b;
}

std::string Describe(const Baseline& b) {
    std::string s = "objects " + std::to_string(b.objects) + ", listeners";
    for (std::size_t n : b.listeners) s += " " + std::to_string(n);
    return s;
}

TEST(Loops, TenLevelRunsInARowLeaveListenersAndObjectsAtTheirBaselines) {
    host::testing::TempDir dir;
    autoplay::AutoplayOptions o;
    o.seed = 11;
    o.levels = 11;  // the run stops on the main page after the last win, before it is measured
    o.assets = JB_AUTOPLAY_ASSETS;
    o.dataDir = dir.path() / "data";
    std::map<std::string, Baseline> firstOfGroup;
    int measured = 0, compared = 0;
    bool onMain = false;
    std::uint64_t since = 0;
    // Measured a few frames after the main page appears: what a run leaves
    // to the end of the frame (popups, pieces, cups) is gone by then.
    o.frameHook = [&](host::World& w, std::uint64_t frame) {
        const bool main = w.Find("MainPagePanel") != nullptr && w.Find("GamePanel") == nullptr;
        if (main && !onMain) since = frame;
        if (main && frame == since + 3) {
            // The first page comes before any advertisement, whose overlay
            // is made once on first use and kept: baselines start after run 1.
            if (++measured == 1) return;
            const std::string group = data::DataCenter::Instance().ObjGrpID;
            const Baseline now = Measure(w);
            auto [it, first] = firstOfGroup.emplace(group, now);
            if (!first) {
                ++compared;
                EXPECT_EQ(now, it->second) << "main page " << measured << " (group " << group << "): " << Describe(now)
                                           << " vs " << Describe(it->second);
            }
        }
        onMain = main;
    };
    const autoplay::AutoplayResult r = autoplay::RunAutoplay(o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(measured, 11) << "a main page before the first run and after each of ten";
    EXPECT_GE(compared, 8);
    EXPECT_EQ(r.errorLines, 0u);
}

}  // namespace
