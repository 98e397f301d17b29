#include "engine/render/draw.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float signedArea(const Vec2* p, int n) {
    float s = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& a = p[i];
        const Vec2& b = p[(i + 1) % n];
        s += a.x * b.y - b.x * a.y;
    }
    return s * 0.5f;
}

bool isConvex(const Vec2* p, int n) {
    float sign = 0;
    for (int i = 0; i < n; ++i) {
        float c = cross(p[i], p[(i + 1) % n], p[(i + 2) % n]);
        if (std::fabs(c) < 1e-4f) continue;
        if (sign == 0) sign = c;
        else if ((c > 0) != (sign > 0)) return false;
    }
    return true;
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float orientation) {
    return cross(a, b, p) * orientation >= 0 && cross(b, c, p) * orientation >= 0 && cross(c, a, p) * orientation >= 0;
}

// Raster sizes of text: exact while small, in steps of 4 px above, so a text that grows in a
// scale animation makes a handful of images rather than one per frame.
int rasterSize(float px) {
    if (px <= 64) return std::max(1, int(std::lround(px)));
    return int(std::lround(px / 4.0f)) * 4;
}

} // namespace

Draw::Draw(RenderBackend& backend) : m_backend(&backend) {
    Vec2 s = backend.outputSize();
    m_clip = {0, 0, s.x, s.y};
    m_vertices.reserve(4096);
    m_indices.reserve(8192);
    m_path.reserve(256);
    m_path2.reserve(256);
    m_ears.reserve(256);
}

Draw::~Draw() { flush(); }

void Draw::setClip(const RectF& clip) {
    flush();
    m_clip = clip;
    m_backend->setClip(&clip);
}

Color Draw::tinted(Color c) const { return {c.r * m_tint.r, c.g * m_tint.g, c.b * m_tint.b, c.a * m_tint.a}; }

Vertex Draw::vertex(Vec2 output, Color c) const {
    Vertex v;
    v.position = output;
    v.r = toByte(c.r);
    v.g = toByte(c.g);
    v.b = toByte(c.b);
    v.a = toByte(c.a);
    return v;
}

