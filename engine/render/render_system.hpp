#pragma once
// RenderSystem: draws the current scene once a frame (the engine's render phase) and steps
// particles and animators (its animate phase). The frame: letterbox bars, the main camera's
// background over the 9:16 viewport, every world renderer in view by sortingOrder, then the
// screen layers (canvases). With the null back end nothing is drawn and no SDL is touched; the
// simulation steps all the same, so headless runs behave like windowed ones.
#include "engine/core/engine.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/viewport.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd {

class Camera;
class Renderer;
class ScreenLayer;
class ChangedAreas;

class RenderSystem : public EngineSystem {
public:
    // Null: the null back end.
    explicit RenderSystem(std::unique_ptr<RenderBackend> backend = nullptr);
    ~RenderSystem() override;

    // The current engine's render system, or null.
    static RenderSystem* current();

    RenderBackend& backend() const { return *m_backend; }
    bool drawsAnything() const { return m_backend->drawsAnything(); }
    const Viewport& viewport() const { return m_viewport; }
    Color letterboxColor() const { return m_letterbox; }
    void setLetterboxColor(Color c) { m_letterbox = c; }
    // Renderers drawn in the last frame (after culling).
    int lastDrawnRenderers() const { return m_drawn; }
    // Areas the last frame drew again under a camera that redraws changes only; -1: drawn whole.
    int lastChangedAreas() const { return m_changedAreas; }
    // Called right after each frame is presented (the start-up measure times the first).
    void setPresentedHook(std::function<void()> hook) { m_presented = std::move(hook); }

    void animate(Engine& engine, float dt, float unscaledDt) override;
    void render(Engine& engine) override;

    // Draws the scene as it stands into the back end, without presenting it.
    void drawFrame(Engine& engine);
    // PNG of the scene as the last frame left it; false (and an error line) when it cannot.
    bool saveScreenshot(const std::string& path);

private:
    void drawBars(const Camera* cam);
    void drawBackground(const Affine& world, Color background);
    void gather(Engine& engine, const Camera* cam);
    void drawWorld(const Camera* cam);
    void drawUncovered(Renderer& r, size_t index, const Affine& world, const RectF& vp);
    void drawScreens();
    // Draws the areas that changed since the last frame (render_changes.cpp); false when this
    // frame is to be drawn whole.
    bool drawChanges(const Camera& cam);
    void splitUnderCover(const Affine& world);
    void pairAcrossCovers();
    void drawArea(const PixelRect& area, size_t first, size_t last, bool background, const Affine& world, Color backgroundColor);

    std::unique_ptr<RenderBackend> m_backend;
    std::unique_ptr<Draw> m_draw;
    Viewport m_viewport;
    Color m_letterbox = Color::hex(0x5BB8F0);
    Engine* m_engine = nullptr;
    std::vector<Renderer*> m_renderers;
    std::vector<ScreenLayer*> m_screens;
    std::vector<std::pair<float, float>> m_covered;
    struct Cover {
        size_t index;
        float top, bottom;
    };
    std::vector<Cover> m_covers; // the opaque rows of the frame's renderers, in draw order
    std::unique_ptr<ChangedAreas> m_changes;
    std::vector<PixelRect> m_areas;
    std::vector<size_t> m_screenFirst; // where each screen layer's looks start
    std::vector<size_t> m_areaFrom;    // the first renderer that shows in each area
    std::vector<size_t> m_areaAbove;   // the piece cut off above each area's cover, drawn with it
    // The pixels of an area once the still renderers under its first changing one were drawn,
    // good for the next frame while those stay as they are.
    struct KeptUnder {
        PixelRect area;
        size_t first = 0, end = 0;
        bool background = false;
        uint64_t frame = 0;
        std::vector<uint32_t> pixels;
    };
    std::vector<KeptUnder> m_kept;
    uint64_t m_frames = 0;
    int m_drawn = 0;
    int m_changedAreas = -1;
    std::function<void()> m_presented;
};

} // namespace sd
