#include "engine/ui/canvas.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/registry.hpp"
#include "engine/ui/afterimage.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_events.hpp"

namespace sd {

namespace {

// Unity-like looks of a button's own graphic: darker while pressed, faded while not interactable.
constexpr Color kPressedTint{0.85f, 0.85f, 0.85f, 1.0f};
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr float kPressedDrop = 6.0f; // canvas pixels

// `motion` places the node within its parent on top of its own transform (a leaving picture's
// children); `opacity` multiplies everything the subtree draws. `visit(element, transform, tint)`
// is called for each element drawn, in draw order.
template <class Visit>
void visitNode(SceneObject& o, const Affine& toOutput, const Affine& parent, bool root, const Affine& motion,
               float opacity, Visit& visit) {
    Affine affine = parent;
    if (!root) {
        const Transform& t = o.transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        affine = parent * motion * Affine::trs({p.x, p.y}, t.localEulerZ(), {s.x, s.y});
    }
    Color tint = Color::white();
    if (auto* sel = o.getComponent<Selectable>(); sel && sel->enabled()) {
        if (sel->showsPressed()) {
            affine = Affine::translate({0, -kPressedDrop}) * affine;
            tint = kPressedTint;
        } else if (!sel->interactable()) {
            tint = kDisabledTint;
        }
    }
    tint.a *= opacity;
    for (auto& c : o.components()) {
        auto* e = dynamic_cast<UIElement*>(c.get());
        if (!e || !e->alive() || !e->enabled()) continue;
        visit(*e, toOutput * affine, tint);
    }
    for (SceneObject* child : o.children()) {
        if (!child->alive()) continue;
        if (child->activeSelf()) {
            visitNode(*child, toOutput, affine, false, Affine{}, opacity, visit);
            continue;
        }
        // Hidden: gone for everyone, but a picture that was on screen leaves with motion.
        auto* after = child->getComponent<Afterimage>();
        std::optional<float> progress = after ? after->leaving() : std::nullopt;
        if (!progress) continue;
        float fade = opacity * Afterimage::opacityAt(*progress);
        const Transform& t = child->transform();
        Vec3 p = t.localPosition(), s = t.localScale();
        Affine own = affine * Affine::trs({p.x, p.y}, t.localEulerZ(), {s.x, s.y});
        for (auto& c : child->components())
            if (auto* e = dynamic_cast<UIElement*>(c.get()); e && e->alive() && e->enabled())
                visit(*e, toOutput * own, Color::white().withAlpha(fade));
        for (SceneObject* grandchild : child->children())
            if (grandchild->alive() && grandchild->activeSelf())
                visitNode(*grandchild, toOutput, own, false, after->childMotionAt(*progress, *grandchild), fade, visit);
    }
}

struct DrawElement {
    Draw& draw;
    void operator()(UIElement& e, const Affine& transform, Color tint) {
        draw.setTint(tint);
        draw.setTransform(transform);
        e.drawUI(draw);
    }
};

} // namespace

// Runs before the game's updates, so a click's effects are seen by them in the same frame.
Canvas::Canvas() { setExecutionOrder(-30000); }

Canvas::~Canvas() { Registry<Canvas>::remove(this); }

void Canvas::awake() {
    ScreenLayer::awake();
    Registry<Canvas>::add(this);
}

void Canvas::onDestroy() {
    ScreenLayer::onDestroy();
    Registry<Canvas>::remove(this);
}

void Canvas::drawScreen(Draw& draw, const Viewport& viewport) {
    DrawElement visit{draw};
    visitNode(object(), viewport.canvasToOutputAffine(), Affine{}, true, Affine{}, 1, visit);
    draw.setTint(Color::white());
}

bool Canvas::addLooks(Draw& draw, const Viewport& viewport, ChangedAreas& out) {
    bool known = true;
    auto visit = [&](UIElement& e, const Affine& transform, Color tint) {
        Rect box;
        draw.setTransform(transform);
        if (!known || !e.drawnBox(draw, box)) {
            known = false;
            return;
        }
        uint64_t key = e.lookKey();
        if (key != 0) key = lookMix(lookMix(key, transform), tint);
        out.add({&e, key, lookBox(transform, {box.x, box.y}, {box.x + box.w, box.y + box.h}, 2), !e.clipSafe(draw)});
    };
    visitNode(object(), viewport.canvasToOutputAffine(), Affine{}, true, Affine{}, 1, visit);
    draw.setTint(Color::white());
    return known;
}

void Canvas::drawScreenPart(Draw& draw, const Viewport& viewport, const Look* first, const PixelRect& area) {
    const Look* look = first;
    auto visit = [&](UIElement& e, const Affine& transform, Color tint) {
        if (overlaps((look++)->box, area)) DrawElement{draw}(e, transform, tint);
    };
    visitNode(object(), viewport.canvasToOutputAffine(), Affine{}, true, Affine{}, 1, visit);
    draw.setTint(Color::white());
}

void Canvas::update() {
    // What was hidden for good goes once its picture has left.
    for (SceneObject* child : object().children())
        if (child->alive() && !child->activeSelf())
            if (auto* after = child->getComponent<Afterimage>(); after && after->destroyWhenGone && !after->leaving())
                child->destroy();
    // One canvas per engine runs the step: the oldest live one.
    Engine& engine = scene().engine();
    for (Canvas* c : Registry<Canvas>::items())
        if (c->awoken() && c->isActiveAndEnabled() && &c->scene().engine() == &engine) {
            if (c == this) UIEvents::step(engine);
            return;
        }
}

} // namespace sd