void Draw::flush() {
    if (m_vertices.empty()) return;
    m_backend->triangles(m_vertices.data(), int(m_vertices.size()), m_indices.data(), int(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

int Draw::segmentsFor(float outputRadius, float sweepDegrees) const {
    int full = std::clamp(int(outputRadius * 0.45f) + 10, 10, 96);
    return std::max(2, int(std::ceil(float(full) * std::fabs(sweepDegrees) / 360.0f)));
}

// ---- filling ----

// Triangles of a convex polygon in bands of increasing y: the software rasteriser walks each
// triangle's bounding box, so fans across a big shape would cost several times its area.
void Draw::triangulate(const Vec2* p, int n, int base, float orientation) {
    if (isConvex(p, n)) {
        int top = 0;
        for (int i = 1; i < n; ++i)
            if (p[i].y < p[top].y) top = i;
        int a = top, b = top;
        for (int consumed = 1; consumed < n; ++consumed) {
            int na = (a + 1) % n, nb = (b - 1 + n) % n;
            bool takeA = na == nb || p[na].y <= p[nb].y;
            int next = takeA ? na : nb;
            if (a != b) {
                m_indices.push_back(base + a);
                m_indices.push_back(base + b);
                m_indices.push_back(base + next);
            }
            (takeA ? a : b) = next;
        }
        return;
    }
    // Ear clipping for the rest (craft silhouettes, radial fills past half a turn).
    m_ears.clear();
    for (int i = 0; i < n; ++i) m_ears.push_back(i);
    int guard = 0;
    while (m_ears.size() > 3 && guard < n * n) {
        bool clipped = false;
        int m = int(m_ears.size());
        for (int i = 0; i < m; ++i, ++guard) {
            int ia = m_ears[(i + m - 1) % m], ib = m_ears[i], ic = m_ears[(i + 1) % m];
            if (cross(p[ia], p[ib], p[ic]) * orientation <= 0) continue;
            bool empty = true;
            for (int j : m_ears)
                if (j != ia && j != ib && j != ic && insideTriangle(p[j], p[ia], p[ib], p[ic], orientation)) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            m_indices.push_back(base + ia);
            m_indices.push_back(base + ib);
            m_indices.push_back(base + ic);
            m_ears.erase(m_ears.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break; // self-intersecting: fill the rest as a fan
    }
    for (size_t i = 1; i + 1 < m_ears.size(); ++i) {
        m_indices.push_back(base + m_ears[0]);
        m_indices.push_back(base + m_ears[i]);
        m_indices.push_back(base + m_ears[i + 1]);
    }
}

// A strip outside the outline that fades from the colour to transparent.
void Draw::fringe(const Vec2* p, int n, Color color, float feather, float orientation) {
    int inner = int(m_vertices.size());
    Color clear = color.withAlpha(0);
    for (int i = 0; i < n; ++i) m_vertices.push_back(vertex(p[i], color));
    for (int i = 0; i < n; ++i) {
        Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        auto normal = [orientation](Vec2 a, Vec2 b) {
            Vec2 e = b - a;
            float len = e.length();
            if (len < 1e-6f) return Vec2{};
            Vec2 out{e.y / len, -e.x / len};
            return orientation > 0 ? out : -out;
        };
        Vec2 n0 = normal(prev, cur), n1 = normal(cur, next);
        Vec2 m = n0 + n1;
        float len = m.length();
        if (len < 1e-6f) m = n1;
        else m = m / len;
        float cosHalf = m.x * n1.x + m.y * n1.y;
        float reach = feather / std::max(cosHalf, 0.35f); // keeps sharp tips from spiking
        m_vertices.push_back(vertex(cur + m * reach, clear));
    }
    int outer = inner + n;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        m_indices.insert(m_indices.end(), {inner + i, inner + j, outer + j, inner + i, outer + j, outer + i});
    }
}

void Draw::fillOutput(const Vec2* points, int count, Color color, float feather) {
    if (count < 3 || color.a <= 0) return;
    float area = signedArea(points, count);
    if (std::fabs(area) < 1e-3f) return;
    float orientation = area > 0 ? 1.0f : -1.0f;
    int base = int(m_vertices.size());
    for (int i = 0; i < count; ++i) m_vertices.push_back(vertex(points[i], color));
    triangulate(points, count, base, orientation);
    if (feather > 0) fringe(points, count, color, feather, orientation);
    if (m_vertices.size() > 16000) flush();
}

// ---- shapes ----

void Draw::rect(Vec2 centre, Vec2 size, Color color) {
    Color c = tinted(color);
    if (c.a <= 0) return;
    Vec2 h = size * 0.5f;
    if (m_transform.axisAligned()) {
        Vec2 a = m_transform.apply(centre - h), b = m_transform.apply(centre + h);
        flush();
        m_backend->fillRect({std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, c);
        return;
    }
    m_path.clear();
    for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}})
        m_path.push_back(m_transform.apply(centre + corner));
    fillOutput(m_path.data(), 4, c, 1.0f);
}

void Draw::roundedRect(Vec2 centre, Vec2 size, float radius, Color color) {
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    float r = std::min({radius, h.x, h.y});
    if (r <= 0) {
        rect(centre, size, color);
        return;
    }
    Color c = tinted(color);
    if (c.a <= 0) return;
    int n = segmentsFor(r * pixelsPerUnit(), 90);
    m_path.clear();
    const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = (90.0f * float(k) + 90.0f * float(i) / float(n)) * kDegToRad;
            m_path.push_back(m_transform.apply(centre + corners[k] + Vec2{std::cos(a) * r, std::sin(a) * r}));
        }
    fillOutput(m_path.data(), int(m_path.size()), c, 1.0f);
}

void Draw::ellipsePoints(Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees, bool closeAtCentre) {
    m_path.clear();
    float outputRadius = std::max(std::fabs(radii.x), std::fabs(radii.y)) * pixelsPerUnit();
    int n = segmentsFor(outputRadius, sweepDegrees);
    bool full = std::fabs(sweepDegrees) >= 360.0f;
    if (closeAtCentre && !full) m_path.push_back(m_transform.apply(centre));
    int last = full ? n - 1 : n;
    for (int i = 0; i <= last; ++i) {
        float a = (startDegrees + sweepDegrees * float(i) / float(n)) * kDegToRad;
        m_path.push_back(m_transform.apply(centre + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y}));
    }
}

void Draw::circle(Vec2 centre, float radius, Color color) { ellipse(centre, {radius, radius}, color); }

void Draw::ellipse(Vec2 centre, Vec2 radii, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0) return;
    ellipsePoints(centre, radii, 0, 360, false);
    fillOutput(m_path.data(), int(m_path.size()), c, 1.0f);
}

void Draw::pie(Vec2 centre, float radius, float startDegrees, float sweepDegrees, Color color) {
    if (std::fabs(sweepDegrees) >= 360.0f) {
        circle(centre, radius, color);
        return;
    }
    Color c = tinted(color);
    if (c.a <= 0 || radius <= 0 || std::fabs(sweepDegrees) < 0.01f) return;
    ellipsePoints(centre, {radius, radius}, startDegrees, sweepDegrees, true);
    fillOutput(m_path.data(), int(m_path.size()), c, 1.0f);
}

