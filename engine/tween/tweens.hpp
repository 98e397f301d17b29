#pragma once
// The game's way to start tweens, on the current engine's TweenManager:
//   tween::moveY(obj, 5.0f, 2.0f).relative().onComplete([] { ... });
//   tween::rotateZ(craft, 10.0f, 0.15f, RotateMode::Beyond360).relative().unscaled();
//   tween::scale(countDown, {4, 4, 4}, 0.2f).loops(2, LoopType::Yoyo);
//   tween::fade(image, 0.0f, 1.0f);  tween::fill(bar, 0.0f, 2.01f).ease(Ease::Linear);
//   tween::to(camera, &Camera::orthographicSize, &Camera::setOrthographicSize, 8.5f, 0.3f);
//   tween::kill(obj);  tween::kill(obj, true);  // true: jump to the end and fire completion
// Transform tweens (move, rotate, scale) target the scene object, also when given one of its
// components or its transform: kill that scene object to stop them. Colour, alpha, fill and float
// tweens target the component (or object) passed. Every tween uses kDefaultEase unless told.
// A target that is null or no longer alive gives an inert handle and no tween.
#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/tintable.hpp"
#include "engine/tween/tween.hpp"
#include "engine/tween/tween_manager.hpp"

#include <functional>
#include <type_traits>

namespace sd::tween {

// A scene object, or the scene object of a component or a transform.
struct TransformTarget {
    SceneObject* object;
    TransformTarget(SceneObject& o) : object(&o) {}
    TransformTarget(SceneObject* o) : object(o) {}
    TransformTarget(Component& c) : object(&c.object()) {}
    TransformTarget(Component* c) : object(c ? &c->object() : nullptr) {}
    TransformTarget(Transform& t) : object(&t.object()) {}
};

// Anything with a colour that is also an engine object (UI texts and images, sprites).
struct TintTarget {
    Tintable* tintable;
    TintTarget(Tintable& t) : tintable(&t) {}
    TintTarget(Tintable* t) : tintable(t) {}
};

// Anything with a fill amount that is also an engine object (radial UI images).
struct FillTarget {
    Fillable* fillable;
    FillTarget(Fillable& f) : fillable(&f) {}
    FillTarget(Fillable* f) : fillable(f) {}
};

// World position: all axes, x only, y only.
Tween move(TransformTarget target, Vec3 to, float duration);
Tween moveX(TransformTarget target, float x, float duration);
Tween moveY(TransformTarget target, float y, float duration);
// Position relative to the parent.
Tween localMove(TransformTarget target, Vec3 to, float duration);
Tween localMoveX(TransformTarget target, float x, float duration);
Tween localMoveY(TransformTarget target, float y, float duration);

// World z angle in degrees; relative() turns by `degrees` from the angle at the start.
Tween rotateZ(TransformTarget target, float degrees, float duration, RotateMode mode = RotateMode::Shortest);

// Local scale.
Tween scale(TransformTarget target, Vec3 to, float duration);
Tween scale(TransformTarget target, float uniform, float duration);

// The whole colour, alpha included; fade moves the alpha alone and keeps the current tint.
Tween color(TintTarget target, Color to, float duration);
Tween fade(TintTarget target, float alpha, float duration);

Tween fill(FillTarget target, float amount, float duration);

// Any float, read and written through the pair; `target` owns the value and decides its life.
Tween to(Object& target, std::function<float()> getter, std::function<void(float)> setter, float end,
         float duration);

// The same through member functions of the target: to(cam, &Camera::size, &Camera::setSize, 8.5f, 0.3f).
template <class T, class C>
Tween to(T& target, float (C::*getter)() const, void (C::*setter)(float), float end, float duration) {
    static_assert(std::is_base_of_v<Object, T> && std::is_base_of_v<C, T>,
                  "the target must be an engine object that has the getter and setter");
    T* self = &target;
    return to(static_cast<Object&>(target), [self, getter] { return (self->*getter)(); },
              [self, setter](float v) { (self->*setter)(v); }, end, duration);
}

// Every tween on the target; returns how many were stopped.
int kill(const Object& target, bool complete = false);
int kill(const Object* target, bool complete = false);
int kill(const Transform& target, bool complete = false); // the tweens of its scene object

} // namespace sd::tween
