/*
 * Works out scale and opacity afresh in each late frame from the animator's state time, so it
 * keeps no clock of its own.
 */
#include "presentation/perfect_text_look.hpp"

#include "engine/render/animator.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/ui_text.hpp"

void PerfectTextLook::start() {
    m_animator = getComponent<sd::Animator>();
    m_text = getComponentInChildren<sd::UIText>(true);
}

void PerfectTextLook::lateUpdate() {
    sd::Animator* animator = m_animator;
    sd::UIText* text = m_text;
    if (!animator || !text) return;
    float t = animator->stateTime();
    float s = t < kPop ? 0.4f + 0.6f * sd::eased(sd::Ease::InOutElastic, t / kPop) : 1.0f;
    transform().setLocalScale({s, s, 1});
    // Opaque until 1.2, then linear: at 1.4 the fade is 0.2 / 0.4 done, so alpha is 0.5.
    float alpha = t < kPop + kHold ? 1.0f : 1.0f - sd::clamp01((t - kPop - kHold) / kFade);
    text->setColor(text->color().withAlpha(alpha));
    if (t > kPop + kHold + kFade) object().setActive(false);
}
