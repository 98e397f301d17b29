/*
 * Drives one challenge from choice to payout, with the store as the link between scenes.
 * getNewChallenge picks the record from the stored order and level; after init, update compares
 * its progress with the target each frame. A completion sets the stored redeem flag to 1, which
 * blocks further completions and makes checkRedeem and onPopulateUI show the completed state
 * instead of the running one. claim pays, sets the flag back to 0, advances the stored order and
 * picks the next record. Record pointers point into the challenges vector, so that list must not
 * be resized while they are in use.
 */
#include "progression/challenge_system.hpp"

#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "services/varosh.hpp"

#include <limits>
#include <string>

namespace {

constexpr float kSlide = 1.0f;         // seconds of each banner slide
constexpr float kBannerOffset = 90;    // reference pixels past the right edge, in-play banner
constexpr float kCompleteOffset = 400; // the same for the completed banner
constexpr float kCompleteStay = 3.0f;  // from the start of the slide-in to the slide-out

// Counts texts in the order the child search returns them, so callers depend on the order of the
// texts in the scene. A missing object or too few texts gives null, which setText accepts.
sd::UIText* nthText(sd::SceneObject* object, size_t n) {
    if (!object) return nullptr;
    auto texts = object->getComponentsInChildren<sd::UIText>(true);
    return n < texts.size() ? texts[n] : nullptr;
}

void setText(sd::UIText* text, const std::string& content) {
    if (text && text->text() != content) text->setText(content);
}

void show(sd::SceneObject* object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}

float localX(sd::SceneObject& object) { return object.transform().localPosition().x; }

void placeAtX(sd::SceneObject& object, float x) {
    sd::Vec3 p = object.transform().localPosition();
    object.transform().setLocalPosition({x, p.y, p.z});
}

} // namespace

// The pointer's distance from the start of the original's list is its index, and that index picks
// the same record in the copied list. The panel's challenge, the shown numbers and the cached
// progress text are not copied and start at their defaults.
ChallengeSystem::ChallengeSystem(const ChallengeSystem& other)
    : sd::Behaviour<ChallengeSystem>(other), challenges(other.challenges), newChallenge(other.newChallenge),
      challangeComplete(other.challangeComplete), challangeCompleteSmall(other.challangeCompleteSmall),
      newChallengeUI(other.newChallengeUI), challengeCompletedUI(other.challengeCompletedUI), inited(other.inited) {
    // The copy's current challenge is its own record, not the original's.
    if (other.currentChallenge) currentChallenge = &challenges[size_t(other.currentChallenge - other.challenges.data())];
}

void ChallengeSystem::awake() {
    // A second live system destroys its own object and leaves the first one as the instance.
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
}

Challenge* ChallengeSystem::getNewChallenge() {
    if (challenges.empty()) {
        if (!m_warnedMissing) sd::Log::warn("ChallengeSystem: no challenge records in this scene");
        m_warnedMissing = true;
        return nullptr;
    }
    int32_t k = SavedKeys::Current_Challenge.get();
    Challenge* found = nullptr;
    for (auto& c : challenges)
        if (c.order == k) {
            // Where two records share an order, the first in the list wins.
            found = &c;
            break;
        }
    if (!found) {
        // A stored order with no record (the list was shortened, or the store damaged): start
        // the rotation again from its first record and store that, so claims move on from it.
        found = &challenges.front();
        for (auto& c : challenges)
            if (c.order == 0) {
                found = &c;
                break;
            }
        sd::Log::warn("Current_Challenge " + std::to_string(k) + " names no challenge record; wrapped to order " +
                      std::to_string(found->order));
        SavedKeys::Current_Challenge.set(found->order);
    }
    int32_t stored = challengeLevelKey(found->type).get();
    int32_t last = found->getTotalTasks() - 1;
    // Claims keep raising the stored level past the end of the list, so it is clamped here: with 5
    // targets a stored 7 gives level 4. With no targets last is -1, and the outer max still gives
    // 0.
    found->setLevel(std::max(0, std::min(stored, last)));
    return found;
}

void ChallengeSystem::init() {
    if (inited) return;
    inited = true;
    // A record chosen earlier, as by createNewChallange, is kept, and the banner is then not set
    // up here.
    if (!currentChallenge) {
        currentChallenge = getNewChallenge();
        setupNewChallenge();
    }
}

sd::Vec2 ChallengeSystem::ScreenScale() const {
    sd::SceneObject* banner = newChallenge.get();
    if (!banner || !banner->getComponentInParent<sd::Canvas>()) return {1, 1};
    sd::Vec2 ref = sd::Canvas::referenceResolution();
    return {sd::Screen::width() / ref.x, sd::Screen::height() / ref.y};
}

