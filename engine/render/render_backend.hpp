#pragma once
// RenderBackend: where drawing ends up, in output pixels with y down. The SDL back end draws with
// an SDL renderer (a window or an offscreen surface); the null back end draws nothing, so plain
// headless runs never touch SDL video. Images handed out (texts, gradients) are cached by the back
// end while they are used and stay valid until the frame is presented.
#include "engine/core/math.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

// Same layout as SDL_Vertex, so a batch goes to the renderer without a copy.
struct Vertex {
    Vec2 position;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    Vec2 uv;
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

// Whole pixels, laid out as SDL_Rect and SDL_Point.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct PixelPoint {
    int x = 0, y = 0;
};

// A filled shape as the rasteriser hands it over, none of its pieces overlapping: runs at the
// colour, fainter runs at the colour's opacity times their coverage, and single pixels at one
// of a few levels of coverage. One call per shape: a shape has dozens of pieces.
struct ShapePieces {
    struct Faint {
        PixelRect rect;
        float coverage;
    };
    static constexpr int kLevels = 16; // pixels of level i cover (i + 0.5) / kLevels
    const PixelRect* solid = nullptr;
    int solidCount = 0;
    const Faint* faint = nullptr;
    int faintCount = 0;
    const PixelPoint* soft[kLevels] = {};
    int softCount[kLevels] = {};
    static float softAlpha(float alpha, int level) { return alpha * (float(level) + 0.5f) / kLevels; }
};

enum class TextAlign { Left, Center, Right };

// One text as the back end rasterises it: colours with their opacity (0xAARRGGBB), since tinting
// a whole image when copying it is several times slower on the software renderer than the copy.
// Outline and shadow are composed into the same image, so a text costs one copy a frame. The
// glyphs sit `outline` pixels in from the image's left and top edges.
struct TextRequest {
    std::string_view text;
    uint32_t rgb = 0xFFFFFFFF;
    int pixelSize = 32;
    bool bold = false;
    int outline = 0; // pixels around the glyphs, in outlineRgb
    uint32_t outlineRgb = 0;
    int shadowX = 0, shadowY = 0; // pixels (y down); both 0: no shadow
    uint32_t shadowRgb = 0;
    int wrapWidth = 0; // pixels; 0 breaks lines only at '\n'
    TextAlign align = TextAlign::Left; // of the lines of a wrapped text
};

struct Image {
    uint32_t id = 0;
    int width = 0, height = 0;
    explicit operator bool() const { return id != 0; }
};

// A colour at a point of a vertical gradient: t = 0 is the top edge, 1 the bottom edge.
struct GradientStop {
    float t = 0;
    Color color;
    constexpr bool operator==(const GradientStop&) const = default;
};

struct RenderStats {
    long frames = 0;
    long textImagesCreated = 0;
    long textImagesLive = 0;
    long gradientImagesCreated = 0;
    long layerImagesCreated = 0;
    long batches = 0;
    long triangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual bool drawsAnything() const = 0;
    virtual Vec2 outputSize() const = 0;