void Draw::ring(Vec2 centre, float outerRadius, float innerRadius, Color color) {
    arc(centre, outerRadius, innerRadius, 0, 360, color);
}

void Draw::arc(Vec2 centre, float outerRadius, float innerRadius, float startDegrees, float sweepDegrees, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || outerRadius <= 0 || std::fabs(sweepDegrees) < 0.01f) return;
    innerRadius = std::clamp(innerRadius, 0.0f, outerRadius);
    if (innerRadius <= 0) {
        pie(centre, outerRadius, startDegrees, sweepDegrees, color);
        return;
    }
    bool full = std::fabs(sweepDegrees) >= 360.0f;
    float sweep = std::clamp(sweepDegrees, -360.0f, 360.0f);
    int n = segmentsFor(outerRadius * pixelsPerUnit(), sweep);
    m_path.clear();
    m_path2.clear();
    for (int i = 0; i <= n; ++i) {
        float a = (startDegrees + sweep * float(i) / float(n)) * kDegToRad;
        Vec2 dir{std::cos(a), std::sin(a)};
        m_path.push_back(m_transform.apply(centre + dir * outerRadius));
        m_path2.push_back(m_transform.apply(centre + dir * innerRadius));
    }
    int base = int(m_vertices.size());
    for (int i = 0; i <= n; ++i) {
        m_vertices.push_back(vertex(m_path[size_t(i)], c));
        m_vertices.push_back(vertex(m_path2[size_t(i)], c));
    }
    for (int i = 0; i < n; ++i) {
        int o0 = base + 2 * i, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
        m_indices.insert(m_indices.end(), {o0, o1, i1, o0, i1, i0});
    }
    if (full) {
        // Soft edges on both rims: the outer outline fades outward, the inner one inward.
        m_path.pop_back();
        m_path2.pop_back();
        float area = signedArea(m_path.data(), int(m_path.size()));
        float orientation = area > 0 ? 1.0f : -1.0f;
        fringe(m_path.data(), int(m_path.size()), c, 1.0f, orientation);
        fringe(m_path2.data(), int(m_path2.size()), c, 1.0f, -orientation);
    }
    if (m_vertices.size() > 16000) flush();
}

void Draw::polygon(const Vec2* points, int count, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || count < 3) return;
    m_path.clear();
    for (int i = 0; i < count; ++i) m_path.push_back(m_transform.apply(points[i]));
    fillOutput(m_path.data(), count, c, 1.0f);
}

void Draw::polygon(std::initializer_list<Vec2> points, Color color) { polygon(points.begin(), int(points.size()), color); }

void Draw::triangle(Vec2 a, Vec2 b, Vec2 c, Color color) { polygon({a, b, c}, color); }

void Draw::line(Vec2 from, Vec2 to, float width, Color color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f || width <= 0) return;
    Vec2 n = Vec2{-d.y / len, d.x / len} * (width * 0.5f);
    polygon({from + n, to + n, to - n, from - n}, color);
}

void Draw::dashedLine(Vec2 from, Vec2 to, float width, float dash, float gap, Color color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f || dash <= 0) return;
    Vec2 dir = d / len;
    for (float s = 0; s < len; s += dash + gap) line(from + dir * s, from + dir * std::min(s + dash, len), width, color);
}

void Draw::softShadow(Vec2 centre, Vec2 size, float radius, float blur, Color color) {
    Color c = tinted(color);
    if (c.a <= 0) return;
    float ppu = pixelsPerUnit();
    Vec2 h{std::fabs(size.x) * 0.5f - blur * 0.5f, std::fabs(size.y) * 0.5f - blur * 0.5f};
    if (h.x <= 0 || h.y <= 0) return;
    float r = std::clamp(radius - blur * 0.5f, 0.0f, std::min(h.x, h.y));
    int n = r > 0 ? segmentsFor((r + blur) * ppu, 90) : 0;
    m_path.clear();
    const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = (90.0f * float(k) + 90.0f * float(i) / float(std::max(n, 1))) * kDegToRad;
            m_path.push_back(m_transform.apply(centre + corners[k] + Vec2{std::cos(a) * r, std::sin(a) * r}));
        }
    fillOutput(m_path.data(), int(m_path.size()), c, std::max(1.0f, blur * ppu));
}

