// Player: waking, start-up, settings intake, timer, start countdown, connection gate, tutorial
// and resume. The per-frame loop that drives the timer and tutorial is in dive_control.cpp.
#include "gameplay/player.hpp"

#include "gameplay/number_format.hpp"
#include "gameplay/player_view.hpp"
#include "progression/challenge_system.hpp"
#include "progression/saved_keys.hpp"
#include "progression/skins_system.hpp"
#include "progression/upgrade_system.hpp"
#include "services/app_events/app_events.hpp"
#include "settings/project_game_settings.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/tween/tweens.hpp"

using namespace pview;

namespace {
// A reset leaves the in-memory record at 20, which is above the 15 of kSkipAirTutorialAbove, so a
// start without autoSpin right after a reset takes the path that skips the air tutorial.
constexpr float kRecordDefault = 20.0f;
constexpr float kSkipAirTutorialAbove = 15.0f;
// Just under 5.5 the time rounds to 5, so the switch to whole seconds begins with a 5 on the
// display.
constexpr float kPulseBelow = 5.5f;
constexpr int kLastSkin = SkinsSystem::kLastSkin;
} // namespace

// ---- waking and start-up ----

void Player::awake() {
    rb = getComponent<sd::Rigidbody2D>();
    if (rb) {
        rb->setGravityScale(0);
        rb->setRotation(0);
    }
    // The lookup goes by position: reordering the object's children changes which one is taken as
    // the craft.
    character = object().child(3);
}

// The order of the steps matters. The settings must be in before anything derived from them, and
// updateTimer() comes after both the settings and the upgrade factors because it multiplies the
// two.
void Player::start() {
    m_currentLineLabel = worldTextIn(currentLine.get());
    m_recordLineLabel = worldTextIn(recordLine.get());
    m_altitudeWord = Varosh::Localisation.GetLocalisedString("GameplayText.Altitude");
    m_highestWord = Varosh::Localisation.GetLocalisedString("GameplayText.HighestAltitude");
    m_perfectWord = Varosh::Localisation.GetLocalisedString("FlavourText.PerfectDive");
    m_backflipWord = Varosh::Localisation.GetLocalisedString("FlavourText.Backflip");
    m_droneWord = Varosh::Localisation.GetLocalisedString("FlavourText.Drone");
    maxHeigthRecord = SavedKeys::maxHeigthRecord.get();                      // 1
    HandleGameSettings();                                                    // 2
    // The callback holds a bare pointer to this player, so the subscription must end before the
    // player does; onDestroy() leaves it.
    m_settingsUpdates.join(this, [this] { HandleGameSettings(); });
    currentSpins = 0;                                                        // 3
    currentDives = 0;
    sd::AudioListener::setVolume(SavedKeys::AUDIO_TOGGLE.get() == 1 ? 1.0f : 0.0f); // 4
    hapticsOn = SavedKeys::VIBRATIONS_TOGGLE.get() == 1;
    readStartupPrefs();                                                      // 5-8
    changeSkin(SavedKeys::SELECTED_SKIN.get());                              // 9
    onClick(closeSkinsScreen.get(), [this] { CloseSkins(); });
    showNewSkinIfAny();                                                      // 10
    m_collectedGoldText = textIn(collectedGoldUI.get());                     // 11
    setInt(m_collectedGoldText.get(), goldCollected);
    // newSession is static and outlives a scene reload, so this check runs for the first Player of
    // a program run and not after each restart. Returning from the background is covered by
    // onAppPause().
    if (newSession) checkLastOpenTime();
    newSession = false;
    canCount = false;                                                        // 12
    // The wipe comes after sound, haptics, skin and menu buttons were set from the old store, so
    // those keep their earlier values for this scene. The record is replaced by hand because it
    // was read before the wipe, while the totals and upgrade levels read further down already see
    // the cleared store.
    if (resetHighscore) {
        SavedKeys::deleteAll();
        maxHeigthRecord = kRecordDefault;
    }
    onClick(restartButton.get(), [this] { LoadInterstitial(); });            // 13
    onClick(doubleRestartButton.get(), [this] { LoadRewardedVideo(); });
    onClick(tripleRestartButton.get(), [this] { LoadRewardedVideoTriple(); });
    show(gameUI, false);                                                     // 14
    show(goldUI, true);
    show(collectedGoldUI, false);
    show(currentLine, false);
    show(recordLine, false);
    if (autoSpin) {                                                          // 15
        startRoutine(CountDown(3));
        startGame();
    } else {
        show(objectOf(countDown.get()), false);
        show(greatPlace, false);
        // The time scale is engine-wide and airTutorialStep() sets it to 0, so it is put back to 1
        // for a play that begins without a countdown.
        sd::Time::setTimeScale(1);
        // Set directly instead of through startGame(), so the body's constraints are left alone
        // here even when autoWater is on.
        gameStarted = true;
        // A record of exactly 15 still gets the air tutorial; 15.1 skips it, and onTutorialEnd()
        // then does at once what would otherwise follow the lesson.
        if (maxHeigthRecord > kSkipAirTutorialAbove) {
            canPlay = true;
            needShowTutorialAir = false;
            onTutorialEnd();
        }
        readRunningTotals();
        computeUpgradeFactors();
    }
    if (auto* upgrades = UpgradeSystem::instance.get()) upgrades->UpdateInterface(true); // 16
    updateTimer();                                                           // 17
    invoke("LoadBanner", 8.0f, [this] { LoadBanner(); });                    // 18
    Varosh::Rating.TryShowRatingPopUp();                                     // 19
}

