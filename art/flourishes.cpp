/*
 * Draws both effects from the clock alone and keeps nothing between frames: each call works out
 * every ray or paper bit afresh.
 */
#include "art/flourishes.hpp"

#include "art/palette.hpp"

#include "engine/core/engine.hpp"

#include <cmath>

namespace art {

void drawRays(sd::Draw& d, sd::Vec2 size, float alpha) {
    if (alpha <= 0) return;
    // At 40 degrees a second, with rays 30 degrees apart, the picture repeats every 0.75 s.
    float turn = float(sd::Time::unscaledTime()) * 40.0f * sd::kDegToRad;
    for (int i = 0; i < 12; ++i) {
        float a = turn + float(i) * 30.0f * sd::kDegToRad, b = a + 12.0f * sd::kDegToRad;
        sd::Vec2 u{std::cos(a) * size.x * 0.5f, std::sin(a) * size.y * 0.5f};
        sd::Vec2 v{std::cos(b) * size.x * 0.5f, std::sin(b) * size.y * 0.5f};
        d.triangle({0, 0}, u, v, kGold.withAlpha(0.28f * alpha));
    }
    d.ellipse({0, 0}, {size.x * 0.36f, size.y * 0.26f}, kInk.withAlpha(0.35f * alpha));
}

void drawConfetti(sd::Draw& d, sd::Vec2 size) {
    static constexpr sd::Color kColours[] = {kPrimary, kGood, kGold, kLowSkyTop, kFestive, kWhite};
    float t = float(sd::Time::unscaledTime());
    // The fixed seed gives bit i the same column, speed and size on every call, so only t moves
    // it; an added or reordered next() reshuffles them.
    uint32_t seed = 97;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give 0 up to, but not including, 1.
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 70; ++i) {
        float x0 = (next() - 0.5f) * size.x, speed = 160 + 220 * next(), phase = next() * size.y;
        float sway = 30 + 50 * next(), spin = 2 + 4 * next(), w = 14 + 12 * next();
        sd::Color colour = kColours[i % 6];
        // Wraps once the bit is 40 below the bottom edge, back to the top edge.
        float y = size.y * 0.5f - std::fmod(phase + t * speed, size.y + 40);
        float x = x0 + sway * std::sin(t * 1.7f + float(i));
        float a = t * spin + float(i);
        sd::Vec2 u{std::cos(a) * w * 0.5f, std::sin(a) * w * 0.5f};
        sd::Vec2 v{-std::sin(a) * w * 0.25f * std::fabs(std::cos(t * 3 + float(i))), std::cos(a) * w * 0.25f};
        sd::Vec2 c{x, y};
        d.polygon({c - u - v, c + u - v, c + u + v, c - u + v}, colour);
    }
}

} // namespace art
