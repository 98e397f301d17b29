#pragma once
// Skin art: the eight craft models drawn from code, by skin index (0 old submarine, 1 new
// submarine, 2 jet ski, 3 fish, 4 dolphin, 5 rocket, 6 big shark, 7 space shuttle). A model is
// drawn side-on, nose along +x, centred in its box and as long as the box is wide (no taller
// than half of it). A picture is the model on its round badge, for the skins and new-skin
// screens. Colours are the skin's own; the caller's tint darkens the whole for a locked skin.
#include "engine/render/draw.hpp"

inline constexpr int kSkinCount = 8;

// Draws the model of skin `index` (an index outside 0..7 draws skin 0).
void drawSkinModel(int index, sd::Draw& draw, sd::Vec2 size);
// Draws the picture of skin `index`: a round badge filling `size`, the model across it.
void drawSkinPicture(int index, sd::Draw& draw, sd::Vec2 size);

sd::DrawCallback skinModelArt(int index);
sd::DrawCallback skinPictureArt(int index);
