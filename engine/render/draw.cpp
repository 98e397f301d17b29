#include "engine/render/draw.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// Gradients taller than this on screen are copied from a capped image instead of filled by rows.
constexpr int kMaxGradientRows = 65536;

// Texts are rasterised at the size they show: a scaled copy of an image with its own alpha takes
// SDL's slow path, which costs more than rendering the text again.
int rasterSize(float px) { return std::max(1, int(std::lround(px))); }

// The parts of `a` outside `hole`: up to four rectangles.
int subtract(const RectF& a, const RectF* hole, RectF out[4]) {
    if (!hole) {
        out[0] = a;
        return 1;
    }
    float ax1 = a.x + a.w, ay1 = a.y + a.h, hx1 = hole->x + hole->w, hy1 = hole->y + hole->h;
    if (hole->x >= ax1 || hx1 <= a.x || hole->y >= ay1 || hy1 <= a.y) {
        out[0] = a;
        return 1;
    }
    int n = 0;
    float top = std::max(a.y, hole->y), bottom = std::min(ay1, hy1);
    if (hole->y > a.y) out[n++] = {a.x, a.y, a.w, hole->y - a.y};
    if (hy1 < ay1) out[n++] = {a.x, hy1, a.w, ay1 - hy1};
    if (hole->x > a.x) out[n++] = {a.x, top, hole->x - a.x, bottom - top};
    if (hx1 < ax1) out[n++] = {hx1, top, ax1 - hx1, bottom - top};
    return n;
}

} // namespace

Draw::Draw(RenderBackend& backend) : m_backend(&backend) {
    Vec2 s = backend.outputSize();
    m_clip = {0, 0, s.x, s.y};
    m_vertices.reserve(1024);
    m_indices.reserve(2048);
    m_path.reserve(256);
    m_path2.reserve(256);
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
    int full = std::clamp(int(outputRadius * 0.5f) + 12, 12, 128);
    return std::max(2, int(std::ceil(float(full) * std::fabs(sweepDegrees) / 360.0f)));
}

void Draw::fillPaths(Color color, bool second) {
    if (color.a <= 0 || m_path.size() < 3) return;
    flush();
    m_raster.begin();
    m_raster.addContour(m_path.data(), int(m_path.size()));
    if (second && m_path2.size() >= 3) m_raster.addContour(m_path2.data(), int(m_path2.size()));
    m_raster.fill(*m_backend, color, m_clip);
}

bool Draw::outputBox(Vec2 centre, Vec2 size, RectF& out) const {
    if (!m_transform.axisAligned()) return false;
    Vec2 h = size * 0.5f;
    Vec2 a = m_transform.apply(centre - h), b = m_transform.apply(centre + h);
    float x0 = std::round(std::min(a.x, b.x)), x1 = std::round(std::max(a.x, b.x));
    float y0 = std::round(std::min(a.y, b.y)), y1 = std::round(std::max(a.y, b.y));
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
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
    fillPaths(c);
}

