// Player's frame loop: touch, steering in the three control schemes, the water line with its
// air and water branches, the altitude bookkeeping, displays and lines, the record celebration,
// the running totals, milestones and the idle loop. Steps run in the documented order every
// frame; the judgement of entries and tricks is in entry_judgement.cpp.
#include "gameplay/player.hpp"

#include "art/palette.hpp"
#include "gameplay/number_format.hpp"
#include "gameplay/player_view.hpp"
#include "progression/saved_keys.hpp"
#include "services/app_events/app_events.hpp"

#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "engine/tween/tweens.hpp"

#include <algorithm>

using namespace pview;

namespace {
// Each frame samples the pointer, refreshes texts and lines, then places the craft on one side of
// the water line and steers it. `outOutWater` keeps the side of the previous frame until
// waterLineStep updates it, which is how airBranch and waterBranch notice a crossing and run their
// one-time work. Steering comes after that and reads the new side, while the displays and
// decorations before it still see the old one. A separate pair of routines, RotateJetDown and
// RotateJetUp, start each other to turn the craft while no game has started.
constexpr std::array<const char*, 5> kMilestoneEvents{"reached25", "reached50", "reached75", "reached100",
                                                      "reached200"};
constexpr float kUnderwaterHapticsPeriod = 0.2f;
constexpr float kAutoSpinFreeTapBelow = 50.0f;
constexpr float kAutoSpinDescentTapBelow = 70.0f;
constexpr float kTutorialResetRotation = 269.0f;
constexpr float kIdleHighAltitude = 8.0f;
constexpr float kIdleLowAltitude = 4.0f;

bool shown(const sd::Ref<sd::SceneObject>& object) { return object && object->activeInHierarchy(); }
} // namespace

void Player::update() {
    pressing = sd::Input::pointerHeld();                                            // 1
    collectAnimators();
    for (sd::Animator* animator : animators) setBool(animator, "pressed", pressing);
    checkChallenges();                                                              // 2
    if (upgradesArea) refreshSpeedAndTimeFactors();                                 // 3
    timerStep();                                                                    // 4
    groundPromptStep();                                                             // 5
    airTutorialStep();
    if (!needShowTutorialAir && outOutWater) {
        needShowTutorial = false;
        show(tutorial, false);
    }
    updateDebugData();                                                              // 6
    altitudeDisplayStep();                                                          // 7
    recordCelebrationStep();                                                        // 8
    decorationsStep();                                                              // 9
    // False comes back only when checkAngle rejects the entry; totals, steering and milestones are
    // then skipped for this frame.
    if (!waterLineStep()) return;                                                   // 10
    // The water line step above runs without a started game too, so gravity, drag and underwater
    // velocity also apply before the start and after the end.
    if (!gameStarted || gameEnded) return;                                          // 11
    runningTotalsStep();                                                            // 12
    controlStep();                                                                  // 13
    milestonesStep();                                                               // 14
    CanStartGame();                                                                 // 15
}

// ---- queries ----

bool Player::IsPointerOverUIObject() const { return pointerOverUI(sd::Input::pointerPosition()); }

bool Player::pointerAccepted() const { return pressing && !IsPointerOverUIObject(); }

ZRotation Player::getInAngle() const { return ZRotation::fromEulerZ(craftAngle()).mirroredX(); }

// Falls from 1 as the play's peak rises: with maxAngleDiferenceHeigth at 100, a peak of 25 gives
// 0.75. The numerator stays at 1 or more, so a peak of 150 gives 0.01 and not a negative factor.
float Player::heightFactor() const {
    return std::max(maxAngleDiferenceHeigth - maxHeigth, 1.0f) / maxAngleDiferenceHeigth;
}

float Player::craftAngle() const { return transform().localEulerZ(); }

float Player::altitude() const { return transform().position().y; }

// A ratio to the base speed, not a velocity: speed 4 with acc 2 gives 1.5, and 1 means no extra
// acceleration is left.
float Player::getCurrentSpeed() const { return (speed + acc) / speed; }

// ---- touch ----

void Player::collectAnimators() {
    // The list holds plain pointers, so it is rebuilt every frame before update uses it.
    animators.clear();
    collectActiveAnimators(object(), animators);
}

// ---- altitude bookkeeping, displays, record ----

