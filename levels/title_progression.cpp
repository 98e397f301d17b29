// The title's progression objects: its own challenge system over the shipped rotation, with the
// current-challenge card and the claim panel where the title keeps room for them.
#include "levels/title_level.hpp"

#include "levels/progression_common.hpp"
#include "progression/challenge_records.hpp"
#include "progression/challenge_system.hpp"
#include "progression/title_challenge_card.hpp"

void buildTitleProgression(TitleLevel& level) {
    auto* system = level.scene.createObject("ChallengeSystem")->addComponent<ChallengeSystem>();
    system->challenges = shippedChallengeRecords();
    ChallengePanels panels = buildChallengePanels(level.scene, level.challengeArea);
    system->newChallengeUI = panels.current;
    system->challengeCompletedUI = panels.claim;
    level.scene.createObject("TitleChallengeCard")->addComponent<TitleChallengeCard>()->system = system;
}
