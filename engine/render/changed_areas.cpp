#include "engine/render/changed_areas.hpp"

#include "engine/core/key_mix.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sd {

namespace {
// Past this share of the view, one whole frame costs less than the areas' overlapping passes.
constexpr long kMostOfView = 75; // per cent

// Areas start on a grid: a slow mover's area then stays the same for many frames, and the shapes
// drawn again in it keep their spans from the frame before (the rasteriser keeps them per clip).
constexpr int kGrid = 16;

long area(const PixelRect& r) { return long(r.w) * long(r.h); }

PixelRect onGrid(const PixelRect& r) {
    auto down = [](int v) { return v >= 0 ? v / kGrid * kGrid : -((-v + kGrid - 1) / kGrid) * kGrid; };
    int x0 = down(r.x), y0 = down(r.y), x1 = -down(-(r.x + r.w)), y1 = -down(-(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool within(PixelRect& r, const PixelRect& bounds) {
    int x0 = std::max(r.x, bounds.x), y0 = std::max(r.y, bounds.y);
    int x1 = std::min(r.x + r.w, bounds.x + bounds.w), y1 = std::min(r.y + r.h, bounds.y + bounds.h);
    r = {x0, y0, x1 - x0, y1 - y0};
    return r.w > 0 && r.h > 0;
}
} // namespace

uint64_t lookMix(uint64_t h, uint64_t v) { return keyMix(h, v); }

uint64_t lookMix(uint64_t h, float v) { return keyMix(h, v); }

uint64_t lookMix(uint64_t h, const Affine& a) {
    for (float v : {a.a, a.b, a.c, a.d, a.tx, a.ty}) h = lookMix(h, v);
    return h;
}

uint64_t lookMix(uint64_t h, Color c) {
    for (float v : {c.r, c.g, c.b, c.a}) h = lookMix(h, v);
    return h;
}

PixelRect lookBox(const Affine& t, Vec2 min, Vec2 max, int margin) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (Vec2 p : {min, Vec2{max.x, min.y}, max, Vec2{min.x, max.y}}) {
        Vec2 o = t.apply(p);
        x0 = std::min(x0, o.x);
        y0 = std::min(y0, o.y);
        x1 = std::max(x1, o.x);
        y1 = std::max(y1, o.y);
    }
    // Far off the output: kept within int range, the clip to the view does the rest.
    auto px = [](float v) { return std::clamp(v, -1e8f, 1e8f); };
    int ix0 = int(std::floor(px(x0))) - margin, iy0 = int(std::floor(px(y0))) - margin;
    int ix1 = int(std::ceil(px(x1))) + margin, iy1 = int(std::ceil(px(y1))) + margin;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void ChangedAreas::begin(uint64_t frameKey) {
    std::swap(m_now, m_past);
    m_now.clear();
    m_havePast = m_valid;
    m_valid = false;
    m_pastFrameKey = m_frameKey;
    m_frameKey = frameKey;
    m_unknown = false;
}

// Merged until no area cuts a look that must stay whole and no two overlap. Two that overlap
// become one where that draws no more pixels than both (`thrifty`), or always (not `thrifty`);
// every merge removes an area or grows one within the view, so this ends.
void ChangedAreas::merge(const PixelRect& viewport, std::vector<PixelRect>& areas, bool thrifty) const {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < areas.size() && !merged; ++i) {
            for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
                if (!overlaps(areas[i], areas[j])) continue;
                PixelRect both = unite(areas[i], areas[j]);
                if (thrifty && area(both) > area(areas[i]) + area(areas[j])) continue;
                areas[i] = both;
                areas.erase(areas.begin() + long(j));
                merged = true;
            }
            for (const Look& l : m_now) {
                if (merged) break;
                PixelRect box = l.box;
                if (!l.whole || !within(box, viewport) || !overlaps(areas[i], box)) continue;
                PixelRect grown = unite(areas[i], box);
                if (std::memcmp(&grown, &areas[i], sizeof grown) != 0) {
                    areas[i] = grown;
                    merged = true;
                }
            }
        }
    }
}

