/*
 * Turns SDL events into one pointer and a set of pause reasons. handle() notes whether the pointer
 * was held and changes the flag of the source concerned; update() then compares the two states to
 * send a press, a release or a move. Mouse, touch, space and pads share one position and one held
 * state, so a second source pressed while the first is down adds no press. Losing focus or
 * visibility lets go of them all before the pause reason is set.
 */
#include "engine/render/window_events.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/viewport.hpp"

#include <SDL.h>

#include <algorithm>

namespace sd {

void WindowEvents::setWindowSize(int width, int height) {
    // A zero size would make fit() return an empty area, which maps each position to the canvas
    // origin.
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
}

Vec2 WindowEvents::toCanvas(float windowX, float windowY) const {
    return Viewport::fit(float(m_width), float(m_height)).outputToCanvas({windowX, windowY});
}

// Reports the combined pointer: down when the first source presses, up when the last lets go.
void WindowEvents::update(Engine& engine, bool wasHeld) {
    // `wasHeld` has to be sampled before the source flags change. Space pressed while the mouse is
    // down is held before and after, so just a move is sent.
    Input& in = engine.input();
    if (!wasHeld && held()) in.pointerDown(m_position);
    else if (wasHeld && !held()) in.pointerUp(m_position);
    else in.pointerMove(m_position);
}

void WindowEvents::setPadBit(int32_t pad, uint8_t bit, bool on) {
    auto it = std::find_if(m_pads.begin(), m_pads.end(), [pad](const auto& p) { return p.first == pad; });
    if (it == m_pads.end()) {
        if (on) m_pads.emplace_back(pad, bit);
        return;
    }
    // held() looks only at whether the list is empty, so an entry with no bits left must go. With
    // A and the left trigger down the mask is 3; letting go of A leaves 2 and the pad still holds.
    it->second = on ? uint8_t(it->second | bit) : uint8_t(it->second & ~bit);
    if (it->second == 0) m_pads.erase(it);
}

void WindowEvents::releaseAll(Engine& engine) {
    // Sends one release at the last position, or nothing when no source was held, so a repeated
    // call adds no second release.
    bool wasHeld = held();
    m_mouse = m_touch = m_space = false;
    m_pads.clear();
    if (wasHeld) engine.input().pointerUp(m_position);
}

void WindowEvents::setHidden(bool hidden, Engine& engine) {
    if (hidden) releaseAll(engine);
    m_pause.set(AppPauseRule::Reason::Hidden, hidden, engine);
}

void WindowEvents::handle(const SDL_Event& e, Engine& engine) {
    bool wasHeld = held();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        m_position = toCanvas(float(e.button.x), float(e.button.y));
        m_mouse = e.type == SDL_MOUSEBUTTONDOWN;
        update(engine, wasHeld);
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        m_position = toCanvas(float(e.motion.x), float(e.motion.y));
        engine.input().pointerMove(m_position);
        return;
    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || m_touch) return; // only the first finger steers
        m_touch = true;
        m_finger = e.tfinger.fingerId;
        // Finger coordinates come as fractions of the window, so they are scaled to window pixels
        // first.
        m_position = toCanvas(e.tfinger.x * float(m_width), e.tfinger.y * float(m_height));
        update(engine, wasHeld);
        return;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // After releaseAll() m_touch is false, so the later motion and lift of a finger still on
        // the glass are ignored until a new touch.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !m_touch || e.tfinger.fingerId != m_finger) return;
        m_position = toCanvas(e.tfinger.x * float(m_width), e.tfinger.y * float(m_height));
        if (e.type == SDL_FINGERUP) m_touch = false;
        update(engine, wasHeld);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_F11 && e.type == SDL_KEYDOWN && !e.key.repeat) {
            engine.setFullscreen(!engine.fullscreen());
            return;
        }
        // Key repeats are dropped, so a space bar still down after releaseAll() does not press
        // again by itself.
        if (e.key.keysym.sym != SDLK_SPACE || e.key.repeat) return;
        m_space = e.type == SDL_KEYDOWN;
        update(engine, wasHeld);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button != SDL_CONTROLLER_BUTTON_A) return;
        setPadBit(e.cbutton.which, 1, e.type == SDL_CONTROLLERBUTTONDOWN);
        update(engine, wasHeld);
        return;
    case SDL_CONTROLLERAXISMOTION: {
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERLEFT && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) return;
        uint8_t bit = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 2 : 4;
        // Pressed past half way, let go below a fifth: a trigger resting near its middle never chatters.
        if (e.caxis.value > 16384) setPadBit(e.caxis.which, bit, true);
        else if (e.caxis.value < 6554) setPadBit(e.caxis.which, bit, false);
        // Axis events also come for small trigger movements; the engine hears just of those that
        // change the combined held state.
        if (held() != wasHeld) update(engine, wasHeld);
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        // An unplugged pad sends no more releases, so its bits are dropped here; the pointer goes
        // up only if nothing else holds it.
        int32_t pad = e.cdevice.which;
        std::erase_if(m_pads, [pad](const auto& p) { return p.first == pad; });
        if (wasHeld && !held()) engine.input().pointerUp(m_position);
        return;
    }
    case SDL_APP_WILLENTERBACKGROUND:
        releaseAll(engine);
        m_pause.set(AppPauseRule::Reason::Background, true, engine);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        m_pause.set(AppPauseRule::Reason::Background, false, engine);
        return;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            releaseAll(engine);
            m_pause.set(AppPauseRule::Reason::Minimised, true, engine);
            return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_pause.set(AppPauseRule::Reason::Minimised, false, engine);
            return;
        case SDL_WINDOWEVENT_HIDDEN:
            releaseAll(engine);
            m_pause.set(AppPauseRule::Reason::Hidden, true, engine);
            return;
        case SDL_WINDOWEVENT_SHOWN:
            m_pause.set(AppPauseRule::Reason::Hidden, false, engine);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            releaseAll(engine); // a button released outside the window never reports
            m_pause.set(AppPauseRule::Reason::Unfocused, true, engine);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_pause.set(AppPauseRule::Reason::Unfocused, false, engine);
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            setWindowSize(e.window.data1, e.window.data2);
            return;
        default: return;
        }
    case SDL_QUIT:
        engine.requestQuit();
        return;
    default: return;
    }
}

} // namespace sd
