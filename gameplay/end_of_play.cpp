// Player: the end of a play (time up or crash), its statistics event, the stamp card, the reward
// offer, the three ways to collect the play's gold and the end screen's ad hooks.
#include "gameplay/player.hpp"

#include "art/palette.hpp"
#include "gameplay/player_view.hpp"
#include "presentation/sound_mananger.hpp"
#include "progression/challenge_system.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "progression/skins_system.hpp"
#include "services/app_events/app_events.hpp"

#include "engine/platform/platform.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pview;

namespace {

// Turns a finished play into stored counts, a statistics event, a filled end screen and a gold
// credit. timesUp and die share endScreen, and gameEnded makes later calls repeat only the hiding
// of the game UI and the damping in afterEnd. A collection, pressed directly or reached through a
// finished video, goes through collectGold, where rewardCollected admits the first one; its credit
// then loads the title scene. The stored count of plain collections links plays: the collection
// methods write it and offerReward reads it to choose between double and triple.
constexpr int kTitleScene = 0;
constexpr int kStampCount = SkinsSystem::kPlaysPerSkin;
// The play that completes the last card: five plays for each of seven skins make 35. Later plays
// no longer show the card.
constexpr int kLastStampedPlay = kStampCount * SkinsSystem::kLastSkin;
constexpr const char* kDoublePlacement = "double_game_over";
constexpr const char* kTriplePlacement = "triple_game_over";
constexpr const char* kInterstitialPlacement = "interstitial_gameover";

// Callers compute in 64 bits and narrow here, so 2147483648 becomes 2147483647 and does not wrap
// to a negative number.
int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Nearest integer, halves to even (the default rounding mode), kept inside the 32-bit range.
int32_t roundHalfEven(float v) {
    // NaN must go first: clamping does not remove it, and converting it to an integer is
    // undefined. Otherwise 2.5 gives 2 and 3.5 gives 4.
    if (std::isnan(v)) return 0;
    return saturate(int64_t(std::clamp<double>(std::nearbyint(double(v)), -2147483648.0, 2147483647.0)));
}

// Altitudes as shown: truncated toward zero, kept inside the 32-bit range.
int32_t truncated(float v) {
    // 12.9 gives 12 and -0.5 gives 0, in line with the rule that a height is shown only once fully
    // reached.
    if (std::isnan(v)) return 0;
    return saturate(int64_t(std::clamp<double>(std::trunc(double(v)), -2147483648.0, 2147483647.0)));
}

// These names are sent with the statistics event. Skin 0 and any number outside 1 to 7 report as
// the old submarine.
const char* submarineId(int32_t skin) {
    switch (skin) {
    case 1: return "new_submarine";
    case 2: return "jet_ski";
    case 3: return "the_fish";
    case 4: return "dolphin";
    case 5: return "rocket";
    case 6: return "big_shark";
    case 7: return "space_shuttle";
    default: return "old_submarine";
    }
}

bool online() { return sd::Platform::reachability().internetReachable(); }

void haptic(const Player& p, sd::HapticKind kind) {
    if (p.hapticsOn) sd::Platform::haptics().play(kind);
}

// A count no play could have written (below 0) reads as 0 and is stored so, with one line.
int32_t readCount(const IntKey& key) {
    int32_t v = key.get();
    if (v >= 0) return v;
    sd::Log::warn(std::string("end of play: stored ") + std::string(key.name) + " " + std::to_string(v) +
                  " is negative; counting from 0");
    key.set(0);
    return 0;
}

// The play count at which the last skin was unlocked: a multiple of 5, at most 35 and at most
// the count of plays. Anything else (a damaged store) reads as the mark the count implies.
int32_t stampMark(int32_t plays) {
    int32_t m = SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.get();
    if (m >= 0 && m <= kLastStampedPlay && m % kStampCount == 0 && m <= plays) return m;
    // The integer division drops the unfinished card: 12 plays imply 10, and 50 plays imply 35
    // because of the cap.
    int32_t implied = std::min(kLastStampedPlay, plays / kStampCount * kStampCount);
    sd::Log::warn("end of play: stored NUMBER_FOR_TIMESUP_STAMPS " + std::to_string(m) + " does not fit " +
                  std::to_string(plays) + " plays; reading it as " + std::to_string(implied));
    SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(implied);
    return implied;
}

sd::SceneObject* buttonObject(const sd::Ref<sd::Button>& button) { return objectOf(button.get()); }

void setInteractable(const sd::Ref<sd::Button>& button, bool on) {
    if (auto* b = button.get()) b->setInteractable(on);
}

// Depth is dropped so that a coin flies to its target within the plane z = 0.
sd::Vec3 flatPosition(sd::SceneObject* o) {
    sd::Vec3 p = o->transform().position();
    return {p.x, p.y, 0};
}

// A copy of the coin icon under `parent`, placed on it and shown.
sd::SceneObject* coinCopy(sd::Scene& scene, sd::SceneObject* coin, sd::SceneObject* parent) {
    // Callers must expect null when the icon or its parent is missing, and then finish their work
    // without the flight.
    if (!coin || !parent) return nullptr;
    sd::SceneObject* copy = scene.instantiate(*coin, parent);
    copy->transform().setPosition(parent->transform().position());
    copy->setActive(true);
    return copy;
}

} // namespace

