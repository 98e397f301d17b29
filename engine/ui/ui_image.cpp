/*
 * Draws a shape with optional shadow, edge and partial fill, and describes the result for caching
 * and partial redraws. drawUI draws directly or through a cached layer keyed by contentKey; both
 * ways end in drawAll, which paints shadow, edge and face in that order. A partial fill sends the
 * face to drawRadial or drawLinear, while the edge stays a whole shape. A new property that
 * affects the pixels must enter contentKey too, and one that reaches further out must widen the
 * boxes in drawUI and drawnBox.
 */
#include "engine/ui/ui_image.hpp"

#include "engine/core/key_mix.hpp"
#include "engine/render/changed_areas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sd {

namespace {

// Angles run counterclockwise from the right, matching cos and sin with y up.
float originDegrees(FillOrigin o) {
    switch (o) {
    case FillOrigin::Right: return 0;
    case FillOrigin::Top: return 90;
    case FillOrigin::Left: return 180;
    case FillOrigin::Bottom: return 270;
    }
    return 90;
}

// Where a ray from the centre at this angle leaves a rectangle of half size h.
Vec2 rectBoundary(Vec2 h, float degrees) {
    float a = degrees * kDegToRad;
    Vec2 d{std::cos(a), std::sin(a)};
    // The side reached first ends the ray: for h (50, 30) at 45 degrees tx is about 70.7 and ty
    // about 42.4, giving roughly (30, 30). A ray parallel to a pair of sides gets a huge distance
    // instead of a division by zero.
    float tx = std::fabs(d.x) > 1e-6f ? h.x / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? h.y / std::fabs(d.y) : 1e30f;
    return d * std::min(tx, ty);
}

// Scratch outlines, reused every frame (drawing runs on the main thread only).
std::vector<Vec2>& scratch(int which) {
    // drawLinear reads one buffer while filling the other, so it needs two. The next fill
    // overwrites them; keep no reference past the draw call.
    static std::vector<Vec2> s_buffers[2];
    return s_buffers[which];
}

// Writes a convex outline around the origin, counterclockwise; clipHalfPlane relies on it being
// convex.
void outline(ImageShape shape, Vec2 h, float radius, std::vector<Vec2>& out) {
    out.clear();
    if (shape == ImageShape::Rect || shape == ImageShape::Custom) {
        out.insert(out.end(), {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}});
        return;
    }
    if (shape == ImageShape::RoundedRect) {
        // At most half the shorter side, or the corner centres would cross and the outline would
        // fold over itself.
        float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
        const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= 8; ++i) {
                // Corner k turns from 90k to 90k + 90 degrees in nine points; the straight sides
                // come from joining one corner's last point to the next one's first.
                float a = (90.0f * float(k) + 90.0f * float(i) / 8.0f) * kDegToRad;
                out.push_back(corners[k] + Vec2{std::cos(a) * r, std::sin(a) * r});
            }
        return;
    }
    for (int i = 0; i < 64; ++i) {
        float a = float(i) / 64.0f * 2 * kPi;
        out.push_back({std::cos(a) * h.x, std::sin(a) * h.y});
    }
}

// Keeps the part of a convex outline where dot(p, normal) <= limit.
void clipHalfPlane(const std::vector<Vec2>& in, Vec2 normal, float limit, std::vector<Vec2>& out) {
    // `out` must be a different vector from `in`, which would otherwise be emptied here.
    out.clear();
    size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = in[i], b = in[(i + 1) % n];
        float da = a.x * normal.x + a.y * normal.y - limit, db = b.x * normal.x + b.y * normal.y - limit;
        if (da <= 0) out.push_back(a);
        // Adds the point where the side crosses the limit: da = -2 and db = 6 give -2 / -8 = 0.25,
        // a quarter of the way from a to b.
        if ((da < 0) != (db < 0) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
    }
}

} // namespace

void UIImage::drawShape(Draw& draw, Vec2 c, Color color, bool edge) {
    Rect r = localRect();
    Vec2 size{r.w, r.h};
    switch (shape) {
    case ImageShape::Rect: draw.rect(c, size, color); break;
    case ImageShape::RoundedRect: draw.roundedRect(c, size, cornerRadius, color); break;
    case ImageShape::Circle: draw.ellipse(c, size * 0.5f, color); break;
    case ImageShape::Ring: {
        // Taken from the shorter side, so a ring stays round in an oblong rectangle.
        float outer = std::min(r.w, r.h) * 0.5f;
        draw.ring(c, outer, outer - ringThickness, color);
        break;
    }
    case ImageShape::Custom:
        // A face that lets anything through shows the edge's whole copy of the art.
        const bool hidden = edge && edgeArt && draw.tint().a * color.a >= 1;
        if (const DrawCallback& drawn = hidden ? edgeArt : art) {
            Affine saved = draw.transform();
            Color savedTint = draw.tint();
            // The art draws around its own origin, so the frame moves to c, and its colour
            // multiplies into the tint already set. Both are put back afterwards, or later drawing
            // would inherit them.
            draw.setTransform(saved * Affine::translate(c));
            draw.setTint({savedTint.r * color.r, savedTint.g * color.g, savedTint.b * color.b, savedTint.a * color.a});
            drawn(draw, size);
            draw.setTransform(saved);
            draw.setTint(savedTint);
        }
        break;
    }
}

