#pragma once
// TitleChallengeCard: picks the current challenge on the title's first frame and fills its card,
// so the sea under the start button shows what the next play is for (the game level's Player
// does this there). It does so once per scene.
#include "engine/core/core.hpp"
#include "progression/challenge_system.hpp"

class TitleChallengeCard : public sd::Behaviour<TitleChallengeCard> {
public:
    sd::Ref<ChallengeSystem> system;
    void lateUpdate() override {
        ChallengeSystem* s = system.get();
        if (m_done || !s) return;
        m_done = true;
        s->init();
        s->onPopulateUI();
    }
private:
    bool m_done = false;
};
