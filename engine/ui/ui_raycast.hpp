#pragma once
// UIRaycast: which UI element is under a point of the canvas (canvas pixels). Only active,
// enabled elements with raycastTarget count; inactive subtrees never do. Canvases are tried from
// the top sortingOrder down, and within one the element drawn last wins.
#include "engine/core/math.hpp"

namespace sd {

class Engine;
class Selectable;
class UIElement;

class UIRaycast {
public:
    // Against the current engine's canvases.
    static bool isPointerOverUI(Vec2 position);
    static bool isPointerOverUI(const Engine& engine, Vec2 position);
    static UIElement* hit(const Engine& engine, Vec2 position);
    // The selectable a click at this point goes to: on the hit element's object or above it.
    static Selectable* selectableAt(const Engine& engine, Vec2 position);
};

} // namespace sd
