/*
 * Paints the drone, airplane, clouds, water, stars and dawn scene as vector shapes around the
 * caller's origin. No state is kept between calls: motion comes from reading the time at each
 * draw, and scattered positions come from a pseudo-random sequence restarted from the same seed,
 * so the layout repeats from frame to frame. The vehicles and clouds scale with the given size,
 * while the sea and dawn pieces use many fixed lengths. The two bounds functions repeat the
 * geometry of their drawing functions and have to change along with them.
 */
#include "art/world_art.hpp"

#include "art/palette.hpp"

#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>

namespace worldart {

using art::kDawnCloudLit;
using art::kDawnCloudShade;
using art::kFarFish;
using art::kSun;
using art::kSurfaceWater;
using art::kWarning;
using art::kWaveCrest;
using art::kWhite;

namespace {
constexpr sd::Color kDroneBody = sd::Color::hex(0x2B3350);
constexpr sd::Color kDroneTrim = sd::Color::hex(0x4A5680);
constexpr sd::Color kRotorBlur = sd::Color::hex(0xD8E6F5, 0.55f);
constexpr sd::Color kDroneRim = sd::Color::hex(0xC9D6F0, 0.85f);
constexpr sd::Color kBlinkRed = sd::Color::hex(0xFF2E2E);
constexpr sd::Color kHull = sd::Color::hex(0xF4F6FA);
constexpr sd::Color kHullShade = sd::Color::hex(0xC9D1DE);
constexpr sd::Color kLivery = sd::Color::hex(0xE0332F);
constexpr sd::Color kWindow = sd::Color::hex(0x27406B);
constexpr sd::Color kCloudShade = sd::Color::hex(0xB9D4EC);

float clock() { return float(sd::Time::time()); }

// Advances the caller's state, wrapping at 32 bits, and returns its top 24 bits divided by 2^24. A
// float holds 24 bits exactly, so the result can be 0 but never rounds up to 1. Each call moves
// the sequence on, so the order and number of calls shape the picture.
float hash01(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
}
} // namespace

void drawDrone(sd::Draw& draw, sd::Vec2 size, float phase) {
    float w = size.x, h = size.y;
    float t = clock();
    // Four rotors on two arms; the far pair a little smaller and higher, for depth.
    for (int i = 0; i < 4; ++i) {
        bool far = i >= 2;
        float x = (i % 2 == 0 ? -1.0f : 1.0f) * w * (far ? 0.3f : 0.4f);
        float y = h * (far ? 0.36f : 0.3f);
        draw.line({x, y - h * 0.02f}, {x * 0.45f, h * 0.02f}, h * 0.1f, kDroneRim);
        draw.line({x, y - h * 0.02f}, {x * 0.45f, h * 0.02f}, h * 0.07f, kDroneTrim);
        draw.rect({x, y}, {w * 0.03f, h * 0.14f}, kDroneBody);
        // The rotor index and the phase put the blades out of step with one another. spin stays
        // within 0 to 1, and the width below uses 0.55 + 0.45 * spin, so a near rotor's half span
        // swings between about 0.10w and 0.19w and never vanishes.
        float spin = std::fabs(std::sin((t * 18.0f + phase * 7.0f + float(i)) * 1.3f));
        float span = w * (far ? 0.15f : 0.19f) * (0.55f + 0.45f * spin);
        draw.ellipse({x, y + h * 0.08f}, {span, h * 0.035f}, kRotorBlur.withAlpha(far ? 0.4f : 0.6f));
        draw.line({x - span, y + h * 0.08f}, {x + span, y + h * 0.08f}, h * 0.025f, kDroneBody.withAlpha(0.7f));
    }
    // A light rim keeps the dark body readable against the night sky high up.
    draw.roundedRect({0, -h * 0.02f}, {w * 0.55f, h * 0.4f}, h * 0.17f, kDroneRim);
    draw.roundedRect({0, -h * 0.02f}, {w * 0.5f, h * 0.34f}, h * 0.14f, kDroneBody);
    draw.roundedRect({0, h * 0.06f}, {w * 0.36f, h * 0.09f}, h * 0.045f, kDroneTrim);
    // Camera pod and legs.
    draw.circle({0, -h * 0.24f}, h * 0.1f, kDroneTrim);
    draw.circle({0, -h * 0.24f}, h * 0.05f, sd::Color::hex(0x9AD8FF));
    draw.line({-w * 0.17f, -h * 0.16f}, {-w * 0.24f, -h * 0.42f}, h * 0.04f, kDroneBody);
    draw.line({w * 0.17f, -h * 0.16f}, {w * 0.24f, -h * 0.42f}, h * 0.04f, kDroneBody);
    // The light: on for a third of each 0.9 s beat, with a glow.
    bool on = std::fmod(t + phase, 0.9f) < 0.3f;
    // Off means dimmed, not hidden. With t = 10 and phase = 0.5 the remainder of 10.5 by 0.9 is
    // 0.6, so the light is off. The sum must not be negative: fmod keeps the sign, and a negative
    // remainder would count as on.
    sd::Color light = on ? kBlinkRed : kBlinkRed.withAlpha(0.3f);
    if (on) draw.circle({w * 0.2f, h * 0.02f}, h * 0.16f, kBlinkRed.withAlpha(0.25f));
    draw.circle({w * 0.2f, h * 0.02f}, h * 0.065f, light);
}

// The nose points toward -x, the opposite of the skin models. Parts are painted from far to near,
// so the hull covers the roots of the far wing and tail, and the near wing covers the hull.
void drawAirplane(sd::Draw& draw, sd::Vec2 size, float phase) {
    float w = size.x, h = size.y;
    // Far wing, behind the hull.
    draw.polygon({sd::Vec2{-w * 0.02f, -h * 0.02f}, sd::Vec2{w * 0.14f, -h * 0.02f}, sd::Vec2{w * 0.3f, h * 0.22f},
                  sd::Vec2{w * 0.22f, h * 0.22f}},
                 kHullShade);
    // Tail fin and stabiliser at the back (+x).
    draw.polygon({sd::Vec2{w * 0.28f, h * 0.05f}, sd::Vec2{w * 0.44f, h * 0.05f}, sd::Vec2{w * 0.5f, h * 0.48f},
                  sd::Vec2{w * 0.42f, h * 0.48f}},
                 kLivery);
    draw.polygon({sd::Vec2{w * 0.3f, -h * 0.02f}, sd::Vec2{w * 0.47f, -h * 0.02f}, sd::Vec2{w * 0.5f, h * 0.06f},
                  sd::Vec2{w * 0.4f, h * 0.06f}},
                 kHullShade);
    // Hull with a rounded nose toward -x.
    draw.roundedRect({w * 0.02f, 0}, {w * 0.86f, h * 0.3f}, h * 0.15f, kHull);
    draw.polygon({sd::Vec2{w * 0.3f, h * 0.15f}, sd::Vec2{w * 0.48f, h * 0.1f}, sd::Vec2{w * 0.48f, h * 0.03f},
                  sd::Vec2{w * 0.3f, -h * 0.15f}},
                 kHull);
    draw.rect({w * 0.02f, -h * 0.07f}, {w * 0.8f, h * 0.06f}, kLivery);
    draw.roundedRect({w * 0.02f, -h * 0.12f}, {w * 0.8f, h * 0.05f}, h * 0.02f, kHullShade);
    // Cockpit and windows.
    draw.polygon({sd::Vec2{-w * 0.38f, h * 0.05f}, sd::Vec2{-w * 0.33f, h * 0.1f}, sd::Vec2{-w * 0.28f, h * 0.1f},
                  sd::Vec2{-w * 0.28f, h * 0.04f}},
                 kWindow);
    for (int i = 0; i < 11; ++i) draw.circle({-w * 0.22f + float(i) * w * 0.045f, h * 0.06f}, h * 0.028f, kWindow);
    // Near wing with its engine, over the hull.
    draw.polygon({sd::Vec2{-w * 0.06f, -h * 0.05f}, sd::Vec2{w * 0.12f, -h * 0.05f}, sd::Vec2{w * 0.26f, -h * 0.44f},
                  sd::Vec2{w * 0.16f, -h * 0.44f}},
                 kHullShade);
    draw.roundedRect({w * 0.02f, -h * 0.24f}, {w * 0.16f, h * 0.12f}, h * 0.06f, kHullShade);
    draw.ellipse({-w * 0.06f, -h * 0.24f}, {h * 0.03f, h * 0.06f}, kWindow);
    // Navigation light on the tail, blinking.
    bool on = std::fmod(float(sd::Time::time()) + phase, 1.2f) < 0.25f;
    draw.circle({w * 0.48f, h * 0.48f}, h * 0.035f, on ? kWarning : kWarning.withAlpha(0.35f));
}

// Stands on y = 0 and rises from there, centred only in x. Width 300 with 3 crests gives a period
// of 100 and starts at -150, -50 and 50, each crest ending where the next begins. The early return
// also keeps the division from meeting zero.
void drawWaveCrests(sd::Draw& draw, float width, float height, int crests) {
    if (crests < 1) return;
    float left = -width * 0.5f;
    float period = width / float(crests);
    for (int i = 0; i < crests; ++i) {
        float x0 = left + float(i) * period;
        // A crest leaning forward, with foam on its lip.
        draw.polygon({sd::Vec2{x0, 0}, sd::Vec2{x0 + period * 0.35f, height * 0.55f},
                      sd::Vec2{x0 + period * 0.55f, height * 0.8f}, sd::Vec2{x0 + period * 0.7f, height * 0.55f},
                      sd::Vec2{x0 + period, 0}},
                     kSurfaceWater);
        draw.line({x0 + period * 0.32f, height * 0.5f}, {x0 + period * 0.55f, height * 0.78f}, height * 0.12f,
                  kWaveCrest);
        draw.circle({x0 + period * 0.6f, height * 0.74f}, height * 0.08f, kWhite.withAlpha(0.85f));
    }
}

namespace {
struct CloudPuff {
    float x, y, r;
};
// Four to six puffs along a cloud, highest in the middle; `s` is the cloud's seed as drawCloud
// starts from it.
int cloudPuffs(sd::Vec2 size, uint32_t s, CloudPuff out[6]) {
    float w = size.x, h = size.y;
    int puffs = 4 + int(hash01(s) * 3.0f);
    for (int i = 0; i < puffs; ++i) {
        float u = (float(i) + 0.5f) / float(puffs);
        // A middle puff (u = 0.5) gets a radius from 0.42h to just under 0.5h. With four puffs the
        // first has u = 0.125 and gets about 0.30h to 0.38h.
        float r = h * (0.22f + 0.2f * std::sin(u * sd::kPi) + 0.08f * hash01(s));
        out[i] = {(u - 0.5f) * w * 0.78f, -h * 0.12f + r * 0.6f, r};
    }
    return puffs;
}
} // namespace

void drawCloud(sd::Draw& draw, sd::Vec2 size, uint32_t seed, sd::Color tint) {
    float w = size.x, h = size.y;
    sd::Color shade = lerp(kCloudShade, tint, 0.35f).withAlpha(tint.a);
    // A flat base and the puffs, shade first then the lit tops.
    CloudPuff puff[6];
    // cloudBounds must use this same seed expression, or its box would describe a different cloud.
    // The unsigned product wraps at 32 bits.
    int puffs = cloudPuffs(size, seed * 2654435761u + 17u, puff);
    draw.roundedRect({0, -h * 0.22f}, {w * 0.9f, h * 0.36f}, h * 0.18f, shade);
    for (int i = 0; i < puffs; ++i) {
        // Shade and lit circles alternate puff by puff, so the shade of the next puff falls on the
        // lit side of the previous one and keeps them apart.
        draw.circle({puff[i].x, puff[i].y - h * 0.05f}, puff[i].r, shade);
        draw.circle({puff[i].x, puff[i].y}, puff[i].r * 0.92f, tint);
    }
    // Comes last to cover the lower parts of the puffs. It ends at -0.3h while the shaded base
    // reaches -0.4h, which leaves a darker underside.
    draw.roundedRect({0, -h * 0.18f}, {w * 0.82f, h * 0.24f}, h * 0.12f, tint);
}

ArtBox cloudBounds(sd::Vec2 size, uint32_t seed) {
    float w = size.x, h = size.y;
    ArtBox box{{-w * 0.45f, -h * 0.4f}, {w * 0.45f, -h * 0.04f}}; // the base
    CloudPuff puff[6];
    int puffs = cloudPuffs(size, seed * 2654435761u + 17u, puff);
    for (int i = 0; i < puffs; ++i) {
        const CloudPuff& p = puff[i];
        // The shade puff hangs lower; the lit one on it is smaller, so it reaches no higher.
        box.min = {std::min(box.min.x, p.x - p.r), std::min(box.min.y, p.y - h * 0.05f - p.r)};
        // Both tops are compared because the lit circle can stand higher: for r = 0.5h it reaches
        // 0.46h above p.y, the shade circle 0.45h. Sideways the shade circle is the wider one.
        box.max = {std::max(box.max.x, p.x + p.r), std::max(box.max.y, std::max(p.y - h * 0.05f + p.r, p.y + p.r * 0.92f))};
    }
    return box;
}

// ---- the sea and sky of a play ----

void drawWaterSurface(sd::Draw& draw, sd::Vec2 size) {
    float t = float(sd::Time::time());
    float half = size.x * 0.5f;
    constexpr int kSteps = 48;
    // Holds kSteps + 1 surface points from left to right, then the lower right and lower left
    // corners. That order walks round the outline, so the polygon does not cross itself.
    sd::Vec2 band[kSteps + 3];
    for (int i = 0; i <= kSteps; ++i) {
        float x = -half + size.x * float(i) / kSteps;
        // The two waves travel in opposite directions, so the surface changes shape instead of
        // sliding along. Together they stay within 0.14 of y = 0.
        float y = 0.09f * std::sin(x * 1.7f + t * 2.2f) + 0.05f * std::sin(x * 3.9f - t * 3.1f);
        band[i] = {x, y};
    }
    band[kSteps + 1] = {half, -0.55f};
    band[kSteps + 2] = {-half, -0.55f};
    draw.polygon(band, kSteps + 3, kSurfaceWater.withAlpha(0.82f));
    for (int i = 0; i < kSteps; ++i) draw.line(band[i], band[i + 1], 0.07f, kWaveCrest);
    for (int i = 0; i < 9; ++i) {
        float x = -half + std::fmod(float(i) * 2.3f + t * 0.6f, size.x);
        draw.ellipse({x, -0.12f}, {0.22f, 0.035f}, kWhite.withAlpha(0.55f));
    }
}

void drawLightRays(sd::Draw& draw, sd::Vec2 size) {
    float t = float(sd::Time::time());
    float half = size.x * 0.5f, top = size.y * 0.5f, bottom = -size.y * 0.5f;
    for (int i = 0; i < 6; ++i) {
        // Wrapping over size.x - 4 keeps the whole ray inside the box. For a width of 12, x runs
        // from -5 to just under 3, and the ray's foot ends below 4.6, short of the edge at 6. The
        // width must be more than 4.
        float x = -half + 1.0f + std::fmod(float(i) * 3.7f + t * 0.15f, size.x - 4.0f);
        draw.polygon({sd::Vec2{x + 0.4f, bottom}, sd::Vec2{x + 1.6f, bottom}, sd::Vec2{x + 0.3f, top},
                      sd::Vec2{x - 0.3f, top}},
                     kWhite.withAlpha(0.05f));
    }
}

void drawDeepWater(sd::Draw& draw, sd::Vec2 size) {
    float t = float(sd::Time::time());
    float half = size.x * 0.5f, top = size.y * 0.5f;
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // Each speck takes four numbers from the sequence, so adding or removing a next() call changes
    // the later specks too. Time is subtracted from the distance below the top, which makes them
    // rise.
    for (int i = 0; i < 110; ++i) {
        float x = (next() - 0.5f) * size.x + 0.3f * std::sin(t * 0.4f + float(i));
        float y = top - std::fmod(next() * size.y - t * (0.15f + 0.25f * next()) + size.y * 4, size.y);
        float depth = (top - y) / size.y; // 0 at the top of the band, 1 at its floor
        draw.circle({x, y}, 0.05f + 0.07f * next(), kWaveCrest.withAlpha(0.22f + 0.3f * (1 - depth)));
    }
    const sd::Color fish = kFarFish.withAlpha(0.7f);
    for (int i = 0; i < 5; ++i) {
        float speed = 0.5f + 0.25f * float(i % 3), y = top - 6.0f - float(i) * 7.5f;
        // Swims toward -x and wraps 2 units beyond either side: for a width of 20, x goes from 12
        // down to -12. The largest fish reaches less than 0.9 from its centre, so the jump happens
        // out of the box.
        float x = half - std::fmod(t * speed + float(i) * 5.3f, size.x + 4) + 2;
        float s = 0.5f + 0.18f * float(i % 2);
        draw.ellipse({x, y}, {0.9f * s, 0.32f * s}, fish);
        draw.triangle({x + 0.8f * s, y}, {x + 1.3f * s, y + 0.35f * s}, {x + 1.3f * s, y - 0.35f * s}, fish);
    }
}

void drawStars(sd::Draw& draw, sd::Vec2 size) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 140; ++i) {
        float x = (next() - 0.5f) * size.x;
        float y = (next() - 0.5f) * size.y;
        float r = 0.03f + 0.06f * next();
        // Fewer and dimmer toward the bottom, where the sky is still blue.
        float fade = sd::clamp01((y / size.y + 0.5f) * 1.6f);
        // Height changes only the alpha: 0.25 at the bottom edge, rising to 0.9 at 62.5% of the
        // height, where the clamp takes over.
        draw.circle({x, y}, r, kWhite.withAlpha(0.25f + 0.65f * fade));
    }
}

