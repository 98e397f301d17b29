// Skins of the craft: the models are the children of `skins`, one per skin in index order, and
// exactly one is shown. The skins screen opens from the menu and closes on a choice or its cross.
#include "gameplay/player.hpp"

#include "progression/saved_keys.hpp"
#include "progression/skins_system.hpp"

#include <string>

void Player::changeSkin(int index) {
    sd::SceneObject* models = skins.get();
    int count = models ? int(models->childCount()) : int(SkinsSystem::kSkinIds.size());
    int shown = index;
    if (index < 0 || index >= count || index >= int(SkinsSystem::kSkinIds.size())) {
        // A damaged store (or a missing model): the first skin rather than a read past the models.
        sd::Log::warn("skin " + std::to_string(index) + " is not one of the " + std::to_string(count) +
                      " skin models; showing skin 0");
        shown = 0;
    }
    SavedKeys::SELECTED_SKIN.set(shown);
    if (!models) return;
    for (int i = 0; i < count; ++i) models->child(size_t(i))->setActive(i == shown);
}

void Player::SkinUnlockedEvent(int skin) {
    std::string_view id = skin >= 1 && skin <= 7 ? SkinsSystem::skinId(skin) : SkinsSystem::skinId(0);
    Varosh::Analytics.SendEvent("submarine_unlocked", "ship_id", std::string(id));
}

void Player::OpenSkins() {
    if (sd::SceneObject* screen = skinsScreen.get()) screen->setActive(true);
}

void Player::CloseSkins() {
    if (sd::SceneObject* screen = skinsScreen.get()) screen->setActive(false);
}
