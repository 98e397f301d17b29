/*
 * Turns shapes given in local units into rectangle fills and rasterised outlines in output pixels.
 * A shape's colour is tinted first; then it goes out as plain rectangles where the transform is
 * axis-aligned and the shape allows it, or is traced into m_path, which fillPaths hands to the
 * rasteriser with the current clip. Triangles waiting in m_vertices are flushed ahead of both, so
 * things land in the order they were asked for. m_path and m_path2 are scratch space shared by the
 * shapes, so a path has to be filled before the next one is begun.
 */
#include "engine/render/draw.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

// Clamped before scaling, so colours past 1 saturate instead of wrapping; 0.5 gives 127.5, which
// rounds to 128.
uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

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
    // Full-width strips above and below the hole, then side strips only as tall as the overlap, so
    // no pixel is covered twice and translucent colours stay even. A 10 x 10 box at 0 with a 2 x 2
    // hole at (4, 4) gives two 10 x 4 strips and two 4 x 2 ones. A hole over the whole box gives 0
    // pieces.
    int n = 0;
    float top = std::max(a.y, hole->y), bottom = std::min(ay1, hy1);
    if (hole->y > a.y) out[n++] = {a.x, a.y, a.w, hole->y - a.y};
    if (hy1 < ay1) out[n++] = {a.x, hy1, a.w, ay1 - hy1};
    if (hole->x > a.x) out[n++] = {a.x, top, hole->x - a.x, bottom - top};
    if (hx1 < ax1) out[n++] = {hx1, top, ax1 - hx1, bottom - top};
    return n;
}

} // namespace

// The clip starts as the whole output. The back end is held by pointer and must outlive this
// object, since the destructor may still send it triangles.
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
    // Triangles already batched belong to the old clip, so they must leave before it changes.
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
    // Half a segment per pixel of radius on top of 12, up to 128 for a full turn: radius 40 gives
    // 32, and a 90 degree sweep of it 8. At least 2 keeps a thin slice from collapsing to a single
    // chord.
    int full = std::clamp(int(outputRadius * 0.5f) + 12, 12, 128);
    return std::max(2, int(std::ceil(float(full) * std::fabs(sweepDegrees) / 360.0f)));
}

void Draw::fillPaths(Color color, bool second) {
    // Expects points already in output pixels and a colour already tinted. Fewer than three points
    // enclose nothing and are dropped, as is a second contour that short.
    if (color.a <= 0 || m_path.size() < 3) return;
    flush();
    m_raster.begin();
    m_raster.addContour(m_path.data(), int(m_path.size()));
    if (second && m_path2.size() >= 3) m_raster.addContour(m_path2.data(), int(m_path2.size()));
    m_raster.fill(*m_backend, color, m_clip);
}

bool Draw::outputBox(Vec2 centre, Vec2 size, RectF& out) const {
    // On false, `out` is left untouched and the caller must draw the shape another way. Otherwise
    // the edges, not the size, are rounded, so pieces cut from the box meet on whole pixels; min
    // and max put the corners in order when the transform flips an axis.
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
    // The fast way past the rasteriser. Edges are not rounded here, unlike in outputBox, and the
    // flush keeps earlier triangles underneath.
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
    // n segments need n + 1 points, so the loop runs through i = n to reach the far straight side.
    int n = segmentsFor(radius, 90);
    for (int i = 0; i <= n; ++i) {
        float a = (startDegrees + 90.0f * float(i) / float(n)) * kDegToRad;
        m_path.push_back(centre + Vec2{std::cos(a), std::sin(a)} * radius);
    }
    fillPaths(color);
}

