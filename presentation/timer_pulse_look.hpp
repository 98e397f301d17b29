#pragma once
// TimerPulseLook: the timer's pulse. While the animator's "timerUnder5" is set the text beats
// (scale and colour, from `rest` toward `alarm`) from the moment the bool is set; when it clears,
// the text stands still in `rest` again.
#include "art/palette.hpp"
#include "engine/core/core.hpp"

class TimerPulseLook : public sd::Behaviour<TimerPulseLook> {
public:
    sd::Color rest = sd::Color::white(), alarm = art::kTimerAlarm;
    void lateUpdate() override;

private:
    bool m_wasOn = false;
};
