#pragma once
// WorldText: a text standing in the world (sky altitude labels, debug values). `style.size` is the
// font height in world units; the text is centred vertically on its object and aligned on it
// horizontally as the style says. Its texture is cached until the text or its size changes.
#include "engine/core/tintable.hpp"
#include "engine/render/renderer.hpp"

#include <string>

namespace sd {

class WorldText : public Renderer, public Tintable {
public:
    WorldText();
    explicit WorldText(std::string text, float size = 1.0f);
    WorldText(const WorldText&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<WorldText>(*this); }

    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    TextStyle style;

    Color color() const override { return m_color; }
    void setColor(Color c) override { m_color = c; }

    void drawWorld(Draw& draw) override;
    bool worldBounds(WorldBounds& out) const override;

private:
    std::string m_text;
    Color m_color = Color::white();
};

} // namespace sd
