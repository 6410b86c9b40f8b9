// The small settings store: integers by key, kept across runs in the file
// "settings.json" in the data directory. Every change is written at once
// through WriteFileAtomic. A settings file that cannot be read is reported
// once as an error line and treated as empty; it is replaced only when a value
// is next set.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace host::prefs {

int GetInt(const std::string& key, int fallback = 0);
void SetInt(const std::string& key, int value);  // raises GameError when the write fails
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();

// Forget what was read so the next access reads the file again (tests, and
// after the data directory changes).
void Reload();

// The settings file's text read as the store reads it: a JSON object of
// 32-bit integer members, or nullopt when the text is anything else. Pure.
std::optional<std::map<std::string, int>> ParseSettings(const std::string& text);

}  // namespace host::prefs
