// The title's progression objects: its own challenge system over the shipped rotation, with the
// current-challenge card and the claim panel where the title keeps room for them.
#include "levels/title_level.hpp"

#include "levels/level_common.hpp"
#include "levels/progression_common.hpp"
#include "progression/challenge_records.hpp"
#include "progression/challenge_system.hpp"

namespace {

// Picks the current challenge on the title's first frame and fills its card, so the sea under
// the start button shows what the next play is for (the game level's Player does this there).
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

} // namespace

void buildTitleProgression(TitleLevel& level) {
    auto* system = level.scene.createObject("ChallengeSystem")->addComponent<ChallengeSystem>();
    system->challenges = shippedChallengeRecords();
    sd::SceneObject* area = level.challengeArea ? level.challengeArea
                                                : lvl::makeObject(level.scene, "ChallengeArea", level.canvas, {540, 360});
    ChallengePanels panels = buildChallengePanels(level.scene, area);
    system->newChallengeUI = panels.current;
    system->challengeCompletedUI = panels.claim;
    level.scene.createObject("TitleChallengeCard")->addComponent<TitleChallengeCard>()->system = system;
}
