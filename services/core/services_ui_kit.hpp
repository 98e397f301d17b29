#pragma once
// Small builders for the services' own screens, in the look of the game: white panels with
// rounded corners and a soft shadow, dark text, orange main buttons with a darker bottom edge.
// Their colours and sizes are the game's own (art/palette.hpp, art/type_sizes.hpp). Positions
// are canvas pixels relative to the parent object.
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
