/*
 * Draws the eight craft as vector shapes, alone or on a round badge. Each model is a plain
 * function that paints through a Pen in unit coordinates, and a table indexed by skin number picks
 * the one to run. drawSkinPicture paints the badge discs, then calls drawSkinModel, which works
 * out the scale and hands a Pen to the chosen function. The two callback makers wrap these for
 * later drawing. Within a model later shapes cover earlier ones, so statement order decides what
 * is hidden.
 */
#include "art/skin_art.hpp"

#include "art/palette.hpp"

#include <algorithm>
#include <array>

using sd::Color;
using sd::Draw;
using sd::Vec2;

namespace {

// Coordinates of the models: the craft spans x in [-0.5, 0.5] and y in [-0.25, 0.25] units of
// the box's length, so a unit circle stays round in any box.
struct Pen {
    Draw& d;
    // Output units per model unit. Positions, radii, corner radii and line widths are all
    // multiplied by it, so shapes keep their proportions: with s = 200, a radius of 0.05 becomes
    // 10.
    float s;
    Vec2 p(float x, float y) const { return {x * s, y * s}; }
    void ellipse(float x, float y, float rx, float ry, Color c) const { d.ellipse(p(x, y), {rx * s, ry * s}, c); }
    void circle(float x, float y, float r, Color c) const { d.circle(p(x, y), r * s, c); }
    void rrect(float x, float y, float w, float h, float r, Color c) const {
        d.roundedRect(p(x, y), {w * s, h * s}, r * s, c);
    }
    void rect(float x, float y, float w, float h, Color c) const { d.rect(p(x, y), {w * s, h * s}, c); }
    void line(float x0, float y0, float x1, float y1, float w, Color c) const { d.line(p(x0, y0), p(x1, y1), w * s, c); }
    void tri(Vec2 a, Vec2 b, Vec2 c, Color col) const { d.triangle(p(a.x, a.y), p(b.x, b.y), p(c.x, c.y), col); }
    // N comes from the array type, and the scaled copy lives only for the polygon call. In the
    // callers' braces the outer pair opens std::array and the next its inner C array. More points
    // than N do not compile; fewer leave default points at the end of the outline.
    template <size_t N> void poly(const std::array<Vec2, N>& pts, Color c) const {
        std::array<Vec2, N> out;
        for (size_t i = 0; i < N; ++i) out[i] = p(pts[i].x, pts[i].y);
        d.polygon(out.data(), int(N), c);
    }
};

constexpr Color hex(uint32_t rgb, float a = 1) { return Color::hex(rgb, a); }
using art::kInk;
const Color kGlass = art::kWaveCrest;

void oldSubmarine(const Pen& g) {
    const Color brass = hex(0xE8B83A), shade = hex(0xB9831F), dark = hex(0x7A5312);
    g.rect(-0.44f, 0, 0.03f, 0.16f, dark);             // rudder post
    g.ellipse(-0.48f, 0.05f, 0.018f, 0.06f, dark);     // propeller blades
    g.ellipse(-0.48f, -0.05f, 0.018f, 0.06f, dark);
    // The tower reaches down to y = 0.085 while the hull rises to 0.15, so the hull painted later
    // hides its lower end.
    g.rrect(0.02f, 0.15f, 0.24f, 0.13f, 0.04f, shade); // conning tower
    g.rrect(0.02f, 0.16f, 0.2f, 0.1f, 0.035f, brass);
    g.line(0.09f, 0.2f, 0.09f, 0.31f, 0.02f, dark);    // periscope
    g.line(0.08f, 0.305f, 0.16f, 0.305f, 0.02f, dark);
    g.ellipse(0, -0.01f, 0.43f, 0.16f, dark);          // hull with its outline and a lit top
    g.ellipse(0, -0.01f, 0.415f, 0.145f, shade);
    g.ellipse(0.01f, 0.015f, 0.37f, 0.105f, brass);
    for (float x : {-0.17f, 0.04f, 0.24f}) {           // portholes
        g.circle(x, -0.01f, 0.05f, dark);
        g.circle(x, -0.01f, 0.034f, kGlass);
        g.circle(x + 0.012f, 0.002f, 0.01f, Color::white());
    }
    for (float x = -0.3f; x <= 0.34f; x += 0.08f) g.circle(x, -0.1f, 0.008f, dark); // rivets
}

void newSubmarine(const Pen& g) {
    const Color hull = hex(0x2E3A4F), light = hex(0x46597A), glow = hex(0x3DD6F5);
    g.tri({-0.34f, 0.04f}, {-0.47f, 0.15f}, {-0.43f, 0.03f}, hull); // X fins
    g.tri({-0.34f, -0.04f}, {-0.47f, -0.15f}, {-0.43f, -0.03f}, hull);
    g.rrect(-0.46f, 0, 0.06f, 0.1f, 0.02f, light);                  // pump jet
    g.poly(std::array<Vec2, 4>{{{-0.08f, 0.07f}, {0.14f, 0.07f}, {0.09f, 0.19f}, {-0.03f, 0.19f}}}, hull); // sail
    g.ellipse(0, 0, 0.47f, 0.115f, hull);
    g.ellipse(0.03f, 0.025f, 0.4f, 0.06f, light);
    g.rrect(-0.02f, -0.035f, 0.72f, 0.022f, 0.011f, glow);          // light stripe
    for (float x : {0.22f, 0.29f, 0.36f}) g.rrect(x, 0.035f, 0.045f, 0.028f, 0.012f, glow);
    g.circle(0.03f, 0.15f, 0.015f, glow);                           // sail lamp
}

void jetSki(const Pen& g) {
    const Color red = hex(0xE63946), white = hex(0xF4F6FA), dark = hex(0x2B2D42);
    g.poly(std::array<Vec2, 5>{{{-0.46f, -0.12f}, {0.2f, -0.15f}, {0.48f, 0}, {0.36f, 0.02f}, {-0.46f, 0}}}, white);
    // Repeats the white hull's points (-0.46, 0), (0.36, 0.02) and (0.48, 0), so the two colours
    // meet without a gap. Move such a point in both lists.
    g.poly(std::array<Vec2, 7>{{{-0.46f, 0}, {0.36f, 0.02f}, {0.48f, 0}, {0.3f, 0.11f}, {0.05f, 0.11f},
                                {-0.1f, 0.05f}, {-0.46f, 0.05f}}}, red);
    g.line(-0.44f, -0.01f, 0.4f, 0.005f, 0.018f, dark);              // rub rail
    g.rrect(-0.22f, 0.085f, 0.38f, 0.07f, 0.03f, dark);              // seat
    g.tri({0.2f, 0.11f}, {0.3f, 0.11f}, {0.17f, 0.2f}, kGlass);      // windscreen
    g.line(0.12f, 0.1f, 0.07f, 0.24f, 0.025f, dark);                 // steering column
    g.line(0.03f, 0.25f, 0.12f, 0.23f, 0.03f, dark);                 // handlebar
    g.ellipse(-0.47f, -0.07f, 0.03f, 0.04f, kGlass.withAlpha(0.8f)); // jet spray
}

void fish(const Pen& g) {
    const Color orange = hex(0xFF8C42), deep = hex(0xE0621A), white = Color::white();
    g.poly(std::array<Vec2, 4>{{{-0.28f, 0}, {-0.49f, 0.17f}, {-0.43f, 0}, {-0.49f, -0.17f}}}, deep); // tail
    g.poly(std::array<Vec2, 3>{{{-0.12f, 0.16f}, {0.12f, 0.17f}, {-0.04f, 0.26f}}}, deep);          // dorsal fin
    g.poly(std::array<Vec2, 3>{{{-0.1f, -0.16f}, {0.06f, -0.17f}, {-0.06f, -0.24f}}}, deep);         // anal fin
    g.ellipse(0.03f, 0, 0.37f, 0.2f, kInk);
    g.ellipse(0.03f, 0, 0.355f, 0.185f, orange);
    // Each pair is a band's x and half height, which puts its ends near the body's edge. At x =
    // 0.19 the orange ellipse has a half height of 0.185 * sqrt(1 - (0.16 / 0.355)^2) = 0.165, the
    // value used. New body radii or a new x need a new half height, or the band sticks out or
    // stops short.
    for (auto [x, r] : {std::pair{0.19f, 0.165f}, std::pair{-0.08f, 0.175f}, std::pair{-0.27f, 0.09f}}) {
        g.ellipse(x, 0, 0.05f, r, kInk);                             // white bands with dark rims
        g.ellipse(x, 0, 0.034f, r - 0.01f, white);
    }
    g.ellipse(0.06f, -0.06f, 0.07f, 0.035f, deep);                   // pectoral fin
    g.circle(0.29f, 0.05f, 0.045f, white);
    g.circle(0.3f, 0.05f, 0.025f, kInk);
    g.line(0.36f, -0.04f, 0.39f, -0.02f, 0.012f, kInk);             // mouth
}

void dolphin(const Pen& g) {
    const Color body = hex(0x5F86AD), dark = hex(0x3F6187), belly = hex(0xDCE8F2);
    g.poly(std::array<Vec2, 5>{{{-0.36f, 0}, {-0.5f, 0.14f}, {-0.45f, 0.01f}, {-0.45f, -0.01f}, {-0.5f, -0.14f}}}, dark);
    g.poly(std::array<Vec2, 4>{{{-0.1f, 0.11f}, {0.08f, 0.12f}, {-0.06f, 0.2f}, {-0.13f, 0.27f}}}, dark); // dorsal fin
    // Tail stock, trunk, melon and beak overlap in one colour and so merge into a single outline;
    // a different shade on one would show the joints.
    g.ellipse(-0.28f, 0, 0.14f, 0.055f, body);                      // tail stock
    g.ellipse(0.0f, 0, 0.34f, 0.135f, body);
    g.circle(0.25f, 0.035f, 0.095f, body);                           // melon
    g.ellipse(0.37f, -0.035f, 0.11f, 0.033f, body);                  // beak
    g.ellipse(0.06f, -0.065f, 0.28f, 0.065f, belly);
    g.ellipse(0.36f, -0.05f, 0.08f, 0.016f, belly);
    g.poly(std::array<Vec2, 3>{{{0.14f, -0.08f}, {0.02f, -0.21f}, {0.03f, -0.08f}}}, dark); // flipper
    g.circle(0.27f, 0.01f, 0.022f, kInk);
    g.line(0.3f, -0.035f, 0.44f, -0.04f, 0.01f, kInk);               // smile
}

void rocket(const Pen& g) {
    const Color white = hex(0xF4F6FA), shade = hex(0xC9D1DC), red = hex(0xE63946);
    g.poly(std::array<Vec2, 3>{{{-0.33f, 0.07f}, {-0.5f, 0}, {-0.33f, -0.07f}}}, hex(0xFF8A1F)); // flame
    g.poly(std::array<Vec2, 3>{{{-0.33f, 0.04f}, {-0.44f, 0}, {-0.33f, -0.04f}}}, hex(0xFFEB04));
    g.rect(-0.34f, 0, 0.05f, 0.11f, kInk);                           // nozzle
    g.poly(std::array<Vec2, 3>{{{-0.32f, 0.07f}, {-0.4f, 0.21f}, {-0.16f, 0.07f}}}, red); // fins
    g.poly(std::array<Vec2, 3>{{{-0.32f, -0.07f}, {-0.4f, -0.21f}, {-0.16f, -0.07f}}}, red);
    g.rrect(-0.03f, 0, 0.62f, 0.18f, 0.05f, shade);
    g.rrect(-0.03f, 0.015f, 0.6f, 0.14f, 0.05f, white);
    // The base is as tall as the body, 0.09 each way, and starts at 0.27, just inside the body's
    // end at 0.28, so the joint stays closed.
    g.poly(std::array<Vec2, 7>{{{0.27f, 0.09f}, {0.36f, 0.075f}, {0.43f, 0.04f}, {0.48f, 0}, {0.43f, -0.04f},
                                {0.36f, -0.075f}, {0.27f, -0.09f}}}, red); // nose cone
    g.rect(-0.2f, 0, 0.03f, 0.18f, red);                            // band
    g.circle(0.12f, 0, 0.06f, hex(0x8A96A8));
    g.circle(0.12f, 0, 0.043f, kGlass);
    g.circle(0.133f, 0.013f, 0.012f, Color::white());
}

void bigShark(const Pen& g) {
    const Color grey = hex(0x6E7F8D), dark = hex(0x4D5C69), belly = hex(0xE9EEF2);
    g.poly(std::array<Vec2, 4>{{{-0.34f, 0.02f}, {-0.5f, 0.24f}, {-0.43f, 0.01f}, {-0.48f, -0.13f}}}, dark); // tail
    g.poly(std::array<Vec2, 3>{{{-0.12f, 0.12f}, {0.1f, 0.13f}, {-0.08f, 0.34f}}}, dark);                  // dorsal fin
    g.ellipse(0, 0, 0.44f, 0.16f, grey);
    g.ellipse(-0.34f, 0.01f, 0.1f, 0.06f, grey);
    g.ellipse(0.06f, -0.075f, 0.34f, 0.075f, belly);
    g.poly(std::array<Vec2, 3>{{{0.08f, -0.1f}, {-0.12f, -0.28f}, {-0.04f, -0.09f}}}, dark);               // pectoral fin
    for (float x : {0.13f, 0.165f, 0.2f}) g.line(x, 0.05f, x - 0.015f, -0.04f, 0.012f, dark);               // gills
    g.circle(0.31f, 0.045f, 0.026f, kInk);
    g.circle(0.318f, 0.053f, 0.008f, Color::white());
    g.line(0.24f, -0.06f, 0.41f, -0.03f, 0.02f, hex(0x7A2E2E));                                             // mouth
    // Draws four teeth, at x = 0.27, 0.305, 0.34 and 0.375; the next step, 0.41, fails the test.
    // Each is 0.025 wide, which leaves gaps of 0.01.
    for (float x = 0.27f; x < 0.4f; x += 0.035f) g.tri({x, -0.052f}, {x + 0.025f, -0.047f}, {x + 0.012f, -0.075f}, Color::white());
}

void spaceShuttle(const Pen& g) {
    const Color white = hex(0xF2F4F7), grey = hex(0xAEB7C4), black = hex(0x1F2430);
    for (float y : {-0.03f, 0.03f, 0.0f}) g.poly(std::array<Vec2, 4>{{{-0.44f, y + 0.022f}, {-0.5f, y + 0.035f}, {-0.5f, y - 0.035f}, {-0.44f, y - 0.022f}}}, black);
    g.poly(std::array<Vec2, 4>{{{-0.43f, 0.07f}, {-0.37f, 0.29f}, {-0.3f, 0.29f}, {-0.2f, 0.07f}}}, grey);  // tail fin
    g.poly(std::array<Vec2, 4>{{{-0.42f, 0.08f}, {-0.365f, 0.27f}, {-0.31f, 0.27f}, {-0.22f, 0.08f}}}, white);
    g.poly(std::array<Vec2, 4>{{{-0.36f, -0.06f}, {0.08f, -0.06f}, {-0.18f, -0.14f}, {-0.38f, -0.14f}}}, grey); // wing
    // Covers the wing's root and the foot of the fin, both painted before it. The black belly and
    // nose cap reuse its corner points, so a changed corner has to change there too.
    g.poly(std::array<Vec2, 7>{{{-0.44f, -0.075f}, {0.3f, -0.075f}, {0.43f, -0.035f}, {0.47f, 0}, {0.42f, 0.04f},
                                {0.29f, 0.085f}, {-0.44f, 0.085f}}}, white); // fuselage
    g.poly(std::array<Vec2, 5>{{{-0.44f, -0.075f}, {0.3f, -0.075f}, {0.43f, -0.035f}, {0.28f, -0.045f}, {-0.44f, -0.045f}}}, black);
    g.poly(std::array<Vec2, 4>{{{0.42f, 0.04f}, {0.47f, 0}, {0.43f, -0.035f}, {0.4f, 0}}}, black); // nose cap
    g.poly(std::array<Vec2, 4>{{{0.27f, 0.05f}, {0.35f, 0.05f}, {0.31f, 0.075f}, {0.25f, 0.075f}}}, black); // cockpit
    g.line(-0.36f, 0.085f, 0.2f, 0.085f, 0.012f, grey);             // payload bay doors
    g.line(-0.08f, 0.085f, -0.08f, 0.05f, 0.008f, grey);
}

using ModelFn = void (*)(const Pen&);
// The order is the skin index. When kSkinCount grows, a missing entry still compiles but is a null
// pointer, which drawSkinModel would then call.
constexpr std::array<ModelFn, kSkinCount> kModels{oldSubmarine, newSubmarine, jetSki, fish,
                                                  dolphin,      rocket,       bigShark, spaceShuttle};

// Badge colours, one per skin, so the eight pictures tell apart even at a glance.
constexpr std::array<uint32_t, kSkinCount> kBadgeTop{0x5BB8F0, 0x3557C9, 0x1C8CB8, 0x2FB7A5,
                                                     0x1C8CB8, 0x3557C9, 0x0E4C6E, 0x1B1F5E};
constexpr std::array<uint32_t, kSkinCount> kBadgeBottom{0x0E4C6E, 0x1B1F5E, 0x0B1E3F, 0x0E4C6E,
                                                        0x0B1E3F, 0x1B1F5E, 0x0B1E3F, 0x05060F};

// Falls back to skin 0, not to the nearest valid index: -1 and 8 both give 0. The table lookups
// rely on it, because operator[] is not required to check the range.
int clampIndex(int index) { return index >= 0 && index < kSkinCount ? index : 0; }

} // namespace

