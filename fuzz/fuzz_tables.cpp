// Any bytes as the text of each of the six tables: the loader either fills
// the table (one row per array element, unique keys) or raises GameError.
// Nothing else may happen: no crash, no sanitizer report, no other exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/file_operate.h"
#include "host/core/error.h"

namespace {

template <typename R>
void CheckUnique(const data::OrderedDict<R>& dict) {
    std::size_t n = 0;
    for (const auto& [key, row] : dict) {
        if (dict.Find(key) != &row) std::abort();  // a key listed twice
        ++n;
    }
    if (n != dict.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    using data::Table;
    for (Table t : {Table::Scenes, Table::Conveyor, Table::Object, Table::Cup, Table::Gear, Table::Account}) {
        try {
            data::FileOperate::ReloadTableFromText(t, text);
        } catch (const host::GameError&) {
        }
    }
    CheckUnique(data::ScenesInfoDic::scenesInfoDic);
    CheckUnique(data::ConveyorInfoDic::conveyorInfoDic);
    CheckUnique(data::ObjectInfoDic::objectInfoInfoDic);
    CheckUnique(data::CupInfoDic::cupInfoDic);
    CheckUnique(data::GearInfoDic::gearInfoDic);
    CheckUnique(data::AccountInfoDic::accountInfoDic);
    // A text that parses must parse the same way twice (no hidden state).
    try {
        const data::JsonValue a = data::ParseJson(text, "fuzz");
        const data::JsonValue b = data::ParseJson(text, "fuzz");
        if (a.Items().size() != b.Items().size() || a.Members().size() != b.Members().size() || a.type() != b.type() ||
            a.AsString() != b.AsString())
            std::abort();
    } catch (const host::GameError&) {
    }
    return 0;
}
