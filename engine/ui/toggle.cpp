/*
 * Stores the state and switches the two graphics to match before the listeners run, so a listener
 * finds the new state already showing.
 */
#include "engine/ui/toggle.hpp"

#include "engine/core/scene_object.hpp"

namespace sd {

void Toggle::setIsOn(bool on) {
    if (on == m_on) return;
    setIsOnWithoutNotify(on);
    m_listeners.call("toggle", on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    m_on = on;
    showState();
}

void Toggle::showState() {
    if (SceneObject* g = graphic.get()) g->setActive(m_on);
    if (SceneObject* g = offGraphic.get()) g->setActive(!m_on);
}

} // namespace sd
