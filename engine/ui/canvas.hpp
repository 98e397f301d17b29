#pragma once
// Canvas: the screen-space root of a UI, at the canvas origin. Its descendants are placed in canvas
// pixels (1080 x 1920, origin bottom left, y up) and drawn over the world in hierarchy order (a
// child over its parent, later siblings over earlier ones); inactive subtrees neither draw nor take
// hits; a higher sortingOrder draws and takes hits above. The first canvas to update in a frame
// runs the UI event step, so clicks land at the very start of the update phase.
#include "engine/render/screen_layer.hpp"

namespace sd {

class SceneObject;
class UIElement;

class Canvas : public ScreenLayer {
public:
    Canvas();
    Canvas(const Canvas&) = default;
    ~Canvas() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Canvas>(*this); }

    static constexpr Vec2 referenceResolution() { return {kCanvasWidth, kCanvasHeight}; }

    void drawScreen(Draw& draw, const Viewport& viewport) override;
    bool addLooks(Draw& draw, const Viewport& viewport, ChangedAreas& out) override;
    void drawScreenPart(Draw& draw, const Viewport& viewport, const Look* first, const PixelRect& area) override;
    void update() override;
    void awake() override;
    void onDestroy() override;

    // Visits every active, enabled element of this canvas in draw order with its canvas affine.
    template <class F>
    void forEachElement(F&& visit) const;

private:
    template <class F>
    void walk(SceneObject& o, const Affine& affine, bool root, F& visit) const;
};

} // namespace sd

#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_element.hpp"

namespace sd {

template <class F>
void Canvas::walk(SceneObject& o, const Affine& parent, bool root, F& visit) const {
    Affine affine = parent;
    if (!root) {
        const Transform& t = o.transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        affine = parent * Affine::trs({p.x, p.y}, t.localEulerZ(), {s.x, s.y});
    }
    for (auto& c : o.components())
        if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->alive() && e->enabled()) visit(*e, affine);
    for (SceneObject* child : o.children())
        if (child->alive() && child->activeSelf()) walk(*child, affine, false, visit);
}

template <class F>
void Canvas::forEachElement(F&& visit) const {
    walk(object(), Affine{}, true, visit);
}

} // namespace sd
