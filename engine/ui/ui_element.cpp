/*
 * Turns an element's size and pivot into rectangles on the canvas. The box around the pivot is
 * carried through the transforms of the object and its parents, then boxed again along the axes,
 * so a turned element can report more area than it covers. Nothing is stored between calls, so
 * moving a parent shows in the next query.
 */
#include "engine/ui/ui_element.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"

#include <algorithm>

namespace sd {

Rect UIElement::localRect() const {
    // Size 200 x 100 with pivot (0.5, 0) gives x -100, y 0, w 200, h 100.
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect UIElement::screenRect() const { return boundsOf(canvasAffine(object()), localRect()); }

Affine canvasAffine(const SceneObject& o) {
    // The canvas's own transform is left out, as in Canvas::walk, so hits and bounds agree.
    if (o.getComponent<Canvas>()) return {};
    const Transform& t = o.transform();
    Vec3 p = t.localPosition(), s = t.localScale();
    Affine local = Affine::trs({p.x, p.y}, t.localEulerZ(), {s.x, s.y});
    return o.parent() ? canvasAffine(*o.parent()) * local : local;
}

Rect boundsOf(const Affine& a, const Rect& r) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        Vec2 p = a.apply(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
void unionOfChildren(const SceneObject& o, std::optional<Rect>& acc) {
    for (const SceneObject* child : o.children()) {
        if (!child->alive() || !child->activeSelf()) continue;
        if (auto* e = child->getComponent<UIElement>()) {
            Rect r = e->screenRect();
            if (!acc) acc = r;
            else {
                float x0 = std::min(acc->x, r.x), y0 = std::min(acc->y, r.y);
                float x1 = std::max(acc->x + acc->w, r.x + r.w), y1 = std::max(acc->y + acc->h, r.y + r.h);
                acc = Rect{x0, y0, x1 - x0, y1 - y0};
            }
        }
        // Descends below a child that has an element too, since its descendants may reach outside
        // it.
        unionOfChildren(*child, acc);
    }
}
} // namespace

std::optional<Rect> uiScreenRect(const SceneObject& object) {
    if (auto* e = object.getComponent<UIElement>()) return e->screenRect();
    std::optional<Rect> acc;
    unionOfChildren(object, acc);
    return acc;
}

} // namespace sd
