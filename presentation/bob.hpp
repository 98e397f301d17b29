#pragma once
// Bob: a gentle bob for prompts (the hand of the tutorial): `amplitude` canvas pixels up and down
// about where it was placed, once every `period` seconds of unscaled time.
#include "engine/core/core.hpp"

#include <cmath>

class Bob : public sd::Behaviour<Bob> {
public:
    float amplitude = 18, period = 1.2f;
    void start() override { m_rest = transform().localPosition(); }
    void update() override {
        float t = float(sd::Time::unscaledTime());
        sd::Vec3 p = m_rest;
        p.y += amplitude * std::sin(t * 2.0f * sd::kPi / period);
        transform().setLocalPosition(p);
    }
private:
    sd::Vec3 m_rest{};
};
