#pragma once
// Player: the component on the object named "Player" that carries one play. It owns the craft's
// body and every tuning value of the dive, keeps the play's flags and counters, and is the hub
// through which the other game components act on a play. One Player per load of the game scene;
// nothing of it survives a reload except the preferences store and the static `newSession`.
// Its behaviour is split by concern over play_flow.cpp, dive_control.cpp, entry_judgement.cpp,
// end_of_play.cpp, player_challenges.cpp, player_skins.cpp and player_offline.cpp.
//
// Every section below belongs to one concern; add to a section only from its own concern.
// Fields are public (the level sets them); a section that needs private
// helpers opens `private:` and closes with `public:` again.
#include "engine/core/core.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "services/game_settings_subscription.hpp"
#include "services/varosh.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sd {
class UIText;
class UIImage;
class Button;
class Animator;
class ParticleEmitter;
class Camera;
class WorldText;
} // namespace sd

class SkinsSystem;
class OfflineEarningsScreen;

// A rotation about z as a unit quaternion (x and y stay 0 for a 2D craft). Mirroring about the x
// axis negates y and z, which turns Euler z into (360 - z) mod 360.
struct ZRotation {
    float x = 0, y = 0, z = 0, w = 1;
    static ZRotation fromEulerZ(float degrees) {
        float half = degrees * sd::kDegToRad * 0.5f;
        return {0, 0, std::sin(half), std::cos(half)};
    }
    float eulerZ() const {
        float deg = 2.0f * std::atan2(z, w) * sd::kRadToDeg;
        return sd::wrapAngle(deg);
    }
    ZRotation mirroredX() const { return {x, -y, -z, w}; }
};

class Player : public sd::Behaviour<Player> {
public:
    // Set by the program at start; the first start-up of a Player clears it.
    static inline bool newSession = true;

    static constexpr std::array<int, 5> kMilestones{25, 50, 75, 100, 200};

    // ---- tuning values (level fields; some replaced by the settings intake) ----
    float speed = 20.5f;
    float floatation = 5;
    float normalRotationSpeed = 7;
    float waterRotationSpeed = 7;
    float rotationSpeed = 2.5f;
    float rotationIncrement = 0.5f;
    float rotationMax = 11;
    float airGravity = 1;
    float waterDesaceleration = 0.001f;
    float waterHeigth = 5.9f;
    float altitudeAngleRatio = 5;
    float maxAngleBonus = 10;
    float deepnessToStartRotation = 4;
    float startAngle = 80;
    float rotationTime = 0.5f;
    float rightHeigthRatio = 0.7f;
    float maxAngleDiferenceHeigth = 200;
    float perfectAngleDiferenceInit = 15;
    float perfectAngleDiferenceEnd = 2;
    float okAngleDiferenceInit = 30;
    float okAngleDiferenceEnd = 5;
    float badAngleDiference = 30;
    float deathRangeMin = 90;
    float deathRangeMax = 220;
    float perfectAngleSpeedBoost = 1.15f;
    float okAngleSpeedBoost = 1.2f;
    float backflipSpeedBoost = 2;
    float multipleSpinsDecreaseRatio = 0.1f;
    float destructionBonus = 1;
    int32_t goldForBackflip = 10;
    int32_t goldForCoin = 10;
    float coinsUpgradeMultiplier = 100;
    float backflipUpgradeMultiplier = 25;
    float timerInitial = 0;
    int32_t playsForTriple = 0;
    int32_t timeForOfflineScreen = 15;
    bool countdownTimer = true;
    bool extraHaptics = true;
    bool perfectZoom = false;
    bool perfectAnimatedText = false;
    bool perfectRocketTrail = false;
    bool perfectWaterSplash = false;
    bool autoWater = true;
    bool autoSpin = true;
    bool resetHighscore = false;

