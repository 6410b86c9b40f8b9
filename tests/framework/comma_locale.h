// A process locale whose decimal point is a comma, for the checks that our
// number texts never follow the user's locale. The locale is built into a
// temporary folder when the system has none installed; without the locale
// sources the test is skipped.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/testing/test_world.h"

namespace testing_support {

inline bool UseCommaLocale() {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) return true;
    // Built once per process, removed at exit.
    static const host::testing::TempDir dir("jb-locale");
    static const std::string built = [] {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + dir.path().string() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return std::string();
        return dir.path().string();
    }();
    if (built.empty()) return false;
    ::setenv("LOCPATH", built.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// Switches LC_NUMERIC to the comma locale for its lifetime, or skips the test.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() : active_(UseCommaLocale()) {}
    ~ScopedCommaLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool active() const { return active_; }

private:
    bool active_;
};

#define JB_REQUIRE_COMMA_LOCALE(guard)          \
    ::testing_support::ScopedCommaLocale guard; \
    if (!guard.active()) GTEST_SKIP() << "no locale with a decimal comma available"

}  // namespace testing_support
