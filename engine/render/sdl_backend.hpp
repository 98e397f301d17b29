#pragma once
// SdlBackend: drawing on an SDL software renderer, on a window (SdlDisplay, shared with the Window
// so either may go first) or on an offscreen surface that needs no SDL video. Fills, blends and
// run-length encoded images (texts, layers) are written straight onto the renderer's surface,
// several times faster than SDL's own paths; rotated, scaled or tinted copies and drawing into
// layers go through the renderer. Caches drop what was not drawn for a couple of seconds.
#include "engine/render/render_backend.hpp"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
union SDL_Event;

namespace sd {

class FontLibrary;
class TextCache;

// A window with its renderer; closes both (and SDL video) when the last holder lets go.
struct SdlDisplay {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownsVideo = false;
    SdlDisplay() = default;
    SdlDisplay(const SdlDisplay&) = delete;
    ~SdlDisplay();
};

class SdlBackend final : public RenderBackend {
public:
    // An offscreen software renderer of this size; null (and an error line) when it fails.
    static std::unique_ptr<SdlBackend> offscreen(int width, int height);
    static std::unique_ptr<SdlBackend> forDisplay(std::shared_ptr<SdlDisplay> display);
    ~SdlBackend() override;

    bool drawsAnything() const override { return true; }
    Vec2 outputSize() const override;
    void beginFrame() override;
    void setClip(const RectF* clip) override;
    void fillRect(const RectF& rect, Color color) override;
    void fillRects(const PixelRect* rects, int count, Color color) override;
    void points(const PixelPoint* points, int count, Color color) override;
    void fillShape(const ShapePieces& shape, Color color) override;
    void triangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) override;
    Image textImage(const TextRequest& request) override;
    bool measureText(const TextRequest& request, int& width, int& height) override;
    Image gradientImage(const GradientStop* stops, int count, int height) override;
    bool fillGradientRows(const RectF& dest, float top, int height, const GradientStop* stops, int count,
                          bool upsideDown) override;
    void blit(Image image, const RectF* source, const RectF& dest, float angleDegrees, bool flipX, bool flipY,
              Color tint) override;
    Image layerImage(uint64_t key, int width, int height, bool& redraw) override;
    void beginLayer(Image layer) override;
    void endLayer(float opacity = 1.0f) override;
    void present() override;
    void presentChanged(const PixelRect* changed, int count) override;
    bool saveScreenshot(const std::string& path) override;
    bool keepPixels(const PixelRect& area, std::vector<uint32_t>& out) override;
    bool putPixels(const PixelRect& area, const std::vector<uint32_t>& in) override;
    bool clipsResampledTexts(const RectF& box) const override;

    SDL_Renderer* sdlRenderer() const { return m_renderer; }
    size_t cachedTexts() const;
    size_t textBytes() const; // the text images and what they hold, as the text cache's budget counts them
    size_t layerBytes() const { return m_layerBytes; }
    size_t spareBytes() const; // targets and images kept for the next new layers

