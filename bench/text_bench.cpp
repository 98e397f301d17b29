// Cost of remaking the texts a play changes every frame (its timer, its gold counter), through the
// text cache, against the floor of SDL_ttf drawing the same changing line plainly from a face
// opened once at its size. The HUD's texts have an outline and a drop shadow, and the timer and
// the counter are of two sizes drawn in turn; a popup fades. Prints the medians and their ratios.
#include "engine/core/log.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include "bench/median_report.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// "14.03" counting down by hundredths, as the play's timer does.
const char* timerText(int i, char* buf, size_t size) {
    int hundredths = 1500 - i % 1500;
    std::snprintf(buf, size, "%d.%02d", hundredths / 100, hundredths % 100);
    return buf;
}

sd::TextRequest hudText(int pixelSize) {
    sd::TextRequest r;
    r.pixelSize = pixelSize;
    r.bold = true;
    r.rgb = 0xFFFFFFFFu;
    r.outline = (pixelSize * 6 + 50) / 100;
    r.outlineRgb = 0xD71A2A40u;
    r.shadowY = (pixelSize * 5 + 50) / 100;
    r.shadowRgb = 0xD71A2A40u;
    return r;
}

void BM_BareTtfLine(benchmark::State& state) {
    if (TTF_Init() != 0) {
        state.SkipWithError("SDL_ttf did not start");
        return;
    }
    TTF_Font* font = TTF_OpenFont(sd::FontLibrary::fontPath(true).c_str(), 48);
    if (!font) {
        state.SkipWithError("no font");
        TTF_Quit();
        return;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    char buf[16];
    int i = 0;
    for (auto _ : state) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, timerText(i++, buf, sizeof buf), SDL_Color{255, 255, 255, 255});
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

// The timer alone: one new outlined, shadowed image a frame.
void BM_HudTimer(benchmark::State& state) {
    sd::TextCache cache(sd::FontLibrary::shared());
    sd::TextRequest r = hudText(48);
    char buf[16];
    uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        r.text = timerText(int(frame), buf, sizeof buf);
        benchmark::DoNotOptimize(cache.find(r, frame));
        cache.sweep(frame, 1);
    }
}

// The timer and the gold counter, of two sizes, each new every frame.
void BM_HudTimerAndCounter(benchmark::State& state) {
    sd::TextCache cache(sd::FontLibrary::shared());
    sd::TextRequest timer = hudText(48), counter = hudText(42);
    char a[16], b[16];
    uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        timer.text = timerText(int(frame), a, sizeof a);
        std::snprintf(b, sizeof b, "%d", int(1000 + frame % 9000));
        counter.text = b;
        benchmark::DoNotOptimize(cache.find(timer, frame));
        benchmark::DoNotOptimize(cache.find(counter, frame));
        cache.sweep(frame, 1);
    }
}

// A popup fading out: the same words every frame, their opacity one step lower.
void BM_HudFade(benchmark::State& state) {
    sd::TextCache cache(sd::FontLibrary::shared());
    const sd::TextRequest full = hudText(42);
    sd::TextRequest r = full;
    r.text = "Backflip x2";
    uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        const uint32_t a = 255 - uint32_t(frame % 64) * 4;
        auto fade = [a](uint32_t argb) { return (argb >> 24) * a / 255 << 24 | (argb & 0xFFFFFFu); };
        r.rgb = fade(full.rgb);
        r.outlineRgb = fade(full.outlineRgb);
        r.shadowRgb = fade(full.shadowRgb);
        benchmark::DoNotOptimize(cache.find(r, frame));
        cache.sweep(frame, 1);
    }
}

BENCHMARK(BM_BareTtfLine)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_HudTimer)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_HudTimerAndCounter)->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK(BM_HudFade)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

} // namespace

int main(int argc, char** argv) {
    sd::Log::setLevel(sd::LogLevel::Warning);
    bench::runWithMedians(argc, argv, 9, [](bench::Medians& m) {
        double bare = m["BM_BareTtfLine"];
        if (bare <= 0) return;
        std::printf("\nmedians: SDL_ttf's plain line %.1f us\n", bare);
        for (const char* name : {"BM_HudTimer", "BM_HudTimerAndCounter", "BM_HudFade"})
            if (m[name] > 0) std::printf("  %-22s %8.1f us, ratio to the plain line %.2f\n", name + 3, m[name], m[name] / bare);
    });
    return 0;
}
