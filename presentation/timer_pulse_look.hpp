#pragma once
// TimerPulseLook: the timer's pulse. While the animator's "timerUnder5" is set the text beats
// (scale and colour, from `rest` toward `alarm`) from the moment the bool is set; when it clears,
// the text stands still in `rest` again.
#include "art/palette.hpp"
#include "engine/core/core.hpp"

namespace sd { class Animator; class UIText; }

class TimerPulseLook : public sd::Behaviour<TimerPulseLook> {
public:
    sd::Color rest = sd::Color::white(), alarm = art::kTimerAlarm;
    void start() override;
    void lateUpdate() override;

private:
    // Its own object's, found once.
    sd::Animator* m_animator = nullptr;
    sd::UIText* m_text = nullptr;
    bool m_wasOn = false;
};
