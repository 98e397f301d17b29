#include "engine/ui/ui_text.hpp"

namespace sd {

UIText::UIText() { raycastTarget = false; }

UIText::UIText(std::string text, float fontSize, bool bold) : m_text(std::move(text)) {
    raycastTarget = false;
    style.size = fontSize;
    style.bold = bold;
}

void UIText::drawUI(Draw& draw) {
    if (m_text.empty() || m_color.a <= 0) return;
    Rect r = localRect();
    TextStyle s = style;
    if (wrap && r.w > 0) s.wrapWidth = r.w;
    if (shrinkToFit && r.w > 0) {
        Vec2 m = draw.measureText(m_text, s);
        if (m.x > r.w) s.size *= r.w / m.x;
    }
    Vec2 anchor{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    if (s.align == TextAlign::Left) anchor.x = r.x;
    else if (s.align == TextAlign::Right) anchor.x = r.x + r.w;
    draw.text(m_text, anchor, s, m_color);
}

} // namespace sd
