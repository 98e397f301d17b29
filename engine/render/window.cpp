#include "engine/render/window.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace sd {

namespace {
// A remembered place is kept only while some display still shows a good part of its top edge,
// so a window saved on a monitor since unplugged does not open out of reach.
bool onSomeDisplay(const Window::Place& p) {
    if (p.width < 180 || p.height < 320) return false;
    SDL_Rect title{p.x, p.y, p.width, 48};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
        if (SDL_IntersectRect(&title, &bounds, &overlap) && overlap.w >= 100 && overlap.h >= 24) return true;
    }
    return false;
}
} // namespace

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
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas in device pixels (setSize); SDL would resize it to CSS pixels.
    flags &= ~Uint32(SDL_WINDOW_RESIZABLE);
#endif
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = config.width, height = config.height;
    if (config.place && onSomeDisplay(*config.place)) {
        x = config.place->x;
        y = config.place->y;
        width = config.place->width;
        height = config.place->height;
    }
    display->window = SDL_CreateWindow(config.title.c_str(), x, y, width, height, flags);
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
    window->m_windowed = window->place();
    if (config.fullscreen) window->applyFullscreen(true);
    Vec2 s = window->size();
    window->m_events.setWindowSize(int(s.x), int(s.y));
    return window;
}

Window::Window(std::shared_ptr<SdlDisplay> display) : m_display(std::move(display)) {}

Window::~Window() {
    for (SDL_GameController* pad : m_pads) SDL_GameControllerClose(pad);
    if (m_controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Window::Place Window::place() const {
    if (m_fullscreen) return m_windowed;
    Place p;
    SDL_GetWindowPosition(m_display->window, &p.x, &p.y);
    SDL_GetWindowSize(m_display->window, &p.width, &p.height);
    return p;
}

void Window::setIcon(const uint32_t* argb, int size) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(m_display->window, icon);
    SDL_FreeSurface(icon);
}

void Window::applyFullscreen(bool on) {
    if (on == m_fullscreen) return;
    if (on) m_windowed = place();
    if (SDL_SetWindowFullscreen(m_display->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warn(std::string("full screen cannot be switched: ") + SDL_GetError());
        return;
    }
    m_fullscreen = on;
    Vec2 s = size();
    m_events.setWindowSize(int(s.x), int(s.y));
}

void Window::controllerEvent(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) m_pads.push_back(pad);
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
        std::erase(m_pads, gone);
        if (gone) SDL_GameControllerClose(gone);
    }
}

void Window::setSize(int width, int height) {
    SDL_SetWindowSize(m_display->window, width, height);
    m_events.setWindowSize(width, height);
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_display->window, &w, &h);
    return {float(w), float(h)};
}

std::unique_ptr<RenderBackend> Window::createBackend() { return SdlBackend::forDisplay(m_display); }

// Pads arrive as device events once the subsystem runs (those already plugged in too); without
// it the game steers as before. Its device scan is the slowest part of opening a window, so it
// waits until the first frame is up.
void Window::openControllers() {
    m_controllersTried = true;
    m_controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!m_controllers) Log::info(std::string("no gamepads: ") + SDL_GetError());
}

void Window::pumpEvents(Engine& engine) {
    if (!m_controllersTried && engine.frameCount() > 0) openControllers();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) controllerEvent(e);
        m_events.handle(e, engine);
    }
    applyFullscreen(engine.fullscreen());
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
