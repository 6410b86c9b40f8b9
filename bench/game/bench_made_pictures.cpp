// What the game's made pictures cost to draw (made_pictures.h): a level's
// sky and one group card (its piece picture decoded from the shipped file
// included), beside decoding a shipped picture of the card's piece, the
// work a shipped PNG's painter did per picture instead. The asset root is
// the runtime's ($JUICEBELT_ASSETS, else the source tree's assets/).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/made_pictures.h"
#include "host/io/resources.h"

namespace {

void BM_MadeSky(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(game::SkyPicture("sky_noon").Pixels().data());
}
BENCHMARK(BM_MadeSky)->Unit(benchmark::kMillisecond);

void BM_MadeGroupCard(benchmark::State& state) {
    const std::shared_ptr<const host::Texture> piece = host::Resources::LoadTexture("Textures/Pieces/apple");
    if (!piece) {
        state.SkipWithError("no piece picture");
        return;
    }
    for (auto _ : state) {
        const game::art::Canvas fruit(piece->width, piece->height, host::DecodePixels(*piece));
        benchmark::DoNotOptimize(game::GroupCardPicture("group_12", &fruit).Pixels().data());
    }
}
BENCHMARK(BM_MadeGroupCard)->Unit(benchmark::kMillisecond);

void BM_DecodeShippedPiecePicture(benchmark::State& state) {
    const std::shared_ptr<const host::Texture> piece = host::Resources::LoadTexture("Textures/Pieces/apple");
    if (!piece) {
        state.SkipWithError("no piece picture");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(host::DecodePixels(*piece).data());
}
BENCHMARK(BM_DecodeShippedPiecePicture)->Unit(benchmark::kMillisecond);

}  // namespace
