#pragma once
// FadeText: a short-lived world text. At its first frame it starts rising 5 units over 2 s and
// takes its object's text and colour; every frame after that the opacity drops by 0.01 and the
// object is destroyed once it is down to 0.02. The fade counts frames, not seconds, in single
// precision: from full opacity the text goes at its 99th frame, from half at its 49th. A pooled
// text (`recycle`) is deactivated instead and fades again from its first colour when reactivated.
#include "engine/core/core.hpp"

namespace sd { class WorldText; }

class FadeText : public sd::Behaviour<FadeText> {
public:
    static constexpr float kRise = 5.0f;
    static constexpr float kRiseSeconds = 2.0f;
    static constexpr float kFadePerFrame = 0.01f;
    static constexpr float kGoneAt = 0.02f;

    sd::Ref<sd::WorldText> mesh;
    sd::Color c{};
    bool recycle = false;

    void start() override;
    void onEnable() override;
    void update() override;

private:
    void begin();
    sd::Color m_first{};
    bool m_done = false;
};
