/*
 * Collects pointer events in raw fields, which latch() copies once per frame into the fields the
 * game reads, so the answers stay the same for the whole frame.
 */
#include "engine/core/input.hpp"

#include "engine/core/engine.hpp"

namespace sd {

void Input::pointerDown(Vec2 position) {
    m_rawHeld = true;
    m_sawDown = true;
    m_rawPosition = position;
}

void Input::pointerUp(Vec2 position) {
    m_rawHeld = false;
    m_sawUp = true;
    m_rawPosition = position;
}

void Input::pointerMove(Vec2 position) { m_rawPosition = position; }

void Input::latch() {
    m_pressed = m_sawDown;
    m_released = m_sawUp;
    m_held = m_rawHeld;
    m_position = m_rawPosition;
    // Only the press and release marks are reset; held and position last until another event
    // changes them.
    m_sawDown = m_sawUp = false;
}

bool Input::pointerHeld() { return Engine::current()->input().held(); }
bool Input::pointerPressed() { return Engine::current()->input().pressedThisFrame(); }
bool Input::pointerReleased() { return Engine::current()->input().releasedThisFrame(); }
Vec2 Input::pointerPosition() { return Engine::current()->input().position(); }

} // namespace sd
