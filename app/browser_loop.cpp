#ifdef __EMSCRIPTEN__
// The page's frame loop: the browser calls one step per animation frame, so nothing here may
// block or sleep. A hidden tab gets no animation frames at all; the page reports it directly
// (splashdown_visibility) so the app pause rule still runs: the store flushes, music stops.
#include "app/program.hpp"

#include "engine/core/core.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/platform/store_tool.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/ui_element.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

Program* g_program = nullptr;
uint64_t g_lastTick = 0;
// The game's own cost of each step (update and draw), for the page's benchmark.
std::vector<float> g_stepMs;

double secondsSinceLastStep() {
    uint64_t now = SDL_GetPerformanceCounter();
    double seconds = g_lastTick ? double(now - g_lastTick) / double(SDL_GetPerformanceFrequency()) : 1.0 / 60.0;
    g_lastTick = now;
    return std::min(seconds, 0.1); // a stall must not leap the game ahead
}

void step() {
    sd::Engine& e = g_program->engine();
    if (e.quitRequested()) {
        emscripten_cancel_main_loop();
        e.shutdown();
        return;
    }
    if (sd::Window* w = g_program->window()) w->pumpEvents(e);
    double seconds = secondsSinceLastStep();
    if (e.appPaused()) return;
    double start = emscripten_get_now();
    g_program->frame(g_program->options().fixedStep ? sd::Engine::kHeadlessFrame : seconds);
    if (g_stepMs.size() < g_stepMs.capacity()) g_stepMs.push_back(float(emscripten_get_now() - start));
}

} // namespace

extern "C" {
// The saved progress as `store dump` prints it (for the page's tests and for support).
EMSCRIPTEN_KEEPALIVE const char* splashdown_store_dump() {
    static std::string text;
    std::ostringstream out;
    if (sd::PrefsStore* store = sd::PrefsStore::current()) sd::dumpStore(*store, out);
    text = out.str();
    return text.c_str();
}

// The centre of the active UI object NAME on the canvas ("x y", canvas pixels from the bottom
// left), or "" when there is none: the page's tests press buttons where the player would.
EMSCRIPTEN_KEEPALIVE const char* splashdown_ui_centre(const char* name) {
    static std::string text;
    text.clear();
    if (!g_program) return text.c_str();
    if (sd::SceneObject* o = g_program->engine().find(name))
        if (auto rect = sd::uiScreenRect(*o)) text = std::to_string(rect->centre().x) + " " + std::to_string(rect->centre().y);
    return text.c_str();
}

// Whether the game's pointer is down now: the page's touch and mouse reach the engine's input.
EMSCRIPTEN_KEEPALIVE int splashdown_pointer_held() {
    return g_program && g_program->engine().input().held() ? 1 : 0;
}

// Step costs in ms since the last call, then forgets them.
EMSCRIPTEN_KEEPALIVE const char* splashdown_step_costs() {
    static std::string text;
    std::ostringstream out;
    for (float ms : g_stepMs) out << ms << '\n';
    g_stepMs.clear();
    text = out.str();
    return text.c_str();
}

// The canvas's size in device pixels: the page letterboxes it and keeps it crisp.
EMSCRIPTEN_KEEPALIVE void splashdown_resize(int width, int height) {
    if (!g_program || width <= 0 || height <= 0) return;
    if (sd::Window* w = g_program->window()) w->setSize(width, height);
}

// Ends the page's --record with the run's state as it stands, so a desktop --replay can check it.
EMSCRIPTEN_KEEPALIVE int splashdown_finish_record() { return g_program && g_program->finishRecording() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void splashdown_visibility(int hidden) {
    if (!g_program) return;
    if (sd::Window* w = g_program->window()) w->events().setHidden(hidden != 0, g_program->engine());
    g_lastTick = 0; // the time away is not game time
}
}

int Program::runBrowser() {
    g_program = this;
    g_stepMs.reserve(60 * 120); // two minutes of steps; no allocation while playing
    // 0: at the display's own rate, through requestAnimationFrame.
    emscripten_set_main_loop(step, 0, 0);
    EM_ASM(if (Module.onGameStarted) Module.onGameStarted(););
    return 0;
}
#endif
