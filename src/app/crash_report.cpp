// The crash report: the signal and terminate handlers writing a raw dump, and
// its decoding into function names at the next start.
#include "app/crash_report.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "host/core/log.h"
#include "host/io/app.h"
#include "host/io/storage.h"

#if defined(JB_SANITIZE) || defined(__SANITIZE_ADDRESS__)
// With 0, Available() is false and Install stops after storing the path, which leaves fatal
// signals to the sanitizer runtime's own handlers.
#define JB_CRASH_HANDLER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define JB_CRASH_HANDLER 0
#endif
#endif
#ifndef JB_CRASH_HANDLER
// Reached when no branch above chose a value, including a compiler that has __has_feature but runs
// without these sanitizers.
#define JB_CRASH_HANDLER 1
#endif

namespace app::crash {

namespace {

// SIGABRT is here for uncaught exceptions too: OnTerminate ends in abort(), and that signal is
// what brings them to OnFatal.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Bounds an array on the handler's stack. A deeper stack, such as runaway recursion, is cut to its
// 64 newest calls.
constexpr int kMaxFrames = 64;

// Returns string literals only, so the handler can call it without allocating.
const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// Everything the handler needs, made before any crash: no allocation, no
// locale, no stdio in the handler.
struct State {
    char path[4096] = {};           // the crash file
    // Built whole by Install, so the handler only has to write it out. Decode compares its
    // "program" line with the running file.
    char header[512] = {};          // "juicebelt crash report\nversion ...\nprogram ...\n"
    // Stays empty for a plain signal, and the report then has no "cause" line.
    char cause[512] = {};           // set by the terminate handler
    // Subtracted from a frame's address to get one that holds across runs, wherever the program
    // was loaded: with bias 0x555555554000, frame 0x555555555139 becomes 0x1139.
    std::uintptr_t bias = 0;        // the program's load address
    // Half open: `hi` is one past the last loaded byte.
    std::uintptr_t lo = 0, hi = 0;  // its loaded range
};
// A global because a signal handler gets no argument of ours. Install fills it before any handler
// is set; only `cause` is written later, by OnTerminate.
State g;
// The type a signal handler may both read and write. It keeps a second, different signal from
// starting the report over.
volatile sig_atomic_t entered = 0;

// A text's bytes into a bounded buffer, always terminated.
void CopyInto(char* out, std::size_t size, const std::string& text) {
    // `size` must be at least 1, or the subtraction wraps. Longer text is cut: a 512-byte buffer
    // keeps 511 bytes and the terminator.
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// --- async-signal-safe writing -------------------------------------------
void Put(int fd, const char* text) {
    std::size_t n = std::strlen(text);  // strlen is async-signal-safe (POSIX 2016)
    while (n > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error drops the rest of the text, so a full disk cannot keep the handler looping.
        const ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<std::size_t>(w);
    }
}

void PutHex(int fd, std::uintptr_t v) {
    // "0x", two digits for each byte and the terminator: 19 characters for a 64-bit value. Digits
    // come out lowest first, so the buffer is filled from its end.
    char buf[2 + 2 * sizeof v + 1];
    char* p = buf + sizeof buf - 1;
    *p = '\0';
    // Tests after the first digit, so that zero is written as "0x0" and not as a bare prefix.
    do {
        *--p = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v != 0);
    *--p = 'x';
    *--p = '0';
    Put(fd, p);
}

void PutDec(int fd, long v) {
    char buf[24];
    char* p = buf + sizeof buf - 1;
    *p = '\0';
    const bool neg = v < 0;
    // Negated as unsigned, because -LONG_MIN does not fit in a long.
    unsigned long u = neg ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (neg) *--p = '-';
    Put(fd, p);
}

// Writes the report as lines that each start with a keyword ("reason 11 SIGSEGV", "frame 0x...").
// Decode finds them by those same words, so a change of format must be made in both. Only the Put
// functions, system calls and the already loaded backtrace may be used here.
void OnFatal(int sig, siginfo_t*, void*) {
    // SA_RESETHAND gave the signal its default action back; a second fault
    // inside this handler therefore ends the process at once.
    if (entered == 0) {
        // Set before any other work: a different fatal signal during the writing then skips
        // straight to the raise below.
        entered = 1;
        const int fd = ::open(g.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Put(fd, g.header);
            Put(fd, "reason ");
            PutDec(fd, sig);
            Put(fd, " ");
            Put(fd, SignalName(sig));
            Put(fd, "\n");
            if (g.cause[0] != '\0') {
                Put(fd, "cause ");
                Put(fd, g.cause);
                Put(fd, "\n");
            }
            void* frames[kMaxFrames];
            const int n = ::backtrace(frames, kMaxFrames);
            for (int i = 0; i < n; ++i) {
                const auto a = reinterpret_cast<std::uintptr_t>(frames[i]);
                Put(fd, "frame ");
                PutHex(fd, a);
                // Frames in shared libraries get no offset, only their address, and Decode marks
                // them as outside the program.
                if (a >= g.lo && a < g.hi) {
                    Put(fd, " program+");
                    PutHex(fd, a - g.bias);
                }
                Put(fd, "\n");
            }
            Put(fd, "end\n");
            ::close(fd);
        }
        // Written even when the file could not be opened, so the crash still leaves a trace on the
        // terminal.
        Put(STDERR_FILENO, "juicebelt crashed (");
        Put(STDERR_FILENO, SignalName(sig));
        Put(STDERR_FILENO,
            fd >= 0 ? "); crash report written to \"" : "); the crash report could not be written to \"");
        Put(STDERR_FILENO, g.path);
        Put(STDERR_FILENO, "\"\n");
    }
    ::raise(sig);  // delivered with its default action once the handler returns
}

// An uncaught exception: its message becomes the report's cause, then the
// abort's handler writes the report.
[[noreturn]] void OnTerminate() {
    // This runs as an ordinary call, not in a signal handler, so strings and allocation are
    // allowed up to the abort.
    std::string what = "uncaught exception";
    // Null when std::terminate was called with no exception in flight, for example by destroying a
    // joinable thread.
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what += std::string(": ") + x.what();
        } catch (...) {
            what += " (not a std::exception)";
        }
    } else {
        what = "std::terminate called";
    }
    // The report is read line by line: a newline in the message would cut the cause short, and its
    // next line could pass for another keyword.
    for (char& c : what) c = c == '\n' ? ' ' : c;
    CopyInto(g.cause, sizeof g.cause, what);
    std::abort();
}

// The program file's identity, so a dump is decoded only against the same file.
std::string ProgramIdentity() {
    // Size, modification time and inode together: a rebuilt or replaced program differs in at
    // least one of them in practice, and its old offsets would name the wrong functions.
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0) return "unknown";
    return std::to_string(static_cast<long long>(st.st_size)) + " " +
           std::to_string(static_cast<long long>(st.st_mtime)) + " " +
           std::to_string(static_cast<long long>(st.st_ino));
}

