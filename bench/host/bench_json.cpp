// JSON text to host::Value: the runtime's reader against the nlohmann-json
// SAX reader it replaced (the same Values), over every shipped asset's JSON
// as cold start reads them, side by side in one run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "host/core/value.h"
#include "host/testing/json_oracle.h"

namespace {

const std::vector<std::string>& AssetTexts() {
    static const std::vector<std::string> texts = host::testing::JsonFilesUnder(JB_BENCH_ASSETS);
    return texts;
}

std::int64_t Bytes() {
    std::int64_t n = 0;
    for (const std::string& t : AssetTexts()) n += static_cast<std::int64_t>(t.size());
    return n;
}

void BM_JsonReadAssetsOurReader(benchmark::State& state) {
    std::string detail;
    for (auto _ : state) {
        for (const std::string& text : AssetTexts()) {
            host::Value v;
            if (!host::TryParseJsonValue(text, v, detail)) state.SkipWithError(detail.c_str());
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
}
BENCHMARK(BM_JsonReadAssetsOurReader);

void BM_JsonReadAssetsNlohmannSaxReader(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& text : AssetTexts()) {
            host::testing::JsonOracleResult r = host::testing::JsonOracle(text);
            if (!r.ok) state.SkipWithError("an asset is not JSON");
            benchmark::DoNotOptimize(r.value);
        }
    }
    state.SetBytesProcessed(state.iterations() * Bytes());
}
BENCHMARK(BM_JsonReadAssetsNlohmannSaxReader);

}  // namespace
