/*
 * Runs a draining bar during a fall and grades what is left when the fall ends. update() watches
 * the body's vertical velocity: the first falling frame within tolerance calls doStart(), and the
 * first frame no longer falling calls stopTween(), which freezes the fill, grades it and shows the
 * word. Grades 0 to 2 go on to celebrate(). isGoingDown ties the two ends together, so each fall
 * starts at most one run and a fall without a run is not graded.
 */
#include "gameplay/indicators/timming_bar.hpp"

#include "art/palette.hpp"
#include "gameplay/player.hpp"

#include "engine/render/particle_emitter.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"

#include <cstdio>

namespace {
constexpr float kInnerFadeTime = 0.01f;
constexpr float kCelebrationTime = 0.21f;
constexpr float kBarFadeTime = 1.0f;
constexpr float kCelebrationScale = 1.4f;
constexpr int kInsaneParticles = 10;

sd::UIImage* imageOf(const sd::Ref<sd::SceneObject>& object) {
    return object ? object->getComponent<sd::UIImage>() : nullptr;
}
} // namespace

void TimmingBar::start() {
    m_bar = getComponent<sd::UIImage>();
    if (m_bar) initColor = m_bar->color();
    if (auto* inner = innerImage()) inner->setFillAmount(greatPercent);
    if (congratzText) congratzText->setActive(false);
    player = scene().find("Player");
    m_player = player ? player->getComponent<Player>() : nullptr;
    m_body = player ? player->getComponent<sd::Rigidbody2D>() : nullptr;
    if (!m_bar || !m_player) sd::Log::warn("TimmingBar: needs a UI image and the object named \"Player\"; it stays idle");
}

float TimmingBar::getCurrentFill() const { return m_bar ? m_bar->fillAmount() : 0.0f; }

// Lower fill is better, and the limits must rise from insanePercent to okPercent for the first
// match to be right. A fill of 0.12 misses 0.1 but fits 0.15, so it gives 2, "GREAT!".
int TimmingBar::gradeOf(float v) const {
    if (v <= insanePercent) return 0;
    if (v <= perfectPercent) return 1;
    if (v <= greatPercent) return 2;
    if (v <= goodPercent) return 3;
    if (v <= okPercent) return 4;
    return 5;
}

sd::UIImage* TimmingBar::innerImage() const { return imageOf(innerCircle); }

void TimmingBar::update() {
    Player* p = m_player.get();
    if (!p || !m_bar || !m_body || !p->gameStarted) return;
    if (getCurrentFill() < greatPercent && innerCircle) innerCircle->setActive(false);
    bool falling = m_body->velocity().y < 0;
    if (falling) {
        logRotation();
        float f = p->heightFactor();
        // Slides from the Init tolerance at factor 0 to the End one at factor 1: with 30 and 10, a
        // factor of 0.25 gives 25.
        float t = p->perfectAngleDiferenceInit + (p->perfectAngleDiferenceEnd - p->perfectAngleDiferenceInit) * f;
        if (!isGoingDown && p->entryDifference() <= t) {
            doStart();
            isGoingDown = true;
        }
    } else if (isGoingDown) {
        stopTween();
        isGoingDown = false;
    }
}

void TimmingBar::logRotation() const {
    if (sd::Log::level() > sd::LogLevel::Debug) return; // the line is built only when someone reads it
    char line[64];
    std::snprintf(line, sizeof line, "timing bar: body rotation %.2f", double(m_body->rotation()));
    sd::Log::debug(line);
}

void TimmingBar::doStart() {
    sd::UIImage* bar = m_bar.get();
    if (!bar) return;
    // celebrate() may have left another fill on the inner image, so each run sets it again.
    if (auto* inner = innerImage()) inner->setFillAmount(greatPercent);
    bar->setFillAmount(1);
    bar->setColor(initColor);
    if (congratzText) congratzText->setActive(false);
    sd::tween::fill(bar, 0.0f, kRunTime).ease(sd::Ease::Linear);
    sd::tween::color(bar, art::kTimingBarFull, kRunTime);
    if (innerCircle) innerCircle->setActive(true);
}

void TimmingBar::stopTween() {
    sd::UIImage* bar = m_bar.get();
    if (!bar) return;
    sd::UIImage* inner = innerImage();
    if (innerCircle) innerCircle->setActive(true);
    if (inner) sd::tween::fade(inner, 0.0f, kInnerFadeTime);
    // Stops both the fill and the colour tween. The fill read below is then final, and the grade's
    // colour is not overwritten.
    sd::tween::kill(bar);
    if (congratzText) congratzText->setActive(true);

    float v = getCurrentFill();
    int grade = gradeOf(v);
    if (grade == 0 && particle) particle->emit(kInsaneParticles);
    sd::UIText* text = congratzText ? congratzText->getComponentInChildren<sd::UIText>(true) : nullptr;
    if (text) text->setText(kGrades[size_t(grade)]);
    // A colors list shorter than the grades falls back to the bar's starting colour.
    sd::Color colour = size_t(grade) < colors.size() ? colors[size_t(grade)].withAlpha(1) : initColor.withAlpha(1);
    if (text) text->setColor(colour);
    bar->setColor(colour);

    if (grade >= 3) {
        if (inner) sd::tween::fade(inner, 1.0f, kInnerFadeTime);
        return;
    }
    celebrate();
}

void TimmingBar::celebrate() {
    sd::UIImage* bar = m_bar.get();
    if (sd::UIImage* inner = innerImage()) {
        // Copies the leftover fill before the bar is set to full below; the other order would lose
        // it.
        inner->setFillAmount(bar->fillAmount());
        sd::tween::fade(inner, 1.0f, kCelebrationTime).delay(kCelebrationTime);
    }
    bar->setFillAmount(1);
    sd::tween::fade(bar, 0.0f, kBarFadeTime);
    if (parent) {
        sd::tween::kill(parent.get(), true); // a celebration still running ends at its rest scale first
        float s = parent->transform().localScale().x;
        // Two yoyo loops go out and back, so x and y end at s again after 0.42 s.
        sd::tween::scale(parent.get(), sd::Vec3{kCelebrationScale * s, kCelebrationScale * s, 1}, kCelebrationTime)
            .loops(2, sd::LoopType::Yoyo);
    }
}
