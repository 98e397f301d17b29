#pragma once
// Camera: an orthographic view of the world from its transform's x and y. orthographicSize is
// half the visible height in world units; the width follows the 9:16 canvas. The main camera is
// the active one tagged "MainCamera", else the first active camera. Screen positions are canvas
// pixels (1080 x 1920, origin bottom left, y up), the same space as the pointer's.
#include "engine/core/component.hpp"
#include "engine/render/viewport.hpp"

#include <vector>

namespace sd {

class Engine;

class Camera : public Component {
public:
    Camera() = default;
    Camera(const Camera&) = default;
    ~Camera() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Camera>(*this); }

    float orthographicSize() const { return m_size; }
    void setOrthographicSize(float size) { m_size = size > 0.01f ? size : 0.01f; }
    Color backgroundColor() const { return m_background; }
    void setBackgroundColor(Color c) { m_background = c; }

    // The bars beyond the 9:16 view on a window of another aspect: the colours the view shows
    // from its top edge down to its bottom edge, evenly spaced (the bars above and below take the
    // first and the last, the bars at the sides all of them in bands). Empty, the render system's
    // own letterbox colour.
    const std::vector<Color>& letterbox() const { return m_letterbox; }
    // Copied into the camera's own list, which keeps its capacity from frame to frame.
    void setLetterbox(const std::vector<Color>& topToBottom) { m_letterbox.assign(topToBottom.begin(), topToBottom.end()); }

    // Frames redraw only what changed since the last one (changed_areas.hpp): for mostly still
    // views, where redrawing the whole frame costs more than all that moves.
    bool redrawsChangesOnly() const { return m_changesOnly; }
    void setRedrawChangesOnly(bool on) { m_changesOnly = on; }

    float visibleHeight() const { return 2 * m_size; }
    float visibleWidth() const { return 2 * m_size * kCanvasWidth / kCanvasHeight; }
    Vec2 viewCentre() const;

    Vec2 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec2 screen) const;
    // World units to output pixels of this viewport.
    Affine worldToOutput(const Viewport& viewport) const;

    static Camera* main();
    static Camera* main(const Engine& engine);

    void awake() override;
    void onDestroy() override;

private:
    float m_size = 5.0f;
    Color m_background = Color::hex(0x5BB8F0);
    std::vector<Color> m_letterbox;
    bool m_changesOnly = false;
};

} // namespace sd