void ChallengeSystem::setupNewChallenge() {
    sd::SceneObject* banner = newChallenge.get();
    if (banner) {
        show(banner, true);
        // The resting place has to be read before the banner is moved off screen, as it is the
        // goal of the slide. On a screen 1080 wide at scale 1 the banner starts at x = 90 + 1080 =
        // 1170.
        float rest = localX(*banner);
        sd::Vec2 scale = ScreenScale();
        placeAtX(*banner, scale.x * kBannerOffset + sd::Screen::width());
        sd::tween::localMoveX(banner, rest, kSlide).ease(sd::Ease::InOutElastic);
        sd::Log::info("ScreenScale.x = " + std::to_string(scale.x));
        setText(nthText(banner, 0), currentChallenge ? currentChallenge->getDescription() : std::string());
    }
    // Forgets the numbers shown last, so the next showProgress writes the text even if they have
    // not changed.
    m_shownAmount = m_shownTarget = INT32_MIN;
    checkRedeem();
}

void ChallengeSystem::checkRedeem() {
    // The flag stays 1 in the store from a completion until its claim, so a completion left
    // unclaimed in an earlier run also hides the banner and shows the small indicator.
    if (SavedKeys::REDEEEM_LAST_CHALLENGE.get() != 1) return;
    show(newChallenge.get(), false);
    show(challangeComplete.get(), false);
    if (sd::SceneObject* small = challangeCompleteSmall.get()) {
        show(small, true);
        setText(nthText(small, 0), currentChallenge ? currentChallenge->getDescription() : std::string());
    }
}

void ChallengeSystem::close() {
    show(newChallenge.get(), false);
    show(challangeCompleteSmall.get(), false);
}

void ChallengeSystem::update() {
    if (!inited) return;
    checkCompletion();
    showProgress();
}

void ChallengeSystem::checkCompletion() {
    Challenge* c = currentChallenge;
    // While a completion waits for its claim the stored flag is not 0, and no further one is
    // reported.
    if (!c || !c->isCompleted() || c->cleared || SavedKeys::REDEEEM_LAST_CHALLENGE.get() != 0) return;
    std::string name = c->getDescription();
    reportCompletion(*c, name);
    c->cleared = true;
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(1);
    // Flushed at once, so the completion does not depend on a later save to be there for the
    // claim.
    SavedKeys::flush();
    announceCompletion();
}

void ChallengeSystem::reportCompletion(const Challenge& c, const std::string& name) {
    Varosh::Analytics.SendEvent("challenge_complete", {
        {"name", name},
        {"ammount", c.getTaskAmount()},
        {"reward", c.getTaskReward()},
        {"type", "Challenge"},
        {"speed", SavedKeys::UPGRADE_LEVEL[0].get()},
        {"time", SavedKeys::UPGRADE_LEVEL[1].get()},
        {"bonus", SavedKeys::UPGRADE_LEVEL[2].get()},
    });
}

// The in-play banner slides out; the completed banner slides in, stays and slides out again.
void ChallengeSystem::announceCompletion() {
    sd::SceneObject* banner = newChallenge.get();
    if (!banner) return;
    float outX = ScreenScale().x * kBannerOffset + sd::Screen::width();
    // The slide ends long after this call has returned, and the system may be gone by then. The
    // callback therefore holds a Ref and checks it instead of capturing this.
    sd::Ref<ChallengeSystem> self(this);
    sd::tween::localMoveX(banner, outX, kSlide).ease(sd::Ease::InOutElastic).onComplete([self] {
        ChallengeSystem* system = self.get();
        if (!system) return;
        show(system->newChallenge.get(), false);
        sd::SceneObject* done = system->challangeComplete.get();
        if (!done) return;
        show(done, true);
        float rest = localX(*done);
        float away = system->ScreenScale().x * kCompleteOffset + sd::Screen::width();
        placeAtX(*done, away);
        sd::tween::localMoveX(done, rest, kSlide).ease(sd::Ease::InOutElastic);
        Challenge* c = system->currentChallenge;
        setText(nthText(done, 1), c ? c->getDescription() : std::string());
        sd::Ref<sd::SceneObject> doneRef(done);
        // Both slides are created at the same moment and the delay runs from there: the banner
        // moves in for 1 s, rests for 2 s and leaves at 3 s.
        sd::tween::localMoveX(done, away, kSlide).ease(sd::Ease::InOutElastic).delay(kCompleteStay).onComplete([doneRef] {
            show(doneRef.get(), false);
        });
    });
}

