// The balance run: jobs, worker processes, CSV, merging, the design targets.
#include "autoplay/balance.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "autoplay/profiles.h"
#include "autoplay/report_page.h"
#include "autoplay/run.h"
#include "framework/value_forms.h"
#include "host/core/error.h"
#include "host/io/storage.h"

namespace autoplay {

namespace {

// The columns stand in the order RunLine prints them and ParseRunsCsv reads them by index, so a
// column changes in all three places together. DataLines compares the whole line, so a file with
// another header is refused.
constexpr const char* kRunsHeader =
    "level,profile,seed,result,game_seconds,crushes,obstacle_hits,gold_earned,pieces_left,first_crush";
// The same bond holds here between EconomyLine and ParseEconomyCsv.
constexpr const char* kEconomyHeader =
    "seed,video,level,result,game_seconds,gold_earned,gold_after,next_upgrade,next_unlock,upgrades_bought";

// The dead end is tested first, so a run left that way is never reported as "none" or "lost",
// whatever its other flags say. The four words are the ones CheckResult accepts when the row is
// read back.
std::string ResultOf(const LevelRow& row) {
    if (row.deadEnd) return "dead_end";
    if (!row.finished) return "none";
    return row.won ? "won" : "lost";
}

// A job: one level run, or one campaign (level 0).
struct Job {
    // MakeJobs fills the members by position, so their order matters.
    int level = 0;
    std::string profile;  // campaign: empty
    std::uint64_t seed = 0;
    bool video = false;
};

// Splits at every comma, with no quoting, so a value must not hold a comma itself. Empty cells are
// kept: "a,,b" gives three cells and an empty line gives one empty cell, which lets the callers'
// field count catch short lines.
std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Takes an optional minus sign and decimal digits, nothing else: no blanks, no plus sign. `where`
// opens the error text so that the message names the place.
std::int64_t ParseI64(const std::string& text, const std::string& where) {
    if (text.empty()) throw host::GameError(where + ": empty number");
    // Skips the sign: "-42" starts at index 1, builds 42 and is negated at the return, while a
    // lone "-" has no digit left and is refused.
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() > 19) throw host::GameError(where + ": \"" + text + "\" is not a number");
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw host::GameError(where + ": \"" + text + "\" is not a number");
        v = v * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -v : v;
}

double ParseSeconds(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The empty text needs its own test, because strtod then stops at the end of the text, just as
    // after a full match. The finite test is needed since strtod also reads "inf" and "nan".
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0) {
        throw host::GameError(where + ": \"" + text + "\" is not a time");
    }
    return v;
}

std::string CheckResult(const std::string& text, const std::string& where) {
    if (text == "won" || text == "lost" || text == "dead_end" || text == "none") return text;
    throw host::GameError(where + ": unknown result \"" + text + "\"");
}

// Cuts the text into lines, checks the header and returns the rows after it. Blank lines at the
// end are dropped, but one in the middle stays: the callers' line numbers remain right, and the
// row then fails on its field count.
std::vector<std::string> DataLines(const std::string& text, const char* header, const char* what) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline counts too: its end is the end of the text.
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.empty() || lines[0] != header) {
        throw host::GameError(std::string(what) + ": the first line is not \"" + header + "\"");
    }
    lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Rank of a profile in the order of Profiles(); an unknown name ranks after all known ones.
int ProfileOrder(const std::string& name) {
    const auto all = Profiles();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name == name) return static_cast<int>(i);
    }
    return static_cast<int>(all.size());
}

// Times are rounded to thousandths, so 12.34567 becomes 12.346. Worker results travel as this text
// too, so a fresh run and a merge of its files work with the same rounded values. Any negative
// first crush becomes -1.000, the mark ParseRunsCsv looks for.
std::string RunLine(const BalanceRun& r) {
    char line[256];
    std::snprintf(line, sizeof line, "%d,%s,%" PRIu64 ",%s,%.3f,%d,%d,%" PRId64 ",%d,%.3f", r.level, r.profile.c_str(),
                  r.seed, r.result.c_str(), r.seconds, r.crushes, r.obstacleHits, r.gold, r.piecesLeft,
                  r.firstCrush < 0 ? -1.0 : r.firstCrush);
    return line;
}

