#pragma once
// The game's type sizes, in canvas pixels of the 1080 x 1920 reference canvas: a screen picks
// the role (a heading, a button's label) and sizes a step up or down from it where it must.
namespace art {

inline constexpr float kTimerSize = 96;
inline constexpr float kBigNumberSize = 140;
inline constexpr float kHeadingSize = 64;
inline constexpr float kButtonSize = 56;
inline constexpr float kBodySize = 40;
inline constexpr float kLabelSize = 32;

} // namespace art