void Player::updateDebugData() {
    float angle = craftAngle();
    // Texts are rebuilt only when their value changes. m_scratch is one buffer shared by all of
    // them, so each result must be handed over before the next is formatted.
    if (angle != m_shownAngle) {
        m_shownAngle = angle;
        numfmt::F(m_scratch, angle);
        setText(angleText.get(), m_scratch);
    }
    float y = altitude();
    // maxHeigth is the peak of the play. The record is tested only on a new peak, and a climb
    // above it stores and flushes on every frame that gains height.
    if (y > maxHeigth) {
        maxHeigth = y;
        if (y > maxHeigthRecord) {
            maxHeigthRecord = y;
            SavedKeys::maxHeigthRecord.set(y);
            SavedKeys::flush();
            madeNewHighscore = true;
        }
    }
    // waterBranch resets this to 0 on entry, so it holds the peak of the current jump, which
    // autoSpinControl uses for its tap window.
    if (y > lastJumpMaxHeigth) lastJumpMaxHeigth = y;
}

// `shownValue` is the caller's memory of the number last written to this label, so each label
// needs its own. Sixteen characters hold any 32-bit number with its sign and terminator.
void Player::setLineLabel(sd::WorldText* label, const std::string& word, int lineAltitude, int& shownValue) {
    if (!label || lineAltitude == shownValue) return;
    shownValue = lineAltitude;
    m_scratch.assign(word);
    m_scratch.push_back(' ');
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", lineAltitude);
    m_scratch.append(digits, size_t(n));
    m_scratch.append("\xE2\x86\x91"); // ↑
    setText(label, m_scratch);
}

void Player::altitudeDisplayStep() {
    // Whole numbers are compared, so a move from 12.2 to 12.9 leaves the text alone.
    int now = numfmt::truncated(altitude());
    if (now != m_shownAltitude) {
        m_shownAltitude = now;
        numfmt::intWithSuffix(m_scratch, now, "");
        setText(altitudeText.get(), m_scratch);
    }
    int best = numfmt::truncated(maxHeigth);
    if (best != m_shownMax) {
        m_shownMax = best;
        numfmt::intWithSuffix(m_scratch, best, " \xE2\x86\x91");
        setText(maxAltitudeText.get(), m_scratch);
    }
    int record = numfmt::truncated(maxHeigthRecord);
    if (record != m_shownRecord) {
        m_shownRecord = record;
        numfmt::intWithSuffix(m_scratch, record, " \xE2\x86\x91");
        setText(maxAltitudeRecordText.get(), m_scratch);
    }
    // The labels name where the lines stood before this frame's move.
    if (currentLine)
        setLineLabel(m_currentLineLabel.get(), m_altitudeWord,
                     numfmt::truncated(currentLine->transform().position().y), m_shownCurrentLabel);
    if (recordLine)
        setLineLabel(m_recordLineLabel.get(), m_highestWord,
                     numfmt::truncated(recordLine->transform().position().y), m_shownRecordLabel);
    float x = transform().position().x;
    if (recordLine) recordLine->transform().setPosition({x, maxHeigthRecord, 0});
    if (currentLine) currentLine->transform().setPosition({x, maxHeigth, 0});
    // Once the play's peak has caught up with the record, both lines would lie at the same height,
    // so only the record line stays.
    if (maxHeigthRecord <= maxHeigth) show(currentLine, false);
}

// While the craft rises on a record, the fireworks go off once per jump, as waterBranch arms them
// again. When it starts to fall, the sound and haptic follow, once until playedHighscoreSound is
// cleared; endScreen also reads that flag.
void Player::recordCelebrationStep() {
    if (!madeNewHighscore) return;
    if (rb && rb->velocity().y < 0) {
        if (!playedHighscoreSound) {
            playSound("Highscore", 1);
            if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::Success);
        }
        madeNewHighscore = false;
        playedHighscoreSound = true;
    } else if (playHighScoreParticles) {
        play(highScoreParticles.get());
        playSound("Fireworks", 1);
        playHighScoreParticles = false;
    }
}

// Both objects are found by child index, so reordering the craft's children would switch the wrong
// ones.
void Player::decorationsStep() {
    if (auto* air = object().child(1)) air->setActive(outOutWater);
    if (auto* water = object().child(2)) water->setActive(!outOutWater);
}

// ---- the water line ----

bool Player::waterLineStep() {
    // A craft exactly at waterHeigth counts as under water.
    if (altitude() > waterHeigth) {
        airBranch();
        return true;
    }
    return waterBranch();
}

