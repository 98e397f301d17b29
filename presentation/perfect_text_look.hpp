#pragma once
// PerfectTextLook: the animated perfect text. When its animator plays, the object pops in with an
// overshoot (kPop s), holds (kHold s), fades its text out (kFade s) and then hides itself.
#include "engine/core/core.hpp"

namespace sd { class Animator; class UIText; }

class PerfectTextLook : public sd::Behaviour<PerfectTextLook> {
public:
    static constexpr float kPop = 0.3f, kHold = 0.9f, kFade = 0.4f;
    void start() override;
    void lateUpdate() override;

private:
    // Its own object's animator and its child's text, found once.
    sd::Animator* m_animator = nullptr;
    sd::UIText* m_text = nullptr;
};
