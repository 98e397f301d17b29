#pragma once
// UIElement: base of everything on a canvas. Its object's transform places the element in canvas
// pixels (1080 x 1920, origin bottom left, y up, the pointer's space) relative to its parent; the
// canvas object itself is the origin. `size` is the element's rectangle and `pivot` the point of
// it the transform places (0..1 each way, centre by default). Only elements with raycastTarget
// take pointer hits. uiScreenRect gives the rectangle an object occupies on the canvas.
#include "engine/core/component.hpp"
#include "engine/render/affine.hpp"
#include "engine/render/draw.hpp"

#include <optional>

namespace sd {

class SceneObject;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

class UIElement : public Component {
public:
    UIElement() = default;
    UIElement(const UIElement&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIElement>(*this); }

    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    bool raycastTarget = true;

    // The element's rectangle in its own frame (the pivot at the origin).
    Rect localRect() const;
    // Its bounds on the canvas, in canvas pixels.
    Rect screenRect() const;

    // Draws in the element's own frame: canvas pixels, the pivot at the origin, y up.
    virtual void drawUI(Draw& draw) { (void)draw; }

    // For a redraw of changes only (changed_areas.hpp): the box of its own frame drawUI may
    // touch (false: it cannot tell, and frames are drawn whole), a key of everything but its
    // transform and tint that decides its pixels (0: they may change every frame), and whether a
    // clip may cut what it draws with `draw`'s transform (resampled copies of images sample
    // differently when clipped).
    virtual bool drawnBox(Draw& draw, Rect& box) {
        (void)draw;
        (void)box;
        return false;
    }
    virtual uint64_t lookKey() const { return 0; }
    virtual bool clipSafe(Draw& draw) const {
        (void)draw;
        return false;
    }
};

// Maps an object's own frame to canvas pixels, composing the transforms up to its canvas.
Affine canvasAffine(const SceneObject& object);
// Bounds of `rect` under `affine`.
Rect boundsOf(const Affine& affine, const Rect& rect);

// The canvas rectangle of the object's UI element; without one, the bounds of the active UI
// elements under it; nullopt when it has none.
std::optional<Rect> uiScreenRect(const SceneObject& object);

} // namespace sd
