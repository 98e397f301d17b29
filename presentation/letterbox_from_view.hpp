#pragma once
// LetterboxFromView: on a window of another aspect than the canvas, the bars beyond the view take
// the colours the view shows at its top and bottom edges, so the picture runs on into them instead
// of being framed by stripes of another colour. An edge's colour is that of the first backdrop
// gradient spanning its height (listed front first: the sea, then the sky), else the camera's own; while `topVeilOn` is up
// `topVeil` is laid over the top one (the HUD's shade there), and while `bottomCover` is up (the banner's band) the
// bottom bar takes `bottomCoverColour`. A full-canvas veil up on `canvas` (a popup's dim, an
// advert's backdrop, one or two levels down) is laid over them all, so the bars dim with the
// game. It sits on the camera, after the camera has moved.
#include "engine/core/core.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui_image.hpp"
#include "presentation/presentation_only.hpp"

#include <vector>

class LetterboxFromView : public sd::Behaviour<LetterboxFromView>, public PresentationOnly {
public:
    std::vector<sd::Ref<sd::SpriteRenderer>> backdrops;
    sd::Color topVeil = sd::Color::clear();
    sd::Ref<sd::SceneObject> topVeilOn;
    sd::Ref<sd::SceneObject> bottomCover;
    sd::Color bottomCoverColour;
    sd::Ref<sd::SceneObject> canvas;

    LetterboxFromView() { setExecutionOrder(9950); }
    void start() override;
    void lateUpdate() override;
    // The colour the view shows at world height y.
    sd::Color colourAt(float y, sd::Color fallback) const;

private:
    void veil(const sd::SceneObject& o);
    // Heights sampled from the view's top to its bottom; the top veil fades over the first few
    // (the HUD's shade covers about a sixth of the view).
    static constexpr int kSamples = 25, kTopVeilSamples = 4;
    std::vector<sd::Color> m_colours;
    sd::Camera* m_camera = nullptr; // its own object's, found once
};
