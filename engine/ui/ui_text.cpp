#include "engine/ui/ui_text.hpp"

#include "engine/render/changed_areas.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sd {

UIText::UIText() { raycastTarget = false; }

UIText::UIText(std::string text, float fontSize, bool bold) : m_text(std::move(text)) {
    raycastTarget = false;
    style.size = fontSize;
    style.bold = bold;
}

TextStyle UIText::shaped(Draw& draw, Vec2& anchor) const {
    Rect r = localRect();
    TextStyle s = style;
    if (wrap && r.w > 0) s.wrapWidth = r.w;
    if (shrinkToFit && r.w > 0) {
        Vec2 m = measured(draw, s);
        if (m.x > r.w) s.size *= r.w / m.x;
    }
    anchor = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    if (s.align == TextAlign::Left) anchor.x = r.x;
    else if (s.align == TextAlign::Right) anchor.x = r.x + r.w;
    return s;
}

void UIText::drawUI(Draw& draw) {
    if (m_text.empty() || m_color.a <= 0) return;
    Vec2 anchor;
    TextStyle s = shaped(draw, anchor);
    draw.text(m_text, anchor, s, m_color);
}

// The measured glyphs where the anchor puts them, with room for the outline, the shadow and a
// pixel size rounded up; a text may run past its rectangle.
bool UIText::drawnBox(Draw& draw, Rect& box) {
    box = glyphBox(draw);
    return true;
}

Rect UIText::glyphBox(Draw& draw) const {
    Rect box = localRect();
    if (m_text.empty() || m_color.a <= 0) return box;
    Vec2 anchor;
    TextStyle s = shaped(draw, anchor);
    Vec2 m = measured(draw, s);
    float x0 = s.align == TextAlign::Left ? anchor.x : s.align == TextAlign::Right ? anchor.x - m.x : anchor.x - m.x * 0.5f;
    float grow = s.outline + std::max(std::fabs(s.shadowOffset.x), std::fabs(s.shadowOffset.y)) + s.size * 0.25f + 4;
    Rect glyphs{x0 - grow, anchor.y - m.y * 0.5f - grow, m.x + 2 * grow, m.y + 2 * grow};
    float bx0 = std::min(box.x, glyphs.x), by0 = std::min(box.y, glyphs.y);
    float bx1 = std::max(box.x + box.w, glyphs.x + glyphs.w), by1 = std::max(box.y + box.h, glyphs.y + glyphs.h);
    return {bx0, by0, bx1 - bx0, by1 - by0};
}

Vec2 UIText::measured(Draw& draw, const TextStyle& s) const {
    const float ppu = draw.pixelsPerUnit();
    const void* backend = &draw.backend();
    for (int i = 0; i < 2; ++i) {
        Measure& m = m_measures[i];
        if (m.backend == backend && m.pixelsPerUnit == ppu && m.size == s.size && m.wrapWidth == s.wrapWidth &&
            m.bold == s.bold && m.align == s.align && m.text == m_text) {
            m_lastMeasure = i;
            return m.box;
        }
    }
    Vec2 box = draw.measureText(m_text, s);
    // Nothing measured (the fonts may still be on their way) is asked again next time.
    if (box.x <= 0 && box.y <= 0) return box;
    m_lastMeasure ^= 1;
    Measure& m = m_measures[m_lastMeasure];
    m.backend = backend;
    m.text.assign(m_text);
    m.pixelsPerUnit = ppu;
    m.size = s.size;
    m.wrapWidth = s.wrapWidth;
    m.bold = s.bold;
    m.align = s.align;
    m.box = box;
    return box;
}

// Rasterised at a whole pixel size, the text is copied at its own size, which a clip cuts exactly;
// at any other size the copy is resampled, which only some back ends clip exactly.
bool UIText::clipSafe(Draw& draw) const {
    const Affine& t = draw.transform();
    if (!t.axisAligned() || t.determinant() > 0 || std::fabs(std::fabs(t.a) - std::fabs(t.d)) > 1e-6f) return false;
    Vec2 anchor;
    float exact = shaped(draw, anchor).size * draw.pixelsPerUnit();
    if (exact >= 1 && std::fabs(exact - std::round(exact)) < 1e-4f) return true;
    Rect b = glyphBox(draw);
    Vec2 p = t.apply({b.x, b.y}), q = t.apply({b.x + b.w, b.y + b.h});
    RectF out{std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(q.x - p.x), std::fabs(q.y - p.y)};
    return draw.backend().clipsResampledTexts(out);
}

uint64_t UIText::lookKey() const {
    uint64_t h = lookMix(uint64_t(objectId().index) << 32 | objectId().generation, uint64_t(std::hash<std::string>{}(m_text)));
    for (float v : {style.size, style.outline, style.shadowOffset.x, style.shadowOffset.y, style.wrapWidth, size.x, size.y,
                    pivot.x, pivot.y, float(style.align), style.bold ? 1.0f : 0.0f, wrap ? 1.0f : 0.0f, shrinkToFit ? 1.0f : 0.0f})
        h = lookMix(h, v);
    h = lookMix(lookMix(lookMix(h, style.outlineColor), style.shadowColor), m_color);
    return h == 0 ? 1 : h;
}

} // namespace sd
