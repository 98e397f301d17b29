#pragma once
// The primary pointer (mouse button, touch or the space bar), as the game sees it in one frame.
// Sources report events between frames; the engine latches them once at the start of a frame,
// so a press and release inside one frame still shows as pressed and released.
// Positions are canvas pixels: 1080 x 1920, origin bottom left, y up.
#include "engine/core/math.hpp"

namespace sd {

class Input {
public:
    // Event side (window loop, pointer script, tests).
    void pointerDown(Vec2 position);
    void pointerUp(Vec2 position);
    void pointerMove(Vec2 position);

    // Frame side.
    bool held() const { return m_held; }
    bool pressedThisFrame() const { return m_pressed; }
    bool releasedThisFrame() const { return m_released; }
    Vec2 position() const { return m_position; }

    void latch();

    // What the sources reported since the last latch: what a replay records and sets back.
    struct Raw {
        bool held = false, sawDown = false, sawUp = false;
        Vec2 position{};
    };
    Raw raw() const { return {m_rawHeld, m_sawDown, m_sawUp, m_rawPosition}; }
    void setRaw(const Raw& r) {
        m_rawHeld = r.held;
        m_sawDown = r.sawDown;
        m_sawUp = r.sawUp;
        m_rawPosition = r.position;
    }

    static bool pointerHeld();
    static bool pointerPressed();
    static bool pointerReleased();
    static Vec2 pointerPosition();

private:
    bool m_rawHeld = false;
    bool m_sawDown = false;
    bool m_sawUp = false;
    Vec2 m_rawPosition{};
    bool m_held = false;
    bool m_pressed = false;
    bool m_released = false;
    Vec2 m_position{};
};

} // namespace sd
