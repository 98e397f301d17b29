/*
 * Turns each tween request into a TweenProperty plus up to four end values and hands both to the
 * current engine's TweenManager, which runs the tween. Transform requests go through
 * transformTween, except rotation, which also carries a mode; colour, alpha and fill first look up
 * the engine object behind their interface. All of them end in start, so a missing target or
 * manager gives an empty handle there. No tween state is kept here, and kill goes straight to the
 * manager.
 */
#include "engine/tween/tweens.hpp"

#include "engine/core/log.hpp"
#include "engine/tween/tween_manager.hpp"

namespace sd::tween {

namespace {
Tween start(TweenProperty property, std::array<float, 4> end, float duration) {
    // Checked before the manager is looked up, so a null target stays quiet even when no engine is
    // running.
    if (!property.target) return {};
    TweenManager* manager = TweenManager::current();
    return manager ? manager->add(std::move(property), end, duration) : Tween{};
}

Tween transformTween(TransformTarget target, TweenKind kind, uint8_t axes, Vec3 to, float duration) {
    TweenProperty p;
    p.kind = kind;
    p.object = target.object;
    // The scene object is both what moves and whose life bounds the tween, so kill must be given
    // this object, not a component on it.
    p.target = target.object;
    p.axes = axes;
    return start(std::move(p), {to.x, to.y, to.z, 0}, duration);
}

// The identity a tween needs for its target's life: the engine object behind the interface.
template <class Interface>
Object* ownerOf(Interface* capability, const char* what) {
    // A null interface is an ordinary empty target and passes silently; the warning is kept for a
    // real one that is not an Object.
    if (!capability) return nullptr;
    // A cross-cast: the interface need not derive from Object, so only the runtime type can tell.
    auto* object = dynamic_cast<Object*>(capability);
    if (!object) Log::warn(std::string("tween ignored: the ") + what + " target is not an engine object");
    return object;
}
} // namespace

Tween move(TransformTarget target, Vec3 to, float duration) {
    return transformTween(target, TweenKind::Position, TweenProperty::kXYZ, to, duration);
}
Tween moveX(TransformTarget target, float x, float duration) {
    // The zeros for y and z are fillers; the kX mask keeps them from being taken as destinations.
    return transformTween(target, TweenKind::Position, TweenProperty::kX, {x, 0, 0}, duration);
}
Tween moveY(TransformTarget target, float y, float duration) {
    return transformTween(target, TweenKind::Position, TweenProperty::kY, {0, y, 0}, duration);
}
Tween localMove(TransformTarget target, Vec3 to, float duration) {
    return transformTween(target, TweenKind::LocalPosition, TweenProperty::kXYZ, to, duration);
}
Tween localMoveX(TransformTarget target, float x, float duration) {
    return transformTween(target, TweenKind::LocalPosition, TweenProperty::kX, {x, 0, 0}, duration);
}
Tween localMoveY(TransformTarget target, float y, float duration) {
    return transformTween(target, TweenKind::LocalPosition, TweenProperty::kY, {0, y, 0}, duration);
}

Tween rotateZ(TransformTarget target, float degrees, float duration, RotateMode mode) {
    TweenProperty p;
    p.kind = TweenKind::RotationZ;
    p.object = target.object;
    p.target = target.object;
    p.rotateMode = mode;
    return start(std::move(p), {degrees, 0, 0, 0}, duration);
}

Tween scale(TransformTarget target, Vec3 to, float duration) {
    return transformTween(target, TweenKind::Scale, TweenProperty::kXYZ, to, duration);
}
Tween scale(TransformTarget target, float uniform, float duration) {
    // Naming Vec3 selects the overload above: a uniform 2 becomes {2, 2, 2}.
    return scale(target, Vec3{uniform, uniform, uniform}, duration);
}

Tween color(TintTarget target, Color to, float duration) {
    TweenProperty p;
    p.kind = TweenKind::Color;
    p.tintable = target.tintable;
    p.target = ownerOf(target.tintable, "colour");
    return start(std::move(p), {to.r, to.g, to.b, to.a}, duration);
}

Tween fade(TintTarget target, float alpha, float duration) {
    TweenProperty p;
    p.kind = TweenKind::Alpha;
    p.tintable = target.tintable;
    p.target = ownerOf(target.tintable, "fade");
    // Alpha travels in the first channel here, not the fourth as in color.
    return start(std::move(p), {alpha, 0, 0, 0}, duration);
}

Tween fill(FillTarget target, float amount, float duration) {
    TweenProperty p;
    p.kind = TweenKind::Fill;
    p.fillable = target.fillable;
    p.target = ownerOf(target.fillable, "fill");
    return start(std::move(p), {amount, 0, 0, 0}, duration);
}

Tween to(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration) {
    TweenProperty p;
    p.kind = TweenKind::Float;
    // Only identifies the owner; whatever getter and setter capture must stay valid while the
    // tween runs.
    p.target = &target;
    p.getter = std::move(getter);
    p.setter = std::move(setter);
    return start(std::move(p), {end, 0, 0, 0}, duration);
}

int kill(const Object& target, bool complete) {
    // Asks the engine directly rather than TweenManager::current(), which logs an error when there
    // is no manager; here that just means nothing to stop, so 0.
    Engine* engine = Engine::current();
    TweenManager* manager = engine ? engine->system<TweenManager>() : nullptr;
    return manager ? manager->kill(target, complete) : 0;
}

int kill(const Object* target, bool complete) { return target ? kill(*target, complete) : 0; }

int kill(const Transform& target, bool complete) { return kill(target.object(), complete); }

} // namespace sd::tween
