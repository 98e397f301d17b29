/*
 * Builds each sign from a few simple shapes with y pointing up; later shapes cover earlier ones,
 * so the order of calls is part of the picture. The signs scale with the radius or size passed in,
 * while the cards and pills also use fixed lengths that stay the same at any size. drawCoin,
 * drawCheck and drawStartButtonEdge also serve other drawings here, so a change to one shows in
 * several places. Only the turning coin reads the clock here.
 */
#include "art/icons.hpp"

#include "art/palette.hpp"
#include "art/skin_art.hpp"

#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace art {

void drawCoin(sd::Draw& draw, sd::Vec2 c, float r, CoinFinish finish, float phase) {
    if (finish == CoinFinish::Still) {
        draw.circle(c, r, kGoldRim);
        draw.circle(c, r * 0.82f, kGold);
        draw.ring(c, r * 0.6f, r * 0.5f, kGoldRim.withAlpha(0.7f));
        draw.ellipse(c + sd::Vec2{-r * 0.3f, r * 0.35f}, {r * 0.22f, r * 0.12f}, kWhite.withAlpha(0.65f));
        return;
    }
    // Turning: the same face over a soft drop shadow, its ring a little wider round the slot. The
    // face is alike on every coin of a size, so they all copy one image of it; only the shine moves.
    uint32_t radiusBits;
    // The radius's bits go into the key, so each size gets its own image; two radii that differ in
    // the last bit count as two sizes.
    std::memcpy(&radiusBits, &r, sizeof radiusBits);
    // Nothing drawn into the layer may depend on phase or time, since coins share it. Its height
    // of 2.2 r leaves 1.1 r below the centre, enough for the shadow, which reaches 1.06 r.
    sd::Draw::CachedLayer face = draw.beginCachedLayer(0xC0151FACE0000000ull ^ radiusBits, c, {2.0f * r, 2.2f * r});
    if (face.draw) {
        draw.circle(c + sd::Vec2{0, -r * 0.06f}, r, kGoldRim.withAlpha(0.35f));
        draw.circle(c, r, kGoldRim);
        draw.circle(c, r * 0.82f, kGold);
        draw.ring(c, r * 0.62f, r * 0.5f, kGoldRim.withAlpha(0.75f));
        draw.roundedRect(c, {r * 0.16f, r * 0.62f}, r * 0.08f, kGoldRim.withAlpha(0.8f));
    }
    draw.endCachedLayer(face);
    // The shine sweeps round the rim, one turn every 1.6 s.
    float a = std::fmod(float(sd::Time::time()) / 1.6f + phase, 1.0f) * 360.0f;
    // The arc covers 70 degrees from a, so the dot at a + 35 and 0.73 r sits in the middle of its
    // sweep and of its band from 0.66 r to 0.8 r.
    draw.arc(c, r * 0.8f, r * 0.66f, a, 70, kWhite.withAlpha(0.75f));
    float rad = (a + 35.0f) * sd::kDegToRad;
    draw.circle(c + sd::Vec2{std::cos(rad) * r * 0.73f, std::sin(rad) * r * 0.73f}, r * 0.09f, kWhite);
}


// ---- signs on buttons and panels ----

void drawHand(sd::Draw& draw, sd::Vec2 c, float h, sd::Color color) {
    // Ten units to the height: the ring's top is 6.3 u above c and the palm's foot 3.9 u below, so
    // the hand sits high on c.
    float u = h / 10.0f;
    sd::Color shade = lerp(color, kInk, 0.25f);
    // Palm and the pointing finger, a fingertip ring showing the touch.
    draw.ring(c + sd::Vec2{0, 4.4f * u}, 1.9f * u, 1.5f * u, color.withAlpha(0.7f));
    // The finger runs from -0.2 u to 4.6 u: its foot hides in the palm, whose top is at 0.7 u, and
    // its tip ends inside the ring.
    draw.roundedRect(c + sd::Vec2{0, 2.2f * u}, {1.3f * u, 4.8f * u}, 0.65f * u, color);
    draw.roundedRect(c + sd::Vec2{0.3f * u, -1.6f * u}, {4.6f * u, 4.6f * u}, 1.4f * u, color);
    for (int i = 0; i < 3; ++i)
        draw.roundedRect(c + sd::Vec2{(1.15f + i * 1.0f) * u - 0.6f * u, 0.9f * u}, {0.95f * u, 2.0f * u},
                         0.47f * u, color);
    draw.roundedRect(c + sd::Vec2{-2.3f * u, -0.9f * u}, {1.0f * u, 2.6f * u}, 0.5f * u, color);
    draw.line(c + sd::Vec2{-1.6f * u, -3.6f * u}, c + sd::Vec2{2.2f * u, -3.6f * u}, 0.25f * u, shade);
}