    // Starts a frame. Nothing is cleared: every full-screen pass costs as much as the whole frame
    // budget's floor, so the render system fills only what no opaque layer covers.
    virtual void beginFrame() = 0;
    virtual void setClip(const RectF* clip) = 0; // null: the whole output
    virtual void fillRect(const RectF& rect, Color color) = 0;
    virtual void fillRects(const PixelRect* rects, int count, Color color) = 0;
    virtual void points(const PixelPoint* points, int count, Color color) = 0;
    // By default the pieces go to fillRects and points, one call per opacity.
    virtual void fillShape(const ShapePieces& shape, Color color) {
        if (shape.solidCount > 0) fillRects(shape.solid, shape.solidCount, color);
        for (int i = 0; i < shape.faintCount; ++i)
            fillRects(&shape.faint[i].rect, 1, color.withAlpha(color.a * shape.faint[i].coverage));
        for (int level = 0; level < ShapePieces::kLevels; ++level)
            if (shape.softCount[level] > 0)
                points(shape.soft[level], shape.softCount[level], color.withAlpha(ShapePieces::softAlpha(color.a, level)));
    }
    // Blended when any vertex is translucent.
    virtual void triangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) = 0;
    virtual Image textImage(const TextRequest& request) = 0;
    // The size in pixels of the glyphs alone (no outline or shadow) that textImage would hold,
    // without making the image; false when nothing would be drawn.
    virtual bool measureText(const TextRequest& request, int& width, int& height) = 0;
    // A 1 x height image of the gradient, one texel per output row.
    virtual Image gradientImage(const GradientStop* stops, int count, int height) = 0;
    // Rows top..top+height of a gradient fill `dest`; false when the back end cannot (a
    // translucent gradient), and the caller copies gradientImage instead.
    virtual bool fillGradientRows(const RectF& dest, float top, int height, const GradientStop* stops, int count,
                                  bool upsideDown) = 0;
    virtual void blit(Image image, const RectF* source, const RectF& dest, float angleDegrees, bool flipX,
                      bool flipY, Color tint) = 0;
    // Whether a plain, resampled copy of a text image to somewhere inside `box` (output pixels)
    // shows, under any clip, exactly the pixels of the unclipped copy within that clip.
    virtual bool clipsResampledTexts(const RectF& box) const {
        (void)box;
        return false;
    }

    // Offscreen layers: a cached image that is drawn into once and copied every frame after.
    // beginLayer redirects drawing into the layer's image (fresh and transparent), endLayer back
    // to the output, with the whole image's opacity scaled by `opacity` (so overlapping parts of
    // a translucent layer do not show through each other).
    virtual Image layerImage(uint64_t key, int width, int height, bool& redraw) = 0;
    virtual void beginLayer(Image layer) = 0;
    virtual void endLayer(float opacity = 1.0f) = 0;

    virtual void present() = 0;
    // Presents a frame that differs from the last one only within `changed` (disjoint areas of
    // output pixels; none: the same frame). A back end that cannot send part of a frame sends
    // all of it.
    virtual void presentChanged(const PixelRect* changed, int count) {
        (void)changed;
        (void)count;
        present();
    }
    virtual bool saveScreenshot(const std::string& path) = 0;
    // The output's pixels of `area` copied out to `out`, and back in from it: false where the
    // back end cannot reach its output's pixels (then nothing is copied).
    virtual bool keepPixels(const PixelRect& area, std::vector<uint32_t>& out) {
        (void)area;
        (void)out;
        return false;
    }
    virtual bool putPixels(const PixelRect& area, const std::vector<uint32_t>& in) {
        (void)area;
        (void)in;
        return false;
    }

    const RenderStats& stats() const { return m_stats; }

protected:
    RenderStats m_stats;
};

// Draws nothing: headless runs keep their logic and skip every pixel. Tests that watch what is
// handed to a back end start from it and override only what they record.
class NullBackend : public RenderBackend {
public:
    bool drawsAnything() const override { return false; }
    Vec2 outputSize() const override { return {0, 0}; }
    void beginFrame() override { ++m_stats.frames; }
    void setClip(const RectF*) override {}
    void fillRect(const RectF&, Color) override {}
    void fillRects(const PixelRect*, int, Color) override {}
    void points(const PixelPoint*, int, Color) override {}
    void triangles(const Vertex*, int, const int*, int) override {}
    Image textImage(const TextRequest&) override { return {}; }
    bool measureText(const TextRequest&, int&, int&) override { return false; }
    Image gradientImage(const GradientStop*, int, int) override { return {}; }
    bool fillGradientRows(const RectF&, float, int, const GradientStop*, int, bool) override { return true; }
    void blit(Image, const RectF*, const RectF&, float, bool, bool, Color) override {}
    Image layerImage(uint64_t, int, int, bool& redraw) override {
        redraw = false;
        return {};
    }
    void beginLayer(Image) override {}
    void endLayer(float) override {}
    void present() override {}
    bool saveScreenshot(const std::string& path) override;
};

} // namespace sd