// ---- the end sequence ----

void Player::timesUp() {
    show(gameUI, false);                                                          // 1
    // Everything below must happen once per play, because it counts the play and sends its
    // statistics; a repeated call leaves here.
    if (gameEnded) return afterEnd();                                             // 2
    Varosh::Core.GetUseStats().RecordANewPlay();                                  // 3
    EndGameStatsEvent("complete");
    // Only a play that ran out of time earns a stamp; die hides the card instead.
    showStampCard();                                                              // 4
    endScreen(true);                                                              // 5-20
    // waterBranch still runs after the end and adds acc to the craft's velocity, so without this
    // the leftover acceleration would carry on under water.
    acc = 0;                                                                      // 21
    launchFromEnd();
    afterEnd();                                                                   // 22, 23
}

void Player::die() {
    show(gameUI, false);                                                          // 1
    if (gameEnded) return afterEnd();                                             // 2
    Varosh::Core.GetUseStats().RecordANewPlay();                                  // 3
    EndGameStatsEvent("fail");
    // The sum is made in 64 bits, so a count at the 32-bit limit stays there.
    SavedKeys::DEATH_PLAY_COUNT.set(saturate(int64_t(readCount(SavedKeys::DEATH_PLAY_COUNT)) + 1)); // 4
    endScreen(false);                                                             // 5-20
    launchFromEnd();                                                              // 21
    show(dieText, true);
    show(stampBG, false);
    afterEnd();                                                                   // 22, 23
}

// Steps 5 to 20, the same for both ends but for the haptic and the sound.
void Player::endScreen(bool timeUp) {
    // The scene singletons and UI references are each tested first, so a scene without one of them
    // still reaches the end of the sequence.
    if (auto* challenges = ChallengeSystem::instance.get()) challenges->close();  // 5
    haptic(*this, timeUp ? sd::HapticKind::HeavyImpact : sd::HapticKind::Failure); // 6
    if (auto* sounds = SoundMananger::instance.get()) sounds->Play(timeUp ? "BigClaps" : "Death", 1); // 7
    AppEvents::logAppEvent("Score", double(maxHeigth));                           // 8
    // Logged only if the record celebration got as far as its sound, which recordCelebrationStep
    // plays once the craft is falling.
    if (playedHighscoreSound) AppEvents::logAppEvent("Best Score", double(maxHeigthRecord));
    show(gameEndedScreen, true);                                                  // 9
    show(gameUI, false);
    if (auto* screen = gameEndedScreen.get())
        if (auto* first = screen->child(0))
            if (auto* image = first->getComponent<sd::UIImage>()) sd::tween::fade(*image, 0.5f, 0.5f);
    if (auto* challenges = ChallengeSystem::instance.get()) challenges->onPopulateUI(); // 10
    show(objectOf(timerField.get()), false);                                      // 11
    EndOfGameCollectedCoins();                                                    // 12
    setBool(timerPulse.get(), "timerUnder5", false);                              // 13
    fillEndTexts();                                                               // 14-16
    offerReward();                                                                // 17
    // updateDebugData raises the record together with the peak, so equal values mean that this
    // play reached the record height.
    bool best = maxHeigth >= maxHeigthRecord;                                     // 18
    show(newBestScore, best);
    show(confetti, best);
    // From here update stops after the water line step, and further calls of timesUp or die take
    // the short way out.
    gameEnded = true;                                                             // 19
    canCount = false;
    show(goldUI, true);
    if (auto* craft = character.get()) {                                          // 20
        // The craft's visible part leaves its parent and gets a simulated dynamic body, so it
        // moves by physics on its own from here.
        craft->setParent(nullptr, true);
        if (auto* body = craft->getComponent<sd::Rigidbody2D>()) {
            body->setBodyType(sd::BodyType::Dynamic);
            body->setSimulated(true);
        }
    }
}

