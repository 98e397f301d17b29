#include "presentation/fade_text.hpp"

#include "engine/render/world_text.hpp"
#include "engine/tween/tweens.hpp"

void FadeText::start() {
    mesh = getComponent<sd::WorldText>();
    if (mesh) m_first = mesh->color();
    else sd::Log::warn("FadeText on \"" + object().name() + "\" has no world text; it fades unseen");
    begin();
}

void FadeText::onEnable() {
    if (!m_done) return; // the first activation begins at start()
    m_done = false;
    if (auto* text = mesh.get()) text->setColor(m_first);
    begin();
}

void FadeText::begin() {
    sd::tween::moveY(object(), kRise, kRiseSeconds).relative();
    c = m_first;
}

void FadeText::update() {
    // Kept in float on purpose: the frame on which the text goes depends on it.
    c.a -= kFadePerFrame;
    if (auto* text = mesh.get()) text->setColor(c);
    if (c.a > kGoneAt) return;
    if (!recycle) {
        sd::destroy(&object());
        return;
    }
    m_done = true;
    sd::tween::kill(object()); // what is left of the rise would carry over into its next use
    object().setActive(false);
}
