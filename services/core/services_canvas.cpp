/*
 * Falls through three sources, the game's callback, the tagged object and a lazily made overlay,
 * and hangs each new root on the first canvas that answers. Only the overlay is remembered between
 * calls.
 */
#include "services/core/services_canvas.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"

sd::Canvas* ServicesCanvas::canvas() {
    if (m_gameCanvas)
        if (sd::Canvas* c = m_gameCanvas(); c && c->alive()) return c;
    if (!m_engine) return nullptr;
    if (sd::SceneObject* tagged = m_engine->findWithTag("Canvas"))
        if (auto* c = tagged->getComponent<sd::Canvas>()) return c;
    return ownOverlay();
}

sd::Canvas* ServicesCanvas::ownOverlay() {
    if (sd::Canvas* c = m_own.get()) return c;
    // Reached only through canvas(), which has already returned when m_engine is null.
    sd::SceneObject* o = m_engine->persistentScene().createObject("VaroshOverlay");
    auto* c = o->addComponent<sd::Canvas>();
    c->setSortingOrder(kOverlaySortingOrder);
    m_own = c;
    return c;
}

sd::SceneObject* ServicesCanvas::createRoot(const std::string& name) {
    sd::Canvas* c = canvas();
    if (!c) return nullptr;
    // Created last among the canvas's children, so it draws (and takes taps) above them.
    return c->object().scene().createObject(name, &c->object());
}
