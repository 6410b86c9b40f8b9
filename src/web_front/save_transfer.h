// Export of the player's saves to one file and import from one, for the
// page (a browser may clear its storage; a person moves a game between
// devices). The file is a JSON object:
//   {"format": "juicebelt-saves", "version": 1, "game": "<app version>",
//    "files": {"PlayerInfo.xml": "...", "GoodsInfo.xml": "...", "settings.json": "..."}}
// settings.json is optional (absent when the game has none yet).
//
// Rule a caller must know: ImportSaves checks everything before it writes
// anything - the file's shape, each save through the strict readers of the
// data layer (data::FindXmlFault, then FileOperate's readers), the settings
// as a JSON object - and on any fault writes nothing and returns the reason.
// The readers fill the game's save holders on the way, so they are read
// again from the data directory afterwards on failure; after a success the
// caller restarts the game (the page reloads) so every value follows the
// new files. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace web_front {

inline constexpr const char* kSaveFormat = "juicebelt-saves";
inline constexpr int kSaveFormatVersion = 1;
// Larger than any save the game writes (two files of a few kilobytes).
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{4} << 20;

// The export of the data directory's saves; raises host::GameError when a
// save cannot be read.
std::string ExportSaves(const std::filesystem::path& dataDir);

// Writes the file's saves into the data directory; none on success, else
// the reason in one line ("the file is not JSON", "PlayerInfo.xml: a bare &
// at byte 12") and nothing written.
std::optional<std::string> ImportSaves(std::string_view file, const std::filesystem::path& dataDir);

}  // namespace web_front