// The areas left overlapping by a thrifty merge, made disjoint: each loses what those before it
// hold, in up to four pieces. False where a piece would cut a whole look (the pieces of one area
// may meet across it).
bool ChangedAreas::separate(const PixelRect& viewport, std::vector<PixelRect>& areas) {
    m_pieces.clear();
    for (const PixelRect& r : areas) {
        size_t first = m_pieces.size();
        m_pieces.push_back(r);
        for (size_t k = 0; k < first; ++k) {
            const PixelRect o = m_pieces[k];
            for (size_t n = first; n < m_pieces.size();) {
                PixelRect p = m_pieces[n];
                if (!overlaps(p, o)) {
                    ++n;
                    continue;
                }
                m_pieces.erase(m_pieces.begin() + long(n));
                int top = std::max(p.y, o.y), bottom = std::min(p.y + p.h, o.y + o.h);
                const PixelRect cut[4] = {{p.x, p.y, p.w, top - p.y},
                                          {p.x, bottom, p.w, p.y + p.h - bottom},
                                          {p.x, top, o.x - p.x, bottom - top},
                                          {o.x + o.w, top, p.x + p.w - o.x - o.w, bottom - top}};
                for (const PixelRect& c : cut)
                    if (c.w > 0 && c.h > 0) m_pieces.insert(m_pieces.begin() + long(n++), c);
            }
        }
    }
    for (const Look& l : m_now) {
        PixelRect box = l.box;
        if (!l.whole || !within(box, viewport)) continue;
        for (const PixelRect& p : m_pieces)
            if (overlaps(p, box) && !(box.x >= p.x && box.y >= p.y && box.x + box.w <= p.x + p.w && box.y + box.h <= p.y + p.h))
                return false;
    }
    areas.swap(m_pieces);
    return true;
}

bool ChangedAreas::compare(const PixelRect& viewport, std::vector<PixelRect>& areas) {
    areas.clear();
    bool whole = m_unknown || !m_havePast || m_frameKey != m_pastFrameKey || m_now.size() != m_past.size();
    for (size_t i = 0; !whole && i < m_now.size(); ++i) {
        const Look &now = m_now[i], &past = m_past[i];
        if (now.who != past.who) {
            whole = true;
            break;
        }
        const bool sameBox = std::memcmp(&now.box, &past.box, sizeof now.box) == 0;
        if (now.key != 0 && now.key == past.key && sameBox) continue;
        // Changing every frame in place: only the part that changes.
        const bool inPlace = sameBox && now.key == 0 && past.key == 0 && now.changes.w > 0 && past.changes.w > 0;
        for (PixelRect r : {inPlace ? past.changes : past.box, inPlace ? now.changes : now.box})
            if (r = onGrid(r); within(r, viewport)) areas.push_back(r);
    }
    // Overlapping areas joined into one would draw again what lies between them (a wide band and
    // a tall mover beside it); kept apart where that saves pixels.
    if (!whole) {
        m_raw = areas;
        merge(viewport, areas, true);
        // The widest stay whole and the others lose what they cross: a band across the view is
        // then drawn in one pass rather than in pieces beside each mover over it.
        std::stable_sort(areas.begin(), areas.end(), [](const PixelRect& x, const PixelRect& y) { return x.w > y.w; });
        if (!separate(viewport, areas)) {
            areas.swap(m_raw);
            merge(viewport, areas, false);
        }
    }
    if (!whole) {
        long changed = 0;
        for (const PixelRect& r : areas) changed += area(r);
        whole = changed * 100 > area(viewport) * kMostOfView;
    }
    if (whole) areas.clear();
    // A frame with something no look describes cannot tell the next one what is on screen.
    m_valid = !m_unknown;
    return !whole;
}

} // namespace sd