void Player::launchFromEnd() {
    if (auto* body = rb.get()) body->setVelocity(transform().right() * 4.0f);
}

// Steps 22 and 23, which every call repeats.
void Player::afterEnd() {
    // The strong drag is for a craft at or below the water line; one still in the air keeps its
    // drag. Gravity is taken off the player's own body in both cases.
    if (transform().position().y <= waterHeigth)
        if (auto* craft = character.get())
            if (auto* body = craft->getComponent<sd::Rigidbody2D>()) body->setDrag(10);
    if (auto* body = rb.get()) body->setGravityScale(0);
}

void Player::fillEndTexts() {
    setText(textIn(endGameAltitudeText.get()), std::to_string(truncated(maxHeigth)) + "↑");
    setText(textIn(endGameRecordAltitudeText.get()), Varosh::Localisation.GetLocalisedString("ResultsScreen.Best") +
                                                         ": " + std::to_string(truncated(maxHeigthRecord)) + "↑");
    std::string gold = std::to_string(goldCollected);
    setText(collectGoldAmmount.get(), gold);
    setText(earnedGoldAmmount.get(), gold);
    // Doubled and tripled in 64 bits, because the product of a large amount would not fit in 32.
    setText(doubleCollectGoldAmmount.get(), std::to_string(int64_t(goldCollected) * 2));
    setText(tripleCollectGoldAmmount.get(), std::to_string(int64_t(goldCollected) * 3));
}

// ---- the stamp card (time up only) ----

// Counts time-up plays in fives. The stamps shown are bounded to the card, and the count is
// taken in 64 bits, so a huge stored count neither loops for long nor overflows.
void Player::showStampCard() {
    // `n` counts the plays before this one, and `played` includes it. The conditions further down
    // use both, so mind which is meant.
    int32_t n = readCount(SavedKeys::PLAY_COUNT);
    int64_t played = int64_t(n) + 1;
    SavedKeys::PLAY_COUNT.set(saturate(played));
    // The stamps on the current card: with 12 earlier plays and a mark of 10, this is play 13 and
    // shows 3 stamps.
    int64_t stamped = played - stampMark(n);
    const sd::Ref<sd::SceneObject>* stampRefs[kStampCount] = {&stamp1, &stamp2, &stamp3, &stamp4, &stamp5};
    for (int64_t k = 1; k <= std::min<int64_t>(stamped, kStampCount); ++k) {
        show(*stampRefs[k - 1], true);
        // The fifth stamp completes the card, so the caption changes to the unlocked text and the
        // haptic plays.
        if (k == kStampCount) {
            if (auto* caption = stampText.get()) {
                caption->setText(Varosh::Localisation.GetLocalisedString("UnlockScreen.Unlocked"));
                caption->setColor(art::kCardUnlocked);
            }
            haptic(*this, sd::HapticKind::Success);
        }
    }
    // True when this play is a multiple of five, up to 35: n = 9 is play 10, which announces skin
    // 2 and moves the mark to 10. The mark is written only after the stamps were counted from the
    // old one; earlier, the full card would show none.
    if (n % 5 == 4 && n <= kLastStampedPlay - 1) {
        SavedKeys::SHOW_NEW_SKIN.set((n + 1) / 5);
        SavedKeys::NUMBER_FOR_TIMESUP_STAMPS.set(n + 1);
    }
    show(stampBG, true);
    show(timesupText, true);
    show(dieText, false);
    // With play 36 there is no skin left to earn, so the card shown just above is hidden again.
    if (played > kLastStampedPlay) {
        show(stamps, false);
        show(stampBG, false);
    }
}

// ---- the reward offer ----

