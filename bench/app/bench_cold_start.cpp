// Cold start of the juicebelt process, headless, up to the main page being
// ready (one frame: the start scene built, the data center refreshed, the
// main page opened), then exit - against a bare process that only starts
// SDL's software renderer on an offscreen picture and exits. Both are this
// machine's process start (fork, exec, dynamic linking) plus their work; the
// ratio says what the game's start costs over the least an SDL program pays;
// the interleaved one gives it as medians of pairs run in turn.
// Goal: the game's start within 50 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/testing/test_world.h"

extern char** environ;

namespace {

constexpr const char* kBareFlag = "--bare-sdl-software-renderer";
std::string g_self;

// The bare process: SDL's software renderer on a 540 x 960 picture, nothing else.
int BareSdl() {
    if (SDL_Init(0) != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    const int rc = renderer != nullptr ? 0 : 1;
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
    SDL_Quit();
    return rc;
}

// Runs `args` to its end with stdout and stderr on /dev/null; false when it
// failed. `cpuSeconds`, when given, receives the child's user + system time.
bool Run(const std::vector<std::string>& args, double* cpuSeconds = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    if (cpuSeconds != nullptr) {
        *cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void Repeat(benchmark::State& state, const std::vector<std::string>& args) {
    if (!Run(args)) {  // also the first run that makes the saves
        state.SkipWithError("the process failed");
        return;
    }
    for (auto _ : state) {
        if (!Run(args)) {
            state.SkipWithError("the process failed");
            break;
        }
    }
}

void BM_BareSdlSoftwareRendererProcess(benchmark::State& state) { Repeat(state, {g_self, kBareFlag}); }
BENCHMARK(BM_BareSdlSoftwareRendererProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GameColdStartToMainPage(benchmark::State& state) {
    const host::testing::TempDir data;
    Repeat(state, {JB_JUICEBELT_BINARY, "--headless", "--mute", "--frames", "1", "--data-dir", data.path().string()});
}
BENCHMARK(BM_GameColdStartToMainPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two in turn (bare, game, bare, game, ...) so a machine whose speed
// drifts slows both alike: medians of the wall and CPU times and of the
// ratios pair by pair.
void BM_GameColdStartVsBareSdlInterleaved(benchmark::State& state) {
    const host::testing::TempDir data;
    const std::vector<std::string> game{JB_JUICEBELT_BINARY, "--headless",        "--mute", "--frames", "1",
                                        "--data-dir",        data.path().string()};
    const std::vector<std::string> bare{g_self, kBareFlag};
    if (!Run(game) || !Run(bare)) {  // the first run makes the saves
        state.SkipWithError("the process failed");
        return;
    }
    std::vector<double> gameWall, bareWall, gameCpu, bareCpu, wallRatio, cpuRatio;
    for (auto _ : state) {
        double bc = 0, gc = 0;
        const auto t0 = std::chrono::steady_clock::now();
        const bool bareOk = Run(bare, &bc);
        const auto t1 = std::chrono::steady_clock::now();
        const bool gameOk = Run(game, &gc);
        const auto t2 = std::chrono::steady_clock::now();
        if (!bareOk || !gameOk) {
            state.SkipWithError("the process failed");
            break;
        }
        const double bw = std::chrono::duration<double>(t1 - t0).count();
        const double gw = std::chrono::duration<double>(t2 - t1).count();
        bareWall.push_back(bw);
        gameWall.push_back(gw);
        bareCpu.push_back(bc);
        gameCpu.push_back(gc);
        wallRatio.push_back(bw > 0 ? gw / bw : 0);
        cpuRatio.push_back(bc > 0 ? gc / bc : 0);
    }
    state.counters["game_ms"] = Median(gameWall) * 1e3;
    state.counters["bare_ms"] = Median(bareWall) * 1e3;
    state.counters["ratio"] = Median(wallRatio);
    state.counters["game_cpu_ms"] = Median(gameCpu) * 1e3;
    state.counters["bare_cpu_ms"] = Median(bareCpu) * 1e3;
    state.counters["cpu_ratio"] = Median(cpuRatio);
}
BENCHMARK(BM_GameColdStartVsBareSdlInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The same with the first frame drawn offscreen and written as a PNG.
void BM_GameColdStartToMainPageWithScreenshot(benchmark::State& state) {
    const host::testing::TempDir data;
    const std::string shot = (data.path() / "shot.png").string();
    Repeat(state, {JB_JUICEBELT_BINARY, "--headless", "--mute", "--frames", "1", "--data-dir", data.path().string(),
                   "--screenshot", shot});
}
BENCHMARK(BM_GameColdStartToMainPageWithScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kBareFlag) == 0) return BareSdl();
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
