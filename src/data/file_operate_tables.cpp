// The six configuration tables: text asset -> JSON tree -> ordered holder.
// A row's members are taken by the record's field names in declared order;
// strings are moved out of the tree, numbers stored as their decimal text;
// numbers that feed integer arithmetic or gold are range-checked as they load.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/file_operate.h"
#include "data/text_asset.h"
#include "framework/value_forms.h"
#include "host/core/error.h"

namespace data {

namespace {

// Loads the configuration tables into process-wide dictionaries, and can also look up a single row
// without touching them. Each Get method reads and parses its asset through JsonDataRead, then
// hands the tree to Reload, which pairs the table with its field list, key member and holder and
// lets FillTable do the work. Parsing finishes before the holder is cleared, so malformed JSON
// leaves the old rows standing, while a missing asset or a bad row is found after the clear.
// JsonObjectRead works on its own freshly parsed tree and returns a row from it.
const Field<ScenesInfo> kScenesFields[] = {
    {"ScenesID", &ScenesInfo::ScenesID},
    {"ConveyorID", &ScenesInfo::ConveyorID},
    {"CupIDs", &ScenesInfo::CupIDs},
    {"BackgroundColor", &ScenesInfo::BackgroundColor},
    {"ObjectPut", &ScenesInfo::ObjectPut},
    {"GapPut", &ScenesInfo::GapPut},
    {"CreateInterval", &ScenesInfo::CreateInterval},
    {"CupWaterColor", &ScenesInfo::CupWaterColor},
    {"ObjectPutSum", &ScenesInfo::ObjectPutSum},
    {"FixedBonus", &ScenesInfo::FixedBonus},
};
const Field<ConveyorInfo> kConveyorFields[] = {
    {"ConveyorID", &ConveyorInfo::ConveyorID},
    {"ConveyorName", &ConveyorInfo::ConveyorName},
    {"ConveyorSpeed", &ConveyorInfo::ConveyorSpeed},
    {"ConveyorStyle", &ConveyorInfo::ConveyorStyle},
};
const Field<ObjectInfo> kObjectFields[] = {
    {"ObjectID", &ObjectInfo::ObjectID},
    {"ObjectName", &ObjectInfo::ObjectName},
    {"ObjectFlowColor", &ObjectInfo::ObjectFlowColor},
    {"ObjectOutPut", &ObjectInfo::ObjectOutPut},
    {"ObjectInterval", &ObjectInfo::ObjectInterval},
};
const Field<CupInfo> kCupFields[] = {
    {"CupID", &CupInfo::CupID},
    {"CupModelType", &CupInfo::CupModelType},
    {"CupMaxCapacity", &CupInfo::CupMaxCapacity},
    {"CupPassCapacity", &CupInfo::CupPassCapacity},
};
const Field<GearInfo> kGearFields[] = {
    {"GearID", &GearInfo::GearID},
    {"GearValue", &GearInfo::GearValue},
    {"GearChangeTime", &GearInfo::GearChangeTime},
};
const Field<AccountInfo> kAccountFields[] = {
    {"ObjectGroupID", &AccountInfo::ObjectGroupID},   {"ObjectGroupTexture", &AccountInfo::ObjectGroupTexture},
    {"UnClockExpend", &AccountInfo::UnClockExpend},   {"UpgradeExpend", &AccountInfo::UpgradeExpend},
    {"UnClockEarning", &AccountInfo::UnClockEarning}, {"UpgradeEarning", &AccountInfo::UpgradeEarning},
    {"MaxUpgrade", &AccountInfo::MaxUpgrade},
};

// Ranges of the numbers a table feeds into integer arithmetic, into gold and
// into the belt's and hammer's motion, checked when a table loads so that no
// later sum or product can overflow (a conveyor speed of 1e30 overflowed the
// animator's frame count, a fixed bonus of 2147483647 wrapped the gold
// negative). The bounds sit far above the shipped values. Lists are checked
// item by item. A value that is no number at all is left to the error line
// of the code that reads it.
enum class Kind { Int, Float };
struct Limit {
    const char* asset;
    const char* field;
    Kind kind;
    double min, max;
};
constexpr Limit kLimits[] = {
    {"SceneInfo", "ObjectPut", Kind::Int, 0, 10000},
    {"SceneInfo", "GapPut", Kind::Int, 0, 10000},
    {"SceneInfo", "CreateInterval", Kind::Float, 0, 60},
    {"SceneInfo", "CupWaterColor", Kind::Int, 0, 255},
    {"SceneInfo", "ObjectPutSum", Kind::Int, 0, 1000},
    {"SceneInfo", "FixedBonus", Kind::Int, 0, 1000000},
    {"ConveyorInfo", "ConveyorSpeed", Kind::Float, 0, 100},
    {"ObjectInfo", "ObjectFlowColor", Kind::Int, 0, 255},
    {"ObjectInfo", "ObjectOutPut", Kind::Int, 0, 10000},
    {"ObjectInfo", "ObjectInterval", Kind::Float, 0, 60},
    {"CupInfo", "CupMaxCapacity", Kind::Int, 1, 1000000},
    {"CupInfo", "CupPassCapacity", Kind::Int, 1, 1000000},
    // The hammer takes a factor or a time of 0 or below as "none".
    {"GearInfo", "GearValue", Kind::Float, -100, 100},
    {"GearInfo", "GearChangeTime", Kind::Float, -3600, 3600},
    // Prices are compared with the gold and taken only when affordable, so
    // any 32-bit price is safe.
    {"AccountInfo", "UnClockExpend", Kind::Int, 0, 2147483647},
    {"AccountInfo", "UpgradeExpend", Kind::Int, 0, 2147483647},
    {"AccountInfo", "UnClockEarning", Kind::Int, 0, 1000000},
    {"AccountInfo", "UpgradeEarning", Kind::Int, 0, 1000000},
    {"AccountInfo", "MaxUpgrade", Kind::Int, 1, 1000},
};
// Products the game forms from one row: an upgrade's price and earning are
// the table's step times the upgrade number (at most MaxUpgrade), and a win
// pays the earning for every piece left (at most ObjectPutSum, so with the
// fixed bonus a win stays below 2^31 / 2).
struct ProductLimit {
    const char* asset;
    const char* a;
    const char* b;
    double max;
};
constexpr ProductLimit kProductLimits[] = {
    {"AccountInfo", "UpgradeExpend", "MaxUpgrade", 2147483647},
    {"AccountInfo", "UpgradeEarning", "MaxUpgrade", 1000000},
};

[[noreturn]] void FieldError(const char* asset, const std::string& key, const char* field, const std::string& what) {
    throw host::GameError("Table \"" + std::string(asset) + "\", row " + fw::Quoted(key) + ", field \"" + field +
                          "\": " + what);
}

std::string NumberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// The field's numbers (one, or a comma list), or nothing when it is no number.
std::optional<std::vector<double>> Numbers(const std::string& text, Kind kind) {
    try {
        std::vector<double> out;
        if (kind == Kind::Int) {
            for (std::int32_t v : fw::ParseIntList(text)) out.push_back(v);
        } else {
            for (float v : fw::ParseFloatList(text)) out.push_back(v);
        }
        return out;
    } catch (const host::GameError&) {
        return std::nullopt;
    }
}

template <typename R, std::size_t N>
const std::string* FieldText(const Field<R> (&fields)[N], const R& record, const char* name) {
    for (const Field<R>& f : fields) {
        if (std::strcmp(f.name, name) == 0) return &(record.*f.member);
    }
    return nullptr;
}

template <typename R, std::size_t N>
void CheckRanges(const char* asset, const Field<R> (&fields)[N], const R& record, const std::string& key) {
    for (const Limit& l : kLimits) {
        if (std::strcmp(l.asset, asset) != 0) continue;
        const std::string* text = FieldText(fields, record, l.field);
        if (text == nullptr) continue;
        const std::optional<std::vector<double>> values = Numbers(*text, l.kind);
        if (!values) continue;
        for (double v : *values) {
            if (!(v >= l.min && v <= l.max)) {
                FieldError(asset, key, l.field,
                           fw::Quoted(*text) + " is out of range " + NumberText(l.min) + ".." + NumberText(l.max));
            }
        }
    }
    for (const ProductLimit& p : kProductLimits) {
        if (std::strcmp(p.asset, asset) != 0) continue;
        const std::string* a = FieldText(fields, record, p.a);
        const std::string* b = FieldText(fields, record, p.b);
        if (a == nullptr || b == nullptr) continue;
        const auto va = Numbers(*a, Kind::Int), vb = Numbers(*b, Kind::Int);
        if (!va || !vb || va->size() != 1 || vb->size() != 1) continue;
        if (va->front() * vb->front() > p.max) {
            FieldError(asset, key, p.a,
                       fw::Quoted(*a) + " times " + p.b + " " + fw::Quoted(*b) + " is above " + NumberText(p.max));
        }
    }
}

// Positions count from zero, so the first row is position 0. Being noreturn, it lets FillTable use
// a pointer straight after its null check.
[[noreturn]] void RowError(const char* asset, std::size_t pos, const std::string& what) {
    throw host::GameError("Table \"" + std::string(asset) + "\", row at position " + std::to_string(pos) + ": " + what);
}

// Steps 2 and 3 of a reload: clear, then add the rows one by one.
template <typename R, std::size_t N>
void FillTable(const char* asset, const Field<R> (&fields)[N], std::string R::*key, OrderedDict<R>& dict,
               std::optional<JsonValue> root) {
    dict.clear();
    if (!root) throw host::GameError("Table \"" + std::string(asset) + "\" is missing: no such text asset");
    if (!root->IsArray()) throw host::GameError("Table \"" + std::string(asset) + "\": the root is not an array");
    dict.reserve(root->Items().size());
    for (std::size_t pos = 0; pos < root->Items().size(); ++pos) {
        JsonValue& row = root->Items()[pos];
        if (!row.IsObject()) RowError(asset, pos, "not an object");
        R record;
        for (const Field<R>& f : fields) {
            JsonValue* v = row.Find(f.name);
            if (v == nullptr) RowError(asset, pos, "member \"" + std::string(f.name) + "\" is missing");
            if (v->IsNull()) RowError(asset, pos, "member \"" + std::string(f.name) + "\" is null");
            if (!v->IsString() && !v->IsNumber()) {
                RowError(asset, pos, "member \"" + std::string(f.name) + "\" is not a string or a number");
            }
            record.*f.member = v->IsNumber() ? TableText(*v) : v->TakeString();
        }
        std::string k = record.*key;
        if (dict.Contains(k)) RowError(asset, pos, "duplicate key \"" + k + "\"");
        CheckRanges(asset, fields, record, k);
        dict.TryAdd(std::move(k), std::move(record));
    }
}

const char* AssetOf(Table t) {
    switch (t) {
        case Table::Scenes: return "SceneInfo";
        case Table::Conveyor: return "ConveyorInfo";
        case Table::Object: return "ObjectInfo";
        case Table::Cup: return "CupInfo";
        case Table::Gear: return "GearInfo";
        case Table::Account: return "AccountInfo";
    }
    // Reached only if t holds none of the listed values. A new table needs a case here and in
    // Reload.
    return "";
}

// Each case instantiates FillTable for its own record type, which is why the choice is a switch
// and not a lookup. An empty root is passed on, so FillTable clears the table and then raises the
// missing-asset error.
void Reload(Table t, std::optional<JsonValue> root) {
    const char* asset = AssetOf(t);
    switch (t) {
        case Table::Scenes:
            FillTable(asset, kScenesFields, &ScenesInfo::ScenesID, ScenesInfoDic::scenesInfoDic, std::move(root));
            break;
        case Table::Conveyor:
            FillTable(asset, kConveyorFields, &ConveyorInfo::ConveyorID, ConveyorInfoDic::conveyorInfoDic,
                      std::move(root));
            break;
        case Table::Object:
            FillTable(asset, kObjectFields, &ObjectInfo::ObjectID, ObjectInfoDic::objectInfoInfoDic, std::move(root));
            break;
        case Table::Cup: FillTable(asset, kCupFields, &CupInfo::CupID, CupInfoDic::cupInfoDic, std::move(root)); break;
        case Table::Gear:
            FillTable(asset, kGearFields, &GearInfo::GearID, GearInfoDic::gearInfoDic, std::move(root));
            break;
        case Table::Account:
            FillTable(asset, kAccountFields, &AccountInfo::ObjectGroupID, AccountInfoDic::accountInfoDic,
                      std::move(root));
            break;
    }
}

}  // namespace

// An empty result means the asset could not be loaded; text that isn't valid JSON raises an error
// from ParseJson instead.
std::optional<JsonValue> FileOperate::JsonDataRead(const std::string& fileName) {
    const std::optional<std::string> text = LoadTextAsset(fileName);
    if (!text) return std::nullopt;
    return ParseJson(*text, fileName);
}

// Scans from the start and returns the first match, so later duplicates are never seen. An empty
// result covers both a missing asset and no matching row.
std::optional<JsonValue> FileOperate::JsonObjectRead(const std::string& fileName, const std::string& objectIdKey,
                                                     const std::string& objectIdValue) {
    std::optional<JsonValue> root = JsonDataRead(fileName);
    if (!root) return std::nullopt;
    if (!root->IsArray()) throw host::GameError("Table \"" + fileName + "\": the root is not an array");
    for (std::size_t pos = 0; pos < root->Items().size(); ++pos) {
        JsonValue& row = root->Items()[pos];
        // Unlike FillTable, this search passes over rows that are not objects, or whose key is
        // absent or of another type, without an error.
        if (!row.IsObject()) continue;
        const JsonValue* v = row.Find(objectIdKey);
        // The comparison uses the normalised text: a number written 3.0 matches "3" but not "3.0",
        // while a string matches only its exact text. The row is moved out, sparing a copy of its
        // subtree, since root ends with this call.
        if (v != nullptr && (v->IsString() || v->IsNumber()) && TableText(*v) == objectIdValue) return std::move(row);
    }
    return std::nullopt;
}

void FileOperate::ReloadTableFromText(Table table, const std::optional<std::string>& text) {
    // The parse comes first: text that is not JSON leaves the table as it was.
    std::optional<JsonValue> root;
    // Without text, root stays empty and Reload treats the table as a missing asset: it is cleared
    // and an error raised.
    if (text) root = ParseJson(*text, AssetOf(table));
    Reload(table, std::move(root));
}

// The argument is evaluated before Reload's body runs, so a parse error here leaves the current
// rows in place.
void FileOperate::GetScenesInfo() { Reload(Table::Scenes, JsonDataRead(AssetOf(Table::Scenes))); }
void FileOperate::GetConveyorInfo() { Reload(Table::Conveyor, JsonDataRead(AssetOf(Table::Conveyor))); }
void FileOperate::GetObjectInfo() { Reload(Table::Object, JsonDataRead(AssetOf(Table::Object))); }
void FileOperate::GetCupInfo() { Reload(Table::Cup, JsonDataRead(AssetOf(Table::Cup))); }
void FileOperate::GetGearInfo() { Reload(Table::Gear, JsonDataRead(AssetOf(Table::Gear))); }
void FileOperate::GetAccountsInfo() { Reload(Table::Account, JsonDataRead(AssetOf(Table::Account))); }

}  // namespace data