// The main program's load bias and loaded range (the first object listed).
void FindProgram(std::uintptr_t* bias, std::uintptr_t* lo, std::uintptr_t* hi) {
    // The callback gets a single pointer, so the results travel in one struct. `lo` starts at the
    // highest address so that the first segment always lowers it.
    struct Range {
        std::uintptr_t bias = 0, lo = ~std::uintptr_t{0}, hi = 0;
        bool done = false;
    } r;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* r = static_cast<Range*>(data);
            if (r->done) return 1;
            r->done = true;
            // Zero for a program linked at a fixed address; its offsets are then the addresses
            // themselves.
            r->bias = info->dlpi_addr;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const auto& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                r->lo = std::min<std::uintptr_t>(r->lo, info->dlpi_addr + ph.p_vaddr);
                // The size in memory, not in the file, so zero-initialised data counts as part of
                // the program.
                r->hi = std::max<std::uintptr_t>(r->hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            // A non-zero result ends the walk after the main program.
            return 1;
        },
        &r);
    *bias = r.bias;
    *lo = r.lo;
    *hi = r.hi;
}

std::string Demangled(const char* name) {
    int status = 0;
    // The demangler's buffer comes from malloc, hence std::free. A plain C name such as "main"
    // does not demangle and is returned as it is.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

std::string WithOffset(const std::string& name, std::uintptr_t offset) {
    char off[32];
    std::snprintf(off, sizeof off, " + 0x%llx", static_cast<unsigned long long>(offset));
    return name + off;
}

// The function symbols of the program file's full symbol table (.symtab):
// they name the functions dladdr cannot (internal ones, the compiler's
// ".cold" parts). Empty when the file is stripped (the installed package)
// or not a 64-bit ELF file.
class ProgramSymbols {
public:
    // Any check that fails returns early with symCount_ still 0, and At then finds nothing, which
    // sends Symbolise to the dynamic symbols.
    ProgramSymbols() {
        const std::optional<std::string> file = host::ReadFile("/proc/self/exe", std::size_t{1} << 30);
        if (!file || file->size() < sizeof(Elf64_Ehdr)) return;
        elf_ = *file;
        Elf64_Ehdr eh;
        // Headers and symbols are copied out, as their place in the string need not be aligned for
        // the struct.
        std::memcpy(&eh, elf_.data(), sizeof eh);
        if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return;
        if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
            eh.e_shoff + std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr) > elf_.size()) {
            return;
        }
        for (int i = 0; i < eh.e_shnum; ++i) {
            Elf64_Shdr sh;
            std::memcpy(&sh, elf_.data() + eh.e_shoff + i * sizeof sh, sizeof sh);
            // In a symbol table's header, sh_link is the index of the section that holds its
            // names.
            if (sh.sh_type != SHT_SYMTAB || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= eh.e_shnum) continue;
            Elf64_Shdr strs;
            std::memcpy(&strs, elf_.data() + eh.e_shoff + sh.sh_link * sizeof strs, sizeof strs);
            if (sh.sh_offset + sh.sh_size > elf_.size() || strs.sh_offset + strs.sh_size > elf_.size()) return;
            symOff_ = sh.sh_offset;
            symCount_ = sh.sh_size / sizeof(Elf64_Sym);
            strOff_ = strs.sh_offset;
            strSize_ = strs.sh_size;
        }
    }
    // The function containing `offset` (the program's own addresses, before loading).
    std::string At(std::uintptr_t offset) const {
        for (std::size_t i = 0; i < symCount_; ++i) {
            Elf64_Sym sym;
            std::memcpy(&sym, elf_.data() + symOff_ + i * sizeof sym, sizeof sym);
            if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0) continue;
            // A symbol of size 0 counts as one byte. For one at 0x1130 with size 0x20, offset
            // 0x1139 is inside and gives "+ 0x9", while 0x1150 is already past it.
            if (offset < sym.st_value || offset >= sym.st_value + std::max<std::uint64_t>(sym.st_size, 1)) continue;
            if (sym.st_name >= strSize_) return {};
            const char* name = elf_.data() + strOff_ + sym.st_name;
            // The name must end within the string table before it is used as a C string.
            if (std::memchr(name, '\0', strSize_ - sym.st_name) == nullptr) return {};
            return WithOffset(Demangled(name), offset - sym.st_value);
        }
        return {};
    }

