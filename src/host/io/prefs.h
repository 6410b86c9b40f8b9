// The small settings store: integers by key, kept across runs in the file
// "settings.json" in the data directory. Every change is written at once
// through WriteFileAtomic. No change loses what the file held: members that
// are not 32-bit integers read as unset (one error line names them) and are
// written back unchanged; a file that is not a JSON object at all (or cannot
// be read, or is above 1 MiB) is reported once as an error line and treated
// as empty, and the next change first moves it aside to
// "settings.json.broken-<UTC time>" (a warning line names it).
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

// The settings file's text read as the store reads it: the 32-bit integer
// members of a JSON object (other members are carried through by the store,
// not answered), or nullopt when the text is not a JSON object. Pure.
std::optional<std::map<std::string, int>> ParseSettings(const std::string& text);

}  // namespace host::prefs