void Player::readStartupPrefs() {
    show(skinsButton, false);
    show(settingsButton, true);
    if (SavedKeys::CAN_SHOW_UPGRADE.get() == 1) {
        show(bottomBG, true);
        show(goldUI, true);
    }
    // Menu entries open up with the play count: at 0 the skins button stays hidden and has no
    // handler, at 1 it appears, and from 2 on the cross promotion is tried as well, provided its
    // container exists.
    int plays = SavedKeys::PLAY_COUNT.get();
    if (plays > 0) {
        show(skinsButton, true);
        show(settingsButton, true);
        onClick(buttonOf(skinsButton.get()), [this] { OpenSkins(); });
    }
    if (plays > 1 && m_ambientContainer)
        Varosh::CrossPromotion.TryShowCrossPromotionAmbient(m_ambientContainer->transform());
}

// A stored skin to announce must index a skin picture; anything else (an edited or damaged
// store) is dropped with one line instead of reaching past the pictures.
void Player::showNewSkinIfAny() {
    int n = SavedKeys::SHOW_NEW_SKIN.get();
    if (n == 0) return;
    SkinsSystem* skinsSys = skinsSystem.get();
    // Without a skins system the picture count is 0, so any n from 1 up fails the range test
    // below. That test is therefore also what guards the skinsSys call further down against null.
    int pictures = skinsSys ? skinsSys->spriteCount() : 0;
    if (n < 1 || n > kLastSkin || n >= pictures) {
        sd::Log::warn("SHOW_NEW_SKIN holds " + std::to_string(n) + ", not a skin to announce (1.." +
                      std::to_string(kLastSkin) + "); ignored and reset to 0");
        SavedKeys::SHOW_NEW_SKIN.set(0);
        return;
    }
    show(newSkinsScreen, true);
    if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::Success);
    if (auto* image = newSkinsSprite.get()) skinsSys->showSprite(n, *image);
    changeSkinTo = n;
    SkinUnlockedEvent(n);
    onClick(newSkinSelect.get(), [this] {
        changeSkin(changeSkinTo);
        show(newSkinsScreen, false);
    });
    onClick(newSkinLater.get(), [this] { show(newSkinsScreen, false); });
    // Cleared as soon as the screen is up, not on a button press, so the announcement does not
    // return at the next start even if the player picks neither button.
    SavedKeys::SHOW_NEW_SKIN.set(0);
}

