// A whole data refresh (both saves and all six tables read, resolved and
// broadcast) against the parse alone that the refresh does of the same texts:
// the tables into the runtime's JSON value tree (data::ParseJson), the saves
// by pugixml with the flags the save reader uses. Run with the shipped tables
// and with tables grown 10x and 100x by copying rows, written in the shipped
// format (one row per line, members in file order). Read the ratio
// Refresh/BareParse at each size; both should grow linearly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/json_tree.h"
#include "data/records.h"
#include "framework/event_center.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/prefs.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

namespace {

namespace fs = std::filesystem;

const char* const kTables[] = {"SceneInfo", "ConveyorInfo", "ObjectInfo", "CupInfo", "GearInfo", "AccountInfo"};
const char* const kKeys[] = {"ScenesID", "ConveyorID", "ObjectID", "CupID", "GearID", "ObjectGroupID"};
const char* const kSaves[] = {"PlayerInfo", "GoodsInfo"};

class DropSink final : public host::LogSink {
public:
    void Write(const host::LogLine&) override {}
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save reader's pugixml flags (file_operate_saves.cpp): comments,
// processing instructions, the document type and the declaration are kept so
// the reader can refuse or preserve them.
constexpr unsigned kSaveParseFlags = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                     pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_fragment;

// One row as the shipped tables write it: {"Name": value, "Name": value}.
std::string RowText(const nlohmann::ordered_json& row) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : row.items()) {
        if (!first) out += ", ";
        first = false;
        out += nlohmann::ordered_json(name).dump() + ": " + value.dump();
    }
    return out + "}";
}

// The shipped tables with every row copied `factor` times under new keys
// (integer keys move up by multiples of 100000, text keys get a suffix); the
// original rows stay, so the saved state still resolves. Written as the
// shipped tables are: "[", one row per line indented by two blanks, "]".
std::string Grow(const std::string& text, const char* key, int factor) {
    const nlohmann::ordered_json rows = nlohmann::ordered_json::parse(text);
    std::string out = "[\n";
    bool first = true;
    for (int copy = 0; copy < factor; ++copy) {
        for (nlohmann::ordered_json row : rows) {
            if (copy > 0) {
                nlohmann::ordered_json& k = row[key];
                if (k.is_number_integer()) {
                    k = k.get<long long>() + 100000LL * copy;
                } else {
                    k = k.get<std::string>() + "_" + std::to_string(copy);
                }
            }
            out += first ? "  " : ",\n  ";
            first = false;
            out += RowText(row);
        }
    }
    return out + "\n]\n";
}

// One asset root per size in a temp folder, and one data directory.
struct Setup {
    fs::path base;
    std::map<int, fs::path> roots;
    std::map<int, std::vector<std::string>> texts;  // six tables then two saves, per size
    DropSink drop;

    Setup() {
        std::string tmpl = (fs::temp_directory_path() / "jb-bench-data-XXXXXX").string();
        base = ::mkdtemp(tmpl.data());
        const fs::path shipped = host::Resources::Root();
        for (int factor : {1, 10, 100}) {
            const fs::path root = base / ("assets" + std::to_string(factor));
            fs::create_directories(root);
            std::vector<std::string>& t = texts[factor];
            for (int i = 0; i < 6; ++i) {
                const std::string text = ReadText(shipped / (std::string(kTables[i]) + ".json"));
                // The writer must reproduce the shipped file, or the grown
                // tables would measure another format.
                if (Grow(text, kKeys[i], 1) != text) {
                    std::fprintf(stderr, "%s.json: the grown tables would not keep its format\n", kTables[i]);
                    std::abort();
                }
                t.push_back(Grow(text, kKeys[i], factor));
                std::ofstream(root / (std::string(kTables[i]) + ".json"), std::ios::binary) << t.back();
            }
            for (const char* s : kSaves) {
                t.push_back(ReadText(shipped / (std::string(s) + ".xml")));
                std::ofstream(root / (std::string(s) + ".xml"), std::ios::binary) << t.back();
            }
            roots[factor] = root;
        }
        host::data_dir::SetOverride(base / "data");
        host::prefs::Reload();
        host::log::AddSink(&drop);
    }
    ~Setup() {
        host::log::RemoveSink(&drop);
        host::data_dir::SetOverride(std::nullopt);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

Setup& Env() {
    static Setup setup;
    return setup;
}

void BM_Refresh(benchmark::State& state) {
    const int factor = static_cast<int>(state.range(0));
    Setup& env = Env();
    host::Resources::SetRoot(env.roots[factor]);
    fs::remove_all(env.base / "data");  // a first run creates the saves from the templates
    data::DataCenter::ResetForTests();
    host::World world;
    data::DataCenter* dc = world.CreateObject("DataCenter")->AddComponent<data::DataCenter>();
    if (data::DataCenter::InstanceOrNull() != dc) {
        state.SkipWithError("the first refresh failed");
        return;
    }
    for (auto _ : state) {
        dc->RefreshAllData();
        benchmark::DoNotOptimize(dc->Gold);
    }
    state.counters["rows"] =
        static_cast<double>(data::ScenesInfoDic::scenesInfoDic.size() + data::ConveyorInfoDic::conveyorInfoDic.size() +
                            data::ObjectInfoDic::objectInfoInfoDic.size() + data::CupInfoDic::cupInfoDic.size() +
                            data::GearInfoDic::gearInfoDic.size() + data::AccountInfoDic::accountInfoDic.size());
    data::DataCenter::ResetForTests();
}

void BM_BareParse(benchmark::State& state) {
    const std::vector<std::string>& t = Env().texts[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i) {
            data::JsonValue doc = data::ParseJson(t[i], kTables[i]);
            benchmark::DoNotOptimize(doc);
        }
        for (int i = 6; i < 8; ++i) {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(t[i].data(), t[i].size(), kSaveParseFlags, pugi::encoding_auto));
        }
    }
}

BENCHMARK(BM_BareParse)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
