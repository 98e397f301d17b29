/*
 * Fills the skins screen from the stored play count and handles the choice of a skin. UpdateSkins
 * sets each entry's lock text, picture tint and button; the button's listener leads through a
 * SetSkin method to setSkin, which stores the index before it dresses the craft and closes the
 * screen. The order of entries is the skin index throughout, so reordering them changes which skin
 * a stored selection means.
 */
#include "progression/skins_system.hpp"

#include "art/palette.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui.hpp"
#include "gameplay/player.hpp"
#include "progression/saved_keys.hpp"
#include "progression/challenge.hpp"
#include "services/varosh.hpp"

#include <string>

namespace {
} // namespace

std::string_view SkinsSystem::skinId(int index) {
    return index >= 0 && index < int(kSkinIds.size()) ? kSkinIds[size_t(index)] : kSkinIds[0];
}

void SkinsSystem::start() {
    UpdateSkins();
    // Read once, so a later change of the stored toggle does not reach this object.
    hapticsOn = SavedKeys::VIBRATIONS_TOGGLE.get() == 1;
}

void SkinsSystem::UpdateSkins() {
    const std::string lockText = Varosh::Localisation.GetLocalisedString("UnlockScreen.FinishGames");
    const int32_t plays = SavedKeys::PLAY_COUNT.get();
    using Action = void (SkinsSystem::*)();
    static constexpr std::array<Action, 8> kActions{&SkinsSystem::SetSkin0, &SkinsSystem::SetSkin1, &SkinsSystem::SetSkin2,
                                                    &SkinsSystem::SetSkin3, &SkinsSystem::SetSkin4, &SkinsSystem::SetSkin5,
                                                    &SkinsSystem::SetSkin6, &SkinsSystem::SetSkin7};
    for (size_t i = 0; i < skins.size(); ++i) {
        sd::SceneObject* entry = skins[i].get();
        if (!entry) continue;
        // Entry 3 opens at 15 plays; entry 0 has a threshold of 0 and is open from the first play.
        int32_t threshold = kPlaysPerSkin * int32_t(i);
        sd::SceneObject* lock = entry->findDescendant("Lock");
        sd::SceneObject* select = entry->findDescendant("Select");
        if (auto* text = lock ? lock->getComponent<sd::UIText>() : nullptr) text->setText(replaceTarget(lockText, threshold));
        bool open = plays >= threshold;
        // Only the open state is written: a locked entry keeps the Select and Lock states it
        // already has.
        if (open) {
            if (select) select->setActive(true);
            if (lock) lock->setActive(false);
        }
        // A locked skin's picture is shown darkened, so what can be worn stands out.
        if (sd::SceneObject* picture = entry->findDescendant("Picture"))
            if (auto* image = picture->getComponent<sd::UIImage>()) image->setColor(open ? sd::Color::white() : art::kSkinLocked);
        auto* button = select ? select->getComponentInChildren<sd::Button>(true) : nullptr;
        // An entry past the last action still gets its lock state and tint, but no listener.
        if (!button || i >= kActions.size()) continue;
        // Without this, a repeated call would stack listeners and one press would select the skin
        // several times.
        button->removeAllListeners();
        sd::Ref<SkinsSystem> self(this);
        Action action = kActions[i];
        button->addListener([self, action] {
            if (auto* system = self.get()) (system->*action)();
        });
    }
}

void SkinsSystem::setSkin(int n) {
    sd::Log::info("skin selected: " + std::to_string(n));
    SavedKeys::SELECTED_SKIN.set(n);
    Player* p = player.get();
    if (p) p->changeSkin(n);
    Varosh::Analytics.SendEvent("equip_pressed", "selected_skin", std::string(skinId(n)));
    if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::Selection);
    if (p) p->CloseSkins();
}

void SkinsSystem::showSprite(int index, sd::UIImage& target) const {
    // A bad index leaves the image as it was.
    if (index < 0 || index >= spriteCount()) return;
    target.shape = sd::ImageShape::Custom;
    target.art = sprites[size_t(index)];
}
