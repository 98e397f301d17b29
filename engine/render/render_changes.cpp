// The render system's redraw of changes only: the looks of the frame, and the changed areas drawn
// in order, each clipped to itself.
#include "engine/render/camera.hpp"
#include "engine/render/changed_areas.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_layer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sd {

namespace {
// Soft edges reach a pixel past a shape's outline; rounding another.
constexpr int kWorldMargin = 3;
// m_areaAbove: an area with no piece above a cover paired to it, or the piece drawn with the one below.
constexpr size_t kAlone = ~size_t(0), kDrawnBelow = kAlone - 1;
} // namespace

// Where a renderer paints whole rows of the view opaquely, nothing drawn before it shows: an area
// is cut at the rows of the last such renderer over it, and the part under it starts there.
void RenderSystem::splitUnderCover(const Affine& world) {
    RectF vp{m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h};
    m_areaFrom.assign(m_areas.size(), 0);
    for (size_t n = 0; n < m_areas.size(); ++n) {
        for (size_t i = m_renderers.size(); i-- > 0;) {
            float topF = 0, bottomF = 0;
            if (!m_renderers[i]->opaqueRows(world, vp, topF, bottomF)) continue;
            PixelRect a = m_areas[n];
            int top = std::max(int(topF), a.y), bottom = std::min(int(bottomF), a.y + a.h);
            if (bottom <= top) continue;
            // The rows above and below the cover are areas of their own, looked at in turn.
            if (bottom < a.y + a.h) {
                m_areas.push_back({a.x, bottom, a.w, a.y + a.h - bottom});
                m_areaFrom.push_back(0);
            }
            if (top > a.y) {
                m_areas.push_back({a.x, a.y, a.w, top - a.y});
                m_areaFrom.push_back(0);
            }
            m_areas[n] = {a.x, top, a.w, bottom - top};
            m_areaFrom[n] = i;
            break;
        }
    }
}

// A piece cut off above a cover (an area across the sea's top row) is drawn with the piece
// under it: the renderers from the cover's on are drawn once over both, not once in each, and
// shapes crossing the cut (the waves) go through the rasteriser once.
void RenderSystem::pairAcrossCovers() {
    m_areaAbove.assign(m_areas.size(), kAlone);
    for (size_t n = 0; n < m_areas.size(); ++n) {
        if (m_areaFrom[n] == 0) continue;
        const PixelRect& a = m_areas[n];
        for (size_t m = 0; m < m_areas.size(); ++m) {
            const PixelRect& u = m_areas[m];
            if (m_areaFrom[m] != 0 || m_areaAbove[m] != kAlone || u.x != a.x || u.w != a.w || u.y + u.h != a.y) continue;
            m_areaAbove[n] = m;
            m_areaAbove[m] = kDrawnBelow;
            break;
        }
    }
}

// Renderers [first, last) over an area, clipped to it, the background first where asked. Those
// under the first one that may have changed over the area draw what they drew last frame: their
// pixels are kept and put back while they stay so (the sky and the sun under the waves' crest).
void RenderSystem::drawArea(const PixelRect& a, size_t first, size_t last, bool background, const Affine& world,
                            Color backgroundColor) {
    const std::vector<Look>& looks = m_changes->looks();
    m_draw->setClip({float(a.x), float(a.y), float(a.w), float(a.h)});
    auto draw = [&](size_t i) {
        if (!overlaps(looks[i].box, a)) return;
        m_draw->setTransform(world);
        m_draw->setTint(Color::white());
        m_renderers[i]->drawWorld(*m_draw);
    };
    size_t end = first, still = 0;
    for (; end < last; ++end) {
        const bool over = overlaps(looks[end].box, a);
        if (m_changes->changed(end) && (over || overlaps(m_changes->past(end).box, a))) break;
        still += over;
    }
    // A single still renderer (a gradient) is about as quick to draw as to copy; what is kept
    // stays within a quarter of the view.
    constexpr size_t kWorthKeeping = 2;
    KeptUnder* kept = nullptr;
    if (still >= kWorthKeeping) {
        for (KeptUnder& k : m_kept)
            if (std::memcmp(&k.area, &a, sizeof a) == 0 && k.first == first && k.end == end && k.background == background) {
                kept = &k;
                break;
            }
        if (kept && kept->frame + 1 == m_frames) {
            m_draw->flush();
            if (m_backend->putPixels(a, kept->pixels)) {
                kept->frame = m_frames;
                for (size_t i = end; i < last; ++i) draw(i);
                return;
            }
        }
    }
    if (background) drawBackground(world, backgroundColor);
    for (size_t i = first; i < end; ++i) draw(i);
    size_t keptPixels = size_t(a.w) * size_t(a.h);
    for (const KeptUnder& k : m_kept)
        if (&k != kept) keptPixels += k.pixels.size();
    if (still >= kWorthKeeping && keptPixels * 4 <= size_t(m_viewport.w * m_viewport.h)) {
        if (!kept) kept = &m_kept.emplace_back();
        *kept = {a, first, end, background, 0, std::move(kept->pixels)};
        m_draw->flush();
        if (m_backend->keepPixels(a, kept->pixels)) kept->frame = m_frames;
    }
    for (size_t i = end; i < last; ++i) draw(i);
}

