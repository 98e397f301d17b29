#pragma once
// UIText: a text on the canvas. `style.size` is the font size in canvas pixels; the text is
// centred vertically in the element's rectangle and aligned left, centre or right in it. With
// `wrap` it breaks lines at the rectangle's width; with `shrinkToFit` a line too wide for the
// rectangle is drawn smaller. Outline and shadow make texts over the world readable. Texts take
// no pointer hits unless raycastTarget is set. The texture is cached until the text changes.
#include "engine/core/tintable.hpp"
#include "engine/ui/ui_element.hpp"

#include <string>
#include <string_view>

namespace sd {

class UIText : public UIElement, public Tintable {
public:
    UIText();
    explicit UIText(std::string text, float fontSize = 40, bool bold = false);
    UIText(const UIText&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIText>(*this); }

    const std::string& text() const { return m_text; }
    // Into the text it holds: a steady stream of short texts reuses one buffer.
    void setText(std::string_view text) { m_text.assign(text.data(), text.size()); }
    float fontSize() const { return style.size; }
    void setFontSize(float size) { style.size = size; }

    TextStyle style;
    bool wrap = false;
    bool shrinkToFit = false;

    Color color() const override { return m_color; }
    void setColor(Color c) override { m_color = c; }

    void drawUI(Draw& draw) override;
    bool drawnBox(Draw& draw, Rect& box) override;
    uint64_t lookKey() const override;
    bool clipSafe(Draw& draw) const override;

private:
    // The style and anchor drawUI draws with.
    TextStyle shaped(Draw& draw, Vec2& anchor) const;
    // Where the glyphs, outline and shadow may reach, in local units (at least the rectangle).
    Rect glyphBox(Draw& draw) const;
    // draw.measureText of the text, remembered: a text is measured a few times a frame (to fit
    // it, to find what it covers), and most stay the same for many frames.
    Vec2 measured(Draw& draw, const TextStyle& s) const;

    struct Measure {
        const void* backend = nullptr;
        std::string text;
        float pixelsPerUnit = 0, size = 0, wrapWidth = 0;
        bool bold = false;
        TextAlign align = TextAlign::Center;
        Vec2 box;
    };
    mutable Measure m_measures[2]; // the style as given and as shrunk to fit
    mutable int m_lastMeasure = 0;

    std::string m_text;
    Color m_color = Color::hex(0x1B2440);
};

} // namespace sd
