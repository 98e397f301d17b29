/*
 * Compares the animator's bool with its value in the previous late frame to catch both edges: one
 * restarts the animator, the other restores the resting look.
 */
#include "presentation/timer_pulse_look.hpp"

#include "engine/render/animator.hpp"
#include "engine/ui/ui_text.hpp"

#include <cmath>

void TimerPulseLook::start() {
    m_animator = getComponent<sd::Animator>();
    m_text = getComponent<sd::UIText>();
}

void TimerPulseLook::lateUpdate() {
    sd::Animator* animator = m_animator;
    sd::UIText* text = m_text;
    if (!animator || !text) return;
    bool on = animator->getBool("timerUnder5");
    if (on) {
        // At state time 0 the beat is 1 and the scale 1.14; at 0.5 they are 0 and 1.
        float beat = 0.5f + 0.5f * std::cos(animator->stateTime() * 2.0f * sd::kPi);
        float s = 1.0f + 0.14f * beat;
        transform().setLocalScale({s, s, 1});
        text->setColor(lerp(rest, alarm, 0.6f + 0.4f * beat));
    } else if (m_wasOn) {
        transform().setLocalScale(sd::Vec3::one());
        text->setColor(rest);
    }
    if (on && !m_wasOn) animator->play(0);
    m_wasOn = on;
}
