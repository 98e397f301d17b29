#pragma once
// CloudField: the clouds of one cloud panel, scattered once from the layer's seed and the panel's
// index: evenly spaced in altitude with jitter and thinner toward space, each inside the panel's
// width. Drawn centred on the panel, it draws only the clouds inside the view (a panel is tall,
// and most of it is off screen at any time), each copied from an image of it made once.
#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/snapped_art.hpp"

#include <cstdint>
#include <vector>

struct CloudField {
    struct Cloud {
        sd::Vec2 at, size;
        uint32_t shape;
        sd::Vec2 lo, hi; // what it covers, from its centre
        uint64_t key;    // its look, for its image
    };
    std::vector<Cloud> clouds;
    sd::Color tint;

    // `count` clouds of about `cloudSize` (0.7 to 1.3 of it) over an `area` centred on the panel.
    static CloudField scatter(uint32_t seed, int panelIndex, int count, sd::Vec2 area, sd::Vec2 cloudSize,
                              sd::Color tint);
    void draw(sd::Draw& d) const;

private:
    mutable sd::SnappedArt m_images;
};