    // Frames an unused cached texture survives.
    static constexpr uint64_t kIdleFrames = 120;
    // Layer images together: a play shows about 1.3 MB of them. Past this, the least recently
    // drawn go at once instead of after kIdleFrames, so art that changes size every frame (a
    // shadow growing in) leaves one image behind, not one per size. Soft, as the text cache's.
    static constexpr size_t kLayerBudget = size_t(2) << 20;

private:
    struct CachedTexture;
    SdlBackend(SDL_Renderer* renderer, std::shared_ptr<SdlDisplay> display, SDL_Surface* surface);
    Image handOut(SDL_Texture** texture, SDL_Surface** surface, int width, int height,
                  SDL_Surface** stretched = nullptr, CachedTexture* layer = nullptr, uint64_t* stretchedUsed = nullptr);
    SDL_Surface* targetSurface() const;
    bool copyStraight(SDL_Surface* image, const RectF& dest, bool layer);
    bool copyStretched(SDL_Surface* image, SDL_Surface*& stretched, uint64_t* used, const RectF& dest);
    // The surface to write pixels into directly (after what SDL has queued), or null inside a
    // layer or on a surface that is not 32-bit.
    SDL_Surface* writable();
public:
    struct PixelBox {
        int x0, y0, x1, y1;
    };

private:
    // The clip rectangle within the surface, in whole pixels.
    PixelBox targetBox(const SDL_Surface* s) const;
    // A colour at one opacity, ready to go over pixels of the surface's format.
    struct BlendColor {
        uint32_t srb = 0, sg = 0, ia = 256, keep = 0;
        uint32_t over(uint32_t d) const {
            uint32_t rb = ((srb + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
            uint32_t g = ((sg + (d & 0x00FF00u) * ia) >> 8) & 0x00FF00u;
            return rb | g | (d & keep);
        }
    };
    static uint32_t mapColor(const SDL_Surface* s, Color color); // opaque, in the surface's format
    static BlendColor blendColor(const SDL_Surface* s, uint32_t src, float alpha);
    // Clipped to `box`; `rgb` is `color` as mapColor gives it.
    static void writeRects(SDL_Surface* s, const PixelBox& box, const PixelRect* rects, int count, Color color, uint32_t rgb);
    static void writePoints(SDL_Surface* s, const PixelBox& box, const PixelPoint* pts, int count, Color color, uint32_t rgb);
    // Clipped to the clip rectangle and the surface.
    void writeFill(SDL_Surface* s, int x0, int y0, int x1, int y1, uint32_t pixel);
    void writeBlend(SDL_Surface* s, int x0, int y0, int x1, int y1, Color color);
    // Already clipped.
    static void fillBox(SDL_Surface* s, int x0, int y0, int x1, int y1, uint32_t pixel);
    static void blendBox(SDL_Surface* s, int x0, int y0, int x1, int y1, const BlendColor& b);
    void sweepCaches();
    void finishLayer(float opacity);

    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr; // layers: the finished image
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        uint64_t finished = 0; // layers: the frame the image was made
        bool encode = true;    // layers: worth run-length encoding once settled
        uint32_t handedId = 0;  // layers: the Image id handed out in frame `handedFrame`
        uint64_t handedFrame = 0;
    };
    // What an Image id of this frame stands for; the pointers lead into the caches' entries.
    struct FrameImage {
        SDL_Texture** texture = nullptr;
        SDL_Surface** surface = nullptr;
        SDL_Surface** stretched = nullptr; // texts: where a resampled copy is kept
        uint64_t* stretchedUsed = nullptr; // and the frame it was last copied
        CachedTexture* layer = nullptr;
    };
    // Layers whose size changes (a sprite moving by fractions of a pixel) hand back their drawing
    // target and image to these, for the next layer of that size.
    SDL_Texture* takeTarget(int width, int height);
    SDL_Surface* takeSurface(int width, int height);
    void spareTarget(SDL_Texture* texture);
    void spareSurface(SDL_Surface* surface);
    void sweepSpares(std::vector<CachedTexture>& spares, uint64_t idleFrames);
    using LayerMap = std::unordered_map<uint64_t, CachedTexture>;
    // What a layer held goes to the spares, for the new layers of the next frames.
    LayerMap::iterator dropLayer(LayerMap::iterator it);
    // Past the budget: the least recently drawn layers not drawn this frame or the one before go.
    void trimLayers();
    Image handOutLayer(CachedTexture& e);
    struct RowTable {
        std::vector<uint32_t> rows; // one ARGB colour per output row, as the gradient's image holds it
        bool opaque = true;
        uint64_t lastUsed = 0;
    };
    void translucentFill(const RectF& rect, Color color);
    bool blendGradientRows(const RectF& dest, float top, const RowTable& table);

    SDL_Renderer* m_renderer;
    std::shared_ptr<SdlDisplay> m_display;
    SDL_Surface* m_surface; // the offscreen target, owned; null on a window
    std::shared_ptr<FontLibrary> m_fonts;
    std::unique_ptr<TextCache> m_text;
    std::unordered_map<uint64_t, CachedTexture> m_gradients;
    LayerMap m_layers;
    size_t m_layerBytes = 0; // the layers' images at their own sizes
    uint64_t m_trimmedFrame = 0; // a frame whose layers were all recent: no second look
    std::vector<std::pair<uint64_t, uint64_t>> m_trimOrder; // (last drawn, key), reused
    struct RecentLayer {
        uint64_t key = 0;
        CachedTexture* entry = nullptr;
    };
    std::array<RecentLayer, 256> m_recentLayers{};
    RecentLayer& recentLayer(uint64_t key) { return m_recentLayers[(key * 0x9E3779B97F4A7C15ull) >> 56]; }
    std::vector<CachedTexture> m_spareTargets, m_spareSurfaces;
    std::vector<std::unordered_map<uint64_t, CachedTexture>::node_type> m_spareNodes; // erased layers' entries
    std::unordered_map<uint64_t, RowTable> m_gradientRows;
    std::unordered_map<uint32_t, CachedTexture> m_solids; // by colour: translucent fills
    RectF m_clip;
    bool m_clipped = false;
    PixelBox m_clipBox{0, 0, 0, 0}; // m_clip's pixels, worked out once per clip: the fills ask for it per call
    std::vector<FrameImage> m_frameImages;
    uint64_t m_frame = 0;
    bool m_inLayer = false;
    bool m_layerPadded = false; // the layer's target is larger than the layer
    // The window surface is sent in part only while the window still shows the last frame sent;
    // it may lose its pixels (uncovered, resized, shown again) and then gets the whole one.
    bool m_sendsParts = false;
    bool m_windowLost = true;
    static int watchWindow(void* backend, SDL_Event* event);
    RectF m_outputClip;          // the output's clip while a layer is drawn, for its end
    bool m_outputClipped = false;
    Image m_layer;
    SDL_Texture* m_retiredTarget = nullptr; // a finished layer's drawing target, freed once unbound
};

} // namespace sd