    // ---- play state ----
    bool gameStarted = false;
    bool gameEnded = false;
    bool canCount = false;
    bool doOnce = false;
    bool canPlay = false;
    bool canStartGame = false;
    bool needShowTutorial = true;
    bool needShowTutorialAir = true;
    int32_t timeToTuto = 20;
    bool firstDive = true;
    bool pressing = false;
    bool outOutWater = false;
    bool jumpOutOfWaterAgain = false;
    bool autoSpinRightAngle = true;
    float outAngle = 0;
    float lastRotation = 0;
    float rotatedAmount = 0;
    int32_t lastSpins = 0;
    int32_t currentSpins = 0;
    int32_t currentDives = 0;
    int32_t totalSpins = 0;
    int32_t totalPerfectDives = 0;
    int32_t dronesHit = 0;
    float acc = 0;
    float speedUpgrade = 0;
    float timeUpgrade = 0;
    float coinsUpgrade = 0;
    float backflipUpgrade = 0;
    float timerCurrent = 0;
    float maxHeigth = 0;
    float maxHeigthRecord = 0;
    float lastJumpMaxHeigth = 0;
    float totalHeigth = 0;
    float lateralMovement = 0;
    float lateralMovementUnderwater = 0;
    float lastPosX = 0;
    float lastPosY = 0;
    bool madeNewHighscore = false;
    bool playedHighscoreSound = false;
    bool playHighScoreParticles = true;
    float underwaterHapticsTime = 0.2f;
    std::optional<std::array<bool, 5>> reachedLevel; // created on first use
    int32_t goldCollected = 0;
    bool hapticsOn = false;
    int32_t changeSkinTo = 0;

    // ---- scene references: play flow ----
    sd::Ref<sd::Rigidbody2D> rb;          // taken from the object when it wakes
    sd::Ref<sd::SceneObject> character;   // child 3 of the object, the visible craft
    sd::Ref<sd::SceneObject> gameUI;
    sd::Ref<sd::SceneObject> goldUI;
    sd::Ref<sd::SceneObject> collectedGoldUI; // has a UI text child
    sd::Ref<sd::UIText> timerField;
    sd::Ref<sd::Animator> timerPulse;     // bool "timerUnder5"
    sd::Ref<sd::UIText> lastDive;
    sd::Ref<sd::SceneObject> tutorial;
    sd::Ref<sd::UIText> countDown;
    sd::Ref<sd::SceneObject> currentLine; // has a world text child
    sd::Ref<sd::SceneObject> recordLine;  // has a world text child
    sd::Ref<sd::SceneObject> upgradesArea;
    sd::Ref<sd::SceneObject> bottomBG;
    sd::Ref<sd::SceneObject> skinsButton;    // carries an sd::Button
    sd::Ref<sd::SceneObject> settingsButton;
    sd::Ref<sd::SceneObject> m_ambientContainer;
    sd::Ref<sd::SceneObject> greatPlace;     // carries an sd::UIImage

    // ---- scene references: dive and flight control ----
    sd::Ref<sd::UIText> altitudeText;
    sd::Ref<sd::UIText> maxAltitudeText;
    sd::Ref<sd::UIText> maxAltitudeRecordText;
    sd::Ref<sd::WorldText> angleText;
    sd::Ref<sd::ParticleEmitter> highScoreParticles;
    sd::Ref<sd::ParticleEmitter> waterSplash;
    sd::Ref<sd::SceneObject> oops;
    std::vector<sd::Animator*> animators; // collected anew each frame

    // ---- lifecycle ----
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    void onAppPause(bool paused) override;

    // ---- play flow operations ----
    void HandleGameSettings();
    void updateTimer();
    void startGame();
    void onTutorialEnd();
    void prepareGameplay();
    void CanStartGame();
    sd::Routine CountDown(int count);
    void hideMenuElements();
    void startClock();