// An axis-aligned rounded rectangle as plain fills plus four small corners.
void Draw::roundedBody(const RectF& box, float radius, Color c, const RectF* hole) {
    // A whole radius no larger than half the shorter side keeps the bands on whole pixels and
    // stops them overlapping. A 100 x 41 box asked for radius 30 gets floor(20.5) = 20.
    float r = std::clamp(std::round(radius), 0.0f, std::floor(std::min(box.w, box.h) * 0.5f));
    float x0 = box.x, y0 = box.y, x1 = box.x + box.w, y1 = box.y + box.h;
    flush();
    RectF pieces[4];
    // The middle band takes the full height and the side bands stop short by r at both ends,
    // leaving four r x r squares for the corners. The hole is cut from these bands only; the
    // corner discs are drawn in full.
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
    // Points are in output pixels and run from the top right corner clockwise on screen. Under
    // half a pixel of radius n is 0, so each corner gives a single point, and the max(n, 1) below
    // avoids dividing by zero.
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
        // The untinted colour is passed on because rect tints it itself; handing over a tinted one
        // would apply the tint twice.
        rect(centre, size, color);
        return;
    }
    Color c = tinted(color);
    if (c.a <= 0) return;
    RectF box;
    if (outputBox(centre, size, box)) {
        // With unequal scales the smaller one sets the radius, so corners stay round: scales 2 and
        // 3 turn a radius of 10 into 20 pixels.
        roundedBody(box, r * std::min(std::fabs(m_transform.a), std::fabs(m_transform.d)), c, nullptr);
        return;
    }
    int n = segmentsFor(r * pixelsPerUnit(), 90);
    m_path.clear();
    const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
    // Each corner's arc starts a quarter turn after the last, in the same order as `corners`, so
    // the straight sides appear as the joins between arcs.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            float a = (90.0f * float(k) + 90.0f * float(i) / float(n)) * kDegToRad;
            m_path.push_back(m_transform.apply(centre + corners[k] + Vec2{std::cos(a) * r, std::sin(a) * r}));
        }
    fillPaths(c);
}

void Draw::ellipsePoints(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees) {
    // Appends to `out` without clearing it, so a caller can put a centre point first. The larger
    // radius picks the segment count, enough for the flatter axis too.
    float outputRadius = std::max(std::fabs(radii.x), std::fabs(radii.y)) * pixelsPerUnit();
    int n = segmentsFor(outputRadius, sweepDegrees);
    bool full = std::fabs(sweepDegrees) >= 360.0f;
    // A full turn leaves out the last point, which would repeat the first; a partial sweep needs
    // both its ends.
    int last = full ? n - 1 : n;
    for (int i = 0; i <= last; ++i) {
        float a = (startDegrees + sweepDegrees * float(i) / float(n)) * kDegToRad;
        out.push_back(m_transform.apply(centre + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y}));
    }
}

// Whether a box (local centre and half extents, or output ones) lies so far outside the clip that
// the rasteriser would give it no rows. Specks, fish and foam beside the view are most of a play's
// ellipses, and their outlines' sines and cosines cost more than the test.
bool Draw::outsideClip(Vec2 centre, Vec2 radii, bool output) const {
    // The absolute matrix terms give the half extents of the upright box around the transformed
    // one: radii of 10 and 10 turned by 45 degrees reach about 14.1 each way. With `output` set,
    // both arguments are already in pixels and skip the transform.
    const Affine& t = m_transform;
    Vec2 o = output ? centre : t.apply(centre);
    float ex = output ? radii.x : std::fabs(t.a) * radii.x + std::fabs(t.c) * radii.y;
    float ey = output ? radii.y : std::fabs(t.b) * radii.x + std::fabs(t.d) * radii.y;
    constexpr float kMargin = 2; // past the rasteriser's own pixel of slack
    return o.x + ex < m_clip.x - kMargin || o.x - ex > m_clip.x + m_clip.w + kMargin || o.y + ey < m_clip.y - kMargin ||
           o.y - ey > m_clip.y + m_clip.h + kMargin;
}

void Draw::circle(Vec2 centre, float radius, Color color) { ellipse(centre, {radius, radius}, color); }

void Draw::ellipse(Vec2 centre, Vec2 radii, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0 || outsideClip(centre, radii)) return;
    m_path.clear();
    ellipsePoints(m_path, centre, radii, 0, 360);
    fillPaths(c);
}

