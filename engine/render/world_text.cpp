/*
 * Draws a text at its object's world transform and reports a rough square around it as its bounds.
 */
#include "engine/render/world_text.hpp"

#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

WorldText::WorldText() { style.size = 1.0f; }

WorldText::WorldText(std::string text, float size) : m_text(std::move(text)) { style.size = size; }

void WorldText::drawWorld(Draw& draw) {
    if (m_text.empty() || m_color.a <= 0) return;
    draw.setTransform(draw.transform() * worldAffine());
    draw.setTint(Color::white());
    draw.text(m_text, {}, style, m_color);
}

bool WorldText::worldBounds(WorldBounds& out) const {
    // Generous: DejaVu's widest glyphs are about 0.7 em; lines are about 1.2 em apart.
    size_t lines = 1 + size_t(std::count(m_text.begin(), m_text.end(), '\n'));
    // Without wrapping, the byte count of the whole text stands in for the longest line: 6 bytes
    // at size 1 give 6 * 0.75 = 4.5.
    float width = style.wrapWidth > 0 ? style.wrapWidth : float(m_text.size()) * style.size * 0.75f;
    float height = float(lines) * style.size * 1.3f;
    Vec3 p = transform().position();
    Vec3 s = transform().lossyScale();
    float k = std::max(std::fabs(s.x), std::fabs(s.y));
    // The larger side serves as the half size, so a text running its full width to one side of the
    // object still fits.
    float extent = std::max(width, height) * k + style.outline * 2 * k;
    out = {{p.x - extent, p.y - extent}, {p.x + extent, p.y + extent}};
    return true;
}

} // namespace sd