std::string EconomyLine(const EconomyRow& r) {
    char line[256];
    std::snprintf(line, sizeof line, "%" PRIu64 ",%d,%d,%s,%.3f,%" PRId64 ",%" PRId64 ",%" PRId64 ",%" PRId64 ",%d",
                  r.seed, r.video ? 1 : 0, r.level, r.result.c_str(), r.seconds, r.gold, r.goldAfter, r.nextUpgrade,
                  r.nextUnlock, r.upgradesBought);
    return line;
}

// Lists the work in a fixed order before any worker exists. Parent and workers name a job by its
// index in this list alone, so they must hold the same list. With seeds 1 to 5, two profiles,
// three levels and the economy on, it holds 2 x 5 = 10 campaigns and then 3 x 2 x 5 = 30 level
// runs.
std::vector<Job> MakeJobs(const BalanceOptions& o, int levels) {
    std::vector<Job> jobs;
    std::vector<std::string> profiles = o.profiles;
    // No profile named means all of them.
    if (profiles.empty()) {
        for (const Profile& p : Profiles()) profiles.emplace_back(p.name);
    }
    if (o.economy) {
        // The campaigns first: they are the longest jobs, so the workers finish together.
        for (int video = 0; video <= 1; ++video) {
            for (std::uint64_t seed = o.seedFirst; seed <= o.seedLast; ++seed)
                jobs.push_back({0, "", seed, video == 1});
        }
    }
    for (int level = 1; level <= levels; ++level) {
        for (const std::string& profile : profiles) {
            for (std::uint64_t seed = o.seedFirst; seed <= o.seedLast; ++seed)
                jobs.push_back({level, profile, seed, false});
        }
    }
    return jobs;
}

// A job's result lines ("R <run>" or "E <economy row>").
std::vector<std::string> RunJob(const Job& job, const BalanceOptions& o, int levels) {
    std::vector<std::string> out;
    // Level 0 marks a campaign, which can give several lines, one for each row it returns; a level
    // run gives exactly one. The leading letter tells AddLine which parser to use.
    if (job.level == 0) {
        for (const EconomyRow& r : PlayCampaign(job.seed, job.video, levels, o.assets))
            out.push_back("E " + EconomyLine(r));
    } else {
        out.push_back("R " + RunLine(PlayBalanceRun(job.level, job.profile, job.seed, o.assets)));
    }
    return out;
}

// Puts the header back in front of a single row, so worker lines pass the same parser and checks
// as a file on disk. substr(2) cuts off the letter and the blank; a line with neither tag is
// ignored.
void AddLine(BalanceData& data, const std::string& line) {
    if (line.rfind("R ", 0) == 0) {
        const std::vector<BalanceRun> r = ParseRunsCsv(std::string(kRunsHeader) + "\n" + line.substr(2) + "\n");
        data.runs.insert(data.runs.end(), r.begin(), r.end());
    } else if (line.rfind("E ", 0) == 0) {
        const std::vector<EconomyRow> r = ParseEconomyCsv(std::string(kEconomyHeader) + "\n" + line.substr(2) + "\n");
        data.economy.insert(data.economy.end(), r.begin(), r.end());
    }
}

