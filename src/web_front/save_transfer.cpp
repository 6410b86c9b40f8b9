// Export and import of the saves as one JSON file (see save_transfer.h).
#include "web_front/save_transfer.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "data/file_operate.h"
#include "data/xml_check.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace web_front {

namespace {

struct SaveFile {
    const char* name;
    const char* root;  // the save's record holder, as the data center reads it
    void (*read)(std::string_view xml, const std::string& path, const std::string& rootName);
};

const SaveFile kSaves[] = {
    {"PlayerInfo.xml", "PlayerInfo", &data::FileOperate::ReadPlayerInfoText},
    {"GoodsInfo.xml", "GoodsInfo", &data::FileOperate::ReadGoodsInfoText},
};
constexpr const char* kSettingsFile = "settings.json";

// The holders again from the files in the data directory (after a refused
// import filled them with the file's records).
void RereadSaves(const std::filesystem::path& dataDir) {
    try {
        data::FileOperate::GetPlayerInfo((dataDir / "PlayerInfo.xml").string(), "PlayerInfo");
        data::FileOperate::GetGoodsInfo((dataDir / "GoodsInfo.xml").string(), "GoodsInfo");
    } catch (const std::exception& e) {
        host::log::Error(std::string("the saves could not be read again after a refused import: ") + e.what());
    }
}

}  // namespace

std::string ExportSaves(const std::filesystem::path& dataDir) {
    nlohmann::json files = nlohmann::json::object();
    for (const SaveFile& save : kSaves) {
        std::string why;
        const auto text = host::ReadFile(dataDir / save.name, host::read_limit::kSave, &why);
        if (!text) throw host::GameError(std::string(save.name) + " cannot be read for the export: " + why);
        files[save.name] = *text;
    }
    if (const auto settings = host::ReadFile(dataDir / kSettingsFile, host::read_limit::kSettings)) {
        files[kSettingsFile] = *settings;
    }
    nlohmann::json out = {
        {"format", kSaveFormat}, {"version", kSaveFormatVersion}, {"game", host::app::Version()}, {"files", files}};
    return out.dump(1);
}

std::optional<std::string> ImportSaves(std::string_view file, const std::filesystem::path& dataDir) {
    if (file.size() > kMaxSaveFileBytes) return std::string("the file is larger than a save file can be");
    const nlohmann::json doc = nlohmann::json::parse(file.begin(), file.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::string("the file is not a JSON object");
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kSaveFormat) {
        return std::string("the file is not a Juicebelt save export (no \"format\": \"") + kSaveFormat + "\")";
    }
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<long long>() != kSaveFormatVersion) {
        return std::string("the file's export version is not ") + std::to_string(kSaveFormatVersion);
    }
    const auto files = doc.find("files");
    if (files == doc.end() || !files->is_object()) return std::string("the file has no \"files\" object");
    for (const auto& [name, value] : files->items()) {
        const bool known = name == kSettingsFile || name == kSaves[0].name || name == kSaves[1].name;
        if (!known) return "the file holds \"" + name + "\", which is no save of the game";
        if (!value.is_string()) return name + " is not text";
    }

    // Every save through the strict readers before anything is written.
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        const SaveFile& save = kSaves[i];
        const auto it = files->find(save.name);
        if (it == files->end()) return std::string("the file lacks ") + save.name;
        texts[i] = it->get<std::string>();
        if (const auto fault = data::FindXmlFault(texts[i])) {
            return std::string(save.name) + ": " + *fault;
        }
        try {
            save.read(texts[i], std::string("the imported ") + save.name, save.root);
        } catch (const std::exception& e) {
            RereadSaves(dataDir);
            return std::string(save.name) + ": " + e.what();
        }
    }
    std::optional<std::string> settings;
    if (const auto it = files->find(kSettingsFile); it != files->end()) {
        settings = it->get<std::string>();
        if (!host::prefs::ParseSettings(*settings)) {
            RereadSaves(dataDir);
            return std::string(kSettingsFile) + " is not a JSON object";
        }
    }

    // Written: settings first, the player's save last (its level decides what
    // the next start shows). Each file is replaced whole.
    try {
        if (settings) host::WriteFileAtomic(dataDir / kSettingsFile, *settings);
        host::WriteFileAtomic(dataDir / kSaves[1].name, texts[1]);
        host::WriteFileAtomic(dataDir / kSaves[0].name, texts[0]);
    } catch (const std::exception& e) {
        RereadSaves(dataDir);
        return std::string("the imported saves could not be written: ") + e.what();
    }
    host::prefs::Reload();
    return std::nullopt;
}

}  // namespace web_front