void ChallengeSystem::showProgress() {
    Challenge* c = currentChallenge;
    if (!c) return;
    int32_t amount = c->getCurrentAmount(), target = c->getTaskAmount();
    // Runs every frame, so the text is built only when the amount or the target has changed.
    if (amount == m_shownAmount && target == m_shownTarget) return;
    m_shownAmount = amount;
    m_shownTarget = target;
    if (!m_progressText) m_progressText = nthText(newChallenge.get(), 1);
    setText(m_progressText.get(), std::to_string(amount) + "/" + std::to_string(target));
}

void ChallengeSystem::onPopulateUI() {
    Challenge* c = currentChallenge;
    std::string description = c ? c->getDescription() : std::string();
    if (SavedKeys::REDEEEM_LAST_CHALLENGE.get() == 1) {
        sd::SceneObject* panel = challengeCompletedUI.get();
        show(newChallengeUI.get(), false);
        show(panel, true);
        setText(nthText(panel, 0), description);
        setText(nthText(panel, 1), c ? std::to_string(c->getTaskReward()) : std::string());
        // The button's listener reads this member when pressed, not when added. claim sets it to
        // null first, so a second press passes null and pays nothing.
        m_panelChallenge = c;
        if (auto* button = panel ? panel->getComponentInChildren<sd::Button>(true) : nullptr) {
            button->removeAllListeners(); // a second fill must not pay twice
            sd::Ref<ChallengeSystem> self(this);
            button->addListener([self] {
                if (auto* system = self.get()) system->claim(system->m_panelChallenge);
            });
        }
        return;
    }
    sd::SceneObject* panel = newChallengeUI.get();
    show(challengeCompletedUI.get(), false);
    show(panel, true);
    setText(nthText(panel, 0), description);
    sd::SceneObject* progress = panel ? panel->findDescendant("Progress") : nullptr;
    bool cumulative = c && c->isAcomulativeTask();
    show(progress, cumulative);
    if (cumulative) {
        // The total comes from the store, not from currentAmount, so it can be shown without a
        // play feeding progress: a stored 12 with a target of 25 reads "12/25".
        const IntKey* total = runningTotalKey(c->getChallengeType());
        setText(nthText(progress, 0), std::to_string(total ? total->get() : 0) + "/" + std::to_string(c->getTaskAmount()));
    }
}

void ChallengeSystem::claim(Challenge* claimed) {
    if (!claimed) return;
    m_panelChallenge = nullptr; // the panel pays once
    SavedKeys::Transaction whole; // the reward with the advanced rotation and the cleared totals
    // Only the stored level goes up here. The record's own level stays as it was until
    // getNewChallenge runs, so the reward paid below is still that of the level just completed.
    const IntKey& level = challengeLevelKey(claimed->getChallengeType());
    int32_t claimedLevel = level.get();
    if (claimedLevel < std::numeric_limits<int32_t>::max()) level.set(claimedLevel + 1); // a damaged top value stays
    int32_t next = SavedKeys::Current_Challenge.get() + 1;
    // Relies on the orders being 0 to N - 1: with 9 records, claiming order 8 gives 9, which wraps
    // to 0.
    SavedKeys::Current_Challenge.set(next < int32_t(challenges.size()) ? next : 0);
    SavedKeys::REDEEEM_LAST_CHALLENGE.set(0);
    // The totals of all kinds are cleared, whichever kind was claimed, so progress made during
    // this challenge does not count towards a later one.
    SavedKeys::TOTAL_ALTITUDE.set(0);
    SavedKeys::TOTAL_BACKFLIPS.set(0);
    sd::Log::info("PERFECT_DIVE antes de zerar: " + std::to_string(SavedKeys::PERFECT_DIVE.get()));
    SavedKeys::PERFECT_DIVE.set(0);
    SavedKeys::LATERAL_MOVEMENT_UNDERWATER.set(0);
    SavedKeys::LATERAL_MOVEMENT.set(0);
    SavedKeys::HIT_DRONES.set(0);
    if (auto* wallet = GoldSystem::instance.get()) {
        wallet->changeGold(claimed->getTaskReward()); // its flush also keeps the keys above
    } else {
        sd::Log::warn("ChallengeSystem: no wallet in this scene; the reward of the claim is lost");
        SavedKeys::flush();
    }
    // Has to follow both the new stored order and the payout. With a single record the next
    // challenge is the claimed one, and its level, and so its reward, changes here.
    currentChallenge = getNewChallenge();
    sd::SceneObject* done = challengeCompletedUI.get();
    if (auto* button = done ? done->getComponentInChildren<sd::Button>(true) : nullptr) button->removeAllListeners();
    show(done, false);
    sd::SceneObject* panel = newChallengeUI.get();
    show(panel, true);
    setText(nthText(panel, 0), currentChallenge ? currentChallenge->getDescription() : std::string());
    // The totals have just been cleared; onPopulateUI shows the element again for a cumulative
    // kind.
    show(panel ? panel->findDescendant("Progress") : nullptr, false);
}
