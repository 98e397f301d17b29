/*
 * Compares the player's running count with the last one seen in each late frame and turns a
 * difference into a jump of the veil's opacity.
 */
#include "presentation/perfect_flash.hpp"

#include "gameplay/player.hpp"

#include "engine/ui/ui_image.hpp"

#include <algorithm>

void PerfectFlash::start() {
    m_veil = getComponent<sd::UIImage>();
    // Entries counted before this point cause no flash.
    if (player) m_seen = player->totalPerfectDives;
}

void PerfectFlash::lateUpdate() {
    sd::UIImage* veil = m_veil;
    if (!veil || !player) return;
    if (player->totalPerfectDives != m_seen) {
        m_seen = player->totalPerfectDives;
        m_alpha = 0.55f;
    } else {
        m_alpha = std::max(0.0f, m_alpha - sd::Time::unscaledDeltaTime() * 5.0f);
    }
    veil->setColor(veil->color().withAlpha(m_alpha));
}