void UIImage::drawRadial(Draw& draw, Vec2 c, Color color) {
    Rect r = localRect();
    float start = originDegrees(fillOrigin);
    // Clockwise is negative: a quarter fill from Top starts at 90 and sweeps -90, ending at the
    // right.
    float sweep = 360.0f * m_fill * (fillClockwise ? -1.0f : 1.0f);
    if (shape == ImageShape::Circle) {
        draw.pie(c, {r.w * 0.5f, r.h * 0.5f}, start, sweep, color);
        return;
    }
    if (shape == ImageShape::Ring) {
        float outer = std::min(r.w, r.h) * 0.5f;
        draw.arc(c, outer, outer - ringThickness, start, sweep, color);
        return;
    }
    // Rectangles: the centre, where the sweep starts, the corners it passes, where it ends.
    Vec2 h{r.w * 0.5f, r.h * 0.5f};
    std::vector<Vec2>& pts = scratch(0);
    pts.clear();
    pts.push_back(c);
    pts.push_back(c + rectBoundary(h, start));
    struct Passed {
        float along, angle;
    } corners[4];
    int count = 0;
    for (Vec2 corner : {Vec2{h.x, h.y}, Vec2{-h.x, h.y}, Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}}) {
        float a = std::atan2(corner.y, corner.x) * kRadToDeg;
        // How far into the sweep the corner lies. In a square filled a quarter clockwise from Top,
        // the top right corner is at 45 degrees, 45 along, and is kept. The comparison is strict
        // because the start and end points are added separately.
        float along = wrapAngle(fillClockwise ? start - a : a - start);
        if (along > 0 && along < std::fabs(sweep)) {
            corners[count++] = {along, a};
        }
    }
    // The corners were tested in a fixed order, but the polygon must follow the sweep from its
    // start or its sides would cross.
    for (int i = 1; i < count; ++i) // at most four: an insertion sort
        for (int j = i; j > 0 && corners[j].along < corners[j - 1].along; --j) std::swap(corners[j], corners[j - 1]);
    // The ray at a corner's own angle ends at that corner.
    for (int i = 0; i < count; ++i) pts.push_back(c + rectBoundary(h, corners[i].angle));
    pts.push_back(c + rectBoundary(h, start + sweep));
    draw.polygon(pts.data(), int(pts.size()), color);
}

void UIImage::drawLinear(Draw& draw, Vec2 c, Color color) {
    Rect r = localRect();
    Vec2 h{r.w * 0.5f, r.h * 0.5f};
    bool horizontal = fillMethod == FillMethod::Horizontal;
    // The kept side is measured from the origin edge: left or bottom unless told right or top.
    bool fromFar = horizontal ? fillOrigin == FillOrigin::Right : fillOrigin == FillOrigin::Top;
    float extent = horizontal ? r.w : r.h;
    float half = horizontal ? h.x : h.y;
    Vec2 axis = horizontal ? Vec2{1, 0} : Vec2{0, 1};
    if (shape == ImageShape::Rect) {
        float len = extent * m_fill;
        // For width 200 and fill 0.25, len is 50 and the centre lies at -75, or at +75 when
        // filling from the right.
        float mid = fromFar ? half - len * 0.5f : -half + len * 0.5f;
        Vec2 size = horizontal ? Vec2{len, r.h} : Vec2{r.w, len};
        draw.rect(c + axis * mid, size, color);
        return;
    }
    std::vector<Vec2>& shapeOutline = scratch(0);
    std::vector<Vec2>& clipped = scratch(1);
    outline(shape, h, cornerRadius, shapeOutline);
    // For width 200 and fill 0.25 the limit is -50, keeping x <= -50. From the far side the
    // flipped axis makes the test -x <= -50, keeping x >= 50.
    float limit = -half + extent * m_fill;
    if (fromFar) clipHalfPlane(shapeOutline, -axis, limit, clipped);
    else clipHalfPlane(shapeOutline, axis, limit, clipped);
    // Outline and clipping work around the origin; only the result moves to c.
    for (Vec2& p : clipped) p += c;
    draw.polygon(clipped.data(), int(clipped.size()), color);
}

