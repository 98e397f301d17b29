#pragma once
// PerfectTextLook: the animated perfect text. When its animator plays, the object pops in with an
// overshoot (kPop s), holds (kHold s), fades its text out (kFade s) and then hides itself.
#include "engine/core/core.hpp"

class PerfectTextLook : public sd::Behaviour<PerfectTextLook> {
public:
    static constexpr float kPop = 0.3f, kHold = 0.9f, kFade = 0.4f;
    void lateUpdate() override;
};
