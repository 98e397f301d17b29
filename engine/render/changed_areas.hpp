#pragma once
// Redrawing only what changed. The back end keeps its frame between presents (nothing is
// cleared), so where nothing moved last frame's pixels are already right. Each frame the render
// system lists what it would draw, in order, as looks: an output box the thing may touch and a
// key of everything that decides its pixels (0: it may change every frame). Where the list keeps
// its order, the boxes of looks whose key or box changed (as they were and as they are) are the
// areas to draw again: there everything is drawn in order, clipped to the area, so the pixels
// match a whole frame's. A `whole` look is one a clip may not cut (a resampled copy of an image
// samples differently when clipped): an area that touches it grows to hold all of it.
#include "engine/render/affine.hpp"
#include "engine/render/render_backend.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace sd {

struct Look {
    const void* who = nullptr;
    uint64_t key = 0;
    PixelRect box;
    bool whole = false;
    // For a key of 0: the part of `box` whose pixels change while the box stays put (empty: all).
    PixelRect changes{};
};

// Folds a value's bits into a look key.
uint64_t lookMix(uint64_t h, float v);
uint64_t lookMix(uint64_t h, uint64_t v);
uint64_t lookMix(uint64_t h, const Affine& a);
uint64_t lookMix(uint64_t h, Color c);

// The whole pixels an axis-aligned local box can touch under `toOutput`, `margin` pixels more
// each way (soft edges reach past a shape's outline).
PixelRect lookBox(const Affine& toOutput, Vec2 min, Vec2 max, int margin);

bool overlaps(const PixelRect& a, const PixelRect& b);

class ChangedAreas {
public:
    // Starts the frame's list; `frameKey` holds what every look depends on (the output size, the
    // camera, the letterbox).
    void begin(uint64_t frameKey);
    void add(const Look& look) { m_now.push_back(look); }
    // Something was drawn that no look describes: this frame is drawn whole.
    void markUnknown() { m_unknown = true; }
    // Forget the last frame (it was not drawn, or the pixels were lost).
    void forget() { m_valid = false; }

    // After the list is complete: false when the frame is drawn whole (the first one, a changed
    // list or frame key, or changes over most of `viewport`); else the areas to draw again,
    // disjoint, possibly none. The next begin() keeps this list as the last frame's.
    bool compare(const PixelRect& viewport, std::vector<PixelRect>& areas);

    const std::vector<Look>& looks() const { return m_now; }
    // After compare() gave areas: whether look i may show other pixels than in the last frame.
    bool changed(size_t i) const {
        const Look &now = m_now[i], &past = m_past[i];
        return now.key == 0 || now.key != past.key || std::memcmp(&now.box, &past.box, sizeof now.box) != 0;
    }
    const Look& past(size_t i) const { return m_past[i]; }

private:
    void merge(const PixelRect& viewport, std::vector<PixelRect>& areas, bool thrifty) const;
    bool separate(const PixelRect& viewport, std::vector<PixelRect>& areas);

    std::vector<Look> m_now, m_past;
    std::vector<PixelRect> m_raw, m_pieces; // kept for their room
    uint64_t m_frameKey = 0, m_pastFrameKey = 0;
    bool m_unknown = false;
    bool m_havePast = false;
    bool m_valid = false; // m_now holds a frame drawn as it says
};

} // namespace sd
