// The six configuration tables: text asset -> JSON tree -> ordered holder.
// A row's members are taken by the record's field names in declared order;
// strings are moved out of the tree, numbers stored as their decimal text.
#include <cstddef>
#include <string>

#include "data/file_operate.h"
#include "data/text_asset.h"
#include "host/core/error.h"

namespace data {

namespace {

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
    return "";
}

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

std::optional<JsonValue> FileOperate::JsonDataRead(const std::string& fileName) {
    const std::optional<std::string> text = LoadTextAsset(fileName);
    if (!text) return std::nullopt;
    return ParseJson(*text, fileName);
}

std::optional<JsonValue> FileOperate::JsonObjectRead(const std::string& fileName, const std::string& objectIdKey,
                                                     const std::string& objectIdValue) {
    std::optional<JsonValue> root = JsonDataRead(fileName);
    if (!root) return std::nullopt;
    if (!root->IsArray()) throw host::GameError("Table \"" + fileName + "\": the root is not an array");
    for (std::size_t pos = 0; pos < root->Items().size(); ++pos) {
        JsonValue& row = root->Items()[pos];
        if (!row.IsObject()) continue;
        const JsonValue* v = row.Find(objectIdKey);
        if (v != nullptr && (v->IsString() || v->IsNumber()) && TableText(*v) == objectIdValue) return std::move(row);
    }
    return std::nullopt;
}

void FileOperate::ReloadTableFromText(Table table, const std::optional<std::string>& text) {
    // The parse comes first: text that is not JSON leaves the table as it was.
    std::optional<JsonValue> root;
    if (text) root = ParseJson(*text, AssetOf(table));
    Reload(table, std::move(root));
}

void FileOperate::GetScenesInfo() { Reload(Table::Scenes, JsonDataRead(AssetOf(Table::Scenes))); }
void FileOperate::GetConveyorInfo() { Reload(Table::Conveyor, JsonDataRead(AssetOf(Table::Conveyor))); }
void FileOperate::GetObjectInfo() { Reload(Table::Object, JsonDataRead(AssetOf(Table::Object))); }
void FileOperate::GetCupInfo() { Reload(Table::Cup, JsonDataRead(AssetOf(Table::Cup))); }
void FileOperate::GetGearInfo() { Reload(Table::Gear, JsonDataRead(AssetOf(Table::Gear))); }
void FileOperate::GetAccountsInfo() { Reload(Table::Account, JsonDataRead(AssetOf(Table::Account))); }

}  // namespace data
