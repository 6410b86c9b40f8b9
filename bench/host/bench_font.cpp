// Text costs: measuring a string against the plain per-glyph loop over the
// font library that it replaces (glyph lookup, advance and pair kerning per
// character, no tables), and a wrapped, centred layout against measuring the
// same text, each pair timed side by side in every iteration; allocations per
// warm layout are counted.
#include <benchmark/benchmark.h>
#include <stb_truetype.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/core/utf8.h"
#include "host/draw/font.h"
#include "host/testing/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Indexed by the benchmark argument together with kNames, so entry i of one must describe entry i
// of the other. A new text also needs a new name and a wider DenseRange on both registrations
// below.
const char* const kTexts[] = {
    "Gold 12.5k",
    "The belt carries a line of pieces past a hammer that the player drives by holding the screen; "
    "crushed fruit pours its juice into the current cup of a row of cups below the belt.",
    "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91 \xD1\x8D\xD1\x82\xD0\xB8"
    "\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 \xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA",
};
const char* const kNames[] = {"label", "paragraph", "cyrillic"};

// The font library used directly, as text code would without the font's tables.
struct RawFont {
    std::vector<unsigned char> bytes;
    // stb_truetype keeps a pointer to the font data instead of copying it, so info reads from
    // bytes on every lookup. Bytes must stay alive and unmodified after the constructor, and a
    // copied RawFont would still point into the source object's buffer.
    stbtt_fontinfo info{};
    explicit RawFont(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0));
    }
    // Sums in whole unscaled font units and converts to pixels once at the end, so no rounding
    // builds up per glyph. Advances 500 and 600 with a kerning of -50 take pen to 500, 450, then
    // 1050, which is multiplied by scale. Empty text gives 0.
    float Measure(std::string_view text, float size) const {
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, size);
        int pen = 0, prev = -1;
        for (std::size_t i = 0; i < text.size();) {
            const host::utf8::Decoded d = host::utf8::Next(text, i);
            i += d.length;
            const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(d.codepoint));
            int advance = 0;
            stbtt_GetGlyphHMetrics(&info, g, &advance, nullptr);
            // Glyph index 0 is valid (the missing-glyph shape), so "no previous glyph" is -1 and
            // the test is >= 0. The first character therefore gets no kerning.
            if (prev >= 0) pen += stbtt_GetGlyphKernAdvance(&info, prev, g);
            pen += advance;
            prev = g;
        }
        return static_cast<float>(pen) * scale;
    }
};

void BM_MeasureVsRawFontLibrary(benchmark::State& state) {
    const auto font = host::Font::Default();
    if (font == nullptr) {
        // SkipWithError only marks the run; the return is what keeps the null font from being
        // dereferenced below.
        state.SkipWithError("no font");
        return;
    }
    // Built before the loop so that reading and parsing the font file stays out of raw_ns.
    const RawFont raw(font->Path());
    const std::string_view text = kTexts[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    double oursNs = 0, rawNs = 0;
    // The benchmark's own time covers both measurements together, so the separate costs come from
    // the counters; t1 ends one span and starts the other.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(font->MeasureText(text, 32));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(raw.Measure(text, 32));
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        rawNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["measure_ns"] = oursNs / iters;
    state.counters["raw_ns"] = rawNs / iters;
    // Above 1 means MeasureText is the faster: 900 ns raw against 300 ns gives 3.
    state.counters["raw_over_measure"] = oursNs > 0 ? rawNs / oursNs : 0;
}
BENCHMARK(BM_MeasureVsRawFontLibrary)->DenseRange(0, 2);

void BM_WrappedLayoutVsMeasure(benchmark::State& state) {
    const auto font = host::Font::Default();
    if (font == nullptr) {
        state.SkipWithError("no font");
        return;
    }
    const std::string_view text = kTexts[state.range(0)];
    state.SetLabel(kNames[state.range(0)]);
    const host::TextLayoutOptions options{.boxWidth = 300, .align = host::TextAlign::Center, .wrap = true};
    host::TextLayout lay;
    font->LayoutText(text, 32, options, lay);  // warm: the layout's vectors at size
    double layoutNs = 0, measureNs = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Created after t0, so its own small cost counts towards layout_ns.
        const host::testing::AllocationCounter count;
        font->LayoutText(text, 32, options, lay);
        allocations += count.Allocations();
        benchmark::DoNotOptimize(lay.height);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(font->MeasureText(text, 32));
        const auto t2 = Clock::now();
        layoutNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        measureNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double iters = static_cast<double>(state.iterations());
    state.counters["layout_ns"] = layoutNs / iters;
    state.counters["measure_ns"] = measureNs / iters;
    // Here the layout is on top, so 4 means a layout costs four plain measurements.
    state.counters["layout_over_measure"] = measureNs > 0 ? layoutNs / measureNs : 0;
    state.counters["lines"] = static_cast<double>(lay.lines.size());
    state.counters["allocs_per_layout"] = static_cast<double>(allocations) / iters;
}
BENCHMARK(BM_WrappedLayoutVsMeasure)->DenseRange(0, 2);

}  // namespace