void drawGear(sd::Draw& draw, sd::Vec2 c, float r, sd::Color color) {
    for (int i = 0; i < 8; ++i) {
        float a = i * 45.0f * sd::kDegToRad;
        sd::Vec2 d{std::cos(a), std::sin(a)};
        draw.line(c + d * (r * 0.55f), c + d * r, r * 0.32f, color);
    }
    draw.ring(c, r * 0.78f, r * 0.34f, color);
}

void drawShirt(sd::Draw& draw, sd::Vec2 c, float s, sd::Color color) {
    float u = s / 10.0f;
    // The points run clockwise from the left shoulder and mirror about x = 0, so a moved point
    // needs its twin moved as well.
    draw.polygon({c + sd::Vec2{-2.8f * u, 4.2f * u}, c + sd::Vec2{-1.2f * u, 4.6f * u},
                  c + sd::Vec2{0, 3.6f * u}, c + sd::Vec2{1.2f * u, 4.6f * u}, c + sd::Vec2{2.8f * u, 4.2f * u},
                  c + sd::Vec2{4.8f * u, 2.0f * u}, c + sd::Vec2{3.4f * u, 0.6f * u}, c + sd::Vec2{2.6f * u, 1.4f * u},
                  c + sd::Vec2{2.6f * u, -4.4f * u}, c + sd::Vec2{-2.6f * u, -4.4f * u},
                  c + sd::Vec2{-2.6f * u, 1.4f * u}, c + sd::Vec2{-3.4f * u, 0.6f * u},
                  c + sd::Vec2{-4.8f * u, 2.0f * u}},
                 color);
}

void drawSpeaker(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    // size.x alone sets the scale, as in the signs from here to drawFullscreenCorners; with the
    // cone 7.2 u tall, a picture must be at least 0.72 as tall as it is wide to hold this one.
    float u = size.x / 10.0f;
    d.rect({-2.9f * u, 0}, {1.8f * u, 2.8f * u}, color);
    d.polygon({sd::Vec2{-2.0f * u, 1.4f * u}, sd::Vec2{0.6f * u, 3.6f * u}, sd::Vec2{0.6f * u, -3.6f * u},
               sd::Vec2{-2.0f * u, -1.4f * u}},
              color);
    // Starting at -50 and sweeping 100 degrees centres both waves on +x; the outer one ends at 0.8
    // + 4.2 = 5 u, the picture's right edge.
    d.arc({0.8f * u, 0}, 2.5f * u, 1.9f * u, -50, 100, color);
    d.arc({0.8f * u, 0}, 4.2f * u, 3.6f * u, -50, 100, color);
}

void drawVibration(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float u = size.x / 10.0f;
    d.roundedRect({0, 0}, {3.6f * u, 6.6f * u}, 0.7f * u, color);
    d.roundedRect({0, 0.2f * u}, {2.6f * u, 5.0f * u}, 0.3f * u, kWhite);
    // side mirrors the zigzag by flipping its x offsets; it spans 2.8 u to 3.5 u, clear of the
    // body, which ends at 1.8 u.
    for (float side : {-1.0f, 1.0f}) {
        float x = side * 2.8f * u;
        d.line({x, 1.8f * u}, {x + side * 0.7f * u, 0.9f * u}, 0.45f * u, color);
        d.line({x + side * 0.7f * u, 0.9f * u}, {x, 0}, 0.45f * u, color);
        d.line({x, 0}, {x + side * 0.7f * u, -0.9f * u}, 0.45f * u, color);
        d.line({x + side * 0.7f * u, -0.9f * u}, {x, -1.8f * u}, 0.45f * u, color);
    }
}

void drawShield(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float u = size.x / 10.0f;
    d.polygon({sd::Vec2{0, 4.2f * u}, sd::Vec2{3.6f * u, 2.8f * u}, sd::Vec2{3.2f * u, -1.0f * u},
               sd::Vec2{0, -4.2f * u}, sd::Vec2{-3.2f * u, -1.0f * u}, sd::Vec2{-3.6f * u, 2.8f * u}},
              color);
    d.line({-1.4f * u, 0.1f * u}, {-0.3f * u, -1.1f * u}, 0.7f * u, kPrimary);
    d.line({-0.3f * u, -1.1f * u}, {1.8f * u, 1.5f * u}, 0.7f * u, kPrimary);
}

