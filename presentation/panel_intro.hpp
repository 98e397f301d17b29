#pragma once
// PanelIntro: brings a popup's content in each time the popup opens. Every child but the
// full-canvas veils grows from `fromScale` to its own size about `pivot` (canvas pixels) in
// `duration` seconds of unscaled time (popups also open while time stands still). A button child
// grows where it stands, so a tap that starts while it comes in ends on the same button.
#include "engine/core/core.hpp"
#include "engine/render/viewport.hpp"

#include <vector>

class PanelIntro : public sd::Behaviour<PanelIntro> {
public:
    static constexpr float kDuration = 0.25f;
    float duration = kDuration, fromScale = 0.86f;
    sd::Vec2 pivot{sd::kCanvasWidth / 2, sd::kCanvasHeight / 2};

    void onEnable() override;
    void update() override;
    // Seconds since the popup opened; the content stands at rest from `duration` on.
    float elapsed() const { return m_elapsed; }
    bool settled() const { return m_elapsed >= duration; }

private:
    struct Rest {
        sd::Ref<sd::SceneObject> object;
        sd::Vec3 position, scale;
        bool inPlace;
    };
    void place(float progress);
    std::vector<Rest> m_rest;
    bool m_captured = false;
    float m_elapsed = 0;
};
