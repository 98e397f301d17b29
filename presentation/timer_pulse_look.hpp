#pragma once
// TimerPulseLook: the timer's pulse. While the animator's "timerUnder5" is set the text beats
// (scale and colour, from `rest` toward `alarm`) from the moment the bool is set; when it clears,
// the text stands still in `rest` again.
#include "engine/core/core.hpp"

class TimerPulseLook : public sd::Behaviour<TimerPulseLook> {
public:
    sd::Color rest = sd::Color::white(), alarm{1, 0, 0, 1};
    void lateUpdate() override;

private:
    bool m_wasOn = false;
};