void Draw::pie(Vec2 centre, float radius, float startDegrees, float sweepDegrees, Color color) {
    pie(centre, {radius, radius}, startDegrees, sweepDegrees, color);
}

void Draw::pie(Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees, Color color) {
    // A full turn goes to ellipse, since the centre point of a pie would add a needless spoke from
    // the rim. Sweeps may be negative, hence the absolute value.
    if (std::fabs(sweepDegrees) >= 360.0f) {
        ellipse(centre, radii, color);
        return;
    }
    Color c = tinted(color);
    if (c.a <= 0 || radii.x <= 0 || radii.y <= 0 || std::fabs(sweepDegrees) < 0.01f || outsideClip(centre, radii)) return;
    m_path.clear();
    m_path.push_back(m_transform.apply(centre));
    ellipsePoints(m_path, centre, radii, startDegrees, sweepDegrees);
    fillPaths(c);
}

void Draw::ring(Vec2 centre, float outerRadius, float innerRadius, Color color) {
    arc(centre, outerRadius, innerRadius, 0, 360, color);
}

void Draw::arc(Vec2 centre, float outerRadius, float innerRadius, float startDegrees, float sweepDegrees, Color color) {
    Color c = tinted(color);
    if (c.a <= 0 || outerRadius <= 0 || std::fabs(sweepDegrees) < 0.01f || outsideClip(centre, {outerRadius, outerRadius}))
        return;
    // An inner radius of zero or less becomes a pie. The limit at the outer radius keeps the two
    // edges from changing places.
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
    // The inner arc is joined on backwards, so the outline goes out along the outer edge and
    // returns along the inner one. In the same direction, its two closing sides would cross the
    // band.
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
    // Upright and level lines become a rectangle and skip the rasteriser. This covers only
    // axis-aligned transforms, where such a line stays upright or level in the output.
    if (m_transform.axisAligned() && (std::fabs(d.x) < 1e-6f || std::fabs(d.y) < 1e-6f)) {
        Vec2 size = std::fabs(d.x) < 1e-6f ? Vec2{width, std::fabs(d.y)} : Vec2{std::fabs(d.x), width};
        rect((from + to) * 0.5f, size, color);
        return;
    }
    // Dashes and crests run far past the view: those beside it are dropped before their outline.
    const Affine& t = m_transform;
    const float hw = width * 0.5f;
    Vec2 a = t.apply(from), b = t.apply(to);
    // The line's half width carried through the transform, added to the box around both ends so
    // that a thick line whose axis is just outside the clip is still drawn.
    Vec2 pad{hw * (std::fabs(t.a) + std::fabs(t.c)), hw * (std::fabs(t.b) + std::fabs(t.d))};
    if (outsideClip((a + b) * 0.5f, Vec2{std::fabs(b.x - a.x), std::fabs(b.y - a.y)} * 0.5f + pad, true)) return;
    // The direction turned by 90 degrees and scaled to half the width: for d = (3, 4) and width 2,
    // n is (-0.8, 0.6).
    Vec2 n = Vec2{-d.y / len, d.x / len} * hw;
    polygon({from + n, to + n, to - n, from - n}, color);
}

void Draw::dashedLine(Vec2 from, Vec2 to, float width, float dash, float gap, Color color) {
    Vec2 d = to - from;
    float len = d.length();
    if (len < 1e-6f || dash <= 0) return;
    Vec2 dir = d / len;
    // The last dash is cut at the end of the line: length 10 with dash 3 and gap 1 draws 0 to 3, 4
    // to 7 and 8 to 10.
    for (float s = 0; s < len; s += dash + gap) line(from + dir * s, from + dir * std::min(s + dash, len), width, color);
}