void drawEnvelope(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float u = size.x / 10.0f;
    d.roundedRect({0, 0}, {8.0f * u, 5.6f * u}, 0.6f * u, color);
    d.line({-3.7f * u, 2.5f * u}, {0, -0.4f * u}, 0.5f * u, kPrimary);
    d.line({0, -0.4f * u}, {3.7f * u, 2.5f * u}, 0.5f * u, kPrimary);
}

void drawCloseCross(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float r = size.x * 0.3f;
    d.line({-r, -r}, {r, r}, size.x * 0.12f, color);
    d.line({-r, r}, {r, -r}, size.x * 0.12f, color);
}

void drawFullscreenCorners(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float r = size.x * 0.34f, arm = size.x * 0.22f, w = size.x * 0.11f;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            sd::Vec2 corner{sx * r, sy * r};
            d.line(corner, {corner.x - sx * arm, corner.y}, w, color);
            d.line(corner, {corner.x, corner.y - sy * arm}, w, color);
        }
}

void drawChevron(sd::Draw& d, sd::Vec2 size) {
    float w = size.x * 0.5f, h = size.y * 0.5f;
    sd::Color rim = kShade.withAlpha(0.8f);
    d.polygon({sd::Vec2{w, 0}, sd::Vec2{-w, h}, sd::Vec2{-w * 0.45f, 0}, sd::Vec2{-w, -h}}, rim);
    // The notch is set at 0.3 w, not at the 0.35 w that scaling by 0.78 would give, which leaves a
    // rim of 0.15 w there.
    d.polygon({sd::Vec2{w * 0.78f, 0}, sd::Vec2{-w * 0.78f, h * 0.78f}, sd::Vec2{-w * 0.3f, 0},
               sd::Vec2{-w * 0.78f, -h * 0.78f}},
              kWhite);
}

void drawCheck(sd::Draw& d, float r, sd::Color color) {
    d.line({-0.42f * r, 0.0f}, {-0.1f * r, -0.32f * r}, 0.18f * r, color);
    d.line({-0.1f * r, -0.32f * r}, {0.46f * r, 0.34f * r}, 0.18f * r, color);
}

// ---- the progression screens' icons ----

void drawVideoBadge(sd::Draw& d, sd::Vec2 size) {
    d.roundedRect({0, -4}, size, size.y * 0.5f, kRewardEdge);
    d.roundedRect({0, 0}, size, size.y * 0.5f, kReward);
    float h = size.y * 0.36f;
    sd::Vec2 c{-size.x * 0.28f, 0};
    d.circle(c, h * 1.15f, kWhite);
    d.triangle(c + sd::Vec2{-h * 0.4f, -h * 0.55f}, c + sd::Vec2{-h * 0.4f, h * 0.55f}, c + sd::Vec2{h * 0.6f, 0}, kReward);
    sd::TextStyle style;
    style.size = size.y * 0.5f;
    style.bold = true;
    d.text("FREE", {size.x * 0.12f, 0}, style, kWhite);
}

void drawPlayTriangle(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    // Reaching 0.5 r right but 0.3 r left puts the triangle's centroid close to the circle's
    // centre, so it looks centred.
    d.triangle({-r * 0.3f, -r * 0.45f}, {-r * 0.3f, r * 0.45f}, {r * 0.5f, 0}, kReward);
}

void drawDownArrow(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float w = size.x, h = size.y;
    const sd::Color edge = kGoldInk;
    d.polygon({sd::Vec2{-w * 0.2f, h * 0.5f}, sd::Vec2{w * 0.2f, h * 0.5f}, sd::Vec2{w * 0.2f, 0}, sd::Vec2{w * 0.5f, 0},
               sd::Vec2{0, -h * 0.5f}, sd::Vec2{-w * 0.5f, 0}, sd::Vec2{-w * 0.2f, 0}},
              edge);
    d.polygon({sd::Vec2{-w * 0.13f, h * 0.44f}, sd::Vec2{w * 0.13f, h * 0.44f}, sd::Vec2{w * 0.13f, h * 0.06f},
               sd::Vec2{w * 0.38f, h * 0.06f}, sd::Vec2{0, -h * 0.38f}, sd::Vec2{-w * 0.38f, h * 0.06f},
               sd::Vec2{-w * 0.13f, h * 0.06f}},
              color);
}

