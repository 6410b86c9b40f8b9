// Crash-safe writer, whole-file reader and the persistent data directory.
// WriteFileAtomic never touches the old file until the new one is complete
// and on disk; only the rename swaps them, and a rename is atomic.
#include "host/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "host/error.h"

namespace host {

namespace storage_faults {
namespace {
constexpr int kSteps = 5;
struct Armed {
    std::atomic<int> nth{0};    // 0: disarmed
    std::atomic<int> calls{0};  // calls of the step since arming
};
std::array<Armed, kSteps>& Table() {
    static std::array<Armed, kSteps> table;
    return table;
}
}  // namespace

void FailAt(Step step, int nth) {
    Armed& a = Table()[static_cast<int>(step)];
    a.calls = 0;
    a.nth = nth < 0 ? 0 : nth;
}

void Reset() {
    for (Armed& a : Table()) {
        a.nth = 0;
        a.calls = 0;
    }
}

namespace {
// True when this call of `step` is the armed one; the fault then disarms.
bool ShouldFail(Step step) {
    Armed& a = Table()[static_cast<int>(step)];
    if (a.nth.load() == 0) return false;
    if (a.calls.fetch_add(1) + 1 != a.nth.load()) return false;
    a.nth = 0;
    return true;
}
}  // namespace
}  // namespace storage_faults

namespace {

using storage_faults::Step;

// Temporaries are named "." + file name + ".tmp-" + six random characters.
constexpr const char* kTempInfix = ".tmp-";

bool IsWriterTemporary(const std::string& name) {
    return name.size() > 12 && name[0] == '.' && name.compare(name.size() - 11, 5, kTempInfix) == 0;
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int err) {
    throw GameError("Could not save \"" + path.string() + "\": " + what + ": " + std::strerror(err));
}

// The process umask, read without changing it where /proc allows (changing it
// would race with other threads creating files).
mode_t CurrentUmask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

int FsyncWithFault(int fd, Step step) {
    if (storage_faults::ShouldFail(step)) {
        errno = EIO;
        return -1;
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Unlinks the temporary and closes its descriptor unless released.
struct TempGuard {
    std::string name;
    int fd = -1;
    bool done = false;
    ~TempGuard() {
        if (done) return;
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(name.c_str());
        errno = saved;
    }
};

}  // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!path.has_filename()) Fail(path, "no file name", EINVAL);

    // Mode of the file being replaced; a new file gets 0644 less the umask.
    mode_t mode = 0644 & ~CurrentUmask();
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

    TempGuard tmp;
    tmp.name = (folder / ("." + path.filename().string() + kTempInfix + "XXXXXX")).string();
    if (storage_faults::ShouldFail(Step::Open)) {
        tmp.done = true;  // nothing was created
        Fail(path, "creating the temporary file failed", EACCES);
    }
    tmp.fd = ::mkostemp(tmp.name.data(), O_CLOEXEC);
    if (tmp.fd < 0) {
        tmp.done = true;
        Fail(path, "creating the temporary file failed", errno);
    }

    // The whole buffer is one write step for the seam, however many calls
    // the kernel needs.
    if (storage_faults::ShouldFail(Step::Write)) Fail(path, "write failed", ENOSPC);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(tmp.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, "write failed", errno);
        }
        written += static_cast<std::size_t>(n);
    }

    if (::fchmod(tmp.fd, mode) != 0) Fail(path, "setting the file mode failed", errno);
    if (FsyncWithFault(tmp.fd, Step::Fsync) != 0) Fail(path, "fsync failed", errno);
    const int fd = tmp.fd;
    tmp.fd = -1;
    if (::close(fd) != 0) Fail(path, "close failed", errno);

    if (storage_faults::ShouldFail(Step::Rename)) Fail(path, "rename failed", EIO);
    if (::rename(tmp.name.c_str(), path.c_str()) != 0) Fail(path, "rename failed", errno);
    tmp.done = true;  // the temporary is now the file

    // Make the rename itself durable. The new content is in place already; a
    // failure here means only that it may not survive a power loss.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) Fail(path, "opening the folder to fsync it failed", errno);
    const int rc = FsyncWithFault(dirFd, Step::FsyncDir);
    const int err = errno;
    ::close(dirFd);
    if (rc != 0) Fail(path, "fsync of the folder failed", err);
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace data_dir {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}
// Folders already swept for temporaries in this process.
std::set<std::filesystem::path>& Swept() {
    static std::set<std::filesystem::path> swept;
    return swept;
}
// A process killed during a save leaves its temporary behind; no writer of
// this process is running yet when a folder is first used, so any temporary
// found then is such a leftover.
void SweepTemporaries(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsWriterTemporary(it->path().filename().string()) && it->is_regular_file(ec)) {
            std::filesystem::remove(it->path(), ec);
        }
    }
}
std::optional<std::filesystem::path> FromEnv(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    return std::filesystem::path(v);
}
}  // namespace

std::filesystem::path Path() {
    std::filesystem::path dir;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Override()) dir = *Override();
    }
    if (dir.empty()) {
        if (auto env = FromEnv("JUICEBELT_DATA_DIR")) {
            dir = *env;
        } else if (auto xdg = FromEnv("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
            // A relative XDG_DATA_HOME is invalid and must be ignored.
            dir = *xdg / "juicebelt";
        } else if (auto home = FromEnv("HOME")) {
            dir = *home / ".local" / "share" / "juicebelt";
        } else {
            throw GameError("No data directory: neither JUICEBELT_DATA_DIR, XDG_DATA_HOME nor HOME is set");
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        throw GameError("Could not create the data directory \"" + dir.string() +
                        "\": " + (ec ? ec.message() : std::string("not a directory")));
    }
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Swept().insert(dir).second) SweepTemporaries(dir);
    }
    return dir;
}

void SetOverride(std::optional<std::filesystem::path> dir) {
    std::lock_guard<std::mutex> lock(Mutex());
    Override() = std::move(dir);
    Swept().clear();
}

}  // namespace data_dir
}  // namespace host