void Player::readRunningTotals() {
    totalHeigth = float(SavedKeys::TOTAL_ALTITUDE.get());
    totalSpins = SavedKeys::TOTAL_BACKFLIPS.get();
    totalPerfectDives = SavedKeys::PERFECT_DIVE.get();
    dronesHit = SavedKeys::HIT_DRONES.get();
    lateralMovement = float(SavedKeys::LATERAL_MOVEMENT.get());
    lateralMovementUnderwater = float(SavedKeys::LATERAL_MOVEMENT_UNDERWATER.get());
}

// One earnings level feeds both factors. With multipliers of 100 and 25, level 2 gives 2.0 for
// coins and 0.5 for backflips. Multipliers changed by a later settings update count only once this
// runs again.
void Player::computeUpgradeFactors() {
    refreshSpeedAndTimeFactors();
    int earnings = SavedKeys::UPGRADE_LEVEL[2].get();
    coinsUpgrade = coinsUpgradeMultiplier * float(earnings) / 100.0f;
    backflipUpgrade = backflipUpgradeMultiplier * float(earnings) / 100.0f;
}

// The products stay in integers, 64-bit so that a damaged stored level or a huge multiplier
// cannot overflow them; only the division is in floating point.
void Player::refreshSpeedAndTimeFactors() {
    // With no upgrade system the ratios stay 0, so both factors become 0 and speed and time keep
    // their base values. Otherwise level 3 with a ratio of 5 gives 15 / 100 = 0.15.
    std::array<int32_t, 3> ratios{0, 0, 0};
    if (auto* upgrades = UpgradeSystem::instance.get()) ratios = upgrades->getRatios();
    speedUpgrade = float(int64_t(SavedKeys::UPGRADE_LEVEL[0].get()) * ratios[0]) / 100.0f;
    timeUpgrade = float(int64_t(SavedKeys::UPGRADE_LEVEL[1].get()) * ratios[1]) / 100.0f;
}

void Player::onDestroy() { m_settingsUpdates.leave(); }

void Player::onAppPause(bool paused) {
    if (!paused) checkLastOpenTime();
}

// ---- settings intake ----

void Player::HandleGameSettings() {
    const ProjectGameSettings& settings = currentProjectGameSettings();
    // All records are tested before the first assignment, so an incomplete settings object changes
    // nothing rather than leaving a mix of old and new values. The outer pointers must be tested
    // first, since the later tests read through upgradeSettings.
    if (!settings.upgradeSettings || !settings.gameplaySettings || !settings.upgradeSettings->time ||
        !settings.upgradeSettings->speed || !settings.upgradeSettings->earnings) {
        sd::Log::error("Player: the settings object lacks a tuning record; tuning values kept");
        return;
    }
    const auto& time = *settings.upgradeSettings->time;
    const auto& spd = *settings.upgradeSettings->speed;
    const auto& earnings = *settings.upgradeSettings->earnings;
    const auto& gameplay = *settings.gameplaySettings;
    speed = spd.playerInitialSpeed;
    normalRotationSpeed = gameplay.backflipRotationSpeed;
    waterRotationSpeed = gameplay.waterRotationSpeed;
    timeForOfflineScreen = earnings.timeForOfflineScreen;
    backflipSpeedBoost = gameplay.backflipSpeedBoost;
    perfectAngleSpeedBoost = gameplay.perfectAngleSpeedBoost;
    goldForBackflip = earnings.goldForBackflip;
    goldForCoin = earnings.goldForCoin;
    coinsUpgradeMultiplier = float(earnings.coinsUpgradeMultiplier);
    backflipUpgradeMultiplier = float(earnings.backflipUpgradeMultiplier);
    countdownTimer = gameplay.countdownTimer;
    extraHaptics = gameplay.extraHaptics;
    perfectZoom = gameplay.perfectZoom;
    perfectAnimatedText = gameplay.perfectAnimatedText;
    perfectRocketTrail = gameplay.perfectRocketTrail;
    perfectWaterSplash = gameplay.perfectWaterSplash;
    // 30000 becomes 30 seconds. The running timerCurrent is not touched here; it takes up the new
    // length when updateTimer() next runs.
    timerInitial = time.timerInitial / 1000.0f; // milliseconds on the wire
    playsForTriple = settings.playsForTripleCollect;
}

