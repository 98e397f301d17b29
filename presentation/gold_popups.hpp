#pragma once
// GoldPopups: shows "+N" rising from the craft (`offset` world units beside it) each time the
// play's gold grows before the play has ended. The popups are copies of `popupTemplate` (an
// inactive world text with FadeText), pooled: one that has faded waits, inactive, for the next gold.
#include "engine/core/core.hpp"

#include <cstdint>
#include <vector>

class Player;

class GoldPopups : public sd::Behaviour<GoldPopups> {
public:
    sd::Ref<Player> player;
    sd::Ref<sd::SceneObject> popupTemplate;
    sd::Vec2 offset{1.4f, 0.5f};

    void lateUpdate() override;
    // `count` copies of the template made now, so a play's popups need no new objects.
    void reserve(int count);

private:
    void spawn(Player& p, int32_t amount);
    sd::SceneObject* idlePopup();
    sd::SceneObject* addToPool(const sd::SceneObject& source);
    // More than a play shows at once, so the pool's table is allocated once, not regrown.
    static constexpr size_t kPoolReserve = 16;
    int32_t m_shown = 0;
    std::vector<sd::Ref<sd::SceneObject>> m_pool;
};
