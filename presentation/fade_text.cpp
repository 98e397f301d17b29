#include "presentation/fade_text.hpp"

#include "engine/render/world_text.hpp"
#include "engine/tween/tweens.hpp"

void FadeText::start() {
    sd::tween::moveY(object(), kRise, kRiseSeconds).relative();
    mesh = getComponent<sd::WorldText>();
    if (mesh) c = mesh->color();
    else sd::Log::warn("FadeText on \"" + object().name() + "\" has no world text; it fades unseen");
}

void FadeText::update() {
    // Kept in float on purpose: the frame on which the text goes depends on it.
    c.a -= kFadePerFrame;
    if (auto* text = mesh.get()) text->setColor(c);
    if (c.a <= kGoneAt) sd::destroy(&object());
}
