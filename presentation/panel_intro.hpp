#pragma once
// PanelIntro: brings a popup's content in each time the popup opens. Every child but the
// full-canvas veils grows from `fromScale` to its own size about `pivot` (canvas pixels) in
// `duration` seconds of unscaled time (popups also open while time stands still). A button child
// grows where it stands, so a tap that starts while it comes in ends on the same button. The veils
// fade in to their own opacity meanwhile (one the game fades itself, starting clear, is left to
// it); they take the pointer from the first frame all the same. Nothing
// pops out either: hidden, the popup is gone at once for the game while its picture shrinks and
// fades away (an Afterimage about the same pivot).
#include "engine/core/core.hpp"
#include "engine/ui/afterimage.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/render/viewport.hpp"

#include <vector>

class PanelIntro : public sd::Behaviour<PanelIntro> {
public:
    static constexpr float kDuration = 0.25f;
    float duration = kDuration, fromScale = 0.86f;
    // Seconds the content waits, unseen, before it grows (the veils wait too): the moment
    // behind it (a crash's impact) shows first. Open all the same from the first frame.
    float delay = 0;
    sd::Vec2 pivot{sd::kCanvasWidth / 2, sd::kCanvasHeight / 2};

    void onEnable() override;
    void update() override;
    // Seconds since the popup opened; the content stands at rest from `duration` on.
    float elapsed() const { return m_elapsed; }
    bool settled() const { return m_elapsed >= delay + duration; }

private:
    struct Rest {
        sd::Ref<sd::SceneObject> object;
        sd::Vec3 position, scale;
        bool inPlace;
    };
    void place(float progress);
    struct Veil {
        sd::Ref<sd::UIImage> image;
        float alpha;
    };
    std::vector<Rest> m_rest;
    std::vector<Veil> m_veils;
    sd::Ref<sd::Afterimage> m_leave;
    bool m_captured = false;
    float m_elapsed = 0;
};