void drawAltitudeLine(sd::Draw& draw, sd::Vec2 size, sd::Color color) {
    draw.dashedLine({-size.x * 0.5f, 0}, {size.x * 0.5f, 0}, 0.07f, 0.45f, 0.3f, color);
}

// ---- the title's dawn ----

void drawDawnSun(sd::Draw& draw) {
    // The halo radii are 1.41, 1.19 and 0.97. All three overlap next to the disc, so the glow
    // strengthens inward.
    for (int i = 3; i >= 1; --i) draw.circle({0, 0}, 0.75f + 0.22f * float(i), kSun.withAlpha(0.12f));
    draw.circle({0, 0}, 0.75f, kSun);
}

void drawDawnCloud(sd::Draw& draw, float w) {
    sd::Color lit = kDawnCloudLit.withAlpha(0.9f), shade = kDawnCloudShade.withAlpha(0.85f);
    draw.ellipse({0, -0.08f * w}, {0.72f * w, 0.17f * w}, shade);
    draw.circle({-0.3f * w, 0.02f * w}, 0.22f * w, lit);
    draw.circle({0.05f * w, 0.1f * w}, 0.3f * w, lit);
    draw.circle({0.38f * w, 0.0f}, 0.2f * w, lit);
    draw.ellipse({0, -0.02f * w}, {0.62f * w, 0.13f * w}, lit);
}