void Player::airBranch() {
    if (rb) {
        rb->setGravityScale(airGravity);
        rb->setDrag(0);
    }
    // outOutWater is still false on the first frame above the line, so this block runs once per
    // exit; it must come before the flag is set below.
    if (!outOutWater) {
        // The first exit counts as 80 degrees whatever the craft's angle; later ones use the real
        // angle. autoSpinControl compares a tap against this value.
        outAngle = firstDive ? 80.0f : craftAngle();
        firstDive = false;
        startBackflipMeasurement();
        AppEvents::logAppEvent("jumpOutOfWaterAgain");
        playSound("OutOfWater", 1);
        play(waterSplash.get());
        if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::LightImpact);
        jumpOutOfWaterAgain = true;
    }
    stepBackflipMeasurement();
    outOutWater = true;
}

bool Player::waterBranch() {
    // A pulse falls due every 0.2 seconds under water. The timer is wound again even when the
    // haptic is switched off.
    underwaterHapticsTime -= sd::Time::deltaTime();
    if (underwaterHapticsTime <= 0) {
        if (hapticsOn && extraHaptics && canCount) sd::Platform::haptics().play(sd::HapticKind::HeavyImpact);
        underwaterHapticsTime = kUnderwaterHapticsPeriod;
    }
    playHighScoreParticles = true;
    if (outOutWater) {
        // Lets the next flight spin again, since autoSpinControl stops turning the craft while
        // this is set.
        autoSpinRightAngle = false;
        if (gameStarted) {
            // A crash leaves outOutWater set, so the same entry is judged again next frame.
            if (checkAngle()) return false;
            if (jumpOutOfWaterAgain) {
                jumpOutOfWaterAgain = false;
                AppEvents::logAppEvent("diveWithoutDyingAgain");
            }
            checkRotation();
            if (!needShowTutorialAir) onTutorialEnd();
            playSound("EnterWater", 1);
            if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::LightImpact);
            lastSpins = 0;
            if (autoSpin) {
                float bonus = std::min(maxHeigth / altitudeAngleRatio, maxAngleBonus);
                // Turns the craft forward to startAngle plus the bonus. At 300 degrees with
                // startAngle 80 and bonus 10 the turn is 150, ending at 450, which is 90. From 20
                // degrees it would be 430, hence the mode that allows more than a full circle.
                float turn = (360.0f - craftAngle() + startAngle) + bonus;
                sd::tween::rotateZ(object(), turn, rotationTime, sd::RotateMode::Beyond360)
                    .relative()
                    .ease(sd::Ease::Linear)
                    .delay(deepnessToStartRotation);
            }
        }
        lastJumpMaxHeigth = 0;
    }
    outOutWater = false;
    if (!rb) return true;
    rb->setGravityScale(0);
    rb->setDrag(1);
    float x = transform().position().x;
    // lastPosX is still the previous frame's position, because runningTotalsStep moves it on later
    // in the frame.
    if (!shown(upgradesArea) && !shown(gameEndedScreen)) lateralMovementUnderwater += std::fabs(x - lastPosX);
    // With acc 3, speed 5 and speedUpgrade 0.2 the craft moves at 9 along its right axis. The
    // velocity is replaced each frame, and acc is reduced only afterwards, stopping at 0.
    float v = acc + speed + speed * speedUpgrade;
    rb->setVelocity(transform().up() * floatation + transform().right() * v);
    acc = std::max(0.0f, acc - waterDesaceleration);
    return true;
}

// ---- running totals, control, milestones ----

void Player::runningTotalsStep() {
    sd::Vec3 p = transform().position();
    if (!shown(upgradesArea) && !shown(gameEndedScreen)) lateralMovement += std::fabs(p.x - lastPosX);
    // Only climbing counts: going from 3 to 5 adds 2, and falling adds nothing.
    if (p.y > 0) totalHeigth += std::max(p.y - lastPosY, 0.0f);
    lastPosX = p.x;
    lastPosY = p.y;
}

// autoSpin matters only when autoWater is set, so free steering wins if both flags disagree.
void Player::controlStep() {
    if (!autoWater) freeSteering();
    else if (!autoSpin) airSteering();
    else autoSpinControl();
}

// The only scheme that also turns the craft under water, with its own step for each side of the
// line. The step is added on every frame the pointer is held.
void Player::freeSteering() {
    if (!canStartGame) return;
    if (pressing && canPlay && !IsPointerOverUIObject()) {
        hideMenuElements();
        startClock();
        float step = altitude() > waterHeigth ? normalRotationSpeed : waterRotationSpeed;
        if (rb) rb->setRotation(rb->rotation() + step);
    } else {
        CanStartGame();
    }
}

