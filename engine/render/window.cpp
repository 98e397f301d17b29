#include "engine/render/window.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace sd {

std::unique_ptr<Window> Window::open(const Config& config) {
    // Before video starts: no hidden GL framebuffer, and no made-up events between mouse and touch.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error(std::string("no window: SDL video does not start: ") + SDL_GetError());
        return nullptr;
    }
    auto display = std::make_shared<SdlDisplay>();
    display->ownsVideo = true;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    display->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       config.width, config.height, flags);
    if (!display->window) {
        Log::error(std::string("no window: ") + SDL_GetError());
        return nullptr;
    }
    display->renderer = SDL_CreateRenderer(display->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!display->renderer) {
        Log::error(std::string("no renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(display->window, 180, 320);
    auto window = std::unique_ptr<Window>(new Window(std::move(display)));
    Vec2 s = window->size();
    window->m_events.setWindowSize(int(s.x), int(s.y));
    return window;
}

Window::Window(std::shared_ptr<SdlDisplay> display) : m_display(std::move(display)) {}

Window::~Window() = default;

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_display->window, &w, &h);
    return {float(w), float(h)};
}

std::unique_ptr<RenderBackend> Window::createBackend() { return SdlBackend::forDisplay(m_display); }

void Window::pumpEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) m_events.handle(e, engine);
}

double Window::pace(int targetFrameRate) {
    const double freq = double(SDL_GetPerformanceFrequency());
    auto now = [freq] { return double(SDL_GetPerformanceCounter()) / freq; };
    double t = now();
    if (m_lastTick == 0) {
        m_lastTick = SDL_GetPerformanceCounter();
        m_nextDue = t;
        return targetFrameRate > 0 ? 1.0 / targetFrameRate : 1.0 / 60.0;
    }
    if (targetFrameRate > 0) {
        double period = 1.0 / targetFrameRate;
        m_nextDue += period;
        if (m_nextDue < t - period) m_nextDue = t; // fell behind: do not rush to catch up
        // One sleep to the due time: the kernel wakes us within a fraction of a millisecond, and
        // the frame's own delta absorbs that, so there is nothing to gain by spinning the rest.
        if (m_nextDue > t) std::this_thread::sleep_for(std::chrono::duration<double>(m_nextDue - t));
    }
    uint64_t tick = SDL_GetPerformanceCounter();
    double dt = double(tick - m_lastTick) / freq;
    m_lastTick = tick;
    return std::clamp(dt, 0.0, 0.1);
}

void Window::restartPacing() { m_lastTick = 0; }

void Window::waitForEvent(Engine& engine) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 250)) m_events.handle(e, engine);
}

} // namespace sd
