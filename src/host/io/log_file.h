// The log file of a desktop run: every line (info included, markup as
// written) appended to "juicebelt.log" in the data directory, with its UTC
// time and level. Files are rotated by size: when the current file passes
// the cap it becomes "juicebelt.log.1", the older ones move up by one, and
// the last kept one ("juicebelt.log.4": five files in all) is dropped.
// Writing allocates nothing once open. A file that cannot be written is one
// warning on the console and no more tries. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "host/core/log.h"

namespace host {

class FileLogSink final : public LogSink {
public:
    static constexpr const char* kFileName = "juicebelt.log";
    static constexpr int kKeep = 5;  // the current file and four older ones

    explicit FileLogSink(std::uint64_t capBytes = 1u << 20) : cap_(capBytes) {}
    ~FileLogSink() override { Close(); }
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;

    // Opens (appends to) the log in `dir`, rotating first when it is full;
    // closes one opened before. False, with a warning, when it cannot.
    bool Open(const std::filesystem::path& dir);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::filesystem::path& File() const { return path_; }

    void Write(const LogLine& line) override;
    void Flush();

private:
    bool Rotate();
    void Fail(const char* what);

    std::uint64_t cap_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::filesystem::path dir_, path_;
};

}  // namespace host
