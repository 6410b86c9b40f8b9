// The program's crash report: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) or an uncaught exception the handler writes a raw
// backtrace (addresses, and their offsets in the program) to the crash file
// in the data directory, prints one line on the console saying where, and
// raises the signal again for its default action (a core dump where the
// system keeps one, the same exit status). At the next start
// ReportPreviousCrash decodes the dump into function names (the program's
// exported symbols: it links with -rdynamic) as one warning line of the log
// and removes the file. The saves are untouched by a crash: they are only
// ever replaced whole (WriteFileAtomic), never written in place.
//
//   app::crash::ReportPreviousCrash(dataDir);   // once the data directory is taken
//   app::crash::Install(dataDir);               // the handler, for the rest of the run
//
// WARNING: the handler makes async-signal-safe calls only (open, write,
// close, backtrace - loaded once by Install so it does not allocate in the
// handler - and raise), on a stack of its own so a stack overflow is caught
// too. It is off in sanitizer builds, whose own reports are the better ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app::crash {

inline constexpr const char* kCrashFile = "juicebelt-crash.txt";

// False when the handler is compiled out (sanitizer builds).
bool Available();

// Installs the signal handlers and the terminate handler; the crash file goes
// to `dataDir`. Once per process (a second call changes only the folder).
void Install(const std::filesystem::path& dataDir);

// The previous run's crash file in `dataDir`, decoded into words (one line
// per frame); none when there is none. The file is removed once read.
std::optional<std::string> TakePreviousCrash(const std::filesystem::path& dataDir);

// TakePreviousCrash as one warning line of the log; true when there was one.
bool ReportPreviousCrash(const std::filesystem::path& dataDir);

// Decodes a raw dump's text (what the handler wrote) in this process: the
// offsets in the program become function names when the dump came from
// the same program file; everything else stays a raw address. Pure but for
// the symbol lookup.
std::string Decode(const std::string& raw);

// For the crash test: when $JUICEBELT_CRASH_TEST is "segv" (a null write),
// "abort" or "throw" (an uncaught exception), crashes that way; else nothing.
void CrashIfAsked();

}  // namespace app::crash
