#pragma once
// Selectable: what a pointer can click on a canvas (buttons, toggles). A press and release over
// the same selectable clicks it when it is interactable and active; the element hit is the
// topmost raycast target, and the click goes to the nearest selectable on it or above it.
// While pressed it is drawn 6 canvas pixels lower; a non-interactable one is drawn faded.
#include "engine/core/component.hpp"

namespace sd {

class Selectable : public Component {
public:
    bool interactable() const { return m_interactable; }
    void setInteractable(bool on) {
        m_interactable = on;
        if (!on) m_pressed = false;
    }
    bool showsPressed() const { return m_pressed; }
    void setPressedLook(bool on) { m_pressed = on && m_interactable; }

    // What a pointer click does.
    virtual void click() = 0;

private:
    bool m_interactable = true;
    bool m_pressed = false;
};

} // namespace sd