private:
    // The whole program file, kept for the object's life because At reads symbols and names from
    // it; the members below are positions in it.
    std::string elf_;
    std::size_t symOff_ = 0, symCount_ = 0, strOff_ = 0, strSize_ = 0;
};

// "name + 0x1a" for a frame of the program: from its full symbol table,
// else from the dynamic symbols (exported: the program links with -rdynamic).
std::string Symbolise(const ProgramSymbols& symbols, std::uintptr_t bias, std::uintptr_t offset) {
    if (std::string name = symbols.At(offset); !name.empty()) return name;
    Dl_info info{};
    // dladdr wants an address in the running process, so this run's bias is added back to the
    // offset.
    if (dladdr(reinterpret_cast<void*>(bias + offset), &info) == 0 || info.dli_sname == nullptr) return {};
    return WithOffset(Demangled(info.dli_sname), bias + offset - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
}

}  // namespace

bool Available() { return JB_CRASH_HANDLER != 0; }

void Install(const std::filesystem::path& dataDir) {
    // Done on every call, so a later call moves the report file; the rest of the setup happens
    // once.
    CopyInto(g.path, sizeof g.path, (dataDir / kCrashFile).string());
    if (!Available()) return;
    static const bool installed = [] {
        CopyInto(g.header, sizeof g.header,
                 "juicebelt crash report\nversion " + host::app::Version() + "\nprogram " + ProgramIdentity() + "\n");
        FindProgram(&g.bias, &g.lo, &g.hi);
        // backtrace loads the unwinder on its first call (an allocation):
        // once here, never first in the handler.
        void* warm[4];
        (void)::backtrace(warm, 4);
        // A stack of its own, so a stack overflow still gets its report.
        static char altStack[64 * 1024];
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = sizeof altStack;
        sigaltstack(&ss, nullptr);
        struct sigaction sa {};
        sa.sa_sigaction = OnFatal;
        // SA_ONSTACK is what puts the handler on altStack, and SA_SIGINFO selects its
        // three-argument form.
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&sa.sa_mask);
        // Comes after g is filled and backtrace is warmed up, since a signal may arrive as soon as
        // this is set.
        for (int sig : kSignals) sigaction(sig, &sa, nullptr);
        std::set_terminate(OnTerminate);
        return true;
    }();
    (void)installed;
}