// The sides and bottom come from the shaded ellipse (-0.08 - 0.17 = -0.25), the top from the
// middle circle (0.1 + 0.3 = 0.4). The cloud is therefore 1.44w wide, not w.
ArtBox dawnCloudBounds(float w) { return {{-0.72f * w, -0.25f * w}, {0.72f * w, 0.4f * w}}; }

void drawSunPath(sd::Draw& draw) {
    // The bars narrow from 1.1 to 0.38 and fade from 0.55 to 0.19 on the way down, shifted left
    // and right in turn.
    for (int i = 0; i < 7; ++i) {
        float y = 0.8f - 0.26f * float(i);
        float w = 1.1f - 0.12f * float(i);
        draw.roundedRect({(i % 2 ? 0.08f : -0.08f), y}, {w, 0.06f}, 0.03f, kSun.withAlpha(0.55f - 0.06f * float(i)));
    }
}

void drawDawnWaves(sd::Draw& draw, sd::Vec2 size) {
    constexpr int kSteps = 64;
    float t = float(sd::Time::time());
    float half = size.x * 0.5f;
    sd::Vec2 band[kSteps + 3];
    for (int i = 0; i <= kSteps; ++i) {
        float x = -half + size.x * float(i) / kSteps;
        band[i] = {x, kDawnSwell * std::sin(x * 1.9f + t * 1.6f) + kDawnRipple * std::sin(x * 4.3f - t * 2.3f)};
    }
    band[kSteps + 1] = {half, -0.4f};
    band[kSteps + 2] = {-half, -0.4f};
    draw.polygon(band, kSteps + 3, kSurfaceWater);
    // The band runs far past the view and is drawn again in each changed area it crosses: crest
    // pieces wholly outside the clip (by more than their half width and a soft edge) would draw
    // nothing, so they are not built at all.
    const sd::Affine& toOutput = draw.transform();
    const sd::RectF& clip = draw.clip();
    // In output units, because the clip is compared there. The 0.03 has to stay at least half of
    // kDawnCrestWidth, or visible edges would be skipped. At scale 100 the pad is 5: with clip.x =
    // 300, a piece whose right end is at 294 is skipped and one at 296 is drawn.
    const float pad = 0.03f * toOutput.uniformScale() + 2;
    for (int i = 0; i < kSteps; ++i) {
        sd::Vec2 a = toOutput.apply(band[i]), b = toOutput.apply(band[i + 1]);
        if (std::max(a.x, b.x) + pad < clip.x || std::min(a.x, b.x) - pad > clip.x + clip.w ||
            std::max(a.y, b.y) + pad < clip.y || std::min(a.y, b.y) - pad > clip.y + clip.h)
            continue;
        // Passes the untransformed points: the transformed a and b serve only the clip test.
        draw.line(band[i], band[i + 1], kDawnCrestWidth, kWaveCrest);
    }
}

} // namespace worldart
