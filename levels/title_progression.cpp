// The title's progression objects: its own challenge system over the shipped rotation, with the
// current-challenge card and the claim panel where the title keeps room for them.
#include "levels/title_level.hpp"

#include "levels/level_common.hpp"
#include "levels/progression_common.hpp"
#include "progression/challenge_records.hpp"
#include "progression/challenge_system.hpp"

void buildTitleProgression(TitleLevel& level) {
    auto* system = level.scene.createObject("ChallengeSystem")->addComponent<ChallengeSystem>();
    system->challenges = shippedChallengeRecords();
    sd::SceneObject* area = level.challengeArea ? level.challengeArea
                                                : lvl::makeObject(level.scene, "ChallengeArea", level.canvas, {540, 360});
    ChallengePanels panels = buildChallengePanels(level.scene, area);
    system->newChallengeUI = panels.current;
    system->challengeCompletedUI = panels.claim;
}