    // ---- dive and flight control operations ----
    bool IsPointerOverUIObject() const;
    ZRotation getInAngle() const;
    float heightFactor() const;
    float craftAngle() const;   // Euler z of the object's local rotation, [0, 360)
    float altitude() const;     // world y of the object
    void updateDebugData();
    float getCurrentSpeed() const;
    sd::Routine RotateJetDown();
    sd::Routine RotateJetUp();

    // ---- entry judgement and tricks (J) ----
    sd::Ref<sd::UIText> diveText;
    sd::Ref<sd::UIText> backflipText;
    sd::Ref<sd::UIText> destructionText;
    sd::Ref<sd::Animator> perfectText;
    sd::Ref<sd::Camera> cam;
    sd::Ref<sd::ParticleEmitter> perfectPlayerSplash;
    sd::Ref<sd::ParticleEmitter> perfectParticles;
    sd::Ref<sd::ParticleEmitter> newPerfectParticles;
    sd::Ref<sd::SceneObject> backflipCoin; // template of the flying coin icon

    bool checkAngle();          // true: the entry crashed
    void checkRotation();
    void checkTutorialAngle();
    void showTrickFeedback(const std::string& text, sd::UIText* textfield, sd::Color color);
    void AnimateCoin();
    sd::SceneObject* idleCoinIcon();
    // Copies of backflipCoin made with the level, so a play's flying coins need no new objects.
    void reserveCoinIcons(int count);
    void startBackflipMeasurement(); // at the exit
    void stepBackflipMeasurement();  // every air frame after the exit steps
    void onTriggerEnter(const sd::ContactReport& report) override;
    void onCollisionEnter(const sd::ContactReport& report) override;

    // The verdict an entry at the craft's current angle would get, without its effects; the
    // angle indicator asks the same question every frame, so both always agree.
    enum class EntryGrade { Perfect, Acceptable, Bad, Crash };
    EntryGrade gradeEntry() const;
    float entryDifference() const;     // |mirrored entry angle - outAngle|, unwrapped
    float perfectTolerance() const;    // P: max(init x height factor, end)
    float acceptableTolerance() const; // K: likewise
    bool inDeathRange() const;
    // d <= tolerance, in the half-tolerance form every judgement of an entry uses.
    static bool withinTolerance(float difference, float tolerance) {
        return tolerance * 0.5f >= difference - tolerance * 0.5f;
    }
private:
    void perfectEntry();
    void hideEntryTrails();
    void showPerfectTrail();
    void payGold(int32_t base, float upgrade);
public:

    // ---- end of play and rewards (E) ----
    sd::Ref<sd::SceneObject> gameEndedScreen; // first child carries an image faded in
    sd::Ref<sd::SceneObject> endGameAltitudeText;       // first text child
    sd::Ref<sd::SceneObject> endGameRecordAltitudeText; // first text child
    sd::Ref<sd::UIText> collectGoldAmmount;
    sd::Ref<sd::UIText> earnedGoldAmmount;
    sd::Ref<sd::UIText> doubleCollectGoldAmmount;
    sd::Ref<sd::UIText> tripleCollectGoldAmmount;
    sd::Ref<sd::Button> restartButton;
    sd::Ref<sd::Button> doubleRestartButton;
    sd::Ref<sd::Button> tripleRestartButton;
    sd::Ref<sd::SceneObject> newBestScore;
    sd::Ref<sd::SceneObject> confetti;
    sd::Ref<sd::SceneObject> stamps;
    sd::Ref<sd::SceneObject> stamp1;
    sd::Ref<sd::SceneObject> stamp2;
    sd::Ref<sd::SceneObject> stamp3;
    sd::Ref<sd::SceneObject> stamp4;
    sd::Ref<sd::SceneObject> stamp5;
    sd::Ref<sd::UIText> stampText;
    sd::Ref<sd::SceneObject> stampBG;
    sd::Ref<sd::SceneObject> timesupText;
    sd::Ref<sd::SceneObject> dieText;
    sd::Ref<sd::SceneObject> offlineScreen;
    sd::Ref<sd::SceneObject> bannerBG;
    bool rewardCollected = false; // a collection has begun: the play's gold is credited once

