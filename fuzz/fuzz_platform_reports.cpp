// Any bytes as a report from the native side, handed to each report of the
// platform component: reward ("type#status#placeId..."), status, custom
// callback (a JSON object naming "callBackName"), its alias PlatformCallBack,
// and login data. Before each report, callbacks are pending for the fixed
// placements, for the placement the text names, and under the name its JSON
// names. Properties: a report is taken or refused with GameError only; a
// refused report changes nothing and calls nothing; a taken reward report
// calls exactly the named placement's callback once with the parsed type and
// status and forgets it (nothing for statuses 8 and 9); a taken custom report
// calls the named callback once with the whole text; status and login
// reports change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "platform/platform_component.h"
#include "platform/platform_interface.h"

namespace {

using platform::AdCallBack;
using platform::CallBackStatus;
using platform::PlatformComponent;
using platform::TextCallBack;

struct Calls {
    std::vector<std::string> ads;    // "key:type:status"
    std::vector<std::string> texts;  // "name:data"
};

std::set<std::string> Keys(const auto& map) {
    std::set<std::string> keys;
    for (const auto& [k, v] : map) keys.insert(k);
    return keys;
}

AdCallBack AdRecorder(Calls& calls, const std::string& key) {
    return AdCallBack::Of([&calls, key](int type, CallBackStatus s) {
        calls.ads.push_back(key + ":" + std::to_string(type) + ":" + std::to_string(static_cast<int>(s)));
    });
}

TextCallBack TextRecorder(Calls& calls, const std::string& name) {
    return TextCallBack::Of([&calls, name](std::string data) { calls.texts.push_back(name + ":" + data); });
}

// A fresh component with its pending callbacks.
PlatformComponent* Prepare(host::World& world, Calls& calls, const std::vector<std::string>& fields,
                           const std::optional<std::string>& customName) {
    host::SceneObject* obj = world.CreateObject("Platform");
    auto* pc = obj->AddComponent<PlatformComponent>();
    pc->SetPlatform(std::make_unique<platform::PlatformInterface>(pc));
    pc->ShowVideo(AdRecorder(calls, "AD_Video"));
    pc->ShowBanner();
    if (fields.size() >= 3) {
        pc->ShowAd(platform::AdsType::AT_RewardVideo, fields[2], AdRecorder(calls, "AD_" + fields[2]), 0, 0);
    }
    pc->AddCustomCallBack("cb", TextRecorder(calls, "cb"));
    if (customName) pc->AddCustomCallBack(*customName, TextRecorder(calls, *customName));
    return pc;
}

std::optional<std::string> CustomName(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto m = j.find("callBackName");
    if (m == j.end() || !m->is_string()) return std::nullopt;
    return m->get<std::string>();
}

std::optional<int> IntOf(const std::string& s) {
    try {
        return fw::ParseInt(s);
    } catch (const host::GameError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static host::CaptureSink quiet;
    static bool once = [] {
        host::log::AddSink(&quiet);
        return true;
    }();
    (void)once;
    static host::World world;
    world.MakeCurrent();

    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::vector<std::string> fields = fw::SplitAt(text, '#');
    const std::optional<std::string> customName = CustomName(text);

    // The reward report.
    {
        quiet.Clear();
        Calls calls;
        PlatformComponent* pc = Prepare(world, calls, fields, customName);
        const auto before = Keys(pc->CallBacks());
        bool refused = false;
        try {
            pc->OnVideoAdReward(text);
        } catch (const host::GameError&) {
            refused = true;
        }
        const auto after = Keys(pc->CallBacks());
        const std::optional<int> type = fields.size() >= 3 ? IntOf(fields[0]) : std::nullopt;
        const std::optional<int> status = type ? IntOf(fields[1]) : std::nullopt;
        if (refused != !status) std::abort();
        if (refused || *status == 8 || *status == 9) {
            if (before != after || !calls.ads.empty()) std::abort();
        } else {
            const std::string key = "AD_" + fields[2];
            std::set<std::string> expected = before;
            expected.erase(key);
            if (after != expected) std::abort();
            const std::size_t want = before.count(key);
            if (calls.ads.size() != want) std::abort();
            if (want && calls.ads[0] != key + ":" + std::to_string(*type) + ":" + std::to_string(*status)) std::abort();
        }
        if (!calls.texts.empty()) std::abort();
        world.DestroyImmediate(&pc->Object());
    }

    // The status report and the login data: checked, nothing else.
    {
        Calls calls;
        PlatformComponent* pc = Prepare(world, calls, fields, customName);
        const auto before = Keys(pc->CallBacks());
        bool refused = false;
        try {
            pc->AdStatusListen(text);
        } catch (const host::GameError&) {
            refused = true;
        }
        const bool wellFormed = fields.size() >= 6 && IntOf(fields[0]) && IntOf(fields[1]);
        if (refused == wellFormed) std::abort();
        pc->LoginData(text);
        if (Keys(pc->CallBacks()) != before || !calls.ads.empty() || !calls.texts.empty()) std::abort();
        world.DestroyImmediate(&pc->Object());
    }

    // The custom report, under both of its names.
    for (bool alias : {false, true}) {
        Calls calls;
        PlatformComponent* pc = Prepare(world, calls, fields, customName);
        const auto before = Keys(pc->CustomCallBacks());
        const auto adsBefore = Keys(pc->CallBacks());
        bool refused = false;
        try {
            if (alias) {
                pc->PlatformCallBack(text);
            } else {
                pc->DoCustomCallBack(text);
            }
        } catch (const host::GameError&) {
            refused = true;
        }
        const auto after = Keys(pc->CustomCallBacks());
        if (Keys(pc->CallBacks()) != adsBefore || !calls.ads.empty()) std::abort();
        if (refused) {
            if (before != after || !calls.texts.empty()) std::abort();
        } else if (customName) {
            std::set<std::string> expected = before;
            expected.erase(*customName);
            if (after != expected) std::abort();
            if (calls.texts.size() != 1 || calls.texts[0] != *customName + ":" + text) std::abort();
        } else {
            // A name that is a number or boolean: at most one callback, the one under its text.
            if (calls.texts.size() > 1) std::abort();
            if (before.size() - after.size() != calls.texts.size()) std::abort();
        }
        if (customName && refused) std::abort();  // an object naming a text is always taken
        world.DestroyImmediate(&pc->Object());
    }
    world.Step(1.0 / 60);
    return 0;
}