// A quarter of a disc in output pixels, from startDegrees (y down) over 90 degrees. Its straight
// sides lie on whole pixels, so it meets the fills beside it without a seam.
void Draw::quarterDisc(Vec2 centre, float radius, float startDegrees, Color color) {
    m_path.clear();
    m_path.push_back(centre);
    int n = segmentsFor(radius, 90);
    for (int i = 0; i <= n; ++i) {
        float a = (startDegrees + 90.0f * float(i) / float(n)) * kDegToRad;
        m_path.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    fillPaths(color);
}

// An axis-aligned rounded rectangle as plain fills plus four small corners.
void Draw::roundedBody(const RectF& box, float radius, Color c, const RectF* hole) {
    float r = std::clamp(std::round(radius), 0.0f, std::floor(std::min(box.w, box.h) * 0.5f));
    float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    flush();
    RectF pieces[4];
    const RectF bands[3] = {{x0 + r, y0, box.w - 2 * r, box.h}, {x0, y0 + r, r, box.h - 2 * r}, {x1 - r, y0 + r, r, box.h - 2 * r}};
    for (const RectF& band : bands) {
        if (band.w <= 0 || band.h <= 0) continue;
        int n = subtract(band, hole, pieces);
        for (int i = 0; i < n; ++i) m_backend->fillRect(pieces[i], c);
    }
    if (r < 1) return;
    quarterDisc({x0 + r, y0 + r}, r, 180, c);
    quarterDisc({x1 - r, y0 + r}, r, 270, c);
    quarterDisc({x1 - r, y1 - r}, r, 0, c);
    quarterDisc({x0 + r, y1 - r}, r, 90, c);
}

void Draw::roundedOutline(const RectF& box, float radius, std::vector<Vec2>& out) const {
    out.clear();
    float r = std::clamp(radius, 0.0f, std::min(box.w, box.h) * 0.5f);
    const Vec2 centres[4] = {{box.x + box.w - r, box.y + r}, {box.x + box.w - r, box.y + box.h - r},
                             {box.x + r, box.y + box.h - r}, {box.x + r, box.y + r}};
    int n = r >= 0.5f ? segmentsFor(r, 90) : 0;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = (270.0f + 90.0f * float(k) + 90.0f * float(i) / float(std::max(n, 1))) * kDegToRad;
            out.push_back(centres[k] + Vec2{std::cos(a), std::sin(a)} * r);
        }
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
    RectF box;
    if (outputBox(centre, size, box)) {
        roundedBody(box, r * std::min(std::fabs(m_transform.a), std::fabs(m_transform.d)), c, nullptr);
        return;
    }
    int n = segmentsFor(r * pixelsPerUnit(), 90);
    m_path.clear();
    const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = (90.0f * float(k) + 90.0f * float(i) / float(n)) * kDegToRad;
            m_path.push_back(m_transform.apply(centre + corners[k] + Vec2{std::cos(a) * r, std::sin(a) * r}));
        }
    fillPaths(c);
}

void Draw::ellipsePoints(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees) {
    float outputRadius = std::max(std::fabs(radii.x), std::fabs(radii.y)) * pixelsPerUnit();
    int n = segmentsFor(outputRadius, sweepDegrees);
    bool full = std::fabs(sweepDegrees) >= 360.0f;
    int last = full ? n - 1 : n;
    for (int i = 0; i <= last; ++i) {
        float a = (startDegrees + sweepDegrees * float(i) / float(n)) * kDegToRad;
        out.push_back(m_transform.apply(centre + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y}));
    }
}

void Draw::circle(Vec2 centre, float radius, Color color) { ellipse(centre, {radius, radius}, color); }

void Draw::ellipse(Vec2 centre, Vec2 radii, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0) return;
    m_path.clear();
    ellipsePoints(m_path, centre, radii, 0, 360);
    fillPaths(c);
}

void Draw::pie(Vec2 centre, float radius, float startDegrees, float sweepDegrees, Color color) {
    pie(centre, {radius, radius}, startDegrees, sweepDegrees, color);
}

void Draw::pie(Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees, Color color) {
    if (std::fabs(sweepDegrees) >= 360.0f) {
        ellipse(centre, radii, color);
        return;
    }
    Color c = tinted(color);
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0 || std::fabs(sweepDegrees) < 0.01f) return;
    m_path.clear();
    m_path.push_back(m_transform.apply(centre));
    ellipsePoints(m_path, centre, radii, startDegrees, sweepDegrees);
    fillPaths(c);
}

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
    m_path.clear();
    m_path2.clear();
    if (std::fabs(sweepDegrees) >= 360.0f) {
        // Two contours; even-odd filling leaves the inside empty.
        ellipsePoints(m_path, centre, {outerRadius, outerRadius}, 0, 360);
        ellipsePoints(m_path2, centre, {innerRadius, innerRadius}, 0, 360);
        fillPaths(c, true);
        return;
    }
    ellipsePoints(m_path, centre, {outerRadius, outerRadius}, startDegrees, sweepDegrees);
    ellipsePoints(m_path2, centre, {innerRadius, innerRadius}, startDegrees, sweepDegrees);
    m_path.insert(m_path.end(), m_path2.rbegin(), m_path2.rend());
    fillPaths(c);
}

void Draw::polygon(const Vec2* points, int count, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || count < 3) return;
    m_path.clear();
    for (int i = 0; i < count; ++i) m_path.push_back(m_transform.apply(points[i]));
    fillPaths(c);
}

void Draw::polygon(std::initializer_list<Vec2> points, Color color) { polygon(points.begin(), int(points.size()), color); }

void Draw::triangle(Vec2 a, Vec2 b, Vec2 c, Color color) { polygon({a, b, c}, color); }

