#pragma once
// Small builders for the services' own screens, in the look of the game: white panels with
// rounded corners and a soft shadow, dark text, orange main buttons with a darker bottom edge.
// Positions are canvas pixels relative to the parent object.
#include "engine/core/math.hpp"

#include <functional>
#include <string>

namespace sd {
class Button;
class SceneObject;
class UIImage;
class UIText;
} // namespace sd

namespace services_ui {

inline constexpr sd::Color kPanel = sd::Color::hex(0xFFFFFF);
inline constexpr sd::Color kDim = sd::Color::hex(0x0B1E3F, 0.6f);
inline constexpr sd::Color kInk = sd::Color::hex(0x1B2440);
inline constexpr sd::Color kPrimary = sd::Color::hex(0xFF8A1F);
inline constexpr sd::Color kGold = sd::Color::hex(0xFFC83D);
inline constexpr sd::Color kDeepWater = sd::Color::hex(0x0B1E3F);
inline constexpr sd::Color kSurface = sd::Color::hex(0x1C8CB8);

sd::SceneObject* child(sd::SceneObject& parent, const std::string& name, sd::Vec2 position);
sd::UIImage* image(sd::SceneObject& parent, const std::string& name, sd::Vec2 position, sd::Vec2 size, sd::Color color);
sd::UIText* text(sd::SceneObject& parent, const std::string& name, const std::string& content, sd::Vec2 position,
                 sd::Vec2 size, float fontSize, bool bold, sd::Color color);
// A full-canvas shade that also keeps taps from reaching the game beneath.
sd::UIImage* blocker(sd::SceneObject& parent, sd::Color color);
// A button: its face, its label, and one listener.
sd::Button* button(sd::SceneObject& parent, const std::string& name, const std::string& label, sd::Vec2 position,
                   sd::Vec2 size, sd::Color face, sd::Color ink, std::function<void()> onClick);

// A screen's way in and out, as the game's popups: it comes in (the veil fading in, the card
// growing, on unscaled time) and, closed, is gone at once for everyone while its picture fades
// and shrinks away; the object goes once the picture has left.
void comeIn(sd::SceneObject& root, sd::UIImage* veil, sd::SceneObject* card, float fromScale = 0.86f);
void leave(sd::SceneObject& root);

} // namespace services_ui
