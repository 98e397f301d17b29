#pragma once
// Icons drawn from code that more than one part of the game shows. The coin is the one coin of
// the game: the wallet, prices, rewards, the earnings upgrade and the coins in the sky all draw
// it here, so its look is tuned in one place. The signs on buttons and panels (the tutorial's
// hand, the menu's gear and shirt, the settings card's icons, the arrow's chevron, a check) are
// drawn here too, each centred on the origin of its picture.
#include "engine/render/draw.hpp"

namespace art {

enum class CoinFinish {
    Still,   // icons: a fixed highlight, safe to cache
    Turning, // the world's coins: a drop shadow, a slot and a shine sweeping round the rim
};

// A coin of `radius` about `centre`. A turning coin reads the frame clock, so it moves on scaled
// time like the world; `phase` (in turns) staggers the shine of neighbouring coins.
void drawCoin(sd::Draw& draw, sd::Vec2 centre, float radius, CoinFinish finish = CoinFinish::Still,
              float phase = 0);

// ---- signs on buttons and panels ----
// Sized by one measure: a hand `height` tall, a gear of `radius`, a shirt `size` across.
void drawHand(sd::Draw& draw, sd::Vec2 centre, float height, sd::Color color);
void drawGear(sd::Draw& draw, sd::Vec2 centre, float radius, sd::Color color);
void drawShirt(sd::Draw& draw, sd::Vec2 centre, float size, sd::Color color);
// The settings card's signs, each filling a picture of `size`; the shield's tick and the
// envelope's flap are drawn in the primary colour.
void drawSpeaker(sd::Draw& draw, sd::Vec2 size, sd::Color color);
void drawVibration(sd::Draw& draw, sd::Vec2 size, sd::Color color);
void drawShield(sd::Draw& draw, sd::Vec2 size, sd::Color color);
void drawEnvelope(sd::Draw& draw, sd::Vec2 size, sd::Color color);
void drawCloseCross(sd::Draw& draw, sd::Vec2 size, sd::Color color);
// Four corner brackets: the usual sign for full screen.
void drawFullscreenCorners(sd::Draw& draw, sd::Vec2 size, sd::Color color);
// The angle arrow's white chevron on a dark rim, pointing toward +x.
void drawChevron(sd::Draw& draw, sd::Vec2 size);
// A tick for a circle of radius `r`.
void drawCheck(sd::Draw& draw, float r, sd::Color color);

// ---- the progression screens' icons, centred in the size they are given ----
// The green "free" pill of a video offer.
void drawVideoBadge(sd::Draw& draw, sd::Vec2 size);
void drawPlayTriangle(sd::Draw& draw, sd::Vec2 size);
// The prompt arrow over an upgrade the player can buy, on a dark gold edge.
void drawDownArrow(sd::Draw& draw, sd::Vec2 size, sd::Color color);
// The upgrade cards' pictures, given half the face's size.
void drawSpeedIcon(sd::Draw& draw, sd::Vec2 half);
void drawClockIcon(sd::Draw& draw, sd::Vec2 half);
void drawEarningsIcon(sd::Draw& draw, sd::Vec2 half);
// A challenge's target, and the tick of one done.
void drawTargetIcon(sd::Draw& draw, sd::Vec2 size);
void drawTickBadge(sd::Draw& draw, sd::Vec2 size);
void drawCross(sd::Draw& draw, sd::Vec2 size, sd::Color color);

// ---- the end screen's stamp card ----
// The card: five slots `slot` across, `gap` apart, the last one showing skin `skin` faded.
void drawStampCard(sd::Draw& draw, sd::Vec2 size, int skin, float gap, float slot);
// A gold stamp with a tick; the fifth (`last`) shows the unlocked skin instead.
void drawStamp(sd::Draw& draw, sd::Vec2 size, bool last, int skin);

// ---- faces of buttons and cards, each filling `size` ----
// The gold frame round the rarer triple video offer, standing out round a face of `size`.
void drawBonusFrame(sd::Draw& draw, sd::Vec2 size);
// A play sign on a dark round, the mark of a video.
void drawVideoSign(sd::Draw& draw, sd::Vec2 size);
// Signal arcs struck through: no connection.
void drawNoSignal(sd::Draw& draw, sd::Vec2 size, sd::Color color);
// The publisher's card: night-blue with a lit band and a few gold dots.
void drawPublisherCard(sd::Draw& draw, sd::Vec2 size);
// A primary pill with an arrow at its right end.
void drawArrowPill(sd::Draw& draw, sd::Vec2 size);
// The title's start button: a primary face with a lit band and the play triangle.
void drawStartButton(sd::Draw& draw, sd::Vec2 size);
// What of the start button shows in its edge below the face: the outline alone.
void drawStartButtonEdge(sd::Draw& draw, sd::Vec2 size);

} // namespace art
