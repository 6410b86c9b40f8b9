// Crash-safe file writing, bounded file reading and the persistent data
// directory. Every file the game saves goes through WriteFileAtomic: the old
// file is either replaced whole or left untouched, never torn. Every file it
// reads goes through ReadFile: regular files only, up to a size limit.
// Rule for callers: one running game per data directory; data_dir::Path()
// takes the directory's lock and raises while another process holds it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Writes `bytes` to `path` through a temporary file in the same folder
// ("." + file name + ".tmp-" + the writer's pid + "-" + six random
// characters): write, fsync, rename over the old file, fsync the folder. A new file gets mode 0644
// (less the umask); a replaced file keeps its mode. On any failure before the
// rename the old file stays whole, the temporary is removed and GameError is
// raised naming the path and the cause. A failure of the folder fsync (after
// the rename) raises too; the new content is then in place but its
// durability across a power loss is not assured.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// Writes the bytes over the file in place (created or truncated), for
// outputs that may be devices or pipes rather than saves (a report to
// /dev/stdout): not atomic, but every step is checked - the open, each
// write, the close - and a failure raises GameError naming the file. The
// Open and Write steps of the test seam below apply to it too.
void WriteFileInPlace(const std::filesystem::path& path, std::string_view bytes);
// The program's outputs (reports, records, screenshots): a file that exists
// and is no regular file (a device, a pipe) is written in place - a rename
// would replace the device node itself - anything else atomically.
void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes);

// The one observer of finished writes: called with the path after every
// WriteFileAtomic whose rename took place (also when the folder fsync after
// it then fails: the new content is in place) and after every MoveFileAside
// that moved a file (with the file's old path). A front end that must copy
// the data directory somewhere else (the browser's persistent store) sets it;
// none by default. An observer that raises is contained: one error line, and
// the write still counts as done. Set it before the game runs (main thread).
using WriteObserver = std::function<void(const std::filesystem::path& path)>;
void SetWriteObserver(WriteObserver observer);  // empty: none

// Size limits for ReadFile by kind of file. Saves and settings are a few
// kilobytes; text assets (tables, save templates, object templates) some
// hundred. Anything far beyond is not a file the game wrote or shipped.
namespace read_limit {
inline constexpr std::size_t kSave = std::size_t{2} << 20;       // 2 MiB
inline constexpr std::size_t kSettings = std::size_t{1} << 20;   // 1 MiB
inline constexpr std::size_t kTextAsset = std::size_t{8} << 20;  // 8 MiB: tables, save templates
inline constexpr std::size_t kTemplate = std::size_t{8} << 20;   // 8 MiB: object templates, controllers, materials
inline constexpr std::size_t kTexture = std::size_t{32} << 20;   // 32 MiB: PNG files
inline constexpr std::size_t kSound = std::size_t{4} << 20;      // 4 MiB: WAV clips (over a minute at 22 kHz)
}  // namespace read_limit

// Reads a whole regular file of at most `limit` bytes. Empty optional when it
// cannot be opened or read, is not a regular file (a FIFO, a device, a
// folder, also behind a symlink: refused without blocking), or is larger
// than the limit; `why`, when given, then receives the cause in words
// ("not a regular file", "larger than the limit of 2 MiB", the system's
// message). The default limit is kSave's; code in src/ names its limit.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t limit = read_limit::kSave,
                                    std::string* why = nullptr);

// The name a file that cannot be read is kept under when it is moved out of
// the way: "<file>.broken-<UTC time>" (time as 20240131T235959Z), with "-2",
// "-3", ... appended while that name is taken. Nothing is renamed here.
std::filesystem::path BrokenFileName(const std::filesystem::path& file);
// Renames `file` to BrokenFileName(file) in the same folder and returns the
// new name; nullopt when there was no file. Raises GameError naming both
// paths when the rename fails. The data directory's lock keeps other games
// out between the choice of the name and the rename.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file);

// Test seam for WriteFileAtomic: make the Nth call (1-based, counted from the
// moment the fault is armed) of one step fail as if the system call had failed.
// Each step is armed on its own and disarms after it fired; nth 0 disarms it.
// Writing the whole buffer is one Write step. While recording, every step
// that WriteFileAtomic attempts is appended to Recorded() in order, so tests
// can pin the order (data fsync before the rename, folder fsync after).
// Reset disarms everything and stops recording. Test use only.
namespace storage_faults {
enum class Step { Open, Write, Fsync, Rename, FsyncDir };
void FailAt(Step step, int nth);
// Makes every call of `step` fail until it is disarmed (FailAt with 0, or
// Reset): a disk that stays full or a folder that stays read-only.
void FailEvery(Step step);
void Reset();
void StartRecording();  // clears what was recorded
std::vector<Step> Recorded();
}  // namespace storage_faults

// The persistent data directory: the override if one is set (the runner's
// flag), else $JUICEBELT_DATA_DIR, else $XDG_DATA_HOME/juicebelt, else
// ~/.local/share/juicebelt. Created (with parents) on first use; failure to
// create it raises GameError.
//
// One running game per data directory: the first use of a directory in a
// process takes an advisory lock (flock) on its file kLockFileName and holds
// it until the process ends or SetOverride names another directory. While
// another process holds it, Path() raises GameError ("... is in use by another
// running game") and retries at the next call. The program's start takes the
// lock by calling Path() once, so a second start fails at once; tests get the
// same by giving each test its own directory through SetOverride.
// Having taken the lock, Path() removes the temporaries that writers which
// are gone left there (killed during a save); a temporary whose writer
// process still runs is kept.
namespace data_dir {
inline constexpr const char* kLockFileName = "juicebelt.lock";
std::filesystem::path Path();
// Releases the locks this process holds; the next Path() locks again.
void SetOverride(std::optional<std::filesystem::path> dir);
// Called with the directory each time Path() takes a directory (its first
// call, and the first after SetOverride): a front end opens its log file
// there. One observer; an empty function removes it. Main thread only.
void SetTakenObserver(std::function<void(const std::filesystem::path&)> observer);
}  // namespace data_dir

}  // namespace host