void Draw::line(Vec2 from, Vec2 to, float width, Color color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f || width <= 0) return;
    if (m_transform.axisAligned() && (std::fabs(d.x) < 1e-6f || std::fabs(d.y) < 1e-6f)) {
        Vec2 size = std::fabs(d.x) < 1e-6f ? Vec2{width, std::fabs(d.y)} : Vec2{std::fabs(d.x), width};
        rect((from + to) * 0.5f, size, color);
        return;
    }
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

// A soft shadow in nine parts: the inside as fills (minus what will cover it), the four sides as
// a few fills each fading outward, and the four corners as small cached images drawn once with a
// fine falloff.
void Draw::softShadow(Vec2 centre, Vec2 size, float radius, float blur, Color color, const RectF* covered) {
    Color c = tinted(color);
    if (c.a <= 0) return;
    float ppu = pixelsPerUnit();
    Vec2 inner{std::fabs(size.x) - blur, std::fabs(size.y) - blur};
    if (inner.x <= 0 || inner.y <= 0) return;
    RectF box;
    if (!outputBox(centre, inner, box)) {
        roundedRect(centre, size, radius, color.withAlpha(color.a * 0.5f));
        return;
    }
    float rp = std::clamp(std::round(std::max(0.0f, radius - blur * 0.5f) * ppu), 0.0f, std::floor(std::min(box.w, box.h) * 0.5f));
    float bp = std::max(1.0f, std::round(blur * ppu));
    RectF hole;
    bool hasHole = covered && outputBox({covered->x + covered->w * 0.5f, covered->y + covered->h * 0.5f}, {covered->w, covered->h}, hole);
    RectF bands[3] = {{box.x + rp, box.y, box.w - 2 * rp, box.h}, {box.x, box.y + rp, rp, box.h - 2 * rp},
                      {box.x + box.w - rp, box.y + rp, rp, box.h - 2 * rp}};
    flush();
    RectF pieces[4];
    for (const RectF& band : bands) {
        if (band.w <= 0 || band.h <= 0) continue;
        int n = subtract(band, hasHole ? &hole : nullptr, pieces);
        for (int i = 0; i < n; ++i) m_backend->fillRect(pieces[i], c);
    }
    const int steps = std::clamp(int(bp / 2.0f), 2, 6);
    float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    for (int i = 0; i < steps; ++i) {
        float d0 = std::round(bp * float(i) / float(steps)), d1 = std::round(bp * float(i + 1) / float(steps));
        if (d1 <= d0) continue;
        Color ci = c.withAlpha(c.a * (1.0f - (float(i) + 0.5f) / float(steps)));
        float t = d1 - d0;
        m_backend->fillRect({x0 + rp, y0 - d1, box.w - 2 * rp, t}, ci);
        m_backend->fillRect({x0 + rp, y1 + d0, box.w - 2 * rp, t}, ci);
        m_backend->fillRect({x0 - d1, y0 + rp, t, box.h - 2 * rp}, ci);
        m_backend->fillRect({x1 + d0, y0 + rp, t, box.h - 2 * rp}, ci);
    }
    // Corners: centre at (rp + bp, rp + bp) of a square image, one per corner direction.
    int side = int(rp + bp) + 1;
    auto q = [](float v) { return uint64_t(std::lround(clamp01(v) * 255.0f)); };
    const Vec2 corners[4] = {{x1 - rp, y0 + rp}, {x1 - rp, y1 - rp}, {x0 + rp, y1 - rp}, {x0 + rp, y0 + rp}};
    for (int k = 0; k < 4; ++k) {
        float start = 270.0f + 90.0f * float(k); // y down: top right, bottom right, bottom left, top left
        Vec2 dir{std::cos((start + 45.0f) * kDegToRad), std::sin((start + 45.0f) * kDegToRad)};
        bool right = dir.x > 0, down = dir.y > 0;
        uint64_t key = 0x5AD0000000000000ull ^ (uint64_t(rp) << 40 | uint64_t(bp) << 30 | uint64_t(k) << 28 | q(c.r) << 21 | q(c.g) << 14 | q(c.b) << 7 | (q(c.a) >> 1));
        bool redraw = false;
        Image img = m_inLayer ? Image{} : m_backend->layerImage(key, side, side, redraw);
        // The corner's centre within its image: at the inner corner of the square.
        Vec2 pivot{right ? 0.0f : float(side), down ? 0.0f : float(side)};
        Vec2 at = corners[k] - pivot;
        if (!img) { // inside a layer (or none to be had): straight into the target
            Affine saved = m_transform;
            m_transform = Affine::translate(at);
            shadowCorner(pivot, rp, bp, start, steps, c);
            m_transform = saved;
            continue;
        }
        if (redraw) {
            RectF savedClip = m_clip;
            m_backend->beginLayer(img);
            m_clip = {0, 0, float(side), float(side)};
            Affine saved = m_transform;
            m_transform = {};
            shadowCorner(pivot, rp, bp, start, std::max(steps * 2, 8), c);
            m_transform = saved;
            m_backend->endLayer();
            m_clip = savedClip;
        }
        m_backend->blit(img, nullptr, {at.x, at.y, float(side), float(side)}, 0, false, false, Color::white());
    }
}

