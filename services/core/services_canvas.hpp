#pragma once
// ServicesCanvas: where the services put their popups, ad screens and banner. The canvas is the
// game's (ProjectUIInterface::GetCanvas(), else the object tagged "Canvas"), looked up at every
// call because each scene load brings a new one; without one, an overlay canvas of the services'
// own that lives across loads and draws above the game's.
#include "engine/core/object.hpp"

#include <functional>
#include <string>

namespace sd {
class Canvas;
class Engine;
class SceneObject;
} // namespace sd

class ServicesCanvas {
public:
    static constexpr int kOverlaySortingOrder = 1000;

    ServicesCanvas(sd::Engine* engine, std::function<sd::Canvas*()> gameCanvas)
        : m_engine(engine), m_gameCanvas(std::move(gameCanvas)) {}

    sd::Canvas* canvas();
    // A new, empty object at the canvas origin, drawn above what the canvas held so far.
    sd::SceneObject* createRoot(const std::string& name);

private:
    sd::Canvas* ownOverlay();

    sd::Engine* m_engine;
    std::function<sd::Canvas*()> m_gameCanvas;
    sd::Ref<sd::Canvas> m_own;
};
