#pragma once
// InitialHeading: points the craft at `heading` degrees on its first frame, after Player has woken
// (waking resets the body's rotation to 0).
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

class InitialHeading : public sd::Behaviour<InitialHeading> {
public:
    float heading = 0;
    void start() override {
        if (auto* body = getComponent<sd::Rigidbody2D>()) body->setRotation(heading);
    }
};
