/*
 * Scatters clouds from a repeatable number sequence, then draws those whose box touches the
 * visible area. Scattering fixes each cloud's place, size, box and look key, so drawing only tests
 * the box and asks for the image under that key.
 */
#include "gameplay/world/cloud_field.hpp"

#include "art/world_art.hpp"
#include "engine/core/key_mix.hpp"

#include <algorithm>
#include <cstring>

namespace {

uint32_t mix(uint32_t a, uint32_t b) { return (a * 2654435761u) ^ (b * 40503u + 0x9E3779B9u); }

float hash01(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
}

// Position is left out: the key covers what shapes the picture, so clouds that differ only in
// place have the same key.
uint64_t lookKey(sd::Vec2 size, uint32_t shape, sd::Color tint) {
    uint64_t h = 0x636C6F7564ull;
    for (float v : {size.x, size.y, tint.r, tint.g, tint.b, tint.a}) h = sd::keyMix(h, v);
    return sd::keyMix(h, uint64_t(shape));
}

} // namespace

CloudField CloudField::scatter(uint32_t seed, int panelIndex, int count, sd::Vec2 area, sd::Vec2 cloudSize,
                               sd::Color tint) {
    CloudField field;
    field.tint = tint;
    uint32_t s = mix(seed, uint32_t(panelIndex));
    for (int i = 0; i < count; ++i) {
        float u = (float(i) + hash01(s)) / float(count);
        // Squaring u widens the gaps upward: with an area 100 high and 4 clouds, the slices start
        // at -50, -43.75, -25 and 6.25.
        float y = area.y * u * u - area.y * 0.5f;
        float cx = (hash01(s) - 0.5f) * (area.x - cloudSize.x);
        float scale = 0.7f + 0.6f * hash01(s);
        sd::Vec2 size = cloudSize * scale;
        worldart::ArtBox box = worldart::cloudBounds(size, s);
        field.clouds.push_back({{cx, y}, size, s, box.min, box.max, lookKey(size, s, tint)});
    }
    return field;
}

void CloudField::draw(sd::Draw& d) const {
    sd::Affine toLocal = d.transform().inverse();
    const sd::RectF& c = d.clip();
    sd::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    // All four corners are needed, since under a rotation any of them can hold an extreme.
    for (sd::Vec2 corner : {sd::Vec2{c.x, c.y}, sd::Vec2{c.x + c.w, c.y}, sd::Vec2{c.x, c.y + c.h},
                            sd::Vec2{c.x + c.w, c.y + c.h}}) {
        sd::Vec2 p = toLocal.apply(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    for (const Cloud& cloud : clouds) {
        if (cloud.at.x + cloud.hi.x < lo.x || cloud.at.x + cloud.lo.x > hi.x || cloud.at.y + cloud.hi.y < lo.y ||
            cloud.at.y + cloud.lo.y > hi.y)
            continue;
        sd::Affine saved = d.transform();
        d.setTransform(saved * sd::Affine::translate(cloud.at));
        m_images.draw(d, cloud.key, (cloud.lo + cloud.hi) * 0.5f, cloud.hi - cloud.lo,
                      [&](sd::Draw& art) { worldart::drawCloud(art, cloud.size, cloud.shape, tint); });
        // Without this the next cloud would be placed relative to this one.
        d.setTransform(saved);
    }
}
