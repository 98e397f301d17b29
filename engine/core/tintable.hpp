#pragma once
// Capabilities that tweens animate without knowing the concrete type: anything with a colour
// (UI text and image, sprite, world text) and anything with a fill amount (radial UI image).
#include "engine/core/math.hpp"

namespace sd {

class Tintable {
public:
    virtual ~Tintable() = default;
    virtual Color color() const = 0;
    virtual void setColor(Color c) = 0;
};

class Fillable {
public:
    virtual ~Fillable() = default;
    virtual float fillAmount() const = 0;
    virtual void setFillAmount(float amount) = 0;
};

} // namespace sd
