// Runs a built program of ours as a child process and keeps what it printed:
// the option and message tests of the executables.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace app_test {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// `env` goes before the program on the command line (e.g. "env -u DISPLAY").
inline RunResult RunBinary(const std::string& binary, const std::string& args, const std::string& env = "") {
    RunResult run;
    const std::string command = (env.empty() ? "" : env + " ") + "'" + binary + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

inline std::size_t Lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace app_test
