// Crash-safe writer, bounded whole-file reader and the persistent data
// directory with its lock. WriteFileAtomic never touches the old file until
// the new one is complete and on disk; only the rename swaps them, and a
// rename is atomic.
#include "host/io/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>

#include "host/core/error.h"
#include "host/core/log.h"

namespace host {

namespace storage_faults {
namespace {
constexpr int kSteps = 5;
constexpr int kEvery = -1;  // nth of a step armed by FailEvery
struct Armed {
    std::atomic<int> nth{0};    // 0: disarmed; kEvery: every call fails
    std::atomic<int> calls{0};  // calls of the step since arming
};
std::array<Armed, kSteps>& Table() {
    static std::array<Armed, kSteps> table;
    return table;
}
struct Recorder {
    std::mutex mutex;
    bool on = false;
    std::vector<Step> steps;
};
Recorder& Journal() {
    static Recorder r;
    return r;
}
}  // namespace

void FailAt(Step step, int nth) {
    Armed& a = Table()[static_cast<int>(step)];
    a.calls = 0;
    a.nth = nth < 0 ? 0 : nth;
}

void FailEvery(Step step) {
    Armed& a = Table()[static_cast<int>(step)];
    a.calls = 0;
    a.nth = kEvery;
}

void Reset() {
    for (Armed& a : Table()) {
        a.nth = 0;
        a.calls = 0;
    }
    std::lock_guard<std::mutex> lock(Journal().mutex);
    Journal().on = false;
    Journal().steps.clear();
}

void StartRecording() {
    std::lock_guard<std::mutex> lock(Journal().mutex);
    Journal().on = true;
    Journal().steps.clear();
}

std::vector<Step> Recorded() {
    std::lock_guard<std::mutex> lock(Journal().mutex);
    return Journal().steps;
}

namespace {
// Called once before each step is attempted: records it, and answers true
// when this call of `step` is the armed one (the fault then disarms).
bool ShouldFail(Step step) {
    {
        std::lock_guard<std::mutex> lock(Journal().mutex);
        if (Journal().on) Journal().steps.push_back(step);
    }
    Armed& a = Table()[static_cast<int>(step)];
    if (a.nth.load() == 0) return false;
    if (a.nth.load() == kEvery) return true;
    if (a.calls.fetch_add(1) + 1 != a.nth.load()) return false;
    a.nth = 0;
    return true;
}
}  // namespace
}  // namespace storage_faults

namespace {

using storage_faults::Step;

WriteObserver& Observer() {
    static WriteObserver observer;
    return observer;
}

// Tells the observer; never raises (the write itself has succeeded).
void NotifyWritten(const std::filesystem::path& path) {
    const WriteObserver& observer = Observer();
    if (!observer) return;
    try {
        observer(path);
    } catch (const std::exception& e) {
        log::Error("after writing \"" + path.string() + "\": " + e.what());
    }
}

// Temporaries are named "." + file name + ".tmp-" + the writer's pid + "-" +
// six random characters; earlier builds wrote no pid.
constexpr const char* kTempInfix = ".tmp-";
constexpr std::size_t kRandomChars = 6;

struct Temporary {
    bool is = false;
    pid_t pid = 0;  // 0: a name without a pid
};

Temporary ParseTemporary(const std::string& name) {
    Temporary t;
    if (name.size() < 2 + 5 + kRandomChars || name[0] != '.') return t;
    const std::size_t infix = name.rfind(kTempInfix);
    if (infix == std::string::npos || infix < 2) return t;
    const std::size_t from = infix + 5;
    const std::size_t to = name.size() - kRandomChars;  // start of the random characters
    if (to < from) return t;
    if (to == from) {
        t.is = true;
        return t;
    }
    // "<pid>-" between the infix and the random characters.
    if (name[to - 1] != '-' || to - 1 == from || to - 1 - from > 10) return t;
    long long pid = 0;
    for (std::size_t i = from; i < to - 1; ++i) {
        if (name[i] < '0' || name[i] > '9') return t;
        pid = pid * 10 + (name[i] - '0');
    }
    if (pid <= 0 || pid > 0x7fffffff) return t;
    t.is = true;
    t.pid = static_cast<pid_t>(pid);
    return t;
}

// Whether a process with this id exists (it may be another user's).
#ifdef __EMSCRIPTEN__
// In the browser every page is "process" 42 and kill() always refuses, so the
// test would keep every leftover forever. A page's file system is its own: a
// temporary found when the directory is taken is from an earlier visit.
bool ProcessRuns(pid_t) { return false; }
#else
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
#endif

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int err) {
    throw GameError("Could not save \"" + path.string() + "\": " + what + ": " + std::strerror(err));
}

// The process umask, read without changing it where /proc allows (changing it
// would race with other threads creating files).
mode_t CurrentUmask() {
#ifdef __EMSCRIPTEN__
    // emscripten's C library keeps no real umask: the first umask() call
    // reports 0777, which would make every saved file mode 0 and unreadable.
    // Its file systems apply none, so the usual default stands in.
    return 022;
#else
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
#endif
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

void SetWriteObserver(WriteObserver observer) { Observer() = std::move(observer); }

void WriteFileInPlace(const std::filesystem::path& path, std::string_view bytes) {
    if (storage_faults::ShouldFail(Step::Open)) Fail(path, "opening the file failed", EACCES);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path, "opening the file failed", errno);
    const auto failClosing = [&](const char* what, int err) {
        ::close(fd);
        Fail(path, what, err);
    };
    if (storage_faults::ShouldFail(Step::Write)) failClosing("write failed", ENOSPC);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            failClosing("write failed", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) Fail(path, "close failed", errno);
}

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        WriteFileInPlace(path, bytes);
    } else {
        WriteFileAtomic(path, bytes);
    }
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!path.has_filename()) Fail(path, "no file name", EINVAL);

    // Mode of the file being replaced; a new file gets 0644 less the umask.
    mode_t mode = 0644 & ~CurrentUmask();
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

    TempGuard tmp;
    tmp.name =
        (folder / ("." + path.filename().string() + kTempInfix + std::to_string(::getpid()) + "-XXXXXX")).string();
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
    if (dirFd < 0) {
        const int openErr = errno;
        NotifyWritten(path);
        Fail(path, "opening the folder to fsync it failed", openErr);
    }
    const int rc = FsyncWithFault(dirFd, Step::FsyncDir);
    const int err = errno;
    ::close(dirFd);
    NotifyWritten(path);
    if (rc != 0) Fail(path, "fsync of the folder failed", err);
}

