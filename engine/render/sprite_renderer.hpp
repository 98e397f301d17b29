#pragma once
// SpriteRenderer: a shape drawn from code, centred on its object, `size` world units large (custom
// art stays inside it: it is also the area used to skip off-screen sprites); the colour tints it
// all. A `cached` sprite is drawn once into an image and copied while its look, scale and
// rotation stay the same; call markChanged() when its art callback draws something else. Upright
// gradients need no such image: their colours are cached per row already.
#include "engine/core/tintable.hpp"
#include "engine/render/renderer.hpp"

#include <vector>

namespace sd {

enum class SpriteShape { Rect, RoundedRect, Circle, Polygon, VerticalGradient, Custom };

class SpriteRenderer : public Renderer, public Tintable {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<SpriteRenderer>(*this); }

    SpriteShape shape = SpriteShape::Rect;
    Vec2 size{1, 1};
    float cornerRadius = 0.15f;          // RoundedRect
    std::vector<Vec2> points;            // Polygon, local units
    std::vector<GradientStop> gradient;  // VerticalGradient, top to bottom
    DrawCallback art;                    // Custom
    bool flipX = false, flipY = false;
    bool cached = false;
    // The art callback draws the same every frame (call markChanged() when it does not), so a
    // redraw of changes only may leave it be; a cached sprite's art is taken as still already.
    bool stillArt = false;
    // The art callback draws only shapes (no texts or images) and inside `size`, so a clip may
    // cut what it draws and its box is known.
    bool shapesOnly = false;
    // The art callback copies snapped layers placed by the object's origin (Renderer::snapsToPixels).
    bool snapped = false;
    // Art whose look changes every frame but only within this size about the centre (0: all of
    // `size`): areas drawn again for it alone stay within it.
    Vec2 changing{0, 0};

    Color color() const override { return m_color; }
    void setColor(Color c) override { m_color = c; }
    void markChanged() { ++m_version; }

    void drawWorld(Draw& draw) override;
    uint64_t lookKey() const override;
    bool clipSafe() const override;
    bool snapsToPixels() const override { return snapped; }
    bool lookBounds(WorldBounds& out) const override;
    bool changeBounds(WorldBounds& out) const override;
    bool worldBounds(WorldBounds& out) const override;
    bool opaqueRows(const Affine& worldToOutput, const RectF& viewport, float& top, float& bottom) const override;
    // Draws the shape in its own frame (the sprite's local units, tint already set).
    void drawShape(Draw& draw);

private:
    bool layered(const Affine& toOutput) const;
    bool boxBounds(Vec2 half, WorldBounds& out) const;
    uint64_t contentKey() const;
    Color m_color = Color::white();
    uint32_t m_version = 0;
};

} // namespace sd