void Player::offerReward() {
    int32_t plain = readCount(SavedKeys::PLAYS_WITHOT_REWARDED);
    // After playsForTriple plain collections in a row the triple button takes the place of the
    // double one; only one of the two is visible.
    bool triple = plain >= playsForTriple;
    show(buttonObject(doubleRestartButton), !triple);
    show(buttonObject(tripleRestartButton), triple);
    const char* placement = triple ? kTriplePlacement : kDoublePlacement;
    const auto& button = triple ? tripleRestartButton : doubleRestartButton;
    // Offline the button stays usable on purpose: pressing it leads to the offline screen in
    // LoadRewardedVideo or LoadRewardedVideoTriple.
    bool available = Varosh::Ads.CanShowRewardAd(placement) || !online();
    setInteractable(button, available);
    if (available)
        Varosh::Analytics.SendEvent(triple ? "triple_game_over_offered" : "double_game_over_offered", "ammount",
                                    saturate(int64_t(goldCollected) * (triple ? 3 : 2)));
    // Cleared by the offer itself, whether or not it is taken, so the next triple needs a full run
    // of plain collections again.
    if (triple) SavedKeys::PLAYS_WITHOT_REWARDED.set(0);
}

// ---- statistics ----

void Player::EndGameStatsEvent(const std::string& status) {
    using Param = AnalyticsHandler::Param;
    // Built before any gold of this play is credited, so the wallet amount sent is the balance
    // before the reward. The upgrade levels are read by index: 0 for speed, 1 for time and 2 for
    // bonus.
    std::vector<Param> params{
        Param("submarine_id", submarineId(SavedKeys::SELECTED_SKIN.get())),
        Param("height", roundHalfEven(maxHeigth)),
        Param("max_height", roundHalfEven(maxHeigthRecord)),
        Param("speed", SavedKeys::UPGRADE_LEVEL[0].get()),
        Param("time", SavedKeys::UPGRADE_LEVEL[1].get()),
        Param("bonus", SavedKeys::UPGRADE_LEVEL[2].get()),
        Param("balance_before", SavedKeys::GoldAmount.get()),
        Param("coins_collected", goldCollected),
        Param("backflips", currentSpins),
        Param("dives", currentDives),
        Param("status", status),
    };
    Varosh::Analytics.SendEvent("submarine_game_over_stats", params);
}

// ---- coin flights and collections ----

void Player::EndOfGameCollectedCoins() {
    // The coin flies from the collected gold display to the restart button, and the display
    // disappears when it lands. This is only a picture: no gold changes hands here.
    sd::SceneObject* from = collectedGoldUI.get();
    sd::SceneObject* to = buttonObject(restartButton);
    sd::SceneObject* copy = coinCopy(scene(), backflipCoin.get(), from);
    // Without both a coin and a target the display is hidden at once, and a copy already made is
    // destroyed so that it does not stay on screen.
    if (!copy || !to) {
        if (copy) copy->destroy();
        show(collectedGoldUI, false);
        return;
    }
    sd::tween::scale(copy, 1.3f, 0.2f).ease(sd::Ease::InOutElastic);
    // The tween ends a second later, when either object may be gone, so the callback holds
    // references and tests them.
    sd::Ref<sd::SceneObject> icon = copy;
    sd::Ref<sd::SceneObject> display = from;
    sd::tween::move(copy, flatPosition(to), 1.0f).onComplete([icon, display] {
        if (auto* c = icon.get()) c->destroy();
        show(display.get(), false);
    });
}

// The one path of the three collections. The first collection closes all three buttons, so
// the gold of a play is credited and the title loaded once, however often they are pressed.
void Player::collectGold(const char* given, const char* total, sd::Button* pressed, float size, int32_t amount) {
    if (rewardCollected) return;
    // Set before the coin flight starts, because the credit arrives only at its end and a second
    // press in between must find the flag.
    rewardCollected = true;
    setInteractable(restartButton, false);
    setInteractable(doubleRestartButton, false);
    setInteractable(tripleRestartButton, false);
    sd::Log::info(given);
    std::string totalLine = std::string(total) + std::to_string(amount);
    // Captures the amount and the log line by value and nothing of the player, so it does not
    // depend on the player still existing when the flight ends.
    auto credit = [amount, totalLine] {
        SavedKeys::Transaction whole; // the gold with the play's counters and stamps
        if (auto* wallet = GoldSystem::instance.get()) wallet->changeGold(amount);
        else sd::Log::warn("end of play: no wallet in the scene; " + std::to_string(amount) + " gold not credited");
        sd::Log::info(totalLine);
        sd::SceneManager::loadScene(kTitleScene);
    };
    sd::SceneObject* target = goldUI.get();
    sd::SceneObject* copy = coinCopy(scene(), backflipCoin.get(), objectOf(pressed));
    // A missing icon or target must not cost the player the gold: the credit then runs
    // immediately, and with it the change of scene.
    if (!copy || !target) {
        if (copy) copy->destroy();
        credit();
        return;
    }
    sd::tween::scale(copy, size, 0.1f).ease(sd::Ease::InOutElastic);
    // The gold is credited on arrival, so the title scene does not cut the flight short.
    sd::tween::move(copy, flatPosition(target), 0.2f).onComplete(credit);
}