// A soft shadow in nine parts: the inside as fills (minus what will cover it), the four sides as
// a few fills each fading outward, and the four corners as small cached images drawn once with a
// fine falloff.
void Draw::softShadow(Vec2 centre, Vec2 size, float radius, float blur, Color color, const RectF* covered) {
    Color c = tinted(color);
    if (c.a <= 0) return;
    float ppu = pixelsPerUnit();
    // The solid part loses half the blur on each side and the fade then reaches a full blur
    // outward, so the shadow ends half a blur past the shape: size 100 with blur 20 is solid over
    // 80 and ends at 120. A blur as large as either side draws nothing.
    Vec2 inner{std::fabs(size.x) - blur, std::fabs(size.y) - blur};
    if (inner.x <= 0 || inner.y <= 0) return;
    RectF box;
    if (!outputBox(centre, inner, box)) {
        // The nine parts need upright edges, so under a turned transform one rounded rectangle at
        // half alpha stands in, without any fade.
        roundedRect(centre, size, radius, color.withAlpha(color.a * 0.5f));
        return;
    }
    float rp = std::clamp(std::round(std::max(0.0f, radius - blur * 0.5f) * ppu), 0.0f, std::floor(std::min(box.w, box.h) * 0.5f));
    float bp = std::max(1.0f, std::round(blur * ppu));
    RectF hole;
    // `covered` is in local units and starts at a corner, while outputBox wants a centre, hence
    // the half sizes added.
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
        // Both ends are rounded from the same formula, so each strip starts exactly where the last
        // one ended. With a blur of 16 and 6 steps the edges are 0, 3, 5, 8, 11, 13 and 16; a
        // small blur can round a strip to nothing, and it is skipped.
        float d0 = std::round(bp * float(i) / float(steps)), d1 = std::round(bp * float(i + 1) / float(steps));
        if (d1 <= d0) continue;
        // Alpha is taken at the middle of the step: of 6 steps the first has about 0.92 of the
        // colour's alpha and the last about 0.08.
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
        // The signs of the corner's middle direction tell which way it faces: k = 0 looks along
        // 315 degrees, right and up, so its pivot is the image's bottom left.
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
            // The corner positions are already output pixels, so the shape's own transform must be
            // set aside here or it would be applied a second time.
            m_transform = Affine::translate(at);
            shadowCorner(pivot, rp, bp, start, steps, c);
            m_transform = saved;
            continue;
        }
        if (redraw) {
            RectF savedClip = m_clip;
            m_backend->beginLayer(img);
            // Inside the layer, coordinates start at the image's own corner, and fillPaths passes
            // m_clip to the rasteriser, so the clip has to be the image's bounds until the layer
            // ends. Clip and transform are both put back for the next corner.
            m_clip = {0, 0, float(side), float(side)};
            Affine saved = m_transform;
            m_transform = {};
            shadowCorner(pivot, rp, bp, start, std::max(steps * 2, 8), c);
            m_transform = saved;
            m_backend->endLayer();
            m_clip = savedClip;
        }
        // White, because the shadow's colour and alpha went into the image when it was drawn.
        m_backend->blit(img, nullptr, {at.x, at.y, float(side), float(side)}, 0, false, false, Color::white());
    }
}

// One corner of a soft shadow in output pixels (through the current transform's offset): a
// quarter disc and `rings` quarter rings fading out over `blur`.
void Draw::shadowCorner(Vec2 pivot, float radius, float blur, float start, int rings, Color c) {
    Vec2 o{m_transform.tx, m_transform.ty};
    quarterDisc(pivot + o, radius, start, c);
    for (int i = 0; i < rings; ++i) {
        // Each ring starts at the radius where the one before ended: radius 8, blur 16 and 8 rings
        // give 8 to 10, 10 to 12 and so on up to 24.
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
        // Both arcs use the same angles, so the reversed inner one closes the ring along the
        // corner's two straight sides, where the side strips begin.
        m_path.insert(m_path.end(), m_path2.rbegin(), m_path2.rend());
        fillPaths(c.withAlpha(c.a * (1.0f - (float(i) + 0.5f) / float(rings))));
    }
}

} // namespace sd
