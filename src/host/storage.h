// Crash-safe file writing and the persistent data directory. Every file the
// game saves goes through WriteFileAtomic: the old file is either replaced
// whole or left untouched, never torn.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to `path` through a temporary file in the same folder: write,
// fsync, rename over the old file, fsync the folder. A new file gets mode 0644
// (less the umask); a replaced file keeps its mode. On any failure before the
// rename the old file stays whole, the temporary is removed and GameError is
// raised naming the path and the cause. A failure of the folder fsync (after
// the rename) raises too; the new content is then in place but its
// durability across a power loss is not assured.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file; empty optional when it cannot be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Test seam for WriteFileAtomic: make the Nth call (1-based, counted from the
// moment the fault is armed) of one step fail as if the system call had failed.
// Each step is armed on its own and disarms after it fired; nth 0 disarms it.
// Writing the whole buffer is one Write step. Test use only.
namespace storage_faults {
enum class Step { Open, Write, Fsync, Rename, FsyncDir };
void FailAt(Step step, int nth);
void Reset();
}  // namespace storage_faults

// The persistent data directory: the override if one is set (the runner's
// flag), else $JUICEBELT_DATA_DIR, else $XDG_DATA_HOME/juicebelt, else
// ~/.local/share/juicebelt. Created (with parents) on first use; failure to
// create it raises GameError. On its first use in a process (and after each
// SetOverride) temporaries that a killed writer left there are removed.
namespace data_dir {
std::filesystem::path Path();
void SetOverride(std::optional<std::filesystem::path> dir);
}  // namespace data_dir

}  // namespace host
