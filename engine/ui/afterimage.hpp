#pragma once
// Afterimage: lets a hidden object's picture leave with motion. Whoever hides the object hides it
// at once (the rules, the pointer and anyone who asks see it gone); for `duration` seconds of
// unscaled time after that its canvas still draws the subtree as it stands, fading out while the
// children shrink toward `endScale` about `pivot` (canvas pixels in the object's frame). Children
// that cover the whole canvas (a popup's veil) only fade: shrunk, they would bare the screen's
// edges. Only a picture that was on screen leaves: an object hidden before its first frame ends
// is simply gone. With `destroyWhenGone` (an object hidden for good), its canvas destroys it once
// the picture has left.
#include "engine/core/component.hpp"
#include "engine/render/affine.hpp"
#include "engine/render/viewport.hpp"

#include <optional>

namespace sd {

class SceneObject;

class Afterimage : public Component {
public:
    static constexpr float kDuration = 0.22f;
    float duration = kDuration, endScale = 0.9f;
    Vec2 pivot{kCanvasWidth / 2, kCanvasHeight / 2};
    bool destroyWhenGone = false;

    // Runs after every other late update: an object still shown then is on this frame's picture.
    Afterimage() { setExecutionOrder(1 << 30); }
    std::unique_ptr<Component> clone() const override { return std::make_unique<Afterimage>(*this); }

    // How far the picture is on its way out, in [0, 1); nullopt while shown and once it has left.
    std::optional<float> leaving() const;
    // The opacity and the children's extra placement at a point of the way out.
    static float opacityAt(float progress);
    Affine childMotionAt(float progress, const SceneObject& child) const;

    void lateUpdate() override { m_shown = true; }
    void onEnable() override { m_hiddenAt = -1; }
    void onDisable() override;

private:
    bool m_shown = false;
    double m_hiddenAt = -1; // unscaled time; negative while shown or never seen
};

} // namespace sd