std::filesystem::path BrokenFileName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char stamp[32] = "unknown-time";
    if (::gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = file.string() + ".broken-" + stamp;
    std::filesystem::path name = base;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::is_symlink(name, ec); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return std::nullopt;
    const std::filesystem::path aside = BrokenFileName(file);
    std::filesystem::rename(file, aside, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec)
        throw GameError("\"" + file.string() + "\" could not be moved to \"" + aside.string() + "\": " + ec.message());
    NotifyWritten(file);
    return aside;
}

namespace {
std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::optional<std::string> ReadFailed(std::string* why, std::string cause) {
    if (why != nullptr) *why = std::move(cause);
    return std::nullopt;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};
}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t limit, std::string* why) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for
    // one. What was opened is checked on the descriptor itself, so a file
    // swapped after a check by name cannot slip through.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ReadFailed(why, std::strerror(errno));
    const FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return ReadFailed(why, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return ReadFailed(why, "not a regular file");
    const auto tooLarge = [&] { return ReadFailed(why, "larger than the limit of " + SizeText(limit)); };
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadFailed(why, std::strerror(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (static_cast<std::size_t>(n) > limit - out.size()) return tooLarge();
        out.append(buf, static_cast<std::size_t>(n));
    }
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
// Directories this process has locked (by canonical path), with the
// descriptor that holds the lock; -1 where the file system has no locks.
std::map<std::filesystem::path, int>& Held() {
    static std::map<std::filesystem::path, int> held;
    return held;
}

// The pid the holder wrote into the lock file, as text; empty if none.
std::string HolderOf(int fd) {
    char buf[24] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid.push_back(buf[i]);
    return pid;
}

// Takes the lock of `dir` for this process; raises when another process
// holds it. Returns false when the file system offers no locks (the game
// then goes on unlocked, with a warning).
bool Lock(const std::filesystem::path& dir, const std::filesystem::path& key) {
    const std::filesystem::path file = dir / kLockFileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw GameError("Could not lock the data directory \"" + dir.string() + "\": opening \"" + file.string() +
                        "\" failed: " + std::strerror(errno));
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            const std::string holder = HolderOf(fd);
            ::close(fd);
            throw GameError("The data directory \"" + dir.string() + "\" is in use by another running game" +
                            (holder.empty() ? std::string() : " (process " + holder + ")") +
                            "; only one game at a time may use a data directory");
        }
        ::close(fd);
        if (err == ENOLCK || err == EOPNOTSUPP || err == EINVAL) {
            log::Warning("The data directory \"" + dir.string() + "\" cannot be locked (" + std::strerror(err) +
                         "); nothing stops a second game from using it at the same time");
            Held()[key] = -1;
            return false;
        }
        throw GameError("Could not lock the data directory \"" + dir.string() + "\": " + std::strerror(err));
    }
    // Name the holder for the message a second start gives; best effort.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    Held()[key] = fd;
    return true;
}

// A process killed during a save leaves its temporary behind. One whose
// writer (named by the pid in its name) is gone is such a leftover; one
// without a pid, from an earlier build, is taken for one only while this
// process holds the directory's lock, since no other game then writes there.
// NOTE: a pid reused by an unrelated process keeps a leftover until a later
// start.
void SweepTemporaries(const std::filesystem::path& dir, bool locked) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const Temporary t = ParseTemporary(it->path().filename().string());
        if (!t.is || !it->is_regular_file(ec)) continue;
        if (t.pid == 0 ? !locked : ProcessRuns(t.pid)) continue;
        std::filesystem::remove(it->path(), ec);
    }
}
std::function<void(const std::filesystem::path&)>& TakenObserver() {
    static std::function<void(const std::filesystem::path&)> observer;
    return observer;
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
    // Keyed by the canonical path, so two spellings of one directory are one
    // lock (a second flock by this process would refuse itself).
    std::filesystem::path key = std::filesystem::canonical(dir, ec);
    if (ec) key = dir;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Held().count(key) == 0) {
            SweepTemporaries(dir, Lock(dir, key));
            taken = true;
        }
    }
    if (taken) {
        // Outside the mutex: the observer may log, and logging may write here.
        if (const auto& observer = TakenObserver()) observer(dir);
    }
    return dir;
}

void SetTakenObserver(std::function<void(const std::filesystem::path&)> observer) {
    TakenObserver() = std::move(observer);
}

void SetOverride(std::optional<std::filesystem::path> dir) {
    std::lock_guard<std::mutex> lock(Mutex());
    Override() = std::move(dir);
    for (const auto& [key, fd] : Held()) {
        if (fd >= 0) ::close(fd);  // closing the last descriptor releases the lock
    }
    Held().clear();
}

}  // namespace data_dir
}  // namespace host
