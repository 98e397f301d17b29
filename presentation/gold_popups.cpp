/*
 * Compares the player's gold with the amount last seen, once a frame, and shows a rise as a text
 * taken from a pool. The pool grows only when no copy is inactive, and FadeText returns a copy to
 * it by deactivating it.
 */
#include "presentation/gold_popups.hpp"

#include "gameplay/player.hpp"
#include "presentation/fade_text.hpp"

#include "engine/render/world_text.hpp"

#include <charconv>
#include <string>

void GoldPopups::lateUpdate() {
    Player* p = player.get();
    if (!p) return;
    int32_t gold = p->goldCollected;
    if (gold > m_shown && !p->gameEnded) spawn(*p, gold - m_shown);
    // Updated even when nothing is spawned, so a drop in gold sets a new baseline. Several gains
    // within one frame share one popup.
    m_shown = gold;
}

void GoldPopups::spawn(Player& p, int32_t amount) {
    sd::SceneObject* source = popupTemplate.get();
    if (!source) return;
    sd::SceneObject* popup = idlePopup();
    if (!popup) popup = addToPool(*source);
    sd::Vec3 at = p.transform().position();
    popup->transform().setPosition({at.x + offset.x, at.y + offset.y, 0});
    if (auto* text = popup->getComponent<sd::WorldText>()) {
        // Sixteen characters hold the plus sign and the ten digits of the largest int32_t; the
        // length comes from `end`, as to_chars writes no terminator.
        char label[16] = {'+'};
        auto end = std::to_chars(label + 1, label + sizeof label, amount).ptr;
        text->setText(std::string(label, size_t(end - label)));
    }
    // Activated last because FadeText starts its relative rise in onEnable, which needs the new
    // position in place.
    popup->setActive(true);
}

void GoldPopups::reserve(int count) {
    sd::SceneObject* source = popupTemplate.get();
    if (!source) return;
    for (int i = 0; i < count; ++i) addToPool(*source);
}

sd::SceneObject* GoldPopups::addToPool(const sd::SceneObject& source) {
    if (m_pool.empty()) m_pool.reserve(kPoolReserve);
    sd::SceneObject* popup = scene().instantiate(source, source.parent());
    if (auto* fade = popup->getComponent<FadeText>()) fade->recycle = true;
    m_pool.emplace_back(popup);
    return popup;
}

sd::SceneObject* GoldPopups::idlePopup() {
    for (auto& ref : m_pool)
        if (sd::SceneObject* o = ref.get(); o && !o->activeSelf()) return o;
    return nullptr;
}
