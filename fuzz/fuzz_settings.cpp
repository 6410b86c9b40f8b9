// Any bytes as the settings file ("settings.json" in the data directory).
// Properties: parsing never raises; a text that reads gives a map that the
// store's own writing reads back unchanged; the store, given the text as its
// file, answers every key of that map with its value, and answers no key at
// all for a file that does not read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"

namespace {

std::filesystem::path Folder() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_settings_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        host::data_dir::SetOverride(std::filesystem::path(pattern));
        return std::filesystem::path(pattern);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static host::CaptureSink quiet;
    static bool once = [] {
        host::log::AddSink(&quiet);
        return true;
    }();
    (void)once;
    quiet.Clear();
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::optional<std::map<std::string, int>> parsed = host::prefs::ParseSettings(text);
    if (parsed) {
        nlohmann::json doc = nlohmann::json::object();
        for (const auto& [key, value] : *parsed) doc[key] = value;
        if (host::prefs::ParseSettings(doc.dump(2) + "\n") != parsed) std::abort();
    }

    // The store over the same text as its file.
    {
        std::ofstream out(Folder() / "settings.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    host::prefs::Reload();
    if (parsed) {
        for (const auto& [key, value] : *parsed) {
            if (!host::prefs::HasKey(key) || host::prefs::GetInt(key, value ^ 1) != value) std::abort();
        }
        if (host::prefs::HasKey("\x01not a key") != (parsed->count("\x01not a key") != 0)) std::abort();
    } else {
        if (host::prefs::HasKey("ShowId") || host::prefs::GetInt("ShowId", -5) != -5) std::abort();
    }
    return 0;
}