bool RenderSystem::drawChanges(const Camera& cam) {
    if (!m_changes) m_changes = std::make_unique<ChangedAreas>();
    ChangedAreas& changes = *m_changes;
    Affine world = cam.worldToOutput(m_viewport);
    uint64_t frameKey = lookMix(lookMix(lookMix(0, m_viewport.outputWidth), m_viewport.outputHeight), world);
    frameKey = lookMix(frameKey, cam.backgroundColor());
    frameKey = lookMix(frameKey, m_letterbox);
    for (const Color& c : cam.letterbox()) frameKey = lookMix(frameKey, c);
    changes.begin(frameKey);
    // The view turned: world boxes taken upright would not hold what they draw.
    if (!world.axisAligned()) changes.markUnknown();
    for (Renderer* r : m_renderers) {
        WorldBounds b;
        if (!r->lookBounds(b)) {
            changes.markUnknown();
            break;
        }
        uint64_t key = r->lookKey();
        PixelRect box;
        if (key != 0 && r->snapsToPixels()) {
            // Moved by a fraction of a pixel it shows the same pixels: keyed and boxed by the
            // whole pixel its origin lands on.
            Affine placed = world * r->worldAffine();
            const Vec2 at{std::floor(placed.tx + 0.5f), std::floor(placed.ty + 0.5f)};
            const Vec2 shift{at.x - placed.tx, at.y - placed.ty};
            placed.tx = at.x;
            placed.ty = at.y;
            key = lookMix(lookMix(key, placed), uint64_t(r->sortingOrder()));
            box = lookBox(Affine::translate(shift) * world, b.min, b.max, kWorldMargin);
        } else {
            if (key != 0) key = lookMix(lookMix(key, r->worldAffine()), uint64_t(r->sortingOrder()));
            box = lookBox(world, b.min, b.max, kWorldMargin);
        }
        PixelRect changing{};
        WorldBounds c;
        if (key == 0 && r->changeBounds(c)) changing = lookBox(world, c.min, c.max, kWorldMargin);
        changes.add({r, key, box, !r->clipSafe(), changing});
    }
    m_screenFirst.clear();
    for (ScreenLayer* s : m_screens) {
        m_screenFirst.push_back(changes.looks().size());
        m_draw->setTransform(m_viewport.canvasToOutputAffine());
        m_draw->setTint(Color::white());
        if (!s->addLooks(*m_draw, m_viewport, changes)) changes.markUnknown();
    }
    const PixelRect view{int(std::lround(m_viewport.x)), int(std::lround(m_viewport.y)), int(std::lround(m_viewport.w)),
                         int(std::lround(m_viewport.h))};
    // The view on whole pixels is what a whole frame draws into; otherwise this cannot match it.
    if (float(view.x) != m_viewport.x || float(view.y) != m_viewport.y || float(view.w) != m_viewport.w ||
        float(view.h) != m_viewport.h)
        changes.markUnknown();
    if (!changes.compare(view, m_areas)) return false;

    splitUnderCover(world);
    pairAcrossCovers();
    const std::vector<Look>& looks = changes.looks();
    for (size_t n = 0; n < m_areas.size(); ++n) {
        if (m_areaAbove[n] == kDrawnBelow) continue;
        PixelRect a = m_areas[n];
        size_t from = m_areaFrom[n];
        if (m_areaAbove[n] != kAlone) {
            // What shows above the cover only, clipped to the piece above; the rest over both.
            const PixelRect& u = m_areas[m_areaAbove[n]];
            drawArea(u, 0, from, true, world, cam.backgroundColor());
            a = {a.x, u.y, a.w, a.h + u.h};
        }
        drawArea(a, from, m_renderers.size(), from == 0, world, cam.backgroundColor());
        for (size_t k = 0; k < m_screens.size(); ++k) {
            // A layer draws only what its looks overlapping the area hold; with none, its walk
            // (a canvas's whole tree) would draw nothing.
            const size_t end = k + 1 < m_screens.size() ? m_screenFirst[k + 1] : looks.size();
            if (std::none_of(looks.begin() + long(m_screenFirst[k]), looks.begin() + long(end),
                             [&a](const Look& l) { return overlaps(l.box, a); }))
                continue;
            m_draw->setTransform(m_viewport.canvasToOutputAffine());
            m_draw->setTint(Color::white());
            m_screens[k]->drawScreenPart(*m_draw, m_viewport, looks.data() + m_screenFirst[k], a);
        }
    }
    m_draw->setClip({m_viewport.x, m_viewport.y, m_viewport.w, m_viewport.h});
    std::erase_if(m_kept, [this](const KeptUnder& k) { return k.frame != m_frames; });
    m_drawn = int(m_renderers.size());
    m_changedAreas = int(m_areas.size());
    return true;
}

} // namespace sd
