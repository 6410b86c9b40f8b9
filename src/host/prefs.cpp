// The settings store over "settings.json" in the data directory: a JSON object
// of integer members. Read lazily, cached, rewritten whole on every change.
// A settings file that cannot be read is never overwritten by a read; only a
// change replaces it.
#include "host/prefs.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "host/error.h"
#include "host/log.h"
#include "host/storage.h"

namespace host::prefs {

namespace {

struct Store {
    std::filesystem::path file;  // the file the values came from; empty: not loaded
    std::map<std::string, int> values;
};

Store& State() {
    static Store store;
    return store;
}

std::filesystem::path SettingsFile() { return data_dir::Path() / "settings.json"; }

// Parses the file's text; nullopt when it is not an object of 32-bit integers.
std::optional<std::map<std::string, int>> Parse(const std::string& text) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    std::map<std::string, int> out;
    for (const auto& [key, value] : doc.items()) {
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
            out[key] = static_cast<int>(v);
        } else if (value.is_number_integer()) {
            const auto v = value.get<std::int64_t>();
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            out[key] = static_cast<int>(v);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Loads the file on first access and again when the data directory moved.
Store& Loaded() {
    Store& s = State();
    const std::filesystem::path file = SettingsFile();
    if (s.file == file) return s;
    s.file = file;
    s.values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return s;
    const std::optional<std::string> text = ReadFile(file);
    std::optional<std::map<std::string, int>> parsed;
    if (text) parsed = Parse(*text);
    if (parsed) {
        s.values = std::move(*parsed);
    } else {
        log::Error("Settings file \"" + file.string() + "\" cannot be read; using no settings until one is set");
    }
    return s;
}

void Save(const Store& s) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : s.values) doc[key] = value;
    WriteFileAtomic(s.file, doc.dump(2) + "\n");
}

// Applies a change and writes it; on a failed write the cache goes back to the
// previous values, so memory never claims what the file does not hold.
template <typename Change>
void Commit(Change change) {
    Store& s = Loaded();
    const std::map<std::string, int> before = s.values;
    change(s.values);
    try {
        Save(s);
    } catch (...) {
        s.values = before;
        throw;
    }
}

}  // namespace

int GetInt(const std::string& key, int fallback) {
    const Store& s = Loaded();
    const auto it = s.values.find(key);
    return it == s.values.end() ? fallback : it->second;
}

void SetInt(const std::string& key, int value) {
    Commit([&](std::map<std::string, int>& v) { v[key] = value; });
}

bool HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

void DeleteKey(const std::string& key) {
    if (!HasKey(key)) return;
    Commit([&](std::map<std::string, int>& v) { v.erase(key); });
}

void DeleteAll() {
    Commit([](std::map<std::string, int>& v) { v.clear(); });
}

std::optional<std::map<std::string, int>> ParseSettings(const std::string& text) { return Parse(text); }

void Reload() {
    Store& s = State();
    s.file.clear();
    s.values.clear();
}

}  // namespace host::prefs