void Progress(bool tty, std::size_t done, std::size_t total, double seconds, bool last) {
    if (!tty) return;
    // Assumes the jobs left take the average time so far: 10 of 40 done in 20 s gives 20 / 10 * 30
    // = 60 s. With none done there is no average, and 0 avoids the division by zero.
    const double left = done > 0 ? seconds / static_cast<double>(done) * static_cast<double>(total - done) : 0;
    // The carriage return writes over the previous text, and the blanks at the end cover what a
    // longer one left behind.
    std::fprintf(stderr, "\rbalance: %zu/%zu runs, %.0f s, about %.0f s left   ", done, total, seconds, left);
    if (last) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Writes all of `text` to `fd`; false when the other end is gone.
bool WriteAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from the first byte not yet
        // written.
        const ssize_t n = ::write(fd, text.data() + sent, text.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The worker process: reads job indices, one a line, from `in` until it
// closes, and answers each with its lines tagged by the index and a last
// "<index> done" line on `out`.
[[noreturn]] void WorkerMain(int in, int out, const std::vector<Job>& jobs, const BalanceOptions& o, int levels) {
    std::string buffer;
    // Turns 1 only when an answer could not be written. The parent reads it as the exit code;
    // _exit ends the child without running the exit handlers it inherited from the parent.
    int status = 0;
    char chunk[256];
    while (status == 0) {
        // Reads from the pipe only when no whole line is waiting, since one read may bring part of
        // a line or several lines.
        const std::size_t at = buffer.find('\n');
        if (at == std::string::npos) {
            const ssize_t n = ::read(in, chunk, sizeof chunk);
            // End of input is the normal way out: the parent has closed its end because no jobs
            // are left, and the status stays 0.
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        const std::string index = buffer.substr(0, at);
        buffer.erase(0, at + 1);
        const auto i = static_cast<std::size_t>(std::strtoull(index.c_str(), nullptr, 10));
        if (i >= jobs.size()) break;
        std::string block;
        // The lines are gathered and sent with "done" last, so the parent has every row of a job
        // before it counts the job. Job 7 might answer "7 R 3,skilled,1,won,..." and then "7
        // done".
        for (const std::string& line : RunJob(jobs[i], o, levels)) block += index + " " + line + "\n";
        block += index + " done\n";
        if (!WriteAll(out, block)) status = 1;
    }
    ::close(in);
    ::close(out);
    ::_exit(status);
}

// Runs the jobs in `workers` child processes. Each worker gets the next job
// when it reports the last one done, so a long job does not hold the others
// back; its lines come back tagged with the job's index and are kept by it,
// so the result does not depend on which worker ran what.
std::vector<std::vector<std::string>> RunWorkers(const std::vector<Job>& jobs, const BalanceOptions& o, int levels,
                                                 int workers, bool tty) {
    // One slot for each job, filled by index, so the order of arrival does not matter.
    std::vector<std::vector<std::string>> results(jobs.size());
    struct Worker {
        pid_t pid = -1;
        // In both descriptors -1 means closed or not yet opened, and the loops below skip such a
        // worker.
        int fd = -1;    // its answers
        int feed = -1;  // its jobs
        std::string buffer;
    };
    std::vector<Worker> pool(static_cast<std::size_t>(workers));
    // A worker that died must not take the program with it on the next job written to it.
    struct IgnorePipe {
        // With the signal ignored, a write to a closed pipe fails with an error that WriteAll
        // reports. Children forked while this holds inherit it, so a worker whose parent is gone
        // ends through its status. The destructor puts the old handler back, also when an
        // exception leaves the function.
        void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnorePipe() { std::signal(SIGPIPE, old); }
    } ignorePipe;
    // The first job not yet handed out. It moves on only after a successful write, so a job that
    // could not be delivered goes to the next worker that asks.
    std::size_t next = 0;
    auto feed = [&](Worker& w) {
        if (w.feed < 0) return;
        if (next < jobs.size() && WriteAll(w.feed, std::to_string(next) + "\n")) {
            ++next;
            return;
        }
        ::close(w.feed);  // no more jobs: the worker ends
        w.feed = -1;
    };
    // fork copies stdio buffers too; emptying them first keeps text waiting in the parent from
    // being printed a second time by a child.
    std::fflush(nullptr);
    for (int k = 0; k < workers; ++k) {
        // Of each pair, [0] is the reading and [1] the writing end. `answers` runs from worker to
        // parent, `orders` from parent to worker.
        int answers[2], orders[2];
        if (::pipe(answers) != 0) throw host::GameError("cannot create a pipe for a balance worker");
        if (::pipe(orders) != 0) {
            ::close(answers[0]);
            ::close(answers[1]);
            throw host::GameError("cannot create a pipe for a balance worker");
        }
        const pid_t pid = ::fork();
        if (pid < 0) throw host::GameError("cannot start a balance worker");
        if (pid == 0) {
            ::close(answers[0]);
            ::close(orders[1]);
            // The child also inherited the parent's ends of the pipes to the workers started
            // before it. Left open here, a copied feed would keep an earlier worker's job pipe
            // alive: the parent could close its own end and that worker would still wait for
            // input.
            for (const Worker& w : pool) {
                if (w.fd >= 0) ::close(w.fd);
                if (w.feed >= 0) ::close(w.feed);
            }
            // Never returns, so the child does not go on with the parent's loop.
            WorkerMain(orders[0], answers[1], jobs, o, levels);
        }
        ::close(answers[1]);
        ::close(orders[0]);
        // The parent has just closed the child's two ends. Without that, `answers` would keep a
        // writer in the parent and never report its end. The entry is stored after the fork, so a
        // child sees only the workers before it in its copy of the pool.
        pool[static_cast<std::size_t>(k)] = {pid, answers[0], orders[1], {}};
    }
    // One job each to begin with; after that a worker gets its next job when its "done" arrives.
    for (Worker& w : pool) feed(w);
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t done = 0;
    std::vector<pollfd> polls;
    while (true) {
        polls.clear();
        for (const Worker& w : pool) {
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        }
        // Each answer pipe has reached its end, so no worker can report anything more.
        if (polls.empty()) break;
        // A negative result, such as a wait broken off by a signal, leads to another try. After
        // half a second without news poll returns 0, no entry has events, and the loop simply
        // comes round again.
        if (::poll(polls.data(), polls.size(), 500) < 0) continue;
        for (Worker& w : pool) {
            if (w.fd < 0) continue;
            pollfd* p = nullptr;
            // The list holds open pipes only, so its positions drift away from those of the pool;
            // the descriptor is what links the two.
            for (pollfd& q : polls) {
                if (q.fd == w.fd) p = &q;
            }
            // Any event leads to a read, a hang-up included: the read first brings the bytes still
            // in the pipe and then reports the end.
            if (p == nullptr || p->revents == 0) continue;
            char chunk[8192];
            const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
            // The worker has ended, in order or not; which of the two is settled below by its exit
            // status and the count of finished jobs.
            if (n <= 0) {
                ::close(w.fd);
                w.fd = -1;
                if (w.feed >= 0) ::close(w.feed);
                w.feed = -1;
                continue;
            }
            w.buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t at;
            // Takes out the whole lines and leaves an unfinished one in the buffer until the next
            // read completes it.
            while ((at = w.buffer.find('\n')) != std::string::npos) {
                const std::string line = w.buffer.substr(0, at);
                w.buffer.erase(0, at + 1);
                // The first blank parts the index from the rest: "7 R 3,..." gives index 7 and "R
                // 3,...", with the letter kept for AddLine.
                const std::size_t space = line.find(' ');
                if (space == std::string::npos) continue;
                const auto index = static_cast<std::size_t>(ParseI64(line.substr(0, space), "worker line"));
                if (index >= results.size()) continue;
                const std::string rest = line.substr(space + 1);
                if (rest == "done") {
                    ++done;
                    // Hands over the next job, or closes the feed when there is none, which ends
                    // the worker.
                    feed(w);
                    Progress(tty, done, jobs.size(),
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), false);
                } else {
                    results[index].push_back(rest);
                }
            }
        }
    }
    bool failed = false;
    // Reaps each child and collects its exit status. A child ended by a signal counts as failed
    // just like one with a non-zero code.
    for (const Worker& w : pool) {
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    Progress(tty, done, jobs.size(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
             true);
    // The count is checked as well, because a worker can leave with status 0 before its job is
    // done, for instance on an index outside the list. Partial results are thrown away, not
    // reported.
    if (failed || done != jobs.size()) {
        throw host::GameError("a balance worker stopped early (" + std::to_string(done) + " of " +
                              std::to_string(jobs.size()) + " runs came back)");
    }
    return results;
}

// The summary table and the targets' verdicts, for the console.
void PrintSummary(const BalanceData& data) {
    std::printf("%s", SummaryTable(data).c_str());
    for (const TargetCheck& t : CheckTargets(data)) {
        std::printf("%s  %s: %s\n", t.ok ? "met   " : "MISSED", t.name.c_str(), t.detail.c_str());
    }
}

// Writes the two tables that MergeBalance can read again and the page made from the same data. A
// folder that exists already is no error.
void WriteReport(const BalanceData& data, const std::filesystem::path& out) {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) throw host::GameError("cannot create the report folder \"" + out.string() + "\": " + ec.message());
    host::WriteFileAtomic(out / "runs.csv", RunsCsv(data.runs));
    host::WriteFileAtomic(out / "economy.csv", EconomyCsv(data.economy));
    host::WriteFileAtomic(out / "index.html", ReportPage(data, CheckTargets(data)));
}

}  // namespace

BalanceRun PlayBalanceRun(int level, const std::string& profile, std::uint64_t seed,
                          const std::filesystem::path& assets) {
    // Looks the name up first, so an unknown profile raises an error before any game is started.
    const Profile* p = FindProfile(profile);
    if (p == nullptr) throw host::GameError("no player profile \"" + profile + "\"");
    AutoplayOptions o;
    o.seed = seed;
    // One level and one run at most: the result describes a single attempt, and only the first row
    // of the report is used below.
    o.levels = 1;
    o.maxRuns = 1;
    o.startLevel = level;
    o.stopAtDeadEnd = true;
    o.assets = assets;
    o.player.profile = *p;
    const AutoplayResult r = RunAutoplay(o);
    if (!r.ok) throw host::GameError(r.error);
    BalanceRun run;
    run.level = level;
    run.profile = profile;
    run.seed = seed;
    // A report without rows still gives a row of data, with the result "none" and the other values
    // at their defaults, so the job is not lost from the table.
    if (r.report.rows.empty()) {
        run.result = "none";
        return run;
    }
    const LevelRow& row = r.report.rows.front();
    run.result = ResultOf(row);
    run.seconds = row.gameSeconds;
    run.crushes = row.crushes;
    run.obstacleHits = row.obstacleHits;
    run.gold = row.goldEarned;
    run.piecesLeft = row.piecesLeft;
    run.firstCrush = row.firstCrushSeconds;
    return run;
}

// Plays through the levels as one continuous run and turns each report row into an economy row, in
// the order played. SortBalance keeps that order within a campaign.
std::vector<EconomyRow> PlayCampaign(std::uint64_t seed, bool video, int levels, const std::filesystem::path& assets) {
    AutoplayOptions o;
    o.seed = seed;
    o.levels = levels;
    o.assets = assets;
    o.stopAtDeadEnd = true;
    // Works on a copy of the profile, so the change to its video chance stays within this
    // campaign.
    o.player.profile = *FindProfile("skilled");
    // The player compares this chance with a random draw on each visit to the main page. Setting
    // it to 1 or 0 replaces the profile's own chance, so that campaigns with and without the video
    // can be compared.
    o.player.profile.videoChance = video ? 1.0f : 0.0f;
    const AutoplayResult r = RunAutoplay(o);
    if (!r.ok) throw host::GameError(r.error);
    std::vector<EconomyRow> rows;
    for (const LevelRow& row : r.report.rows) {
        EconomyRow e;
        e.seed = seed;
        e.video = video;
        e.level = row.level;
        e.result = ResultOf(row);
        e.seconds = row.gameSeconds;
        e.gold = row.goldEarned;
        e.goldAfter = row.goldAfter;
        e.nextUpgrade = row.nextUpgrade;
        e.nextUnlock = row.nextUnlock;
        e.upgradesBought = row.upgradesBought;
        rows.push_back(e);
    }
    return rows;
}

// The header is written even for an empty list, so the file still parses, as a table with no rows.
std::string RunsCsv(const std::vector<BalanceRun>& runs) {
    std::string out = std::string(kRunsHeader) + "\n";
    for (const BalanceRun& r : runs) out += RunLine(r) + "\n";
    return out;
}

std::string EconomyCsv(const std::vector<EconomyRow>& rows) {
    std::string out = std::string(kEconomyHeader) + "\n";
    for (const EconomyRow& r : rows) out += EconomyLine(r) + "\n";
    return out;
}

std::vector<BalanceRun> ParseRunsCsv(const std::string& text) {
    std::vector<BalanceRun> runs;
    int n = 1;
    for (const std::string& line : DataLines(text, kRunsHeader, "runs.csv")) {
        ++n;
        const std::string where = "runs.csv line " + std::to_string(n);
        const std::vector<std::string> c = SplitCsvLine(line);
        if (c.size() != 10) throw host::GameError(where + ": " + std::to_string(c.size()) + " fields, not 10");
        BalanceRun r;
        r.level = static_cast<int>(ParseI64(c[0], where));
        // Unknown names are refused here, so rows that come from a file sort by a real place in
        // ProfileOrder.
        if (FindProfile(c[1]) == nullptr) throw host::GameError(where + ": unknown profile \"" + c[1] + "\"");
        r.profile = c[1];
        r.seed = static_cast<std::uint64_t>(ParseI64(c[2], where));
        r.result = CheckResult(c[3], where);
        r.seconds = ParseSeconds(c[4], where);
        r.crushes = static_cast<int>(ParseI64(c[5], where));
        r.obstacleHits = static_cast<int>(ParseI64(c[6], where));
        r.gold = ParseI64(c[7], where);
        r.piecesLeft = static_cast<int>(ParseI64(c[8], where));
        // The mark for "no crush" must be caught before ParseSeconds, which refuses negative
        // values. RunLine writes "-1.000"; the short form is taken too. Another negative time,
        // such as "-0.5", is an error.
        r.firstCrush = c[9] == "-1.000" || c[9] == "-1" ? -1 : ParseSeconds(c[9], where);
        runs.push_back(r);
    }
    return runs;
}

// Works as ParseRunsCsv does, with the same line counting and field check. The prices and gold go
// through ParseI64, so negative values are allowed there.
std::vector<EconomyRow> ParseEconomyCsv(const std::string& text) {
    std::vector<EconomyRow> rows;
    int n = 1;
    for (const std::string& line : DataLines(text, kEconomyHeader, "economy.csv")) {
        ++n;
        const std::string where = "economy.csv line " + std::to_string(n);
        const std::vector<std::string> c = SplitCsvLine(line);
        if (c.size() != 10) throw host::GameError(where + ": " + std::to_string(c.size()) + " fields, not 10");
        EconomyRow r;
        r.seed = static_cast<std::uint64_t>(ParseI64(c[0], where));
        // EconomyLine writes 1 or 0; any other non-zero number is read as true.
        r.video = ParseI64(c[1], where) != 0;
        r.level = static_cast<int>(ParseI64(c[2], where));
        r.result = CheckResult(c[3], where);
        r.seconds = ParseSeconds(c[4], where);
        r.gold = ParseI64(c[5], where);
        r.goldAfter = ParseI64(c[6], where);
        r.nextUpgrade = ParseI64(c[7], where);
        r.nextUnlock = ParseI64(c[8], where);
        r.upgradesBought = static_cast<int>(ParseI64(c[9], where));
        rows.push_back(r);
    }
    return rows;
}

// Gives the data one order, whichever worker or folder a row came from: runs by level, then by the
// profiles' place in their table, then by seed.
void SortBalance(BalanceData& data) {
    std::stable_sort(data.runs.begin(), data.runs.end(), [](const BalanceRun& a, const BalanceRun& b) {
        if (a.level != b.level) return a.level < b.level;
        const int pa = ProfileOrder(a.profile), pb = ProfileOrder(b.profile);
        if (pa != pb) return pa < pb;
        return a.seed < b.seed;
    });
    // Campaigns without the video come first, then by seed. Rows of the same campaign compare as
    // equal, so the sort has to be the stable one: it leaves them in the order they were added,
    // which is the order they were played.
    std::stable_sort(data.economy.begin(), data.economy.end(), [](const EconomyRow& a, const EconomyRow& b) {
        if (a.video != b.video) return !a.video;
        if (a.seed != b.seed) return a.seed < b.seed;
        return false;  // a campaign keeps its own order
    });
}

// Checks the seeds, levels and profile names before any process is started, so a wrong option
// gives one clear error here instead of a failed worker.
BalanceData CollectBalance(const BalanceOptions& options) {
    // A range of one seed, with first and last the same, is allowed.
    if (options.seedFirst > options.seedLast) throw host::GameError("the seed range is empty");
    int levels = options.levels;
    // Zero or less asks for every level in the table.
    if (levels <= 0) levels = LevelsInTables(options.assets);
    if (levels <= 0) throw host::GameError("no levels in the level table");
    for (const std::string& p : options.profiles) {
        if (FindProfile(p) == nullptr) throw host::GameError("no player profile \"" + p + "\"");
    }
    const std::vector<Job> jobs = MakeJobs(options, levels);
    int workers = options.workers;
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of one.
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More workers than jobs would only idle: on 8 threads, 40 jobs get 8 workers and 3 jobs get
    // 3. An empty job list still gets one, which is told at once to end.
    workers = std::min<int>(workers, static_cast<int>(std::max<std::size_t>(jobs.size(), 1)));
    // Descriptor 2 is stderr, where Progress writes; when it goes to a file or a pipe, no progress
    // text is printed.
    const bool tty = options.progress && ::isatty(2) == 1;
    const std::vector<std::vector<std::string>> results = RunWorkers(jobs, options, levels, workers, tty);
    BalanceData data;
    for (const std::vector<std::string>& lines : results) {
        for (const std::string& line : lines) AddLine(data, line);
    }
    SortBalance(data);
    return data;
}

// Nothing is written until all the data is in, so a run that fails while collecting leaves the
// report folder as it was. The return value serves as an exit code: 1 for an error, but 0 even
// when a design target is missed, as PrintSummary only prints the verdicts.
int RunBalance(const BalanceOptions& options) {
    try {
        const BalanceData data = CollectBalance(options);
        WriteReport(data, options.out);
        PrintSummary(data);
        std::printf("balance: %zu level runs and %zu campaign levels written to %s\n", data.runs.size(),
                    data.economy.size(), (options.out / "index.html").string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        return 1;
    }
}

// Joins the tables of several report folders and writes a new report from them, without playing
// anything. Where two folders hold the same run or campaign, the one named first in `inputs` wins.
int MergeBalance(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& out) {
    try {
        if (inputs.empty()) throw host::GameError("no report folders to merge");
        BalanceData data;
        // Holds the keys of both kinds. Run keys begin with the level number and campaign keys
        // with "c/", so they cannot be mistaken for each other.
        std::set<std::string> seen;
        std::size_t duplicates = 0;
        for (const std::filesystem::path& in : inputs) {
            const std::optional<std::string> runs = host::ReadFile(in / "runs.csv", std::size_t{256} << 20);
            // runs.csv must be there in each folder, whereas a folder without a readable
            // economy.csv simply adds no campaigns.
            if (!runs) throw host::GameError("cannot read " + (in / "runs.csv").string());
            for (const BalanceRun& r : ParseRunsCsv(*runs)) {
                const std::string key = std::to_string(r.level) + "/" + r.profile + "/" + std::to_string(r.seed);
                // insert gives false in `second` when the key was there already, so the test and
                // the entry are one step.
                if (!seen.insert(key).second) {
                    ++duplicates;
                    continue;
                }
                data.runs.push_back(r);
            }
            if (const std::optional<std::string> eco = host::ReadFile(in / "economy.csv", std::size_t{256} << 20)) {
                // A campaign (video, seed) is taken whole from the first folder that has it.
                std::set<std::string> here;
                for (const EconomyRow& r : ParseEconomyCsv(*eco)) {
                    const std::string key = "c/" + std::to_string(r.video) + "/" + std::to_string(r.seed);
                    // All rows of a campaign share one key, so `seen` alone cannot tell its next
                    // level from a repeat. `here` names the campaigns accepted from this file. If
                    // folders A and B both hold "c/1/4", A's rows all go in; in B the key is in
                    // `seen` but not in `here`, so each of its rows is dropped.
                    if (seen.count(key) != 0 && here.count(key) == 0) {
                        ++duplicates;
                        continue;
                    }
                    here.insert(key);
                    data.economy.push_back(r);
                }
                seen.insert(here.begin(), here.end());
            }
        }
        // Counts rows, not campaigns: a campaign of 30 rows given twice adds 30.
        if (duplicates > 0) std::fprintf(stderr, "balance: %zu rows given twice, kept once\n", duplicates);
        SortBalance(data);
        WriteReport(data, out);
        PrintSummary(data);
        std::printf("balance: %zu level runs and %zu campaign levels merged into %s\n", data.runs.size(),
                    data.economy.size(), (out / "index.html").string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: %s\n", e.what());
        return 1;
    }
}

}  // namespace autoplay