void UIImage::drawUI(Draw& draw) {
    // Shadow and edge are scaled by the face's alpha, so they vanish with it.
    if (m_color.a <= 0) return;
    if (!cached) {
        drawAll(draw);
        return;
    }
    // The layer holds the face with its shadow and edge.
    Rect r = localRect();
    // The farthest reach of the shadow, added on each side so the layer stays centred on the
    // rectangle. The default blur 28 and offset (0, -10) give 38.
    float grow = shadow ? shadowBlur + std::max(std::fabs(shadowOffset.x), std::fabs(shadowOffset.y)) : 0;
    grow = std::max(grow, edgeDepth);
    Draw::CachedLayer layer = draw.beginCachedLayer(contentKey(), r.centre(), {r.w + 2 * grow, r.h + 2 * grow});
    if (layer.draw) drawAll(draw);
    draw.endCachedLayer(layer);
}

// The shape with its shadow and edge, soft edges and rounding; custom art is only asked to stay
// near its rectangle, so it gets more room.
bool UIImage::drawnBox(Draw& draw, Rect& box) {
    (void)draw;
    Rect r = localRect();
    float grow = shadow ? shadowBlur + std::max(std::fabs(shadowOffset.x), std::fabs(shadowOffset.y)) : 0;
    // The larger reach is enough, since shadow and edge both extend from the same rectangle.
    grow = std::max(grow, edgeDepth) + 4;
    if (shape == ImageShape::Custom && !artInside) grow += std::max(r.w, r.h) * 0.1f;
    box = {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
    return true;
}

uint64_t UIImage::lookKey() const {
    // The key cannot see what an art callback draws, so custom art counts as changing unless
    // declared cached or still.
    if (shape == ImageShape::Custom && !cached && !stillArt) return 0;
    uint64_t h = contentKey();
    // Zero is reserved for "may change every frame", so a key that happens to be 0 becomes 1.
    return h == 0 ? 1 : h;
}

uint64_t UIImage::contentKey() const {
    // The version lets markChanged() force a new key. The art callbacks are not mixed in, so
    // replacing one needs that call.
    uint64_t h = (uint64_t(objectId().index) << 32 | objectId().generation) * 0x9e3779b97f4a7c15ull + m_version;
    auto mix = [&h](float v) { h = keyMix(h, v); };
    for (float v : {float(shape), size.x, size.y, pivot.x, pivot.y, cornerRadius, ringThickness, float(fillMethod),
                    float(fillOrigin), fillClockwise ? 1.0f : 0.0f, m_fill, shadow ? 1.0f : 0.0f, shadowOffset.x,
                    shadowOffset.y, shadowBlur, shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a, edgeDepth,
                    edgeShade, m_color.r, m_color.g, m_color.b, m_color.a})
        mix(v);
    return h;
}

void UIImage::drawAll(Draw& draw) {
    Rect r = localRect();
    Vec2 c = r.centre();
    if (shadow) {
        float radius = shape == ImageShape::RoundedRect ? cornerRadius : (shape == ImageShape::Rect ? 0 : std::min(r.w, r.h) * 0.5f);
        // Under a nearly opaque face the shadow's inside would not show: it is left out.
        RectF face{r.x, r.y, r.w, r.h};
        // Partial fills and shapes that leave some of the rectangle open would reveal the missing
        // inside of the shadow, so they keep it whole.
        bool solidFace = m_color.a >= 0.9f && fillMethod == FillMethod::None && shape != ImageShape::Custom &&
                         shape != ImageShape::Ring && shape != ImageShape::Circle;
        draw.softShadow(c + shadowOffset, {r.w + shadowBlur, r.h + shadowBlur}, radius + shadowBlur * 0.5f, shadowBlur,
                        shadowColor.withAlpha(shadowColor.a * m_color.a), solidFace ? &face : nullptr);
    }
    // Custom art has no outline to cut, so it ignores the fill and is drawn whole.
    bool partial = fillMethod != FillMethod::None && m_fill < 1.0f && shape != ImageShape::Custom;
    // An empty fill still leaves the shadow drawn above, but no edge or face.
    if (partial && m_fill <= 0) return;
    if (edgeDepth > 0) {
        Color edge{m_color.r * edgeShade, m_color.g * edgeShade, m_color.b * edgeShade, m_color.a};
        // Goes before the face, which then covers all but the strip showing below it.
        drawShape(draw, c - Vec2{0, edgeDepth}, edge, true);
    }
    if (!partial) drawShape(draw, c, m_color);
    else if (fillMethod == FillMethod::Radial) drawRadial(draw, c, m_color);
    else drawLinear(draw, c, m_color);
}

} // namespace sd