// ---- gradients and images ----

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
    m_backend->blit(img, source, {o.x - sx * 0.5f, o.y - sy * 0.5f, sx, sy}, t.angleDegrees(), false, mirrored, c);
}

// ---- cached layers ----

Draw::CachedLayer Draw::beginCachedLayer(uint64_t key, Vec2 centre, Vec2 size) {
    CachedLayer layer;
    Vec2 h = size * 0.5f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 corner : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) {
        Vec2 o = m_transform.apply(centre + corner);
        x0 = std::min(x0, o.x);
        y0 = std::min(y0, o.y);
        x1 = std::max(x1, o.x);
        y1 = std::max(y1, o.y);
    }
    // Room for the soft edges, on whole pixels so the copy is not resampled.
    x0 = std::floor(x0) - 2;
    y0 = std::floor(y0) - 2;
    int w = int(std::ceil(x1) + 2 - x0), hgt = int(std::ceil(y1) + 2 - y0);
    // Scale and rotation are part of what the image shows; the position is not.
    const Affine& t = m_transform;
    for (float v : {t.a, t.b, t.c, t.d}) key = (key ^ uint64_t(int64_t(std::lround(v * 1000.0f)))) * 1099511628211ull;
    bool redraw = false;
    layer.image = m_backend->layerImage(key, w, hgt, redraw);
    if (!layer.image) return layer; // draws directly
    layer.active = true;
    layer.draw = redraw;
    layer.dest = {x0, y0, float(w), float(hgt)};
    layer.savedTransform = m_transform;
    layer.savedTint = m_tint;
    layer.savedClip = m_clip;
    if (redraw) {
        flush();
        m_backend->beginLayer(layer.image);
        m_transform = Affine::translate({-x0, -y0}) * m_transform;
        m_tint = Color::white();
        m_clip = {0, 0, float(w), float(hgt)};
    }
    return layer;
}

void Draw::endCachedLayer(CachedLayer& layer) {
    if (!layer.active) return;
    if (layer.draw) {
        flush();
        m_backend->endLayer();
        m_transform = layer.savedTransform;
        m_tint = layer.savedTint;
        m_clip = layer.savedClip;
    }
    m_backend->blit(layer.image, nullptr, layer.dest, 0, false, false, m_tint);
    layer.active = false;
}

// ---- text ----

Draw::TextImages Draw::rasterise(std::string_view text, const TextStyle& style) {
    TextImages out;
    float ppu = pixelsPerUnit();
    float exact = style.size * ppu;
    if (text.empty() || exact < 1.0f) return out;
    int raster = rasterSize(exact);
    float k = exact / float(raster); // output pixels per image pixel
    TextRequest req;
    req.text = text;
    req.pixelSize = raster;
    req.bold = style.bold;
    req.align = style.align;
    req.wrapWidth = style.wrapWidth > 0 ? std::max(1, int(style.wrapWidth * ppu / k)) : 0;
    out.fill = m_backend->textImage(req);
    if (!out.fill) return out;
    out.toLocal = k / ppu;
    if (style.outline > 0) {
        req.outline = std::max(1, int(std::lround(style.outline * ppu / k)));
        out.outline = m_backend->textImage(req);
        out.outlineLocal = float(req.outline) * out.toLocal;
    }
    return out;
}

Vec2 Draw::measureText(std::string_view text, const TextStyle& style) {
    TextImages img = rasterise(text, style);
    if (!img.fill) return {};
    return {float(img.fill.width) * img.toLocal, float(img.fill.height) * img.toLocal};
}

void Draw::text(std::string_view text, Vec2 anchor, const TextStyle& style, Color color) {
    if (color.a * m_tint.a <= 0) return;
    TextImages img = rasterise(text, style);
    if (!img.fill) return;
    Vec2 size{float(img.fill.width) * img.toLocal, float(img.fill.height) * img.toLocal};
    Vec2 centre = anchor;
    if (style.align == TextAlign::Left) centre.x += size.x * 0.5f;
    else if (style.align == TextAlign::Right) centre.x -= size.x * 0.5f;
    if (style.shadowOffset.x != 0 || style.shadowOffset.y != 0)
        image(img.fill, centre + style.shadowOffset, size, style.shadowColor.withAlpha(style.shadowColor.a * color.a));
    if (img.outline) {
        Vec2 grown{float(img.outline.width) * img.toLocal, float(img.outline.height) * img.toLocal};
        image(img.outline, centre, grown, style.outlineColor.withAlpha(style.outlineColor.a * color.a));
    }
    image(img.fill, centre, size, color);
}

} // namespace sd