// ---- play states ----

void Player::startGame() {
    gameStarted = true;
    // Freezing x and rotation leaves physics only the vertical axis to move the body along.
    if (autoWater && rb)
        rb->setConstraints(sd::BodyConstraints::FreezePositionX | sd::BodyConstraints::FreezeRotation);
}

void Player::hideMenuElements() {
    show(upgradesArea, false);
    show(m_ambientContainer, false);
    show(skinsButton, false);
    show(settingsButton, false);
    show(bottomBG, false);
}

// canCount is the gate timerStep() tests before it subtracts time, so the clock stands still until
// this is called.
void Player::startClock() {
    canCount = true;
    show(goldUI, false);
    show(collectedGoldUI, true);
}

void Player::onTutorialEnd() {
    if (auto* challenges = ChallengeSystem::instance.get()) challenges->init();
    show(gameUI, true);
    canPlay = true;
    show(currentLine, true);
    show(recordLine, true);
    show(objectOf(timerField.get()), true);
}

void Player::prepareGameplay() {
    show(objectOf(timerField.get()), true);
    show(currentLine, true);
    show(recordLine, true);
    hideMenuElements();
}

// ---- timer ----

void Player::updateTimer() {
    // The upgrade is a fraction of the base time: 30 seconds with a timeUpgrade of 0.15 gives
    // 34.5.
    timerCurrent = timerInitial + timerInitial * timeUpgrade;
    showTimer(false);
}

// Writes the timer text only when the shown value changes, so a steady timer costs nothing.
void Player::showTimer(bool wholeSeconds) {
    // Comparison is at the precision of the display: 12.341 and 12.344 both become 1234, so the
    // text is not rebuilt between them.
    double shown = wholeSeconds ? std::llround(double(timerCurrent)) : std::llround(double(timerCurrent) * 100.0);
    // The mode has to be compared too, because 5 whole seconds and 0.05 seconds both yield the
    // value 5.
    if (m_timerShown && m_shownTimerWhole == wholeSeconds && m_shownTimerValue == shown) return;
    m_timerShown = true;
    m_shownTimerWhole = wholeSeconds;
    m_shownTimerValue = shown;
    if (wholeSeconds) numfmt::f0(m_scratch, timerCurrent);
    else numfmt::n2(m_scratch, timerCurrent);
    setText(timerField.get(), m_scratch);
}

// Needs a positive timerInitial: a time of zero counts as run out on the first call, even while
// canCount is false.
void Player::timerStep() {
    // Until the clock starts, the full time is worked out again on each call, so a changed
    // timeUpgrade shows up before the play begins.
    if (!canCount && !gameEnded && timerCurrent >= timerInitial) {
        updateTimer();
        show(currentLine, false);
    }
    if (timerCurrent < kPulseBelow && canCount && countdownTimer) setBool(timerPulse.get(), "timerUnder5", true);
    if (timerCurrent > 0 && canCount) {
        timerCurrent -= sd::Time::deltaTime();
        showTimer(timerCurrent <= kPulseBelow && countdownTimer);
    } else if (timerCurrent <= 0 && !doOnce) {
        // Reached on the call after the one that crossed zero: 0.01 left minus a frame of 0.016
        // gives -0.006, which is set to 0 here. doOnce keeps the expiry from running twice.
        timerCurrent = 0;
        canCount = false;
        doOnce = true;
        // The text below bypasses showTimer(), so its remembered value no longer matches the
        // field; clearing the flag forces the next call to write.
        m_timerShown = false;
        setText(timerField.get(), "0.00");
        // At or below the water line the play ends now. In the air the player is told this is the
        // last dive, and since doOnce is set, timesUp() will not be called from here later.
        if (altitude() <= waterHeigth) timesUp();
        else show(objectOf(lastDive.get()), true);
    } else {
        showTimer(false);
    }
}

