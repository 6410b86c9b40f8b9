// Cold start of the juicebelt process, headless, up to the main page being
// ready (one frame: the start scene built, the data center refreshed, the
// main page opened), then exit - against a bare process that only starts
// SDL's software renderer on an offscreen picture and exits. Both are this
// machine's process start (fork, exec, dynamic linking) plus their work; the
// ratio says what the game's start costs over the least an SDL program pays.
// Goal: the game's start within 50 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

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

// Runs `args` to its end with stdout and stderr on /dev/null; false when it failed.
bool Run(const std::vector<std::string>& args) {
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
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