    void timesUp();
    void die();
    void EndGameStatsEvent(const std::string& status);
    void EndOfGameCollectedCoins();
    void LoadInterstitial();
    void LoadRewardedVideo();
    void LoadRewardedVideoTriple();
    void VideoFinished(AdsManager::VideoResult result);
    void VideoFinishedTriple(AdsManager::VideoResult result);
    void EndOfGameCollectedToGoldCoins();
    void EndOfGameDOUBLECollectedToGoldCoins();
    void EndOfGameTRIPLECollectedToGoldCoins();
    void LoadBanner();
    void ReturnCamera();
private:
    void endScreen(bool timeUp);
    void launchFromEnd();
    void afterEnd();
    void fillEndTexts();
    void showStampCard();
    void offerReward();
    void collectGold(const char* given, const char* total, sd::Button* pressed, float size, int32_t amount);
public:

    // ---- challenges (G) ----
    void checkChallenges();

    // ---- skins (G) ----
    sd::Ref<sd::SceneObject> skinsScreen;
    sd::Ref<sd::Button> closeSkinsScreen;
    sd::Ref<sd::SceneObject> newSkinsScreen;
    sd::Ref<sd::UIImage> newSkinsSprite;
    sd::Ref<sd::Button> newSkinSelect;
    sd::Ref<sd::Button> newSkinLater;
    sd::Ref<SkinsSystem> skinsSystem;
    sd::Ref<sd::SceneObject> skins; // its children are the skin models, in index order

    void changeSkin(int index);
    void SkinUnlockedEvent(int skin);
    void OpenSkins();
    void CloseSkins();

    // ---- offline earnings (G) ----
    sd::Ref<sd::SceneObject> offlineEarnings; // the popup, carries an OfflineEarningsScreen

    void checkLastOpenTime();

    // ---- private state of play flow and dive control (P) ----
private:
    void readStartupPrefs();
    void showNewSkinIfAny();
    void readRunningTotals();
    void computeUpgradeFactors();
    void refreshSpeedAndTimeFactors();
    void timerStep();
    void groundPromptStep();
    void airTutorialStep();
    void collectAnimators();
    void altitudeDisplayStep();
    void recordCelebrationStep();
    void decorationsStep();
    bool waterLineStep(); // false: a fatal entry ended the frame
    void airBranch();
    bool waterBranch();
    void runningTotalsStep();
    void controlStep();
    void freeSteering();
    void airSteering();
    void autoSpinControl();
    void milestonesStep();
    void setLineLabel(sd::WorldText* label, const std::string& word, int lineAltitude, int& shown);
    void showTimer(bool wholeSeconds);
    bool pointerAccepted() const; // held and not over a UI element

    GameSettingsSubscription m_settingsUpdates;
    sd::Ref<sd::WorldText> m_currentLineLabel;
    sd::Ref<sd::WorldText> m_recordLineLabel;
    sd::Ref<sd::UIText> m_collectedGoldText;
    std::string m_scratch;                     // reused text buffer
    std::vector<sd::Ref<sd::SceneObject>> m_coinIcons; // pooled copies of backflipCoin
    size_t m_coinIconsFlown = 0;                        // the first ones have flown; the rest wait unused
    std::string m_perfectWord, m_backflipWord, m_droneWord; // feedback words, localised once per scene
    std::string m_feedback;                                 // reused text buffer for the feedback
    std::string m_altitudeWord, m_highestWord; // localised once per scene
    int m_shownAltitude = INT32_MIN, m_shownMax = INT32_MIN, m_shownRecord = INT32_MIN;
    int m_shownCurrentLabel = INT32_MIN, m_shownRecordLabel = INT32_MIN;
    bool m_timerShown = false, m_shownTimerWhole = false;
    double m_shownTimerValue = 0;
    float m_shownAngle = -1;
public:
};

// PLAYER-HEADER-READY
