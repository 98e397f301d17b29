#pragma once
// ChallengeSystem: the one running challenge of the rotation. The current record comes from the
// stored order and its kind's stored level; the player's progress is fed in every frame, and once
// per-frame checking is on (init) a completion is reported once, marked in the store and
// announced by a sliding banner. The claim, on the results or the title screen, pays the reward,
// moves the rotation on and clears the running totals. Everything that outlives the scene is in
// the store; one live instance per scene, the same rule as the wallet.
#include "engine/core/core.hpp"
#include "progression/challenge.hpp"

#include <vector>

namespace sd {
class UIText;
class Button;
} // namespace sd

class ChallengeSystem : public sd::Behaviour<ChallengeSystem> {
public:
    static inline sd::Ref<ChallengeSystem> instance;

    ChallengeSystem() = default;
    ChallengeSystem(const ChallengeSystem& other);

    Challenge* currentChallenge = nullptr; // a record of `challenges`, or none
    std::vector<Challenge> challenges;
    sd::Ref<sd::SceneObject> newChallenge;           // in-play banner: description, progress
    sd::Ref<sd::SceneObject> challangeComplete;      // completed banner: its second text
    sd::Ref<sd::SceneObject> challangeCompleteSmall; // small completed indicator with a text
    sd::Ref<sd::SceneObject> newChallengeUI;         // panel: description, "Progress" element
    sd::Ref<sd::SceneObject> challengeCompletedUI;   // claim panel: description, reward, button
    bool inited = false;

    void awake() override;
    void update() override;

    void init();
    void createNewChallange() { currentChallenge = getNewChallenge(); }
    Challenge* getNewChallenge();
    Challenge* getCurrentChallenge() const { return currentChallenge; }
    void setupNewChallenge();
    void checkRedeem();
    void close();
    void onPopulateUI();
    // Screen size over the canvas's reference resolution. UI positions are canvas pixels and the
    // canvas is scaled to the window as a whole, so the screen the UI speaks of is the canvas.
    sd::Vec2 ScreenScale() const;
    // The claim button's action: pays `claimed`, advances the rotation, shows the next challenge.
    void claim(Challenge* claimed);

private:
    void checkCompletion();
    void announceCompletion();
    void showProgress();
    void reportCompletion(const Challenge& c, const std::string& name);

    Challenge* m_panelChallenge = nullptr; // the challenge the claim panel was filled with
    bool m_warnedMissing = false;
    int32_t m_shownAmount = INT32_MIN, m_shownTarget = INT32_MIN;
    sd::Ref<sd::UIText> m_progressText; // found on first use

};
