/*
 * Resolves the popup canvas, either the stored one or the tagged object's, with null when no
 * engine or tagged object exists.
 */
#include "settings/project_ui_interface.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"

sd::Canvas* CoreUIInterface::GetCanvas() { return canvas.get(); }

sd::Canvas* ProjectUIInterface::GetCanvas() {
    sd::Engine* engine = sd::Engine::current();
    sd::SceneObject* tagged = engine ? engine->findWithTag(kCanvasTag) : nullptr;
    return tagged ? tagged->getComponent<sd::Canvas>() : nullptr;
}