void drawSpeedIcon(sd::Draw& d, sd::Vec2 half) {
    float u = std::min(half.x, half.y) * 0.5f;
    for (int i = 0; i < 2; ++i) {
        // A chevron reaches 0.5 u left of x and 0.6 u right, so these uneven offsets make the pair
        // span -0.95 u to 0.95 u.
        float x = (i == 0 ? -0.45f : 0.35f) * u;
        d.polygon({sd::Vec2{x - 0.5f * u, 0.7f * u}, sd::Vec2{x - 0.05f * u, 0.7f * u}, sd::Vec2{x + 0.6f * u, 0},
                   sd::Vec2{x - 0.05f * u, -0.7f * u}, sd::Vec2{x - 0.5f * u, -0.7f * u}, sd::Vec2{x + 0.15f * u, 0}},
                  kWhite);
    }
}

void drawClockIcon(sd::Draw& d, sd::Vec2 half) {
    float r = std::min(half.x, half.y) * 0.45f;
    d.circle({0, 0}, r, kWhite);
    d.ring({0, 0}, r, r * 0.86f, kInk.withAlpha(0.25f));
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 30.0f * sd::kDegToRad;
        sd::Vec2 dir{std::cos(a), std::sin(a)};
        d.line(dir * (r * 0.72f), dir * (r * 0.82f), r * 0.06f, kInk.withAlpha(0.6f));
    }
    d.line({0, 0}, {0, r * 0.6f}, r * 0.1f, kInk);
    d.line({0, 0}, {r * 0.42f, -r * 0.18f}, r * 0.1f, kInk);
    d.circle({0, 0}, r * 0.1f, kPrimary);
}

void drawEarningsIcon(sd::Draw& d, sd::Vec2 half) {
    float r = std::min(half.x, half.y) * 0.26f;
    // Drawn from the bottom up, with centres at -0.9 r, -0.48 r and -0.06 r, so each coin covers
    // the back of the one beneath.
    for (int i = 0; i < 3; ++i) {
        sd::Vec2 c{-r * 0.55f, -r * 0.9f + float(i) * r * 0.42f};
        d.ellipse(c + sd::Vec2{0, -r * 0.12f}, {r, r * 0.42f}, kGoldRim);
        d.ellipse(c, {r, r * 0.42f}, kGold);
    }
    drawCoin(d, {r * 0.75f, r * 0.35f}, r * 0.9f);
    d.text("+", {r * 0.8f, r * 1.45f}, sd::TextStyle{r * 1.1f, true}, kWhite);
}

void drawTargetIcon(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    d.circle({0, 0}, r * 0.86f, kBad);
    d.circle({0, 0}, r * 0.64f, kWhite);
    d.circle({0, 0}, r * 0.42f, kBad);
    d.circle({0, 0}, r * 0.2f, kWhite);
}

void drawTickBadge(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    d.circle({0, 0}, r * 0.84f, kGoodDeep);
    d.line({-r * 0.42f, 0}, {-r * 0.1f, -r * 0.32f}, r * 0.18f, kWhite);
    d.line({-r * 0.1f, -r * 0.32f}, {r * 0.45f, r * 0.35f}, r * 0.18f, kWhite);
}

void drawCross(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    // Fits the shorter side, unlike drawCloseCross, which reads size.x alone: 100 by 60 gives an r
    // of 19.2.
    float r = std::min(size.x, size.y) * 0.32f;
    d.line({-r, -r}, {r, r}, r * 0.3f, color);
    d.line({-r, r}, {r, -r}, r * 0.3f, color);
}

// ---- the end screen's stamp card ----

void drawStampCard(sd::Draw& d, sd::Vec2 size, int skin, float gap, float slot) {
    d.roundedRect({0, 0}, size, 28, kStampCard);
    for (int i = 0; i < 5; ++i) {
        // i - 2 centres the row: with a gap of 100 the slots stand at -200, -100, 0, 100 and 200.
        sd::Vec2 c{(float(i) - 2) * gap, 30};
        d.circle(c, slot * 0.5f, kStampSlot);
        d.circle(c, slot * 0.5f - 7, kStampCard);
    }
    // drawSkinPicture takes no position or colour, so the transform and tint carry both for this
    // one call. The new tint multiplies the current one, so a fade set by the caller still holds.
    sd::Affine saved = d.transform();
    sd::Color tint = d.tint();
    d.setTransform(saved * sd::Affine::translate({2 * gap, 30}));
    d.setTint({tint.r * 0.35f, tint.g * 0.4f, tint.b * 0.5f, tint.a * 0.35f});
    drawSkinPicture(skin, d, {slot - 22, slot - 22});
    // Without these two lines the caller's next drawing would land on the fifth slot, dimmed.
    d.setTransform(saved);
    d.setTint(tint);
}

