// The settings store over "settings.json" in the data directory: a JSON object
// whose integer members are the settings. Read lazily, cached, rewritten whole
// on every change. Nothing in the file is lost to a change: members that are
// not 32-bit integers are carried through unchanged, and a file that is not a
// JSON object at all is moved aside before the new one is written.
#include "host/io/prefs.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/io/storage.h"

namespace host::prefs {

namespace {

struct Store {
    std::filesystem::path file;  // the file the values came from; empty: not loaded
    std::map<std::string, int> values;
    // Members that are not 32-bit integers, kept as read for the next write.
    std::map<std::string, Value> others;
    // The file is there but is not a JSON object; the next write moves it aside.
    bool unreadable = false;
};

Store& State() {
    static Store store;
    return store;
}

std::filesystem::path SettingsFile() { return data_dir::Path() / "settings.json"; }

// A member written as a whole number within 32 bits; "1.0" and "1e2" are not.
std::optional<int> AsInt32(const Value& value) {
    const std::optional<std::int64_t> v = json::AsInteger(value);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

// Splits the file's members into settings and others; false when the text
// is not a JSON object.
bool Parse(const std::string& text, Store& s) {
    Value doc;
    std::string why;
    if (!TryParseJsonValue(text, doc, why) || !doc.IsObject()) return false;
    for (auto& [key, value] : doc.Members()) {
        if (const std::optional<int> v = AsInt32(value)) {
            s.values[key] = *v;
        } else {
            s.others[key] = std::move(value);
        }
    }
    return true;
}

std::string KeyList(const std::map<std::string, Value>& others) {
    std::string out;
    for (const auto& [key, value] : others) out += (out.empty() ? "\"" : ", \"") + key + "\"";
    return out;
}

// Loads the file on first access and again when the data directory moved.
Store& Loaded() {
    Store& s = State();
    const std::filesystem::path file = SettingsFile();
    if (s.file == file) return s;
    s = Store{};
    s.file = file;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return s;  // a first run: no settings yet
    std::string why;
    std::optional<std::string> text;
    if (ec) {
        why = ec.message();
    } else {
        text = ReadFile(file, read_limit::kSettings, &why);
        if (text && !Parse(*text, s)) why = "not a JSON object";
    }
    if (!why.empty()) {
        s.unreadable = true;
        log::Error("Settings file \"" + file.string() + "\" cannot be read (" + why +
                   "); using no settings, and the file is moved aside when one is set");
    } else if (!s.others.empty()) {
        log::Error("Settings file \"" + file.string() + "\": the values of " + KeyList(s.others) +
                   " are not 32-bit integers; they read as unset and are kept unchanged");
    }
    return s;
}

// Moves a file that could not be read out of the way, so the write that
// follows never replaces it. The data directory's lock keeps other games out
// between the choice of the name and the rename.
void MoveAside(Store& s) {
    const std::filesystem::path aside = BrokenFileName(s.file);
    std::error_code ec;
    std::filesystem::rename(s.file, aside, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        throw GameError("Could not save \"" + s.file.string() +
                        "\": the unreadable settings file could not be moved to \"" + aside.string() +
                        "\": " + ec.message());
    }
    if (!ec)
        log::Warning("Settings file \"" + s.file.string() + "\" could not be read; moved it to \"" + aside.string() +
                     "\"");
    s.unreadable = false;
}

void Save(Store& s) {
    if (s.unreadable) MoveAside(s);
    std::map<std::string, Value> merged = s.others;
    for (const auto& [key, value] : s.values) merged[key] = Value::MakeNumber(value, std::to_string(value));
    std::vector<std::pair<std::string, Value>> members(std::make_move_iterator(merged.begin()),
                                                       std::make_move_iterator(merged.end()));
    WriteFileAtomic(s.file, json::Write(Value::MakeObject(std::move(members)), 2) + "\n");
}

// Applies a change and writes it; on a failed write the cache goes back to the
// previous values, so memory never claims what the file does not hold.
template <typename Change>
void Commit(Change change) {
    Store& s = Loaded();
    const std::map<std::string, int> before = s.values;
    const std::map<std::string, Value> othersBefore = s.others;
    change(s);
    try {
        Save(s);
    } catch (...) {
        s.values = before;
        s.others = othersBefore;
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
    Commit([&](Store& s) {
        s.others.erase(key);
        s.values[key] = value;
    });
}

bool HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

void DeleteKey(const std::string& key) {
    if (!HasKey(key)) return;
    Commit([&](Store& s) { s.values.erase(key); });
}

void DeleteAll() {
    Commit([](Store& s) {
        s.values.clear();
        s.others.clear();
    });
}

std::optional<std::map<std::string, int>> ParseSettings(const std::string& text) {
    Store s;
    if (!Parse(text, s)) return std::nullopt;
    return s.values;
}

void Reload() { State() = Store{}; }

}  // namespace host::prefs
