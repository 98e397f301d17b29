#include "gameplay/world/cloud_field.hpp"

#include "art/world_art.hpp"

#include <algorithm>

namespace {

uint32_t mix(uint32_t a, uint32_t b) { return (a * 2654435761u) ^ (b * 40503u + 0x9E3779B9u); }

float hash01(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
}

} // namespace

CloudField CloudField::scatter(uint32_t seed, int panelIndex, int count, sd::Vec2 area, sd::Vec2 cloudSize,
                               sd::Color tint) {
    CloudField field;
    field.tint = tint;
    uint32_t s = mix(seed, uint32_t(panelIndex));
    for (int i = 0; i < count; ++i) {
        float u = (float(i) + hash01(s)) / float(count);
        float y = area.y * u * u - area.y * 0.5f;
        float cx = (hash01(s) - 0.5f) * (area.x - cloudSize.x);
        float scale = 0.7f + 0.6f * hash01(s);
        field.clouds.push_back({{cx, y}, cloudSize * scale, s});
    }
    return field;
}

void CloudField::draw(sd::Draw& d) const {
    sd::Affine toLocal = d.transform().inverse();
    const sd::RectF& c = d.clip();
    sd::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (sd::Vec2 corner : {sd::Vec2{c.x, c.y}, sd::Vec2{c.x + c.w, c.y}, sd::Vec2{c.x, c.y + c.h},
                            sd::Vec2{c.x + c.w, c.y + c.h}}) {
        sd::Vec2 p = toLocal.apply(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    for (const Cloud& cloud : clouds) {
        sd::Vec2 h = cloud.size * 0.5f;
        if (cloud.at.x + h.x < lo.x || cloud.at.x - h.x > hi.x || cloud.at.y + h.y < lo.y || cloud.at.y - h.y > hi.y)
            continue;
        sd::Affine saved = d.transform();
        d.setTransform(saved * sd::Affine::translate(cloud.at));
        worldart::drawCloud(d, cloud.size, cloud.shape, tint);
        d.setTransform(saved);
    }
}
