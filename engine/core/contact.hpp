#pragma once
// What a physics contact or trigger report tells the components of both objects.
#include "engine/core/math.hpp"

namespace sd {

class SceneObject;
class Component;

struct ContactReport {
    SceneObject* other = nullptr;       // the object on the other side
    Component* otherCollider = nullptr; // its collider component
    Component* ownCollider = nullptr;   // the collider of the receiving object
    Vec2 point{};
    Vec2 normal{};
    Vec2 relativeVelocity{};
};

} // namespace sd
