// Export and import of the saves as one JSON file (see save_transfer.h).
#include "web_front/save_transfer.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "data/file_operate.h"
#include "data/xml_check.h"
#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/core/utf8.h"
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

// A file's text for the export; the export carries text only, so a file
// that is not UTF-8 is refused rather than altered.
host::Value ExportedText(const char* name, std::string text) {
    for (std::size_t i = 0; i < text.size();) {
        const host::utf8::Decoded d = host::utf8::Next(text, i);
        if (!d.valid) throw host::GameError(std::string(name) + " is not UTF-8 text and cannot be exported");
        i += d.length;
    }
    return host::Value::MakeString(std::move(text));
}

}  // namespace

std::string ExportSaves(const std::filesystem::path& dataDir) {
    std::vector<std::pair<std::string, host::Value>> files;
    for (const SaveFile& save : kSaves) {
        std::string why;
        auto text = host::ReadFile(dataDir / save.name, host::read_limit::kSave, &why);
        if (!text) throw host::GameError(std::string(save.name) + " cannot be read for the export: " + why);
        files.emplace_back(save.name, ExportedText(save.name, std::move(*text)));
    }
    if (auto settings = host::ReadFile(dataDir / kSettingsFile, host::read_limit::kSettings)) {
        files.emplace_back(kSettingsFile, ExportedText(kSettingsFile, std::move(*settings)));
    }
    std::vector<std::pair<std::string, host::Value>> out;
    out.emplace_back("format", host::Value::MakeString(kSaveFormat));
    out.emplace_back("version", host::Value::MakeNumber(kSaveFormatVersion, std::to_string(kSaveFormatVersion)));
    out.emplace_back("game", host::Value::MakeString(host::app::Version()));
    out.emplace_back("files", host::Value::MakeObject(std::move(files)));
    return host::json::Write(host::Value::MakeObject(std::move(out)), 1);
}

std::optional<std::string> ImportSaves(std::string_view file, const std::filesystem::path& dataDir) {
    if (file.size() > kMaxSaveFileBytes) return std::string("the file is larger than a save file can be");
    host::Value doc;
    std::string why;
    if (!host::TryParseJsonValue(file, doc, why) || !doc.IsObject())
        return std::string("the file is not a JSON object");
    const host::Value* format = doc.Find("format");
    if (format == nullptr || !format->IsString() || format->AsString() != kSaveFormat) {
        return std::string("the file is not a Juicebelt save export (no \"format\": \"") + kSaveFormat + "\")";
    }
    const host::Value* version = doc.Find("version");
    if (version == nullptr || host::json::AsInteger(*version) != std::optional<std::int64_t>(kSaveFormatVersion)) {
        return std::string("the file's export version is not ") + std::to_string(kSaveFormatVersion);
    }
    const host::Value* files = doc.Find("files");
    if (files == nullptr || !files->IsObject()) return std::string("the file has no \"files\" object");
    // Checked in key order, so the first name refused is the same whatever
    // order the file lists them in.
    std::vector<const std::pair<std::string, host::Value>*> members;
    for (const auto& member : files->Members()) members.push_back(&member);
    std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* member : members) {
        const std::string& name = member->first;
        const bool known = name == kSettingsFile || name == kSaves[0].name || name == kSaves[1].name;
        if (!known) return "the file holds \"" + name + "\", which is no save of the game";
        if (!member->second.IsString()) return name + " is not text";
    }

    // Every save through the strict readers before anything is written.
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        const SaveFile& save = kSaves[i];
        const host::Value* text = files->Find(save.name);
        if (text == nullptr) return std::string("the file lacks ") + save.name;
        texts[i] = text->AsString();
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
    if (const host::Value* text = files->Find(kSettingsFile)) {
        settings = text->AsString();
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
