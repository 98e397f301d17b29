#pragma once
// HideAfter: hides its object `seconds` of game time after it was shown (the auto-spin "oops").
#include "engine/core/core.hpp"

class HideAfter : public sd::Behaviour<HideAfter> {
public:
    float seconds = 1.2f;
    void onEnable() override { m_shownAt = sd::Time::time(); }
    void update() override {
        if (sd::Time::time() - m_shownAt > seconds) object().setActive(false);
    }
private:
    double m_shownAt = 0;
};
