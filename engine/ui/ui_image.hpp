#pragma once
// UIImage: a shape filling the element's rectangle (rectangle, rounded, circle, ring, custom art).
// Fill: radial (fillAmount x 360 degrees from fillOrigin, clockwise unless told otherwise),
// horizontal or vertical; fillAmount stays in 0..1. Panels get a soft shadow, buttons a darker
// bottom edge; a `cached` image is drawn once into an image and copied while its look holds.
#include "engine/core/tintable.hpp"
#include "engine/ui/ui_element.hpp"

namespace sd {

enum class ImageShape { Rect, RoundedRect, Circle, Ring, Custom };
enum class FillMethod { None, Radial, Horizontal, Vertical };
enum class FillOrigin { Bottom, Right, Top, Left };

class UIImage : public UIElement, public Tintable, public Fillable {
public:
    UIImage() = default;
    explicit UIImage(Color color, ImageShape shape = ImageShape::Rect) : shape(shape), m_color(color) {}
    UIImage(const UIImage&) = default;
    std::unique_ptr<Component> clone() const override { return std::make_unique<UIImage>(*this); }

    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 24;  // RoundedRect, canvas pixels
    float ringThickness = 16; // Ring
    DrawCallback art;         // Custom: drawn centred in the rectangle, tinted by the colour
    // Custom with an edge: what of the art shows below an opaque face (empty: all of it), where
    // the face hides the rest of the art's copy.
    DrawCallback edgeArt;

    FillMethod fillMethod = FillMethod::None;
    FillOrigin fillOrigin = FillOrigin::Top;
    bool fillClockwise = true;

    // Soft shadow under the shape.
    bool shadow = false;
    Vec2 shadowOffset{0, -10};
    float shadowBlur = 28;
    Color shadowColor{0.04f, 0.07f, 0.16f, 0.28f};
    // A darker copy of the shape this far below it (0: none): the face's colour times edgeShade.
    float edgeDepth = 0;
    float edgeShade = 0.72f;

    // Drawn once into an image (shadow and edge included) and copied after while its look stays
    // the same; call markChanged() when what its art callback draws changes.
    bool cached = false;
    void markChanged() { ++m_version; }
    // For a redraw of changes only: the art draws the same every frame (markChanged() when it
    // does not), and it draws only shapes (no texts or images), so a clip may cut it.
    bool stillArt = false;
    bool shapesOnly = false;
    // Custom art that stays inside the rectangle: its box needs no room past the edge and shadow.
    bool artInside = false;

    Color color() const override { return m_color; }
    void setColor(Color c) override { m_color = c; }
    float fillAmount() const override { return m_fill; }
    void setFillAmount(float amount) override { m_fill = clamp01(amount); }

    void drawUI(Draw& draw) override;
    bool drawnBox(Draw& draw, Rect& box) override;
    uint64_t lookKey() const override;
    bool clipSafe(Draw&) const override { return shape != ImageShape::Custom || shapesOnly; }

private:
    void drawAll(Draw& draw);
    uint64_t contentKey() const;
    void drawShape(Draw& draw, Vec2 centre, Color color, bool edge = false);
    void drawRadial(Draw& draw, Vec2 centre, Color color);
    void drawLinear(Draw& draw, Vec2 centre, Color color);

    Color m_color = Color::white();
    float m_fill = 1;
    uint32_t m_version = 0;
};

} // namespace sd