void drawSkinModel(int index, Draw& draw, Vec2 size) {
    // The unit length is the box's width, or twice its height when that is less. A 200 by 60 box
    // gives min(200, 120) = 120, so the craft is scaled to a length of 120.
    float s = std::min(size.x, size.y * 2.0f);
    kModels[size_t(clampIndex(index))](Pen{draw, s});
}

// Everything scales from the shorter side: a 300 by 200 box gets a badge 200 across. The index is
// made valid here because the colour tables are read before drawSkinModel does its own check.
void drawSkinPicture(int index, Draw& draw, Vec2 size) {
    int i = clampIndex(index);
    float d = std::min(size.x, size.y);
    draw.circle({0, -d * 0.02f}, d * 0.5f, Color{0, 0, 0, 0.18f}); // soft drop
    draw.circle({0, 0}, d * 0.5f, Color::white());
    draw.circle({0, 0}, d * 0.46f, hex(kBadgeBottom[size_t(i)]));
    // Raised by 0.06d with a radius of 0.4d, its top meets the lower disc's edge at 0.46d, and the
    // bottom colour shows as a crescent 0.12d deep underneath.
    draw.circle({0, d * 0.06f}, d * 0.4f, hex(kBadgeTop[size_t(i)]));
    draw.ellipse({0, -d * 0.2f}, {d * 0.3f, d * 0.05f}, Color{1, 1, 1, 0.18f}); // light on the water
    // A box twice as wide as high makes both limits in drawSkinModel equal, so the scale is 0.8d:
    // for d = 200, a length of 160 on a coloured disc 184 across.
    drawSkinModel(i, draw, {d * 0.8f, d * 0.4f});
}

// The index is captured by value, so the callback does not depend on this call's arguments staying
// alive. It is range-checked at each draw, not here.
sd::DrawCallback skinModelArt(int index) {
    return [index](Draw& draw, Vec2 size) { drawSkinModel(index, draw, size); };
}

sd::DrawCallback skinPictureArt(int index) {
    return [index](Draw& draw, Vec2 size) { drawSkinPicture(index, draw, size); };
}