// ---- start countdown (auto-spin scheme) ----

sd::Routine Player::CountDown(int count) {
    sd::UIText* text = countDown.get();
    if (count > 0) {
        playSound("ButtonPress", 2);
        numfmt::intWithSuffix(m_scratch, count, "");
        setText(text, m_scratch);
        // Two loops of 0.2 seconds, out and back, fill the 0.4 second wait, so the label is at its
        // normal size again when the next number appears. Each number starts a new routine for the
        // next one: 3, 2, 1 take 1.2 seconds, then 0 falls through to the final text.
        sd::tween::scale(objectOf(text), sd::Vec3{4, 4, 4}, 0.2f).loops(2, sd::LoopType::Yoyo);
        co_await sd::wait(0.4f);
        startRoutine(CountDown(count - 1));
        co_return;
    }
    setText(text, "GO!");
    // The tween callbacks can fire after the scene has gone, so they hold references they can test
    // instead of bare pointers.
    sd::Ref<Player> self(this);
    sd::Ref<sd::SceneObject> label(objectOf(text));
    sd::tween::scale(objectOf(text), sd::Vec3{4, 4, 4}, 0.25f)
        .loops(2, sd::LoopType::Yoyo)
        .onStart([self] {
            if (self) self->gameStarted = true;
        })
        .onComplete([label] {
            if (label) label->setActive(false);
        });
    co_return;
}

// ---- connection gate ----

void Player::CanStartGame() {
    // A granted start is kept for the life of this player; a refused one is checked again on the
    // next call.
    if (canStartGame) return;
    int64_t ended = int64_t(SavedKeys::PLAY_COUNT.get()) + SavedKeys::DEATH_PLAY_COUNT.get(); // no wrap on huge counts
    // With 0 or 1 ended plays the start is granted without asking for a connection, unless the
    // review was already shown. One finished play plus one death makes 2 and brings the check in.
    if (ended > 1 || SavedKeys::REVIEW_SHOWN.get() == 1) canStartGame = Varosh::Core.CheckForConnectionToPlay(nullptr);
    else canStartGame = true;
}

// ---- tutorial ----

void Player::groundPromptStep() {
    if (!needShowTutorial || !gameStarted) return;
    // Counts calls, not seconds: from 20 the value first drops below zero on the 21st call, which
    // shows the prompt. It stays negative, so the prompt is shown again on later calls until
    // airTutorialStep() clears needShowTutorial.
    timeToTuto -= 1;
    if (timeToTuto >= 0) return;
    show(tutorial, true);
    show(objectOf(countDown.get()), false);
    show(objectOf(diveText.get()), false);
    if (pointerAccepted()) {
        hideMenuElements();
        canPlay = true;
    }
}

void Player::airTutorialStep() {
    if (!needShowTutorialAir || !outOutWater) return;
    // needShowTutorial is cleared right after this, so the event is logged once although the step
    // runs on many frames.
    if (needShowTutorial) AppEvents::logAppEvent("tutorialJumpOutOfWater");
    needShowTutorial = false;
    show(tutorial, false);
    canPlay = false;
    // Control stays locked while the craft rises; the lesson waits for the moment it stops
    // climbing and freezes the game there. Without a body there is no velocity to judge, so the
    // step goes no further.
    if (!rb || rb->velocity().y >= 0) return;
    sd::Time::setTimeScale(0);
    show(tutorial, true);
    if (!pointerAccepted()) return;
    hideMenuElements();
    checkTutorialAngle();
    sd::Ref<Player> self(this);
    // The turn must run on unscaled time, because the time scale is 0 here and a scaled tween
    // would never advance. The angle is judged before the 10 degree turn and again when it
    // completes.
    sd::tween::rotateZ(object(), 10.0f, 0.15f, sd::RotateMode::Beyond360)
        .relative()
        .unscaled()
        .ease(sd::Ease::Linear)
        .onComplete([self] {
            if (self) self->checkTutorialAngle();
        });
}
