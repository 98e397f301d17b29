#pragma once
// Window: the game's SDL window (540 x 960, resizable, portrait) with a software renderer and no
// hidden GL context. It hands the render system its back end, pumps events into the engine and
// paces frames. The loop: auto w = sd::Window::open(); engine.addSystem<sd::RenderSystem>(
// w->createBackend()); while (!engine.quitRequested()) { w->pumpEvents(engine);
// engine.frame(w->pace(engine.targetFrameRate())); }
#include "engine/render/render_backend.hpp"
#include "engine/render/window_events.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _SDL_GameController;

namespace sd {

class Engine;
struct SdlDisplay;

class Window {
public:
    // Where the window stands when it is not full screen, in desktop pixels.
    struct Place {
        int x = 0, y = 0, width = 540, height = 960;
    };

    struct Config {
        int width = 540;
        int height = 960;
        std::string title;
        bool hidden = false;
        // A remembered place; ignored (the window centred) when no display shows any of it.
        std::optional<Place> place;
        bool fullscreen = false;
    };

    // Null (and an error line) when no window can be opened.
    static std::unique_ptr<Window> open(const Config& config);
    static std::unique_ptr<Window> open() { return open(Config{}); }
    ~Window();
    Window(const Window&) = delete;

    std::unique_ptr<RenderBackend> createBackend();
    // Also opens game controllers as they come (from the first call after the engine's first
    // frame) and follows the engine's full-screen wish.
    void pumpEvents(Engine& engine);
    // Waits until the next frame is due at `targetFrameRate` (none when 0 or less) and returns the
    // seconds since the previous call, at most 0.1 so a stall does not leap the game ahead.
    double pace(int targetFrameRate);
    // The next pace() starts afresh (after a pause) instead of measuring the time since the last.
    void restartPacing();
    // Sleeps until an event arrives (or a quarter second passes) and handles it.
    void waitForEvent(Engine& engine);

    WindowEvents& events() { return m_events; }
    Vec2 size() const;
    // The windowed place (the one before full screen while full screen) and whether it is.
    Place place() const;
    bool isFullscreen() const { return m_fullscreen; }
    // The picture window managers show for the window: `size` x `size` straight-alpha ARGB pixels.
    void setIcon(const uint32_t* argb, int size);
    // The drawing surface's size in pixels (the page sets it to the canvas's device pixels).
    void setSize(int width, int height);

private:
    explicit Window(std::shared_ptr<SdlDisplay> display);
    void applyFullscreen(bool on);
    void controllerEvent(const SDL_Event& e);
    void openControllers();

    std::shared_ptr<SdlDisplay> m_display;
    bool m_fullscreen = false;
    Place m_windowed;
    bool m_controllers = false, m_controllersTried = false;
    std::vector<_SDL_GameController*> m_pads;
    WindowEvents m_events;
    uint64_t m_lastTick = 0;
    double m_nextDue = 0;
};

} // namespace sd
