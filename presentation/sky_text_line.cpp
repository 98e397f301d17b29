/*
 * Refits the size only when the text's length changes, but sets the opacity in each late frame
 * from the craft's height above the text.
 */
#include "presentation/sky_text_line.hpp"

#include "gameplay/player.hpp"

#include "engine/render/world_text.hpp"

#include <algorithm>

void SkyTextLine::start() {
    m_text = getComponent<sd::WorldText>();
    if (m_text) m_base = m_text->color();
}

void SkyTextLine::lateUpdate() {
    if (!m_text) return;
    if (m_text->text().size() != m_length) {
        m_length = m_text->text().size();
        size_t glyphs = 0;
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
        for (unsigned char c : m_text->text()) glyphs += (c & 0xC0) != 0x80;
        // 40 glyphs give 8.6 / 24, about 0.36; an empty text counts as one glyph, which avoids
        // dividing by zero.
        m_text->style.size = std::min(fullSize, kLineWidth / (kGlyphWidth * float(std::max<size_t>(glyphs, 1))));
    }
    float shown = 1;
    if (Player* p = player.get()) {
        float below = p->altitude() - transform().position().y;
        shown = std::clamp((below - kClearBelowCraft) / 0.6f, 0.0f, 1.0f);
    }
    m_text->setColor(m_base.withAlpha(m_base.a * shown));
}