// One corner of a soft shadow in output pixels (through the current transform's offset): a
// quarter disc and `rings` quarter rings fading out over `blur`.
void Draw::shadowCorner(Vec2 pivot, float radius, float blur, float start, int rings, Color c) {
    Vec2 o{m_transform.tx, m_transform.ty};
    quarterDisc(pivot + o, radius, start, c);
    for (int i = 0; i < rings; ++i) {
        float r0 = radius + blur * float(i) / float(rings), r1 = radius + blur * float(i + 1) / float(rings);
        m_path.clear();
        m_path2.clear();
        int n = segmentsFor(r1, 90);
        for (int j = 0; j <= n; ++j) {
            float a = (start + 90.0f * float(j) / float(n)) * kDegToRad;
            Vec2 d{std::cos(a), std::sin(a)};
            m_path.push_back(pivot + o + d * r1);
            m_path2.push_back(pivot + o + d * r0);
        }
        m_path.insert(m_path.end(), m_path2.rbegin(), m_path2.rend());
        fillPaths(c.withAlpha(c.a * (1.0f - (float(i) + 0.5f) / float(rings))));
    }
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
    // Scale, rotation and tint are part of what the image shows; the position is not. The tint
    // goes into the image because tinting a copy is several times slower than the copy.
    const Affine& t = m_transform;
    for (float v : {t.a, t.b, t.c, t.d}) key = (key ^ uint64_t(int64_t(std::lround(v * 1000.0f)))) * 1099511628211ull;
    for (float v : {m_tint.r, m_tint.g, m_tint.b, m_tint.a}) key = (key ^ uint64_t(toByte(v))) * 1099511628211ull;
    bool redraw = false;
    if (m_inLayer) return layer; // already inside one: draws directly into it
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
        m_inLayer = true;
        m_transform = Affine::translate({-x0, -y0}) * m_transform;
        m_clip = {0, 0, float(w), float(hgt)};
    }
    return layer;
}

void Draw::endCachedLayer(CachedLayer& layer) {
    if (!layer.active) return;
    if (layer.draw) {
        flush();
        m_backend->endLayer();
        m_inLayer = false;
        m_transform = layer.savedTransform;
        m_tint = layer.savedTint;
        m_clip = layer.savedClip;
    }
    m_backend->blit(layer.image, nullptr, layer.dest, 0, false, false, Color::white());
    layer.active = false;
}

// ---- text ----

Draw::TextImages Draw::rasterise(std::string_view text, const TextStyle& style, Color color) {
    TextImages out;
    float ppu = pixelsPerUnit();
    float exact = style.size * ppu;
    if (text.empty() || exact < 1.0f) return out;
    int raster = rasterSize(exact);
    float k = exact / float(raster); // output pixels per image pixel
    // Opacity goes into the image too, in steps of 1/64: a translucent copy of an image that has
    // its own alpha takes SDL's slow path, several times the cost of rendering the text anew.
    auto argb = [this](Color c) {
        Color t = tinted(c);
        uint32_t a = uint32_t(std::lround(clamp01(t.a) * 64.0f)) * 255 / 64;
        return a << 24 | uint32_t(toByte(t.r)) << 16 | uint32_t(toByte(t.g)) << 8 | toByte(t.b);
    };
    TextRequest req;
    req.text = text;
    req.pixelSize = raster;
    req.bold = style.bold;
    req.align = style.align;
    req.wrapWidth = style.wrapWidth > 0 ? std::max(1, int(style.wrapWidth * ppu / k)) : 0;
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
    TextImages img = rasterise(text, style, Color::white());
    if (!img.image) return {};
    return img.glyphSize * img.toLocal;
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

} // namespace sd
