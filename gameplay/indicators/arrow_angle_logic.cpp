/*
 * Colours and pulses an arrow from the Player's state, one frame at a time. dimmedStep() gets the
 * first say and ends the frame if it dims; otherwise verdictColour() turns the grade into a
 * colour, pulseStep() may start a pulse, and apply() writes the result to the sprite. canPulse
 * links the pulse methods: it is true while no pulse runs, cleared by startPulse() and set again
 * by stopPulse().
 */
#include "gameplay/indicators/arrow_angle_logic.hpp"

#include "gameplay/player.hpp"

#include "engine/platform/platform.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tweens.hpp"

namespace {
constexpr float kFreeDimHeight = 50;
constexpr float kWindowDimHeight = 70;
constexpr float kPulseTime = 0.2f;
constexpr sd::Vec3 kApproachPulse{2.5f, 2.5f, 2.5f};
constexpr sd::Vec3 kRedPulse{2.0f, 1.2f, 2.0f};
constexpr sd::Vec3 kRestScale{1, 1, 0};
} // namespace

void ArrowAngleLogic::start() {
    player = scene().find("Player");
    playerScript = player ? player->getComponent<Player>() : nullptr;
    m_sprite = getComponent<sd::SpriteRenderer>();
    if (!playerScript) sd::Log::warn("ArrowAngleLogic: no object named \"Player\" with a Player; the arrow stays idle");
}

void ArrowAngleLogic::update() {
    Player* p = playerScript.get();
    if (!p || !p->rb) return;
    float m = p->maxHeigth, y = p->altitude(), vy = p->rb->velocity().y;
    if (dimmedStep(m, y, vy)) return;
    // A climb gets here only while m is 50 or less, because dimmedStep() has already ended the
    // frame for higher ones.
    if (vy > 0) goingUp = true;
    sd::Color colour = verdictColour(*p, y);
    pulseStep(*p, colour, m, y, vy);
    // Alpha is forced only now because pulseStep() compares the unchanged colour with kRed.
    colour.a = 1;
    if (y < p->waterHeigth) {
        colour = kDimmed;
        if (!canPulse) stopPulse();
    }
    apply(colour);
    if (p->autoSpin && greatPlace) greatPlace->setActive(true);
}

bool ArrowAngleLogic::dimmedStep(float m, float y, float vy) {
    const Player& p = *playerScript;
    // With m at 100 and a ratio of 0.6, the arrow is dim on the climb and stays dim on the fall
    // until y drops to 60. With m at 60 it lights up as soon as the climb ends.
    bool dim = m > kFreeDimHeight && (vy > 0 || (m > kWindowDimHeight && y > m * p.rightHeigthRatio));
    if (!dim) return false;
    apply(kDimmed);
    if (!canPulse) stopPulse();
    if (greatPlace) greatPlace->setActive(false);
    return true;
}

sd::Color ArrowAngleLogic::verdictColour(const Player& p, float y) {
    if (p.inDeathRange()) return kRed;
    switch (p.gradeEntry()) {
    case Player::EntryGrade::Perfect:
        // enteredGreen limits the haptic to one per visit to green; any other grade arms it again.
        if (!enteredGreen && y > p.waterHeigth) {
            if (p.hapticsOn) sd::Platform::haptics().play(sd::HapticKind::LightImpact);
            enteredGreen = true;
        }
        if (p.autoSpin && p.needShowTutorial && !p.firstDive && goingUp) {
            sd::Time::setTimeScale(0);
            if (p.tutorial) p.tutorial->setActive(true);
        }
        return kGreen;
    case Player::EntryGrade::Acceptable:
        enteredGreen = false;
        return kYellow;
    case Player::EntryGrade::Bad:
        enteredGreen = false;
        return kOrange;
    case Player::EntryGrade::Crash:
        break;
    }
    enteredGreen = false;
    return kRed;
}

void ArrowAngleLogic::pulseStep(const Player& p, sd::Color colour, float m, float y, float vy) {
    if (!canPulse) return;
    // With water at 0 and m at 40, the approach pulse can start between heights 20 and 2. It takes
    // precedence over the red one, and neither replaces a pulse already running.
    if (y - p.waterHeigth <= 0.5f * m && vy < 0 && y > p.waterHeigth + 2 && !p.autoSpinRightAngle) {
        startPulse(kApproachPulse);
    } else if ((y <= kFreeDimHeight || vy < 0) && colour == kRed) {
        startPulse(kRedPulse);
    }
}

void ArrowAngleLogic::startPulse(sd::Vec3 to) {
    // The scale tween loops forever, so only stopPulse() ends it. As the kill leaves the scale
    // wherever it was, that method also restores the rest scale.
    sd::tween::scale(object(), to, kPulseTime).loops(-1, sd::LoopType::Yoyo);
    canPulse = false;
}

void ArrowAngleLogic::stopPulse() {
    sd::tween::kill(&object());
    transform().setLocalScale(kRestScale);
    canPulse = true;
}

void ArrowAngleLogic::apply(sd::Color colour) {
    if (auto* sprite = m_sprite.get()) sprite->setColor(colour);
}