void Player::airSteering() {
    if (!outOutWater || !pointerAccepted()) return;
    hideMenuElements();
    startClock();
    if (rb) rb->setRotation(rb->rotation() + rotationSpeed);
}

void Player::autoSpinControl() {
    if (!outOutWater) return;
    bool descending = rb && rb->velocity().y < 0;
    // A tap counts low in the jump, anywhere while the play's peak is below 50, or on the way down
    // while it is below 70. With a jump peak of 100 and a ratio of 0.5, the first case begins
    // below 50.
    bool inWindow = altitude() < lastJumpMaxHeigth * rightHeigthRatio || maxHeigth < kAutoSpinFreeTapBelow ||
                    (maxHeigth < kAutoSpinDescentTapBelow && descending);
    // While the tutorial is pending, a tap counts only once its prompt is visible.
    bool promptAllows = !needShowTutorial || shown(tutorial);
    if (pointerAccepted() && !autoSpinRightAngle && promptAllows && inWindow) {
        hideMenuElements();
        startClock();
        // Set for a missed tap as well, so a flight gets one attempt; it also stops the spin in
        // this same frame.
        autoSpinRightAngle = true;
        float difference = std::fabs(getInAngle().eulerZ() - outAngle);
        // Blends from the Init to the End tolerance by heightFactor: 20 and 40 with a factor of
        // 0.75 give 35. Higher peaks lower the factor and so move the result towards Init.
        float tolerance = okAngleDiferenceInit + (okAngleDiferenceEnd - okAngleDiferenceInit) * heightFactor();
        if (difference >= tolerance) {
            setImageColor(greatPlace.get(), art::kEntryMissed);
            show(oops, true);
        } else {
            // Each well-timed stop makes later spins faster, up to rotationMax.
            rotationSpeed = std::min(rotationSpeed + rotationIncrement, rotationMax);
            if (needShowTutorial) {
                sd::Time::setTimeScale(1);
                show(tutorial, false);
                if (rb) rb->setRotation(kTutorialResetRotation);
            }
            needShowTutorial = false;
        }
    }
    if (!autoSpinRightAngle && rb) rb->setRotation(rb->rotation() + rotationSpeed);
}

void Player::milestonesStep() {
    if (!reachedLevel) reachedLevel.emplace(std::array<bool, 5>{});
    auto& reached = *reachedLevel;
    // Each milestone is logged once, when the peak goes strictly above it; one frame may pass
    // several. kMilestoneEvents is read by the same index, so both lists must keep the same order.
    for (size_t i = 0; i < kMilestones.size(); ++i) {
        if (maxHeigth > float(kMilestones[i]) && !reached[i]) {
            reached[i] = true;
            AppEvents::logAppEvent(kMilestoneEvents[i]);
        }
    }
}

// ---- idle loop ----

sd::Routine Player::RotateJetDown() {
    if (gameStarted) {
        co_await sd::wait(0);
        co_return;
    }
    co_await sd::wait(0.1f);
    // Asked again because the game may have started during the wait.
    if (gameStarted) co_return;
    if (altitude() > kIdleHighAltitude) {
        sd::Ref<Player> self(this);
        sd::tween::rotateZ(object(), 150.0f, 0.25f).ease(sd::Ease::Linear);
        // The delay is just longer than the first turn, so the two tweens do not pull on the
        // rotation together. The reference is checked because the player may be gone by then.
        sd::tween::rotateZ(object(), 280.0f, 0.25f).ease(sd::Ease::Linear).delay(0.251f).onComplete([self] {
            if (self) self->startRoutine(self->RotateJetUp());
        });
    } else {
        // Not high enough yet: a new routine looks again after another 0.1 seconds.
        startRoutine(RotateJetDown());
    }
}

// The counterpart of RotateJetDown: it waits for the craft to sink below 4, turns it to 80 degrees
// and hands back. The gap between 4 and 8 keeps the two from alternating around a single height.
sd::Routine Player::RotateJetUp() {
    if (gameStarted) {
        co_await sd::wait(0);
        co_return;
    }
    co_await sd::wait(0.1f);
    if (altitude() < kIdleLowAltitude) {
        sd::Ref<Player> self(this);
        sd::tween::rotateZ(object(), 80.0f, 0.5f).onComplete([self] {
            if (self && !self->gameStarted) self->startRoutine(self->RotateJetDown());
        });
    } else {
        startRoutine(RotateJetUp());
    }
}
