// A private X server for window tests: starts Xvfb on a free display number
// (Xvfb -displayfd tells which) and points DISPLAY at it for this process, so
// a window test never opens windows on a desktop and runs the same with or
// without one. Without Xvfb it falls back to the DISPLAY already set, if any.
//
//   XvfbDisplay& display = XvfbDisplay::Shared();   // once per test process
//   if (!display.Ready()) GTEST_SKIP() << display.Why();
//
// Rule a caller must know: the server lives as long as the object; make it
// before SDL's video subsystem starts and destroy it after it stopped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_display {

class XvfbDisplay {
public:
    // The test process's one server, started on first use.
    static XvfbDisplay& Shared() {
        static XvfbDisplay display;
        return display;
    }

    XvfbDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            FallBack("no pipe for Xvfb");
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            FallBack("fork failed");
            return;
        }
        // The display number, then a newline, once the server accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 15000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            FallBack("Xvfb did not start");
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ready_ = true;
    }
    ~XvfbDisplay() { Stop(); }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Ready() const { return ready_; }
    bool Private() const { return pid_ > 0; }
    const std::string& Why() const { return why_; }

private:
    void FallBack(const std::string& why) {
        const char* d = std::getenv("DISPLAY");
        ready_ = d != nullptr && *d != '\0';
        why_ = why + " and no DISPLAY is set";
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    bool ready_ = false;
    std::string why_;
};

}  // namespace testing_display
