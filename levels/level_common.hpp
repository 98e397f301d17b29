#pragma once
// Shared building blocks of the levels: the palette, canvas texts, images, panels and buttons
// in the game's look, and a few icons drawn from code. Positions are canvas pixels relative to
// the parent (origin bottom left, y up); every element is centred on its position.
#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"

#include <string>

namespace sd {
class UIText;
class UIImage;
class Button;
class Canvas;
} // namespace sd

namespace lvl {

// ---- palette ----
inline constexpr sd::Color kInk = sd::Color::hex(0x1B2440);
inline constexpr sd::Color kWhite = sd::Color::hex(0xFFFFFF);
inline constexpr sd::Color kPanel = sd::Color::hex(0xFFFFFF);
// The veil behind every popup: nothing of the game beneath competes with the card.
inline constexpr sd::Color kDim = sd::Color::hex(0x0B1E3F, 0.6f);
// The band at the bottom of the canvas the banner advert owns on every screen.
inline constexpr float kBannerBand = 160;
inline constexpr sd::Color kPrimary = sd::Color::hex(0xFF8A1F);
inline constexpr sd::Color kReward = sd::Color::hex(0x3DDC84);
inline constexpr sd::Color kGold = sd::Color::hex(0xFFC83D);
inline constexpr sd::Color kGoldRim = sd::Color::hex(0xE89A1C);
inline constexpr sd::Color kGood = sd::Color::hex(0x3DDC84);
inline constexpr sd::Color kWarning = sd::Color::hex(0xFFEB04);
inline constexpr sd::Color kBad = sd::Color::hex(0xFD6A02);
inline constexpr sd::Color kCrash = sd::Color::hex(0xFF0000);
inline constexpr sd::Color kDeepWater = sd::Color::hex(0x0B1E3F);
inline constexpr sd::Color kShallowWater = sd::Color::hex(0x0E4C6E);
inline constexpr sd::Color kSurfaceWater = sd::Color::hex(0x1C8CB8);
inline constexpr sd::Color kWaveCrest = sd::Color::hex(0x7FD6F2);
inline constexpr sd::Color kLowSkyBottom = sd::Color::hex(0x9FE3FF);
inline constexpr sd::Color kLowSkyTop = sd::Color::hex(0x5BB8F0);
inline constexpr sd::Color kHighSkyBottom = sd::Color::hex(0x3557C9);
inline constexpr sd::Color kHighSkyTop = sd::Color::hex(0x1B1F5E);
inline constexpr sd::Color kNight = sd::Color::hex(0x06081A);

// ---- type sizes ----
inline constexpr float kTimerSize = 96;
inline constexpr float kBigNumberSize = 140;
inline constexpr float kHeadingSize = 64;
inline constexpr float kButtonSize = 56;
inline constexpr float kBodySize = 40;
inline constexpr float kLabelSize = 32;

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

// ---- icons (drawn centred in the given size) ----
void drawCoin(sd::Draw& draw, sd::Vec2 centre, float radius);
void drawHand(sd::Draw& draw, sd::Vec2 centre, float height, sd::Color color);
void drawGear(sd::Draw& draw, sd::Vec2 centre, float radius, sd::Color color);
void drawShirt(sd::Draw& draw, sd::Vec2 centre, float size, sd::Color color);
// A coin icon as a UI image.
sd::UIImage* makeCoinIcon(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                          float diameter);

} // namespace lvl
