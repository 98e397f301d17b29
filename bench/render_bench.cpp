// Cost of a frame of the demo scene, and of the game level ready for its first touch and in
// flight, through the render system, against the floor of a bare SDL software frame that copies
// one cached full-screen texture and draws 20 cached text lines. All run in one process on a
// 540 x 960 window of SDL's dummy video driver with the software renderer (the canvas is
// 1080 x 1920 scaled to it). Prints the medians and their ratios.
#include "bench/alloc_counter.hpp"

#include "app/autopilot.hpp"
#include "app/demo_presentation.hpp"
#include "app/program.hpp"
#include "gameplay/player.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/platform/platform.hpp"
#include "engine/core/core.hpp"
#include "engine/render/font_library.hpp"
#include "engine/render/render.hpp"
#include "engine/render/window.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include "bench/median_report.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWidth = 540, kHeight = 960;

void BM_BareSdlFrame(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, kWidth, kHeight, 0);
    SDL_Renderer* r = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    TTF_Font* font = TTF_OpenFont(sd::FontLibrary::fontPath(true).c_str(), 28);
    if (!r || !font) {
        state.SkipWithError("no renderer or font");
        return;
    }
    // The cached full-screen layer: a vertical gradient made once.
    SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            static_cast<Uint32*>(bg->pixels)[y * (bg->pitch / 4) + x] = 0xFF000000u | Uint32(0x5B + y * 0x40 / kHeight) << 16 | 0xB8u << 8 | 0xF0u;
    SDL_Texture* layer = SDL_CreateTextureFromSurface(r, bg);
    SDL_FreeSurface(bg);
    std::vector<SDL_Texture*> lines;
    std::vector<SDL_Rect> places;
    for (int i = 0; i < 20; ++i) {
        std::string text = "Line " + std::to_string(i) + ": 12.34 Best 123";
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        lines.push_back(SDL_CreateTextureFromSurface(r, s));
        places.push_back({20, 20 + i * 46, s->w, s->h});
        SDL_FreeSurface(s);
    }
    for (auto _ : state) {
        SDL_RenderCopy(r, layer, nullptr, nullptr);
        for (size_t i = 0; i < lines.size(); ++i) SDL_RenderCopy(r, lines[i], nullptr, &places[i]);
        SDL_RenderPresent(r);
    }
    for (SDL_Texture* t : lines) SDL_DestroyTexture(t);
    SDL_DestroyTexture(layer);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_DemoFrame(benchmark::State& state) {
    auto window = sd::Window::open();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    sd::Engine engine;
    auto* rs = engine.addSystem<sd::RenderSystem>(window->createBackend());
    engine.registerScene(0, "demo", [](sd::Scene& s) { addPresentationDemo(s); });
    engine.loadSceneImmediately(0);
    engine.runFrames(120); // caches warm, particles in their steady count
    window->pumpEvents(engine); // the first pump after a frame opens the gamepads, once
    // SPLASHDOWN_ALLOC_TRACE=file: the call stacks of the measured frames' allocations, for addr2line.
    const char* tracePath = std::getenv("SPLASHDOWN_ALLOC_TRACE");
    if (tracePath) bench::startTracing();
    long long before = bench::allocations();
    for (auto _ : state) {
        window->pumpEvents(engine);
        engine.frame();
    }
    state.counters["news/frame"] = double(bench::allocations() - before) / double(state.iterations());
    if (tracePath) bench::writeTraces(tracePath, "demo");
    state.counters["drawn"] = rs->lastDrawnRenderers();
}

// The game level in a window on a fresh data folder, quiet platform doubles.
struct GameWindow {
    // Of this process: benchmarks run side by side must not clear each other's folders.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("splashdown-render-bench-" + std::to_string(getpid()));
    sd::TestPlatform platform;
    std::unique_ptr<Program> program;
    GameWindow() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Options options;
        options.systemPlatform = false;
        options.dataDir = dir.string();
        options.scene = 1;
        options.logLevel = "error";
        program = std::make_unique<Program>(options);
        program->boot();
    }
    ~GameWindow() {
        program.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    sd::Engine& engine() { return program->engine(); }
    Player* player() { return engine().findComponent<Player>(true); }
};

// SPLASHDOWN_ALLOC_TRACE=file: the call stacks of the measured frames' allocations, for addr2line.
void measureGameFrames(benchmark::State& state, GameWindow& g, const char* label) {
    auto* rs = g.engine().system<sd::RenderSystem>();
    const char* tracePath = std::getenv("SPLASHDOWN_ALLOC_TRACE");
    if (tracePath) bench::startTracing();
    long long before = bench::allocations();
    for (auto _ : state) g.engine().frame(sd::Engine::kHeadlessFrame);
    state.counters["news/frame"] = double(bench::allocations() - before) / double(state.iterations());
    if (tracePath) bench::writeTraces(tracePath, label);
    state.counters["drawn"] = rs->lastDrawnRenderers();
    Player* p = g.player();
    state.counters["altitude"] = p ? p->altitude() : 0;
}

// Ready: the level up, the craft under water, the menu waiting for the first touch.
void BM_GameReadyFrame(benchmark::State& state) {
    GameWindow g;
    g.engine().runFrames(120);
    measureGameFrames(state, g, "ready");
}

// Flight: the autopilot's craft on its way up out of the water, sky texts, clouds and popups.
void BM_GameFlightFrame(benchmark::State& state) {
    GameWindow g;
    installAutopilot(g.engine());
    for (int i = 0; i < 60 * 30; ++i) {
        Player* p = g.player();
        if (p && p->altitude() > 8 && p->rb && p->rb->velocity().y > 0) break;
        g.engine().frame(sd::Engine::kHeadlessFrame);
    }
    measureGameFrames(state, g, "flight");
}

BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_GameReadyFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);
// About a second of the climb: the flight is over in a few seconds.
BENCHMARK(BM_GameFlightFrame)->Unit(benchmark::kMicrosecond)->Iterations(60);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sd::Log::setLevel(sd::LogLevel::Warning);
    bench::runWithMedians(argc, argv, 9, [](bench::Medians& m) {
        double bare = m["BM_BareSdlFrame"];
        if (bare <= 0) return;
        std::printf("\nmedians: bare SDL frame %.1f us\n", bare);
        for (const char* name : {"BM_DemoFrame", "BM_GameReadyFrame", "BM_GameFlightFrame"})
            if (m[name] > 0) std::printf("  %-20s %8.1f us, ratio to bare %.2f (target <= 2)\n", name + 3, m[name], m[name] / bare);
    });
    return 0;
}
