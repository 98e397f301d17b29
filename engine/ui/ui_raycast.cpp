/*
 * Finds what lies under a canvas point, trying canvases from the top down. Elements are tested by
 * the upright bounds of their rectangle, not their drawn shape, so the empty corners of a circle
 * take hits too. selectableAt starts from the topmost hit and climbs its parents, so an element
 * without a selectable still blocks those beneath it.
 */
#include "engine/ui/ui_raycast.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/registry.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/selectable.hpp"

#include <algorithm>
#include <vector>

namespace sd {

namespace {

// Live canvases of the engine, the top one first.
const std::vector<Canvas*>& canvasesTopFirst(const Engine& engine) {
    // Shared between calls: the list holds only until the next one, so a visitor must not raycast.
    static std::vector<Canvas*> s_list;
    s_list.clear();
    for (Canvas* c : Registry<Canvas>::items())
        if (c->awoken() && c->isActiveAndEnabled() && &c->scene().engine() == &engine) s_list.push_back(c);
    std::sort(s_list.begin(), s_list.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() > b->sortingOrder();
        // At equal sortingOrder the canvas created later is on top.
        return a->creationSequence() > b->creationSequence();
    });
    return s_list;
}

bool takesHit(const UIElement& e, const Affine& affine, Vec2 p) {
    return e.raycastTarget && boundsOf(affine, e.localRect()).contains(p);
}

} // namespace

bool UIRaycast::isPointerOverUI(Vec2 position) {
    Engine* e = Engine::current();
    return e && isPointerOverUI(*e, position);
}

bool UIRaycast::isPointerOverUI(const Engine& engine, Vec2 position) {
    for (Canvas* c : canvasesTopFirst(engine)) {
        bool over = false;
        c->forEachElement([&](const UIElement& e, const Affine& a) { over = over || takesHit(e, a, position); });
        if (over) return true;
    }
    return false;
}

UIElement* UIRaycast::hit(const Engine& engine, Vec2 position) {
    for (Canvas* c : canvasesTopFirst(engine)) {
        UIElement* top = nullptr;
        c->forEachElement([&](UIElement& e, const Affine& a) {
            // Visits follow draw order, so the last match is the topmost.
            if (takesHit(e, a, position)) top = &e;
        });
        if (top) return top;
    }
    return nullptr;
}

Selectable* UIRaycast::selectableAt(const Engine& engine, Vec2 position) {
    UIElement* e = hit(engine, position);
    for (const SceneObject* o = e ? &e->object() : nullptr; o; o = o->parent()) {
        for (auto* s : o->getComponents<Selectable>())
            if (s->enabled()) return s;
        // Tested after the selectables, so one on the canvas object itself still counts.
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

} // namespace sd