void Player::EndOfGameCollectedToGoldCoins() {
    // collectGold tests the same flag, but only after the counter below would have changed;
    // without this test, repeated presses would bring the triple offer closer.
    if (rewardCollected) return;
    SavedKeys::PLAYS_WITHOT_REWARDED.set(saturate(int64_t(readCount(SavedKeys::PLAYS_WITHOT_REWARDED)) + 1));
    collectGold("normal reward given", "normal reward total: ", restartButton.get(), 1.3f, goldCollected);
}

void Player::EndOfGameDOUBLECollectedToGoldCoins() {
    if (rewardCollected) return;
    // A rewarded collection breaks the run of plain ones that leads to the triple offer.
    SavedKeys::PLAYS_WITHOT_REWARDED.set(0);
    collectGold("double reward given", "double reward total: ", doubleRestartButton.get(), 1.3f,
                saturate(int64_t(goldCollected) * 2));
}

void Player::EndOfGameTRIPLECollectedToGoldCoins() {
    if (rewardCollected) return;
    SavedKeys::PLAYS_WITHOT_REWARDED.set(0);
    // The gold is tripled in 64 bits and then held to the 32-bit limit; the coin also grows larger
    // than in the other two collections.
    collectGold("triple reward given", "triple reward total: ", tripleRestartButton.get(), 2.0f,
                saturate(int64_t(goldCollected) * 3));
}

// ---- ad hooks of the end screen ----

void Player::LoadInterstitial() {
    if (rewardCollected) return;
    // Asked before collecting, since the collection may load the title scene at once when there is
    // no coin to fly. The gold does not depend on the answer: it is collected with or without an
    // advert.
    bool advert = Varosh::Ads.CanShowInterstitialAd(kInterstitialPlacement);
    EndOfGameCollectedToGoldCoins();
    if (advert) Varosh::Ads.ShowInterstitialAd(kInterstitialPlacement, nullptr);
}

void Player::LoadRewardedVideo() {
    if (rewardCollected) return;
    if (!online()) {
        show(offlineScreen, true);
        return;
    }
    // The video can outlast the player, so the callback holds a reference and does nothing once
    // the player is gone.
    sd::Ref<Player> self = this;
    if (Varosh::Ads.CanShowRewardAd(kDoublePlacement))
        Varosh::Ads.ShowRewardAd(kDoublePlacement, [self](AdsManager::VideoResult r) {
            if (auto* p = self.get()) p->VideoFinished(r);
        });
}

void Player::LoadRewardedVideoTriple() {
    if (rewardCollected) return;
    if (!online()) {
        show(offlineScreen, true);
        return;
    }
    sd::Ref<Player> self = this;
    if (Varosh::Ads.CanShowRewardAd(kTriplePlacement))
        Varosh::Ads.ShowRewardAd(kTriplePlacement, [self](AdsManager::VideoResult r) {
            if (auto* p = self.get()) p->VideoFinishedTriple(r);
        });
}

void Player::VideoFinished(AdsManager::VideoResult result) {
    // Any other result changes nothing: rewardCollected stays clear, and the player can still try
    // again or take the plain gold.
    if (result == AdsManager::VideoResult::Finished) EndOfGameDOUBLECollectedToGoldCoins();
}

void Player::VideoFinishedTriple(AdsManager::VideoResult result) {
    if (result == AdsManager::VideoResult::Finished) EndOfGameTRIPLECollectedToGoldCoins();
}

void Player::LoadBanner() {
    Varosh::Ads.SetBannerAdsEnabled(true);
    show(bannerBG, true);
}

void Player::ReturnCamera() {
    if (auto* camera = cam.get())
        sd::tween::to(*camera, &sd::Camera::orthographicSize, &sd::Camera::setOrthographicSize, 8.5f, 0.3f)
            .ease(sd::Ease::InSine);
}
