/*
 * Polls the player each frame and rewrites the caption only when changeSkinTo differs from the
 * last index shown, so an unchanged skin costs no lookup.
 */
#include "progression/new_skin_caption.hpp"

#include "gameplay/player.hpp"
#include "progression/skins_system.hpp"
#include "services/varosh.hpp"

#include "engine/ui/ui_text.hpp"

#include <algorithm>
#include <string>

void NewSkinCaption::lateUpdate() {
    Player* p = player.get();
    if (!p || !caption || p->changeSkinTo == m_shown) return;
    m_shown = p->changeSkinTo;
    caption->setText(Varosh::Localisation.GetLocalisedString(
        "UI.Skin" + std::to_string(std::clamp(m_shown, 0, SkinsSystem::kLastSkin))));
}
