/*
 * Turns pointer presses and releases into clicks, remembering the held selectable from frame to
 * frame. A step first drops a hold that can no longer click, then takes the press, then the
 * release; that order lets both land in one frame.
 */
#include "engine/ui/ui_events.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_raycast.hpp"

namespace sd {

namespace {
// A weak handle: it reads as empty once the selectable is gone, whichever engine it was in.
Ref<Selectable> s_pressed;
} // namespace

Selectable* UIEvents::pressed() { return s_pressed.get(); }

void UIEvents::step(Engine& engine) {
    Input& in = engine.input();
    Selectable* held = s_pressed.get();
    if (held && (&held->scene().engine() != &engine || !held->isActiveAndEnabled() || !held->interactable())) {
        held->setPressedLook(false);
        s_pressed.reset();
        held = nullptr;
    }
    if (in.pressedThisFrame()) {
        if (held) held->setPressedLook(false);
        Selectable* s = UIRaycast::selectableAt(engine, in.position());
        s_pressed = (s && s->interactable()) ? s : nullptr;
        if (Selectable* p = s_pressed.get()) p->setPressedLook(true);
    }
    if (in.releasedThisFrame()) {
        Selectable* p = s_pressed.get();
        // Cleared before click() runs, so pressed() is already empty inside the click's listeners.
        s_pressed.reset();
        if (!p) return;
        p->setPressedLook(false);
        // Sliding off before the release cancels the click.
        if (p->isActiveAndEnabled() && p->interactable() && UIRaycast::selectableAt(engine, in.position()) == p) p->click();
    }
}

} // namespace sd
