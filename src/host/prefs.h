// The small settings store: integers by key, kept across runs in the file
// "settings.json" in the data directory. Every change is written at once
// through WriteFileAtomic. A settings file that cannot be read is reported
// once as an error line and treated as empty; it is replaced only when a value
// is next set.
#pragma once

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

}  // namespace host::prefs
