#include "presentation/perfect_text_look.hpp"

#include "engine/render/animator.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/ui_text.hpp"

void PerfectTextLook::lateUpdate() {
    auto* animator = getComponent<sd::Animator>();
    sd::UIText* text = getComponentInChildren<sd::UIText>(true);
    if (!animator || !text) return;
    float t = animator->stateTime();
    float s = t < kPop ? 0.4f + 0.6f * sd::eased(sd::Ease::InOutElastic, t / kPop) : 1.0f;
    transform().setLocalScale({s, s, 1});
    float alpha = t < kPop + kHold ? 1.0f : 1.0f - sd::clamp01((t - kPop - kHold) / kFade);
    text->setColor(text->color().withAlpha(alpha));
    if (t > kPop + kHold + kFade) object().setActive(false);
}