void drawStamp(sd::Draw& d, sd::Vec2 size, bool last, int skin) {
    float r = size.x * 0.5f;
    if (last) {
        d.circle({0, 0}, r, kGood);
        drawSkinPicture(skin, d, {size.x - 14, size.y - 14});
        return;
    }
    d.circle({0, -3}, r, kGoldRim);
    d.circle({0, 0}, r - 2, kGold);
    d.ring({0, 0}, r - 9, r - 14, kGoldRim.withAlpha(0.6f));
    drawCheck(d, r, kWhite);
}

// ---- faces of buttons and cards ----

void drawBonusFrame(sd::Draw& d, sd::Vec2 s) {
    // Corner radii grow with the margins, 32, 38 and 44 for 0, 6 and 12, so each gold band keeps
    // its width round the corners.
    d.roundedRect({0, 0}, {s.x + 24, s.y + 24}, 44, kGoldRim);
    d.roundedRect({0, 0}, {s.x + 12, s.y + 12}, 38, kGold);
    d.roundedRect({0, 0}, s, 32, kReward);
}

void drawVideoSign(sd::Draw& d, sd::Vec2 s) {
    d.circle({0, 0}, s.x * 0.5f, kWhite);
    d.circle({0, 0}, s.x * 0.5f - 6, kInk);
    d.triangle({-s.x * 0.14f, -s.x * 0.2f}, {-s.x * 0.14f, s.x * 0.2f}, {s.x * 0.22f, 0}, kWhite);
}

void drawNoSignal(sd::Draw& d, sd::Vec2 s, sd::Color color) {
    float r = s.x * 0.5f;
    // 45 to 135 degrees opens the arcs straight up; each band is 0.12 r thick and the next starts
    // 0.3 r further out.
    for (int i = 0; i < 3; ++i)
        d.arc({0, -r * 0.55f}, r * (0.45f + 0.3f * float(i)), r * (0.33f + 0.3f * float(i)), 45, 90, color);
    d.circle({0, -r * 0.55f}, r * 0.13f, color);
    d.line({-r * 0.75f, -r * 0.75f}, {r * 0.75f, r * 0.75f}, r * 0.14f, kBad);
}

void drawPublisherCard(sd::Draw& d, sd::Vec2 size) {
    d.roundedRect({0, -8}, size, 30, kAccentDeep);
    d.roundedRect({0, 0}, size, 30, kAccent);
    d.roundedRect({0, size.y * 0.22f}, {size.x - 24, size.y * 0.4f}, 22, kWhite.withAlpha(0.08f));
    // The step of 40 is fixed, so the row is 160 long at any width; i % 2 sets the second and
    // fourth dots 22 lower.
    for (int i = 0; i < 5; ++i)
        d.circle({-size.x * 0.38f + i * 40.0f, size.y * 0.28f - (i % 2) * 22.0f}, 5, kGold.withAlpha(0.8f));
}

void drawArrowPill(sd::Draw& d, sd::Vec2 s) {
    d.roundedRect({0, -6}, s, s.y * 0.5f, kPrimaryEdge);
    d.roundedRect({0, 0}, s, s.y * 0.5f, kPrimary);
    // Measured from the right end, so the arrow stays 30 inside it at any width.
    float x = s.x * 0.5f - 30;
    d.triangle({x - 9, -13}, {x - 9, 13}, {x + 9, 0}, kWhite);
}

// Also the first layer of drawStartButton, so a new corner radius here changes the outline and the
// face together.
void drawStartButtonEdge(sd::Draw& d, sd::Vec2 size) { d.roundedRect({0, 0}, size, 95, kPrimary); }

void drawStartButton(sd::Draw& d, sd::Vec2 size) {
    drawStartButtonEdge(d, size);
    d.roundedRect({0, size.y * 0.22f}, {size.x - 60, size.y * 0.3f}, 30, kWhite.withAlpha(0.14f));
    // Fixed at 104 tall, so it does not follow size as the lit band does.
    d.triangle({-34, -52}, {-34, 52}, {58, 0}, kWhite);
}

} // namespace art
