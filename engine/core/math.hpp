/*
 * Provides the plain value types and helpers for vectors, colours, interpolation and angles.
 * Operators work per component and return new values; the compound ones change their left side.
 * Equality compares floats exactly, so results of different calculations may differ by rounding.
 * Nothing here keeps state or checks its input for NaN.
 */
#pragma once
// Small value types shared by every engine folder: 2D/3D vectors, colours, angle helpers.
// Angles are degrees throughout the engine; the z angle of a transform lives in [0, 360).
#include <cmath>
#include <cstdint>

namespace sd {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is wanted, with z becoming 0.
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // #RRGGBB or #RRGGBBAA
    static constexpr Color hex(uint32_t rgb, float alpha = 1.0f) {
        // Only the low 24 bits are read, and alpha comes from the second argument: 0xFF8000 gives
        // red 1, green 128/255 (about 0.5) and blue 0.
        return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)}; }
inline Color lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Wraps any angle into [0, 360).
inline float wrapAngle(float deg) {
    // The first two turns need no division: both answers are exact, as fmod's are.
    if (deg >= 0.0f && deg < 360.0f) return deg;
    if (deg >= 360.0f && deg < 720.0f) return deg - 360.0f;
    // fmod keeps the sign of its first argument, so -90 stays -90 and the next step makes it 270.
    // A tiny negative such as -1e-8 rounds to exactly 360 when 360 is added, and the last test
    // turns that into 0.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
// Shortest signed difference from `from` to `to`, in (-180, 180].
inline float deltaAngle(float from, float to) {
    // From 350 to 10 the raw difference is -340, which becomes 20. A difference of exactly -180
    // becomes 180, so a half turn has one answer.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

} // namespace sd
