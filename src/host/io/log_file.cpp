// The rotating log file: appending with a time stamp, size-based rotation.
#include "host/io/log_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

namespace host {

namespace {
// Appends time-stamped log lines to a file and moves it aside once it reaches its size cap. Open
// picks up the existing file and its size, and Write adds to that size and rotates when needed. A
// null file_ means the sink is off: Fail closes the file and reports on stderr, and later writes
// return at once until Open succeeds.
const char* Tag(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}
std::filesystem::path Numbered(const std::filesystem::path& path, int n) {
    std::filesystem::path p = path;
    // += extends the file name itself, where / would add a directory level: "a.log" with 1 gives
    // "a.log.1".
    p += "." + std::to_string(n);
    return p;
}
}  // namespace

bool FileLogSink::Open(const std::filesystem::path& dir) {
    Close();
    dir_ = dir;
    path_ = dir / kFileName;
    std::error_code ec;
    const auto existing = std::filesystem::file_size(path_, ec);
    // A size that cannot be read, as when there is no file yet, counts as 0.
    size_ = ec ? 0 : static_cast<std::uint64_t>(existing);
    if (size_ >= cap_ && !Rotate()) return false;
    file_ = std::fopen(path_.c_str(), "ae");
    if (file_ == nullptr) {
        Fail("cannot be opened");
        return false;
    }
    return true;
}

void FileLogSink::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

void FileLogSink::Flush() {
    if (file_ != nullptr) std::fflush(file_);
}

bool FileLogSink::Rotate() {
    Close();
    std::error_code ec;
    std::filesystem::remove(Numbered(path_, kKeep - 1), ec);
    // Highest number first, so each rename finds its target already vacated. With a kKeep of 3,
    // ".2" is removed, ".1" becomes ".2" and the current file becomes ".1".
    for (int n = kKeep - 2; n >= 1; --n) {
        if (std::filesystem::exists(Numbered(path_, n), ec)) {
            std::filesystem::rename(Numbered(path_, n), Numbered(path_, n + 1), ec);
        }
    }
    std::filesystem::rename(path_, Numbered(path_, 1), ec);
    // Only the last rename decides the result, because it sets ec anew; trouble with older files
    // is ignored.
    if (ec) {
        Fail("cannot be rotated");
        return false;
    }
    size_ = 0;
    return true;
}

void FileLogSink::Fail(const char* what) {
    // Saved first, as closing the file may change errno.
    const int err = errno;
    Close();
    std::fprintf(stderr, "[warning] the log file %s %s (%s): lines go to the console only\n", path_.c_str(), what,
                 std::strerror(err));
}

void FileLogSink::Write(const LogLine& line) {
    if (file_ == nullptr) return;
    // A full file is rotated before the next line, so the newest line is
    // always in "juicebelt.log".
    if (size_ >= cap_) {
        if (!Rotate()) return;
        file_ = std::fopen(path_.c_str(), "ae");
        if (file_ == nullptr) {
            Fail("cannot be opened");
            return;
        }
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::size_t stampLen = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    int n = 0;
    if (line.object.empty()) {
        n = std::fprintf(file_, "%.*s [%s] %s\n", static_cast<int>(stampLen), stamp, Tag(line.level),
                         line.text.c_str());
    } else {
        n = std::fprintf(file_, "%.*s [%s] %s (%s)\n", static_cast<int>(stampLen), stamp, Tag(line.level),
                         line.text.c_str(), line.object.c_str());
    }
    if (n < 0) {
        Fail("cannot be written");
        return;
    }
    // Errors reach the disk at once: they are what a crash report looks for.
    if (line.level == LogLevel::Error && std::fflush(file_) != 0) {
        Fail("cannot be written");
        return;
    }
    // fprintf's return value is the number of bytes written, so the size is tracked without asking
    // the file system. A line may run past the cap; the next one then triggers the rotation.
    size_ += static_cast<std::uint64_t>(n);
}

}  // namespace host
