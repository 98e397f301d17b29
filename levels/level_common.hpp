#pragma once
// Shared building blocks of the levels: canvas texts, images, panels and buttons in the game's
// look (its colours, sizes and icons are art/'s). Positions are
// canvas pixels relative to the parent (origin bottom left, y up); every element is centred on
// its position.
#include "art/icons.hpp"
#include "art/palette.hpp"
#include "art/type_sizes.hpp"

#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"

#include <string>

namespace art {
struct EmitterLook;
}
namespace sd {
class ParticleEmitter;
class UIText;
class UIImage;
class Button;
class Canvas;
} // namespace sd

namespace lvl {

// The palette and type sizes (art/), by their plain names in the levels.
using namespace art;

// The band at the bottom of the canvas the banner advert owns on every screen.
inline constexpr float kBannerBand = 160;

// The text of a key of the language files ("UI.Collect"), in the player's language.
std::string tr(const std::string& key);

// A plain object under `parent` at a canvas (or world) position.
sd::SceneObject* makeObject(sd::Scene& scene, const std::string& name, sd::SceneObject* parent,
                            sd::Vec2 position = {});

// The level's canvas: the object tagged "Canvas" that the services put their popups on.
sd::SceneObject* makeCanvas(sd::Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

struct TextSpec {
    float size = kBodySize;
    bool bold = false;
    sd::TextAlign align = sd::TextAlign::Center;
    sd::Color color = kInk;
    bool overWorld = false; // dark outline and shadow, for texts over sky and sea
};
sd::UIText* makeText(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                     sd::Vec2 size, const std::string& text, const TextSpec& spec = {});

sd::UIImage* makeImage(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size, sd::Color color);
// Opaque white with rounded corners and a soft shadow.
sd::UIImage* makePanel(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size);
// A full-canvas dark veil that also takes the pointer (nothing behind it is clickable).
sd::UIImage* makeDimmer(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, float alpha = kDim.a);

// A rounded button with a darker bottom edge and a centred label (the label is child 0).
sd::Button* makeButton(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size, const std::string& label, sd::Color color = kPrimary,
                       float fontSize = kButtonSize);
// A round button showing icon art drawn from code.
sd::Button* makeIconButton(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                           float diameter, sd::DrawCallback icon, sd::Color color = kWhite);

// A particle emitter under `parent` set up as one of art/'s presets.
sd::ParticleEmitter* makeEmitter(sd::Scene& scene, const std::string& name, sd::SceneObject* parent,
                                 sd::Vec2 position, const art::EmitterLook& look);

// ---- icons (art/icons.hpp draws them) ----
// The coin (art/icons.hpp) as a UI image.
sd::UIImage* makeCoinIcon(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                          float diameter);

} // namespace lvl
