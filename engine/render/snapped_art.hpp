#pragma once
// SnappedArt: art that moves without changing (clouds drifting, scrolling by), copied each frame
// from a snapped cached layer (Draw::beginSnappedLayer) instead of drawn shape by shape. While the
// output's scale or rotation changes from one frame to the next (a zoom), the art is drawn
// directly: an image made for each step of a zoom would be copied once and then held for seconds.
#include "engine/render/draw.hpp"

#include <cstdint>

namespace sd {

class SnappedArt {
public:
    // Draws `art(draw)` (in the local frame, inside the box centre +- size / 2) once into an image
    // kept under `key`, which must name everything the art shows besides the transform and tint.
    template <class Art>
    void draw(Draw& draw, uint64_t key, Vec2 centre, Vec2 size, Art&& art) {
        if (!steady(draw)) {
            art(draw);
            return;
        }
        Draw::CachedLayer layer = draw.beginSnappedLayer(key, centre, size);
        if (layer.draw) art(draw);
        draw.endCachedLayer(layer);
    }

    // False in a frame whose scale and rotation differ from those of the frame before.
    bool steady(const Draw& draw);

private:
    int32_t m_linear[4] = {};
    long m_since = -1; // the frame the scale and rotation were first seen
};

} // namespace sd
