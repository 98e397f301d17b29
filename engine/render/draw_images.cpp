// Gradients, images, cached layers, dots and texts: what the back end draws from cached images.
#include "engine/render/draw.hpp"

#include "engine/core/key_mix.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sd {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// Gradients taller than this on screen are copied from a capped image instead of filled by rows.
constexpr int kMaxGradientRows = 65536;

// Texts are rasterised at the size they show: a scaled copy of an image with its own alpha takes
// SDL's slow path, which costs more than rendering the text again.
int rasterSize(float px) { return std::max(1, int(std::lround(px))); }

} // namespace

void Draw::gradientTriangles(Vec2 centre, Vec2 size, const GradientStop* stops, int count) {
    Vec2 h = size * 0.5f;
    for (int i = 0; i + 1 < count; ++i) {
        float y0 = h.y - 2 * h.y * stops[i].t, y1 = h.y - 2 * h.y * stops[i + 1].t;
        int base = int(m_vertices.size());
        Color c0 = tinted(stops[i].color), c1 = tinted(stops[i + 1].color);
        m_vertices.push_back(vertex(m_transform.apply(centre + Vec2{-h.x, y0}), c0));
        m_vertices.push_back(vertex(m_transform.apply(centre + Vec2{h.x, y0}), c0));
        m_vertices.push_back(vertex(m_transform.apply(centre + Vec2{h.x, y1}), c1));
        m_vertices.push_back(vertex(m_transform.apply(centre + Vec2{-h.x, y1}), c1));
        m_indices.insert(m_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    flush();
}

void Draw::verticalGradient(Vec2 centre, Vec2 size, const GradientStop* stops, int count) {
    if (count <= 0) return;
    if (count == 1) {
        rect(centre, size, stops[0].color);
        return;
    }
    if (!m_transform.axisAligned()) {
        gradientTriangles(centre, size, stops, count);
        return;
    }
    Vec2 h = size * 0.5f;
    Vec2 topLeft = m_transform.apply(centre + Vec2{-h.x, h.y}), bottomRight = m_transform.apply(centre + Vec2{h.x, -h.y});
    bool upsideDown = topLeft.y > bottomRight.y;
    float left = std::round(std::min(topLeft.x, bottomRight.x)), right = std::round(std::max(topLeft.x, bottomRight.x));
    float top = std::round(std::min(topLeft.y, bottomRight.y)), bottom = std::round(std::max(topLeft.y, bottomRight.y));
    float fullHeight = bottom - top;
    float visTop = std::max(top, std::floor(m_clip.y)), visBottom = std::min(bottom, std::ceil(m_clip.y + m_clip.h));
    float visLeft = std::max(left, std::floor(m_clip.x)), visRight = std::min(right, std::ceil(m_clip.x + m_clip.w));
    if (fullHeight < 1 || visBottom <= visTop || visRight <= visLeft) return;
    bool plainTint = m_tint.r >= 1 && m_tint.g >= 1 && m_tint.b >= 1 && m_tint.a >= 1;
    if (plainTint && int(fullHeight) <= kMaxGradientRows) {
        flush();
        if (m_backend->fillGradientRows({visLeft, visTop, visRight - visLeft, visBottom - visTop}, top, int(fullHeight),
                                        stops, count, upsideDown))
            return;
    }
    Image img = m_backend->gradientImage(stops, count, int(fullHeight));
    if (!img) return;
    float texelsPerPixel = float(img.height) / fullHeight;
    float s0 = (visTop - top) * texelsPerPixel, s1 = (visBottom - top) * texelsPerPixel;
    if (upsideDown) {
        float t0 = float(img.height) - s1;
        s1 = float(img.height) - s0;
        s0 = t0;
    }
    RectF src{0, s0, 1, std::max(1.0f, s1 - s0)};
    flush();
    m_backend->blit(img, &src, {visLeft, visTop, visRight - visLeft, visBottom - visTop}, 0, false, upsideDown, m_tint);
}

void Draw::verticalGradient(Vec2 centre, Vec2 size, Color top, Color bottom) {
    const GradientStop stops[2] = {{0, top}, {1, bottom}};
    verticalGradient(centre, size, stops, 2);
}

void Draw::image(Image img, Vec2 centre, Vec2 size, Color color, const RectF* source) {
    Color c = tinted(color);
    if (!img || c.a <= 0) return;
    const Affine& t = m_transform;
    Vec2 o = t.apply(centre);
    float sx = std::hypot(t.a, t.b) * std::fabs(size.x), sy = std::hypot(t.c, t.d) * std::fabs(size.y);
    // Local y up normally lands on output y down (a negative determinant); a positive one is a mirror.
    bool mirrored = t.determinant() > 0;
    flush();
    RectF dest{o.x - sx * 0.5f, o.y - sy * 0.5f, sx, sy};
    // An image shown at its own size lands on whole pixels, so the copy is not resampled.
    if (!source && t.axisAligned() && !mirrored && std::fabs(sx - float(img.width)) < 0.75f &&
        std::fabs(sy - float(img.height)) < 0.75f)
        dest = {std::round(o.x - float(img.width) * 0.5f), std::round(o.y - float(img.height) * 0.5f), float(img.width),
                float(img.height)};
    m_backend->blit(img, source, dest, t.angleDegrees(), false, mirrored, c);
}

// ---- cached layers ----

namespace {
struct Extent {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
};
// The output extent of a local box; without `moved`, as if the transform had no translation.
Extent extentOf(const Affine& t, Vec2 centre, Vec2 size, bool moved) {
    Vec2 h = size * 0.5f;
    Extent e;
    for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        Vec2 o = moved ? t.apply(centre + corner) : t.applyVector(centre + corner);
        e.x0 = std::min(e.x0, o.x);
        e.y0 = std::min(e.y0, o.y);
        e.x1 = std::max(e.x1, o.x);
        e.y1 = std::max(e.y1, o.y);
    }
    return e;
}
} // namespace

Draw::CachedLayer Draw::beginCachedLayer(uint64_t key, Vec2 centre, Vec2 size) {
    auto [x0, y0, x1, y1] = extentOf(m_transform, centre, size, true);
    // Room for the soft edges, on whole pixels so the copy is not resampled. The image's size
    // depends on the box's size alone, never on where it lies between pixels: a layer moving by
    // fractions of a pixel would otherwise flip between sizes and be drawn anew at each flip.
    int w = int(std::ceil(x1 - x0)) + 5, hgt = int(std::ceil(y1 - y0)) + 5;
    x0 = std::floor(x0) - 2;
    y0 = std::floor(y0) - 2;
    w = std::max(w, int(std::ceil(x1) + 2 - x0));
    hgt = std::max(hgt, int(std::ceil(y1) + 2 - y0));
    return openLayer(key, {x0, y0, float(w), float(hgt)}, Affine::translate({-x0, -y0}) * m_transform);
}

Draw::CachedLayer Draw::beginSnappedLayer(uint64_t key, Vec2 centre, Vec2 size) {
    // The box around the local origin, from the scale and rotation only.
    auto [x0, y0, x1, y1] = extentOf(m_transform, centre, size, false);
    x0 = std::floor(x0) - 2;
    y0 = std::floor(y0) - 2;
    int w = int(std::ceil(x1) + 2 - x0), hgt = int(std::ceil(y1) + 2 - y0);
    // In the image the origin sits on a pixel corner; on the output, on the one nearest to it
    // (as Renderer::snapsToPixels tells the redraw of changes).
    Affine content = m_transform;
    content.tx = -x0;
    content.ty = -y0;
    RectF box{std::floor(m_transform.tx + 0.5f) + x0, std::floor(m_transform.ty + 0.5f) + y0, float(w), float(hgt)};
    // Its own keys: a layer of the same art placed the other way has another size.
    return openLayer(key ^ 0x736E617070656421ull, box, content);
}

Draw::CachedLayer Draw::openLayer(uint64_t key, const RectF& box, const Affine& content) {
    CachedLayer layer;
    // Scale, rotation and tint are part of what the image shows; the position is not. The tint
    // goes into the image because tinting a copy is several times slower than the copy.
    const Affine& t = m_transform;
    for (float v : {t.a, t.b, t.c, t.d}) key = keyMix(key, uint64_t(int64_t(std::lround(v * 1000.0f))));
    for (float v : {m_tint.r, m_tint.g, m_tint.b, m_tint.a}) key = keyMix(key, uint64_t(toByte(v)));
    bool redraw = false;
    if (m_inLayer) return layer; // already inside one: draws directly into it
    int w = int(box.w), hgt = int(box.h);
    layer.image = m_backend->layerImage(key, w, hgt, redraw);
    if (!layer.image) return layer; // draws directly
    layer.active = true;
    layer.draw = redraw;
    layer.dest = box;
    layer.savedTransform = m_transform;
    layer.savedTint = m_tint;
    layer.savedClip = m_clip;
    if (redraw) {
        flush();
        m_backend->beginLayer(layer.image);
        m_inLayer = true;
        m_transform = content;
        m_tint.a = 1; // the opacity is applied to the finished image
        m_clip = {0, 0, float(w), float(hgt)};
    }
    return layer;
}

void Draw::endCachedLayer(CachedLayer& layer) {
    if (!layer.active) return;
    if (layer.draw) {
        flush();
        m_backend->endLayer(layer.savedTint.a);
        m_inLayer = false;
        m_transform = layer.savedTransform;
        m_tint = layer.savedTint;
        m_clip = layer.savedClip;
    }
    m_backend->blit(layer.image, nullptr, layer.dest, 0, false, false, Color::white());
    layer.active = false;
}

// ---- text ----

// The request's text, size, weight and wrapping; `k` is output pixels per image pixel. A zero
// pixel size: nothing to draw.
TextRequest Draw::shapeRequest(std::string_view text, const TextStyle& style, float& k) {
    TextRequest req;
    float ppu = pixelsPerUnit();
    float exact = style.size * ppu;
    if (text.empty() || exact < 1.0f) {
        req.pixelSize = 0;
        return req;
    }
    int raster = rasterSize(exact);
    k = exact / float(raster);
    req.text = text;
    req.pixelSize = raster;
    req.bold = style.bold;
    req.align = style.align;
    req.wrapWidth = style.wrapWidth > 0 ? std::max(1, int(style.wrapWidth * ppu / k)) : 0;
    return req;
}

Draw::TextImages Draw::rasterise(std::string_view text, const TextStyle& style, Color color) {
    TextImages out;
    float ppu = pixelsPerUnit();
    float k = 1;
    TextRequest req = shapeRequest(text, style, k);
    if (req.pixelSize == 0) return out;
    // Opacity goes into the image too, in steps of 1/64: a translucent copy of an image that has
    // its own alpha takes SDL's slow path, several times the cost of rendering the text anew.
    auto argb = [this](Color c) {
        Color t = tinted(c);
        uint32_t a = uint32_t(std::lround(clamp01(t.a) * 64.0f)) * 255 / 64;
        return a << 24 | uint32_t(toByte(t.r)) << 16 | uint32_t(toByte(t.g)) << 8 | toByte(t.b);
    };
    req.rgb = argb(color);
    if (style.outline > 0) {
        req.outline = std::max(1, int(std::lround(style.outline * ppu / k)));
        req.outlineRgb = argb(style.outlineColor.withAlpha(style.outlineColor.a * color.a));
    }
    if (style.shadowOffset.x != 0 || style.shadowOffset.y != 0) {
        // Local y up is image y down.
        Vec2 o = m_transform.applyVector(style.shadowOffset) / k;
        req.shadowX = int(std::lround(o.x));
        req.shadowY = int(std::lround(o.y));
        req.shadowRgb = argb(style.shadowColor.withAlpha(style.shadowColor.a * color.a));
    }
    out.image = m_backend->textImage(req);
    if (!out.image) return out;
    out.toLocal = k / ppu;
    // The glyphs' box within the composed image: in by the outline, and away from the shadow.
    float gx = float(req.outline) + float(req.shadowX < 0 ? -req.shadowX : 0);
    float gy = float(req.outline) + float(req.shadowY < 0 ? -req.shadowY : 0);
    float gw = float(out.image.width) - 2 * float(req.outline) - float(std::abs(req.shadowX));
    float gh = float(out.image.height) - 2 * float(req.outline) - float(std::abs(req.shadowY));
    out.glyphCentre = {gx + gw * 0.5f - float(out.image.width) * 0.5f, gy + gh * 0.5f - float(out.image.height) * 0.5f};
    out.glyphSize = {gw, gh};
    return out;
}

Vec2 Draw::measureText(std::string_view text, const TextStyle& style) {
    float k = 1;
    TextRequest req = shapeRequest(text, style, k);
    int w = 0, h = 0;
    if (req.pixelSize == 0 || !m_backend->measureText(req, w, h)) return {};
    return Vec2{float(w), float(h)} * (k / pixelsPerUnit());
}

void Draw::text(std::string_view text, Vec2 anchor, const TextStyle& style, Color color) {
    if (color.a * m_tint.a <= 0) return;
    TextImages img = rasterise(text, style, color);
    if (!img.image) return;
    Vec2 glyphs = img.glyphSize * img.toLocal;
    Vec2 glyphCentre = anchor;
    if (style.align == TextAlign::Left) glyphCentre.x += glyphs.x * 0.5f;
    else if (style.align == TextAlign::Right) glyphCentre.x -= glyphs.x * 0.5f;
    // Image y runs down, local y up.
    Vec2 centre = glyphCentre - Vec2{img.glyphCentre.x, -img.glyphCentre.y} * img.toLocal;
    Color saved = m_tint;
    m_tint = Color::white(); // colours and opacity are in the image
    image(img.image, centre, {float(img.image.width) * img.toLocal, float(img.image.height) * img.toLocal}, Color::white());
    m_tint = saved;
}

// ---- dots ----

void Draw::dot(Vec2 centre, float radius, Color color) {
    Color c = tinted(color);
    float r = radius * pixelsPerUnit();
    if (c.a <= 0 || r <= 0) return;
    if (r < 1.5f) {
        Vec2 o = m_transform.apply(centre);
        flush();
        m_backend->fillRect({o.x - r, o.y - r, 2 * r, 2 * r}, c);
        return;
    }
    // One image per size (half pixels) and colour (16 steps a channel), shared by every dot.
    float rq = std::round(r * 2.0f) * 0.5f;
    auto q = [](float v) { return uint64_t(std::lround(clamp01(v) * 15.0f)); };
    uint64_t key = 0xD07000000000000ull | uint64_t(rq * 2.0f) << 16 | q(c.r) << 12 | q(c.g) << 8 | q(c.b) << 4 | q(c.a);
    int size = int(std::ceil(rq * 2.0f)) + 2;
    bool redraw = false;
    Image img = m_inLayer ? Image{} : m_backend->layerImage(key, size, size, redraw);
    if (!img) {
        circle(centre, radius, color);
        return;
    }
    Color qc{float(q(c.r)) / 15.0f, float(q(c.g)) / 15.0f, float(q(c.b)) / 15.0f, float(q(c.a)) / 15.0f};
    flush();
    if (redraw) {
        RectF savedClip = m_clip;
        m_backend->beginLayer(img);
        m_clip = {0, 0, float(size), float(size)};
        m_path.clear();
        Vec2 mid{float(size) * 0.5f, float(size) * 0.5f};
        int n = segmentsFor(rq, 360);
        for (int i = 0; i < n; ++i) {
            float a = float(i) / float(n) * 2 * kPi;
            m_path.push_back(mid + Vec2{std::cos(a), std::sin(a)} * rq);
        }
        fillPaths(qc);
        m_backend->endLayer();
        m_clip = savedClip;
    }
    Vec2 o = m_transform.apply(centre);
    m_backend->blit(img, nullptr, {std::round(o.x - float(size) * 0.5f), std::round(o.y - float(size) * 0.5f), float(size), float(size)},
                    0, false, false, Color::white());
}

} // namespace sd
