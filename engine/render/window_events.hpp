#pragma once
// WindowEvents: SDL events to the engine's pointer and app lifecycle. The pointer is the left
// button, the first finger, the space bar or a gamepad's A button or trigger (these three at the
// last position), held while any of them is; F11 flips the engine's full-screen wish;
// mouse events made up from touches and touches made up from the mouse are ignored, so a tap never
// counts twice. Positions land in canvas pixels; the window's state feeds the app pause rule
// (minimised, hidden, out of focus, in the background); quit asks the engine to stop. Needs no
// display: tests feed it events directly.
#include "engine/core/app_pause_rule.hpp"
#include "engine/core/math.hpp"

#include <cstdint>
#include <utility>
#include <vector>

union SDL_Event;

namespace sd {

class Engine;

class WindowEvents {
public:
    WindowEvents(int windowWidth = 540, int windowHeight = 960) { setWindowSize(windowWidth, windowHeight); }

    void setWindowSize(int width, int height);
    void handle(const SDL_Event& event, Engine& engine);

    bool held() const { return m_mouse || m_touch || m_space || !m_pads.empty(); }
    Vec2 lastPosition() const { return m_position; }
    const AppPauseRule& pauseRule() const { return m_pause; }
    // For a platform that learns of it outside SDL's events (a browser tab gets no frames while
    // hidden, so its events would wait until it shows again).
    void setHidden(bool hidden, Engine& engine);

private:
    Vec2 toCanvas(float windowX, float windowY) const;
    void update(Engine& engine, bool wasHeld);
    void releaseAll(Engine& engine);
    void setPadBit(int32_t pad, uint8_t bit, bool on);

    int m_width = 540, m_height = 960;
    bool m_mouse = false, m_touch = false, m_space = false;
    int64_t m_finger = 0;
    // Gamepads holding the pointer, by instance id: bit 1 the A button, 2 and 4 the triggers.
    std::vector<std::pair<int32_t, uint8_t>> m_pads;
    AppPauseRule m_pause;
    Vec2 m_position{540, 960}; // the canvas centre until the pointer is seen
};

} // namespace sd
