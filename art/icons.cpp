#include "art/icons.hpp"

#include "art/palette.hpp"

#include "engine/core/engine.hpp"

#include <cmath>

namespace art {

void drawCoin(sd::Draw& draw, sd::Vec2 c, float r, CoinFinish finish, float phase) {
    if (finish == CoinFinish::Still) {
        draw.circle(c, r, kGoldRim);
        draw.circle(c, r * 0.82f, kGold);
        draw.ring(c, r * 0.6f, r * 0.5f, kGoldRim.withAlpha(0.7f));
        draw.ellipse(c + sd::Vec2{-r * 0.3f, r * 0.35f}, {r * 0.22f, r * 0.12f}, kWhite.withAlpha(0.65f));
        return;
    }
    // Turning: the same face over a soft drop shadow, its ring a little wider round the slot.
    draw.circle(c + sd::Vec2{0, -r * 0.06f}, r, kGoldRim.withAlpha(0.35f));
    draw.circle(c, r, kGoldRim);
    draw.circle(c, r * 0.82f, kGold);
    draw.ring(c, r * 0.62f, r * 0.5f, kGoldRim.withAlpha(0.75f));
    draw.roundedRect(c, {r * 0.16f, r * 0.62f}, r * 0.08f, kGoldRim.withAlpha(0.8f));
    // The shine sweeps round the rim, one turn every 1.6 s.
    float a = std::fmod(float(sd::Time::time()) / 1.6f + phase, 1.0f) * 360.0f;
    draw.arc(c, r * 0.8f, r * 0.66f, a, 70, kWhite.withAlpha(0.75f));
    float rad = (a + 35.0f) * sd::kDegToRad;
    draw.circle(c + sd::Vec2{std::cos(rad) * r * 0.73f, std::sin(rad) * r * 0.73f}, r * 0.09f, kWhite);
}

} // namespace art
