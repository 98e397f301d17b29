#pragma once
// CircleBar: an image that is fully opaque while the craft falls and faint otherwise, keeping
// its own tint. It reads the craft's body and changes nothing.
#include "engine/core/core.hpp"

namespace sd { class UIImage; class Rigidbody2D; }

class CircleBar : public sd::Behaviour<CircleBar> {
public:
    static constexpr float kFaintAlpha = 0.1f;

    sd::Ref<sd::SceneObject> player;

    void start() override;
    void update() override;

private:
    sd::Ref<sd::UIImage> m_image;
    sd::Ref<sd::Rigidbody2D> m_body;
};