// Turns a raw dump into the text for the log. The "program" line has to come before the frames, as
// `same` decides how each is shown. Unknown lines are skipped, so a dump cut off midway still
// gives what it holds.
std::string Decode(const std::string& raw) {
    std::istringstream in(raw);
    std::string line, version = "?", reason, cause, program;
    std::vector<std::string> frames;
    const std::string here = ProgramIdentity();
    std::uintptr_t bias = 0, lo = 0, hi = 0;
    // The crashed run's load address is not needed: its offsets are combined with this run's bias.
    FindProgram(&bias, &lo, &hi);
    bool same = false;
    std::optional<ProgramSymbols> symbols;
    while (std::getline(in, line)) {
        auto rest = [&](const char* key) {
            const std::size_t n = std::strlen(key);
            return line.compare(0, n, key) == 0 ? std::optional<std::string>(line.substr(n)) : std::nullopt;
        };
        if (auto v = rest("version ")) {
            version = *v;
        } else if (auto r = rest("reason ")) {
            reason = *r;
        } else if (auto c = rest("cause ")) {
            cause = *c;
        } else if (auto p = rest("program ")) {
            same = *p == here;
        } else if (auto f = rest("frame ")) {
            const std::size_t at = f->find(" program+");
            std::string words;
            if (at != std::string::npos && same) {
                // 9 is the length of " program+". strtoull in base 16 accepts the "0x" that
                // follows.
                const std::uintptr_t offset = std::strtoull(f->c_str() + at + 9, nullptr, 16);
                // Made at the first frame that needs it, as it reads the whole program file into
                // memory.
                if (!symbols) symbols.emplace();
                words = Symbolise(*symbols, bias, offset);
                if (words.empty()) words = "?? (program+" + f->substr(at + 9) + ")";
            } else if (at != std::string::npos) {
                words = "program+" + f->substr(at + 9);
            } else {
                words = f->substr(0, f->find(' ')) + " (outside the program)";
            }
            frames.push_back(words);
        }
    }
    std::string out = "the last run crashed (" + (reason.empty() ? std::string("unknown reason") : reason) +
                      ", juicebelt " + version + ")";
    if (!cause.empty()) out += ": " + cause;
    if (!same) out += "; the program has changed since, so its frames are offsets only";
    out += "; backtrace, newest call first:";
    for (std::size_t i = 0; i < frames.size(); ++i) out += "\n  #" + std::to_string(i) + " " + frames[i];
    return out;
}

// Nothing means there was no report; any text means the last run crashed, even if the report could
// not be read.
std::optional<std::string> TakePreviousCrash(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kCrashFile;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::string why;
    const std::optional<std::string> raw = host::ReadFile(file, host::read_limit::kSave, &why);
    // Removed before decoding and whether or not the read worked, so one crash is not reported at
    // every start.
    std::filesystem::remove(file, ec);
    if (!raw) return "the last run crashed, but its crash report \"" + file.string() + "\" cannot be read: " + why;
    return Decode(*raw);
}

bool ReportPreviousCrash(const std::filesystem::path& dataDir) {
    const std::optional<std::string> report = TakePreviousCrash(dataDir);
    if (!report) return false;
    host::log::Warning(*report);
    return true;
}

// Lets a test provoke each way into the report: a signal, an abort, or an exception, which must
// stay uncaught to reach OnTerminate. Other values do nothing.
void CrashIfAsked() {
    const char* how = std::getenv("JUICEBELT_CRASH_TEST");
    if (how == nullptr) return;
    const std::string h = how;
    if (h == "segv") ::raise(SIGSEGV);
    if (h == "abort") std::abort();
    if (h == "throw") throw std::runtime_error("a test's uncaught exception");
}

}  // namespace app::crash
