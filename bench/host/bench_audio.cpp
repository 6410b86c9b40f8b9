// What the mixer costs the output's thread: one 512-frame stereo buffer at
// 44.1 kHz (11.6 ms of sound) with every voice playing a 22050 Hz clip,
// measured side by side with the same buffer mixed with no voice playing
// (the fill alone). Counters: "vs_silence" (full mix / empty mix) and
// "of_realtime" (full mix time / the buffer's duration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio/audio.h"
#include "host/io/resources.h"
#include "host/testing/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string LongWav() {
    host::SoundClip clip;
    clip.sampleRate = 22050;
    clip.channels = 1;
    for (std::uint32_t i = 0; i < 22050u * 60; ++i) clip.samples.push_back(static_cast<std::int16_t>((i * 37) % 2000));
    return host::WavBytes(clip);
}

void BM_MixBuffer(benchmark::State& state) {
    host::testing::TestWorld tw;
    tw.UseTempAssets();
    tw.Asset("long.wav", LongWav());
    constexpr std::size_t kFrames = 512;
    std::vector<float> out(kFrames * 2);
    double full = 0, empty = 0;
    std::int64_t rounds = 0;
    for (auto _ : state) {
        host::Audio::OpenOutput(44100, 2);  // no voice
        auto t0 = Clock::now();
        host::Audio::Mix(out.data(), kFrames);
        auto t1 = Clock::now();
        empty += std::chrono::duration<double>(t1 - t0).count();
        for (int v = 0; v < host::Audio::kMaxVoices; ++v) host::Audio::Play("long");
        t0 = Clock::now();
        host::Audio::Mix(out.data(), kFrames);
        t1 = Clock::now();
        full += std::chrono::duration<double>(t1 - t0).count();
        benchmark::DoNotOptimize(out.data());
        ++rounds;
    }
    host::Audio::Reset();
    state.counters["vs_silence"] = empty > 0 ? full / empty : 0;
    state.counters["of_realtime"] = full / static_cast<double>(rounds) / (static_cast<double>(kFrames) / 44100.0);
}
BENCHMARK(BM_MixBuffer);

}  // namespace
