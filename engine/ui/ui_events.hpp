#pragma once
// UIEvents: the UI event step of a frame. A press over a selectable marks it pressed (its pressed
// look); the release clicks it if it is still under the pointer, interactable and active. A
// press and release inside one frame is a click too. Run once per frame by one canvas.
namespace sd {

class Engine;
class Selectable;

struct UIEvents {
    static void step(Engine& engine);
    // The selectable held down by the pointer right now, if any.
    static Selectable* pressed();
};

} // namespace sd
