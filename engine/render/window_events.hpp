#pragma once
// WindowEvents: turns SDL events into the engine's input and app lifecycle. The primary pointer is
// the left mouse button, the first finger of a touch, or the space bar (a press at the last
// pointer position); it is held while any of them is. Mouse events SDL makes up from touches, and
// touches it makes up from the mouse, are ignored, so one tap never counts twice. Positions go
// from window coordinates to canvas pixels through the letterboxed viewport. Minimising or
// backgrounding the app pauses it; restoring resumes it; a quit request asks the engine to stop.
// Needs no display: tests feed it events directly.
#include "engine/core/math.hpp"

#include <cstdint>

union SDL_Event;

namespace sd {

class Engine;

class WindowEvents {
public:
    WindowEvents(int windowWidth = 540, int windowHeight = 960) { setWindowSize(windowWidth, windowHeight); }

    void setWindowSize(int width, int height);
    void handle(const SDL_Event& event, Engine& engine);

    bool held() const { return m_mouse || m_touch || m_space; }
    Vec2 lastPosition() const { return m_position; }

private:
    Vec2 toCanvas(float windowX, float windowY) const;
    void update(Engine& engine, bool wasHeld);
    void releaseAll(Engine& engine);

    int m_width = 540, m_height = 960;
    bool m_mouse = false, m_touch = false, m_space = false;
    int64_t m_finger = 0;
    Vec2 m_position{kCanvasCentreX, kCanvasCentreY};

    static constexpr float kCanvasCentreX = 540.0f, kCanvasCentreY = 960.0f;
};

} // namespace sd
