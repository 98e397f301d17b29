#include "engine/render/sprite_renderer.hpp"

#include "engine/core/key_mix.hpp"
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sd {

void SpriteRenderer::drawShape(Draw& draw) {
    const Color white = Color::white();
    switch (shape) {
    case SpriteShape::Rect: draw.rect({}, size, white); break;
    case SpriteShape::RoundedRect: draw.roundedRect({}, size, cornerRadius, white); break;
    case SpriteShape::Circle: draw.ellipse({}, size * 0.5f, white); break;
    case SpriteShape::Polygon: draw.polygon(points.data(), int(points.size()), white); break;
    case SpriteShape::VerticalGradient: draw.verticalGradient({}, size, gradient.data(), int(gradient.size())); break;
    case SpriteShape::Custom:
        if (art) art(draw, size);
        break;
    }
}

void SpriteRenderer::drawWorld(Draw& draw) {
    if (m_color.a <= 0) return;
    draw.setTransform(draw.transform() * worldAffine() * Affine::scale({flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f}));
    draw.setTint(m_color);
    if (!layered(draw.transform())) {
        drawShape(draw);
        return;
    }
    uint64_t key = contentKey();
    Vec2 box = size;
    if (shape == SpriteShape::Polygon)
        for (Vec2 p : points) box = {std::max(box.x, 2 * std::fabs(p.x)), std::max(box.y, 2 * std::fabs(p.y))};
    Draw::CachedLayer layer = draw.beginCachedLayer(key, {}, box);
    if (layer.draw) drawShape(draw);
    draw.endCachedLayer(layer);
}

// An upright gradient is drawn from a cached row table or one-texel-wide image already; a layer
// would only add a full-size copy of it.
bool SpriteRenderer::layered(const Affine& toOutput) const {
    return cached && !(shape == SpriteShape::VerticalGradient && toOutput.axisAligned());
}

// Everything the image shows but the art callback's own drawing (markChanged covers that).
uint64_t SpriteRenderer::contentKey() const {
    uint64_t h = (uint64_t(objectId().index) << 32 | objectId().generation) * 0x9e3779b97f4a7c15ull + m_version;
    auto mix = [&h](float v) { h = keyMix(h, v); };
    mix(float(shape));
    mix(size.x);
    mix(size.y);
    mix(cornerRadius);
    mix(flipX ? 1.0f : 0.0f);
    mix(flipY ? 1.0f : 0.0f);
    for (Vec2 p : points) {
        mix(p.x);
        mix(p.y);
    }
    for (const GradientStop& g : gradient) {
        mix(g.t);
        mix(g.color.r);
        mix(g.color.g);
        mix(g.color.b);
        mix(g.color.a);
    }
    return h;
}

uint64_t SpriteRenderer::lookKey() const {
    if (shape == SpriteShape::Custom && !cached && !stillArt) return 0;
    uint64_t h = contentKey();
    for (float v : {m_color.r, m_color.g, m_color.b, m_color.a}) h = keyMix(h, v);
    return h == 0 ? 1 : h;
}

// Custom art may copy images, and a gradient that is not filled row by row is a stretched copy:
// clipping either samples differently.
bool SpriteRenderer::clipSafe() const {
    if (shape == SpriteShape::Custom) return shapesOnly;
    if (shape != SpriteShape::VerticalGradient) return true;
    if (!(m_color == Color::white()) || !worldAffine().axisAligned() || gradient.size() < 2) return false;
    for (const GradientStop& g : gradient)
        if (g.color.a < 1) return false;
    return true;
}

// The box the shape stays inside, as the transform places it. Custom art is taken at its word
// only where it says it draws shapes alone; other art gets the room culling gives it.
bool SpriteRenderer::lookBounds(WorldBounds& out) const {
    if (shape == SpriteShape::Custom && !shapesOnly) return worldBounds(out);
    return boxBounds(size * 0.5f, out);
}

bool SpriteRenderer::changeBounds(WorldBounds& out) const {
    if (changing.x <= 0 || changing.y <= 0 || shape != SpriteShape::Custom || !shapesOnly) return false;
    return boxBounds({std::min(changing.x, size.x) * 0.5f, std::min(changing.y, size.y) * 0.5f}, out);
}

bool SpriteRenderer::boxBounds(Vec2 h, WorldBounds& out) const {
    if (shape == SpriteShape::Polygon)
        for (Vec2 p : points) h = {std::max(h.x, std::fabs(p.x)), std::max(h.y, std::fabs(p.y))};
    Affine a = worldAffine();
    out = {{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        Vec2 p = a.apply(corner);
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return true;
}

bool SpriteRenderer::worldBounds(WorldBounds& out) const {
    Vec3 p = transform().position();
    Vec3 s = transform().lossyScale();
    float extent = std::hypot(size.x, size.y) * 0.5f;
    if (shape == SpriteShape::Polygon)
        for (Vec2 q : points) extent = std::max(extent, q.length());
    extent *= std::max(std::fabs(s.x), std::fabs(s.y));
    out = {{p.x - extent, p.y - extent}, {p.x + extent, p.y + extent}};
    return true;
}

} // namespace sd

namespace sd {

bool SpriteRenderer::opaqueRows(const Affine& worldToOutput, const RectF& viewport, float& top, float& bottom) const {
    if (m_color.a < 1 || layered(worldToOutput * worldAffine())) return false;
    if (shape == SpriteShape::VerticalGradient) {
        for (const GradientStop& g : gradient)
            if (g.color.a < 1) return false;
        if (gradient.empty()) return false;
    } else if (shape != SpriteShape::Rect) {
        return false;
    }
    Affine a = worldToOutput * worldAffine();
    if (!a.axisAligned()) return false;
    Vec2 h = size * 0.5f;
    Vec2 p = a.apply(-h), q = a.apply(h);
    float x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
    if (x0 > viewport.x || x1 < viewport.x + viewport.w) return false;
    // Whole rows only: a partly covered row still needs the background under it.
    top = std::ceil(std::min(p.y, q.y));
    bottom = std::floor(std::max(p.y, q.y));
    return bottom > top;
}

} // namespace sd
