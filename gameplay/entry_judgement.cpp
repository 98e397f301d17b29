// Player: the judgement of water entries, the backflip measurement and its rewards, coins, drones
// and the airplane, the short feedback texts and the flying coin icon. The verdict itself lives
// in gradeEntry() so that the angle indicator and the judgement can never disagree.
#include "gameplay/player.hpp"

#include "art/palette.hpp"
#include "gameplay/number_format.hpp"
#include "gameplay/player_view.hpp"
#include "gameplay/world/spawnable_object.hpp"
#include "services/app_events/app_events.hpp"

#include "engine/render/render.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using namespace pview;

namespace {

// Counters that start from stored totals: a damaged total at the top of the range stays there.
void addOne(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

// A flight never turns this many times; the bound keeps a runaway rotation speed from settings
// from spending the frame summing boosts.
constexpr int kMaxPaidTurns = 10000;

// (speed + acc) / speed, the speed factor; 1 when the settings give no speed at all.
float speedFactorOf(float speed, float acc) { return speed != 0 ? (speed + acc) / speed : 1.0f; }

// none of these colours is visible at first: showTrickFeedback sets alpha to 0 and fades the words
// in.
constexpr sd::Color kFeedbackWhite = art::kFeedbackWords;
constexpr sd::Color kFeedbackRed = art::kFeedbackBadDive;
constexpr const char* kDownArrow = "\xE2\x86\x93"; // ↓
constexpr int kPerfectSplashParticles = 200;
constexpr float kCoinRiseLength = 300;
constexpr sd::Vec2 kScreenCentre{sd::kCanvasWidth * 0.5f, sd::kCanvasHeight * 0.5f};

sd::SceneObject* objectOfEmitter(const sd::Ref<sd::ParticleEmitter>& emitter) {
    return emitter ? &emitter->object() : nullptr;
}

// Gives null for a null object, a dead one or one without the component, so callers need a single
// test.
SpawnableObject* spawnableOf(sd::SceneObject* object) {
    return object && object->alive() ? object->getComponent<SpawnableObject>() : nullptr;
}

// Adds in 64 bits and then clamps, so a total near either end of the int32 range sticks there
// instead of wrapping round.
int32_t saturatedAdd(int32_t a, int64_t b) {
    int64_t sum = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- the verdict ----

float Player::entryDifference() const { return std::fabs(getInAngle().eulerZ() - outAngle); }

// The height-scaled tolerance never falls below the End value. With init 30 and end 10, a factor
// of 0.5 gives 15, while 0.2 gives 6 and is raised to 10. acceptableTolerance() follows the same
// pattern.
float Player::perfectTolerance() const {
    return std::max(perfectAngleDiferenceInit * heightFactor(), perfectAngleDiferenceEnd);
}

float Player::acceptableTolerance() const {
    return std::max(okAngleDiferenceInit * heightFactor(), okAngleDiferenceEnd);
}

// Both ends count as deadly. The test cannot wrap round, so deathRangeMin must not exceed
// deathRangeMax or no angle ever matches.
bool Player::inDeathRange() const {
    float angle = craftAngle();
    return angle >= deathRangeMin && angle <= deathRangeMax;
}

// The death range overrides every tolerance. After that the bands are tried from best to worst, so
// the first match wins: with tolerances 10, 20 and 40, a difference of 15 is Acceptable and 50 is
// a Crash. The Bad limit is not scaled by height, unlike the two before it.
Player::EntryGrade Player::gradeEntry() const {
    if (inDeathRange()) return EntryGrade::Crash;
    float d = entryDifference();
    if (withinTolerance(d, perfectTolerance())) return EntryGrade::Perfect;
    if (withinTolerance(d, acceptableTolerance())) return EntryGrade::Acceptable;
    if (withinTolerance(d, badAngleDiference)) return EntryGrade::Bad;
    return EntryGrade::Crash;
}

// ---- the judgement of an entry ----

bool Player::checkAngle() {
    addOne(currentDives);
    hideEntryTrails();
    // A last dive is not graded: time, not the angle, ends the play.
    if (!(timerCurrent > 0)) {
        timesUp();
        return false;
    }
    // gradeEntry() would also call this a Crash, but the early exit matters: a death in this range
    // plays no water splash, while a crash by angle does so after the switch.
    if (inDeathRange()) {
        die();
        return true;
    }
    switch (gradeEntry()) {
    case EntryGrade::Perfect:
        perfectEntry();
        return false;
    case EntryGrade::Acceptable:
        acc += okAngleSpeedBoost;
        play(waterSplash.get());
        if (perfectZoom) ReturnCamera();
        return false;
    case EntryGrade::Bad:
        showTrickFeedback("Bad Dive", diveText.get(), kFeedbackRed);
        // A bad dive drops all the extra speed gathered so far, not just part of it.
        acc = 0;
        play(waterSplash.get());
        return false;
    case EntryGrade::Crash:
        break;
    }
    die();
    play(waterSplash.get());
    return true;
}

// Both emitters are hidden whichever one perfectRocketTrail selects; showPerfectTrail() turns the
// selected one back on if this entry is perfect.
void Player::hideEntryTrails() {
    show(objectOfEmitter(perfectParticles), false);
    show(objectOfEmitter(newPerfectParticles), false);
}

// The boost goes into acc first because the camera size and the trail are both computed from speed
// + acc. With speed 20 and acc reaching 10 the factor is 1.5, so the camera eases to size 11.5.
void Player::perfectEntry() {
    acc += perfectAngleSpeedBoost + perfectAngleSpeedBoost * speedUpgrade;
    addOne(totalPerfectDives);
    if (perfectZoom && cam) {
        float size = speedFactorOf(speed, acc) + 10.0f;
        sd::tween::to(*cam, &sd::Camera::orthographicSize, &sd::Camera::setOrthographicSize, size, 0.2f)
            .ease(sd::Ease::OutSine);
    }
    if (perfectAnimatedText && perfectText) {
        show(&perfectText->object(), true);
        perfectText->play(0);
    } else {
        // The perfect words must come first in the string: perfectBurstStrength() recognises a
        // perfect entry by the start of the text, so the arrow can only follow them.
        m_feedback.assign(m_perfectWord).append(kDownArrow);
        showTrickFeedback(m_feedback, diveText.get(), kFeedbackWhite);
    }
    if (perfectWaterSplash && perfectPlayerSplash) perfectPlayerSplash->emit(kPerfectSplashParticles);
    else play(waterSplash.get());
    showPerfectTrail();
}

// The rocket trail lasts longer with speed (a factor of 1.5 gives 3.75), while the plain trail
// emits more particles instead. A missing emitter just leaves out the trail.
void Player::showPerfectTrail() {
    float speedFactor = speedFactorOf(speed, acc);
    if (perfectRocketTrail) {
        if (!newPerfectParticles) return;
        show(&newPerfectParticles->object(), true);
        newPerfectParticles->setDuration(speedFactor * 0.5f + 3.0f);
    } else {
        if (!perfectParticles) return;
        show(&perfectParticles->object(), true);
        perfectParticles->setEmissionRate(speed + acc);
    }
}

// ---- backflips ----

void Player::startBackflipMeasurement() {
    lastRotation = rb ? rb->rotation() : craftAngle();
    rotatedAmount = 2.0f * outAngle;
}

// Adds the change in the absolute rotation since the last step, so turning either way increases
// the sum. Dividing by 360 gives the whole turns so far.
void Player::stepBackflipMeasurement() {
    float r = rb ? rb->rotation() : craftAngle();
    rotatedAmount += std::fabs(std::fabs(r) - lastRotation);
    lastRotation = std::fabs(r);
    int n = numfmt::truncated(rotatedAmount / 360.0f);
    // lastSpins holds the highest turn count already rewarded, which stops the same turn from
    // paying again on every later step.
    if (n < 1 || lastSpins >= n) return;
    AnimateCoin();
    // The second argument grows with the turn count: 1.0 for the first turn, 1.2 for the third.
    playSound("Backflip", 0.9f + 0.1f * float(n));
    addOne(totalSpins);
    lastSpins = n;
    payGold(goldForBackflip, backflipUpgrade);
    addOne(currentSpins);
}

// Turns the measured rotation into speed, whereas stepBackflipMeasurement() pays the gold during
// the flight. Less than one whole turn gives nothing and shows no text.
void Player::checkRotation() {
    int n = std::min(numfmt::truncated(rotatedAmount / 360.0f), kMaxPaidTurns);
    if (n < 1) return;
    // Each further turn is worth the previous one times the ratio. With a boost of 10, a ratio of
    // 0.5 and 3 turns the sum is 10 + 5 + 2.5 = 17.5, and a speedUpgrade of 0.2 lifts it to 21.
    float sum = 0;
    for (int i = 0; i < n; ++i)
        sum += backflipSpeedBoost * float(std::pow(double(multipleSpinsDecreaseRatio), double(i)));
    acc += sum + sum * speedUpgrade;
    char count[16];
    auto end = std::to_chars(count, count + sizeof count, n).ptr;
    m_feedback.assign(m_backflipWord).append(" x").append(count, size_t(end - count));
    showTrickFeedback(m_feedback, backflipText.get(), kFeedbackWhite);
    // The highest threshold is tested first so that only one clap plays; a single turn gets none.
    if (n >= 8) playSound("BigClaps", 1);
    else if (n >= 5) playSound("MediumClaps", 1);
    else if (n >= 2) playSound("SmallClaps", 1);
}

// The dive is counted even when the angle misses. Only a hit within the End tolerance, with no
// height scaling, restores the time scale and hides the tutorial that ArrowAngleLogic may have
// frozen and shown.
void Player::checkTutorialAngle() {
    addOne(currentDives);
    if (!(entryDifference() <= perfectAngleDiferenceEnd)) return;
    AppEvents::logAppEvent("tutorialSpinToPerfectAngle");
    needShowTutorialAir = false;
    sd::Time::setTimeScale(1);
    show(tutorial, false);
}

// The upgrade's share is cut to whole gold: base 5 with upgrade 0.5 gives 2.5, so 2, and 7 is
// paid.
void Player::payGold(int32_t base, float upgrade) {
    float extra = upgrade * float(base);
    // A NaN or infinite share counts as 0 and the base is still paid. The upper bound is the
    // largest float below 2^31, because 2147483647 itself cannot be held in a float.
    int64_t bonus = std::isfinite(extra) ? int64_t(std::clamp(extra, -2147483648.0f, 2147483520.0f)) : 0;
    goldCollected = saturatedAdd(goldCollected, int64_t(base) + bonus);
}

// ---- feedback ----

void Player::showTrickFeedback(const std::string& text, sd::UIText* textfield, sd::Color color) {
    if (!textfield) return;
    show(&textfield->object(), true);
    // A new text takes over the field: the old fades would otherwise cut it short.
    sd::tween::kill(textfield);
    textfield->setColor(color.withAlpha(0));
    textfield->setText(text);
    // By id, not reference: the callback stays small enough to need no heap.
    sd::ObjectId field = textfield->objectId();
    sd::tween::fade(textfield, 1.0f, 0.2f).onComplete([field] {
        if (auto* f = static_cast<sd::UIText*>(sd::ObjectRegistry::resolve(field)))
            sd::tween::fade(f, 0.0f, 0.2f).delay(1.0f);
    });
}

// The flying coins are pooled: one that has landed waits, inactive, for the next one.
sd::SceneObject* Player::idleCoinIcon() {
    for (size_t i = 0; i < m_coinIconsFlown; ++i)
        if (sd::SceneObject* o = m_coinIcons[i].get(); o && !o->activeSelf()) return o;
    while (m_coinIconsFlown < m_coinIcons.size()) {
        sd::SceneObject* o = m_coinIcons[m_coinIconsFlown++].get();
        if (!o) continue;
        // Drawn above what the play made before its first flight, as a copy made now would be.
        o->setAsLastSibling();
        return o;
    }
    sd::SceneObject* copy = scene().instantiate(*backflipCoin, gameUI.get());
    m_coinIcons.emplace_back(copy);
    // The loop above has brought the counter up to the old size, so this step keeps it equal to
    // the size after the append.
    ++m_coinIconsFlown;
    return copy;
}

void Player::reserveCoinIcons(int count) {
    if (!backflipCoin || !gameUI) return;
    // The clamp keeps a negative count from turning into a huge size_t.
    m_coinIcons.reserve(m_coinIcons.size() + size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) m_coinIcons.emplace_back(scene().instantiate(*backflipCoin, gameUI.get()));
}

// The icon rises for 0.2 s, waits 0.3 s and flies to the gold counter for 0.3 s. The counter reads
// goldCollected on landing, so callers may pay before or after calling this.
void Player::AnimateCoin() {
    if (!backflipCoin || !gameUI) return;
    sd::SceneObject* copy = idleCoinIcon();
    // A reused icon still has the enlarged scale and end position of its last flight, so both are
    // reset before it is shown.
    copy->transform().setLocalScale(backflipCoin->transform().localScale());
    copy->transform().setLocalEulerZ(0);
    copy->transform().setPosition({kScreenCentre.x, kScreenCentre.y, 0});
    copy->setActive(true);
    sd::tween::scale(copy, 1.2f, 0.2f).ease(sd::Ease::InOutElastic);
    // Plain ids, not references: the callbacks stay small enough to need no heap.
    struct Ids {
        sd::ObjectId icon, self;
        sd::SceneObject* iconObject() const { return static_cast<sd::SceneObject*>(sd::ObjectRegistry::resolve(icon)); }
        Player* player() const { return static_cast<Player*>(sd::ObjectRegistry::resolve(self)); }
    } ids{copy->objectId(), objectId()};
    sd::tween::localMoveY(copy, kCoinRiseLength, 0.2f).relative().onComplete([ids] {
        sd::SceneObject* icon = ids.iconObject();
        Player* self = ids.player();
        if (!icon || !self) return;
        sd::Vec3 target = self->collectedGoldUI ? self->collectedGoldUI->transform().position() : icon->transform().position();
        sd::tween::move(icon, target, 0.3f).delay(0.3f).onComplete([ids] {
            if (Player* self = ids.player()) setInt(textIn(self->collectedGoldUI.get()), self->goldCollected);
            // Going inactive is what returns the icon to the pool, so it happens even when the
            // Player is gone.
            if (sd::SceneObject* icon = ids.iconObject()) icon->setActive(false);
        });
    });
}

// ---- coins, drones, the airplane ----

void Player::onTriggerEnter(const sd::ContactReport& report) {
    SpawnableObject* coin = spawnableOf(report.other);
    if (!coin || !coin->isColectible) return;
    report.other->destroy();
    payGold(goldForCoin, coinsUpgrade);
    playSound("Coin", 1);
    AnimateCoin();
}

void Player::onCollisionEnter(const sd::ContactReport& report) {
    if (!report.other || !report.other->alive()) return;
    // The airplane is recognised by its object name alone and tested before the component, so
    // renaming that object would stop it being deadly.
    if (report.other->name() == "airplane") {
        die();
        return;
    }
    SpawnableObject* drone = spawnableOf(report.other);
    if (!drone || !drone->isDestructible) return;
    acc += destructionBonus;
    playSound("HitDrone", 1);
    addOne(dronesHit);
    m_feedback.assign(m_droneWord).append(" x1");
    showTrickFeedback(m_feedback, destructionText.get(), kFeedbackWhite);
}
