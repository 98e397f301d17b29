#pragma once
// Draw: the small drawing API of sprites, images, texts and custom art. Shapes are given in a
// local frame (y up) that the transform maps to output pixels; colours are multiplied by the tint.
// Shapes fill as pixel runs with soft edges; axis-aligned rectangles and rounded bodies as plain
// fills. Texts, gradients and layers come from cached images; no allocation per frame.
#include "engine/render/affine.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/span_rasteriser.hpp"

#include <functional>
#include <string_view>
#include <vector>

namespace sd {

class Draw;

// Art drawn from code: called with the drawing API in the owner's local frame and its size.
using DrawCallback = std::function<void(Draw& draw, Vec2 size)>;

struct TextStyle {
    float size = 40;   // height of the font in local units
    bool bold = false;
    TextAlign align = TextAlign::Center;
    float outline = 0; // local units; 0: none
    Color outlineColor = Color::hex(0x1B2440, 0.85f);
    Vec2 shadowOffset{}; // local units; zero: no shadow
    Color shadowColor{0, 0, 0, 0.35f};
    float wrapWidth = 0; // local units; 0: lines break only at '\n'
};

class Draw {
public:
    explicit Draw(RenderBackend& backend);
    ~Draw();
    Draw(const Draw&) = delete;

    RenderBackend& backend() const { return *m_backend; }
    const Affine& transform() const { return m_transform; }
    void setTransform(const Affine& t) { m_transform = t; }
    Color tint() const { return m_tint; }
    void setTint(Color c) { m_tint = c; }
    // Output pixels per local unit.
    float pixelsPerUnit() const { return m_transform.uniformScale(); }
    // Output area drawing is clipped to (the viewport); gradients use it to copy only what shows.
    void setClip(const RectF& clip);
    const RectF& clip() const { return m_clip; }

    // Shapes, centred on `centre` where one is named. Angles in degrees, 0 along +x, growing
    // counter-clockwise (toward +y).
    void rect(Vec2 centre, Vec2 size, Color color);
    void roundedRect(Vec2 centre, Vec2 size, float radius, Color color);
    void circle(Vec2 centre, float radius, Color color);
    // A small circle drawn from a shared cached image (particles): cheap, colour in 16 steps.
    void dot(Vec2 centre, float radius, Color color);
    void ellipse(Vec2 centre, Vec2 radii, Color color);
    void ring(Vec2 centre, float outerRadius, float innerRadius, Color color);
    void pie(Vec2 centre, float radius, float startDegrees, float sweepDegrees, Color color);
    void pie(Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees, Color color);
    void arc(Vec2 centre, float outerRadius, float innerRadius, float startDegrees, float sweepDegrees, Color color);
    void polygon(const Vec2* points, int count, Color color); // any simple polygon
    void polygon(std::initializer_list<Vec2> points, Color color);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    void line(Vec2 from, Vec2 to, float width, Color color);
    void dashedLine(Vec2 from, Vec2 to, float width, float dash, float gap, Color color);
    // A rounded rectangle whose edge fades out over `blur` (panels' soft shadows, glows). Where
    // `covered` (local units) will be drawn over opaquely, the inside is left out.
    void softShadow(Vec2 centre, Vec2 size, float radius, float blur, Color color, const RectF* covered = nullptr);
    // Top to bottom through the stops; drawn from a cached image when unrotated.
    void verticalGradient(Vec2 centre, Vec2 size, const GradientStop* stops, int count);
    void verticalGradient(Vec2 centre, Vec2 size, Color top, Color bottom);

    // Text centred vertically on `anchor`; horizontally the anchor is its left edge, centre or
    // right edge as the style aligns it.
    void text(std::string_view text, Vec2 anchor, const TextStyle& style, Color color);
    // Size of the text in local units (zero when nothing draws it).
    Vec2 measureText(std::string_view text, const TextStyle& style);

    // An image of the back end, centred on `centre`, `size` local units large.
    void image(Image image, Vec2 centre, Vec2 size, Color color, const RectF* source = nullptr);

    // A cached layer: what is drawn between begin and end (inside the box centre +- size / 2 of
    // the local frame) goes once into an image of the back end, which later frames copy while
    // `key` and the frame's scale and rotation stay the same. Draw the content only when the
    // returned layer says `draw`; without a layer (too big, or no renderer) it draws directly.
    struct CachedLayer {
        Image image;
        RectF dest;
        bool draw = true;
        bool active = false;
        Affine savedTransform;
        Color savedTint;
        RectF savedClip;
    };
    CachedLayer beginCachedLayer(uint64_t key, Vec2 centre, Vec2 size);
    // The same for art that moves without changing: the image's size follows from `size`, the
    // scale and the rotation alone, and it lands with the local origin on the nearest whole
    // pixel, so a move by a fraction of a pixel neither redraws nor resamples it (the art shows
    // up to half a pixel from where it would be drawn directly).
    CachedLayer beginSnappedLayer(uint64_t key, Vec2 centre, Vec2 size);
    void endCachedLayer(CachedLayer& layer);

    void flush();

private:
    struct TextImages {
        Image image;
        float toLocal = 0;   // local units per image pixel
        Vec2 glyphCentre;    // where the glyphs' centre lies in the image, pixels from its centre
        Vec2 glyphSize;      // the glyphs' box without outline and shadow, pixels
    };
    // `box`: the layer's output pixels; `content`: the local frame's map into the layer's image.
    CachedLayer openLayer(uint64_t key, const RectF& box, const Affine& content);
    TextImages rasterise(std::string_view text, const TextStyle& style, Color color);
    TextRequest shapeRequest(std::string_view text, const TextStyle& style, float& k);
    // Axis-aligned output rectangle of a local box; false when the transform rotates.
    bool outputBox(Vec2 centre, Vec2 size, RectF& out) const;
    bool outsideClip(Vec2 centre, Vec2 radii, bool output = false) const;
    Vertex vertex(Vec2 output, Color color) const;
    Color tinted(Color c) const;
    // Fills the contours collected in m_path (and m_path2 when `second`), in output pixels.
    void fillPaths(Color color, bool second = false);
    void ellipsePoints(std::vector<Vec2>& out, Vec2 centre, Vec2 radii, float startDegrees, float sweepDegrees);
    int segmentsFor(float outputRadius, float sweepDegrees) const;
    void quarterDisc(Vec2 centre, float radius, float startDegrees, Color color);
    void roundedBody(const RectF& box, float radius, Color color, const RectF* hole);
    void roundedOutline(const RectF& box, float radius, std::vector<Vec2>& out) const;
    void gradientTriangles(Vec2 centre, Vec2 size, const GradientStop* stops, int count);
    void shadowCorner(Vec2 pivot, float radius, float blur, float start, int rings, Color color);

    RenderBackend* m_backend;
    Affine m_transform;
    Color m_tint = Color::white();
    RectF m_clip;
    bool m_inLayer = false; // drawing into a cached layer: no layer may open inside it
    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<Vec2> m_path;  // output points of the shape being built
    std::vector<Vec2> m_path2; // its second contour (the hole of a ring)
    SpanRasteriser m_raster;
};

} // namespace sd
