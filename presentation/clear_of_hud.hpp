#pragma once
// ClearOfHud: fades a world text out before it reaches the readouts in the upper part of the
// screen (timer, gold, altitudes, the challenge banner, the feedback texts), so the sky texts and
// the line labels never write over them. Fully shown below `fadeFrom`, gone above `hiddenFrom`
// (heights in the view, 0 bottom to 1 top). A colour that someone else sets (a fading "+10") is
// the one it fades.
#include "engine/core/core.hpp"
#include "presentation/presentation_only.hpp"
#include "engine/core/tintable.hpp"

class ClearOfHud : public sd::Behaviour<ClearOfHud>, public PresentationOnly {
public:
    static constexpr float kFadeFrom = 0.60f, kHiddenFrom = 0.68f;
    float fadeFrom = kFadeFrom, hiddenFrom = kHiddenFrom;

    // After the camera has moved for the frame.
    ClearOfHud() { setExecutionOrder(10000); }
    void start() override;
    void lateUpdate() override;

private:
    sd::Tintable* m_text = nullptr;
    sd::Color m_base, m_applied;
};
