/*
 * Gives the press and the release a frame each, so the engine runs between them.
 */
#include "ui_tap.hpp"

#include "engine/ui/ui_element.hpp"

bool tapUi(sd::Engine& engine, const sd::SceneObject& object) {
    auto rect = sd::uiScreenRect(object);
    if (!rect) return false;
    engine.input().pointerDown(rect->centre());
    engine.frame();
    // Reuses the rectangle measured before the press, even if the object has moved.
    engine.input().pointerUp(rect->centre());
    engine.frame();
    return true;
}
