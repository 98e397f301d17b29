// Indicators and trick feedback of the game level: the angle arrow ahead of the craft's nose,
// the timing ring around the craft (the craft always sits at the centre of the screen), the
// feedback texts above it, the animated perfect text, the perfect trails and splash, the flying
// coin's template and a white flash on a perfect entry.
#include "art/emitters.hpp"
#include "art/flourishes.hpp"
#include "gameplay/indicators/arrow_angle_logic.hpp"
#include "gameplay/indicators/circle_bar.hpp"
#include "gameplay/indicators/perfect_burst.hpp"
#include "gameplay/indicators/timming_bar.hpp"
#include "gameplay/player.hpp"
#include "levels/game_level.hpp"
#include "levels/level_common.hpp"
#include "presentation/hide_after.hpp"
#include "presentation/perfect_flash.hpp"
#include "presentation/perfect_text_look.hpp"

#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>

using namespace lvl;

namespace {

constexpr sd::Vec2 kCraftOnScreen{sd::kCanvasWidth * 0.5f, sd::kCanvasHeight * 0.5f};
// A coin flies for 0.8 s: more than a play ever has in the air at once.
constexpr int kCoinIconsReserved = 6;
constexpr float kRingDiameter = 300;
constexpr float kRingThickness = 16;
constexpr float kArrowAhead = 1.05f; // world units ahead of the craft's centre
constexpr sd::Vec2 kArrowSize{0.5f, 0.5f};

// ---- parts ----

void buildFeedbackTexts(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    TextSpec feedback{kHeadingSize + 8, true, sd::TextAlign::Center, kWhite, true};
    auto text = [&](const char* name, float y) {
        sd::UIText* t = makeText(scene, level.hud, name, {kCraftOnScreen.x, y}, {960, 110}, "", feedback);
        t->setColor(kWhite.withAlpha(0));
        t->object().setActive(false);
        return t;
    };
    // Above the timing ring and below the challenge banner; the drone's word under the ring.
    // A perfect entry's words get the gold burst behind them (drawn first, so beneath).
    sd::UIImage* diveBurst = makeImage(scene, level.hud, "DiveBurst", {kCraftOnScreen.x, 1265}, {900, 360}, kWhite);
    diveBurst->shape = sd::ImageShape::Custom;
    p.diveText = text("DiveText", 1265);
    sd::Ref<sd::UIText> dive = p.diveText;
    std::string perfectWords = tr("FlavourText.PerfectDive");
    diveBurst->art = [dive, perfectWords](sd::Draw& d, sd::Vec2 size) {
        drawRays(d, size, perfectBurstStrength(dive.get(), perfectWords));
    };
    p.backflipText = text("BackflipText", 1180);
    p.destructionText = text("DestructionText", 655);
}

// The animated perfect text, over the dive text's place.
void buildPerfectText(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* perfect = makeObject(scene, "PerfectText", level.hud, {kCraftOnScreen.x, 1265});
    p.perfectText = perfect->addComponent<sd::Animator>();
    std::string words = tr("FlavourText.PerfectDive") + "\xE2\x86\x93";
    // Behind the words a turning burst of gold rays, fading with them: the entry is an event.
    sd::UIImage* burst = makeImage(scene, perfect, "PerfectBurst", {0, 0}, {900, 420}, kWhite);
    burst->shape = sd::ImageShape::Custom;
    sd::UIText* wordsText = makeText(scene, perfect, "PerfectWords", {0, 0}, {1000, 150}, words,
                                     TextSpec{kBigNumberSize - 30, true, sd::TextAlign::Center, kGold, true});
    sd::Ref<sd::UIText> wordsRef = wordsText;
    burst->art = [wordsRef](sd::Draw& d, sd::Vec2 size) { drawRays(d, size, wordsRef ? wordsRef->color().a : 0.0f); };
    perfect->addComponent<PerfectTextLook>();
    perfect->setActive(false);
}

// The auto-spin's "oops", shown a moment when a tap stops the spin at a bad angle.
void buildOops(GameLevel& level) {
    Player& p = *level.player;
    sd::UIText* oops = makeText(level.scene, level.hud, "Oops", {kCraftOnScreen.x, 1180}, {700, 120}, tr("UI.Oops"),
                                TextSpec{kHeadingSize + 16, true, sd::TextAlign::Center, kCrash, true});
    oops->object().addComponent<HideAfter>();
    oops->object().setActive(false);
    p.oops = &oops->object();
}

void buildEffects(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    // The big splash: emitted in one burst, so its object stays shown and idle.
    p.perfectPlayerSplash =
        makeEmitter(scene, "PerfectPlayerSplash", level.playerObject, {0, 0}, art::kPerfectSplash);

    // The ordinary perfect trail: glowing gold sparks while it is shown.
    sd::ParticleEmitter* trail =
        makeEmitter(scene, "PerfectParticles", level.playerObject, {0, 0}, art::kPerfectTrail);
    trail->object().setActive(false);
    p.perfectParticles = trail;

    // The rocket trail: flame and smoke for a few seconds.
    sd::ParticleEmitter* rocket =
        makeEmitter(scene, "NewPerfectParticles", level.playerObject, {0, 0}, art::kRocketTrail);
    rocket->object().setActive(false);
    p.newPerfectParticles = rocket;

    sd::UIImage* coin = makeCoinIcon(scene, level.hud, "BackflipCoin", kCraftOnScreen, 84);
    coin->object().setActive(false);
    p.backflipCoin = &coin->object();
    level.reserves.push_back([&p] { p.reserveCoinIcons(kCoinIconsReserved); });

    sd::UIImage* flash = makeImage(scene, level.hud, "PerfectFlash", kCraftOnScreen,
                                   {sd::kCanvasWidth, sd::kCanvasHeight}, kWhite.withAlpha(0));
    flash->object().addComponent<PerfectFlash>()->player = level.player;
}

void buildArrow(GameLevel& level) {
    Player& p = *level.player;
    // The auto-spin target marker: a ring round the craft, shown by the arrow in that scheme.
    sd::UIImage* place = makeImage(level.scene, level.hud, "GreatPlace", kCraftOnScreen, {250, 250},
                                   kWhite.withAlpha(0.6f));
    place->shape = sd::ImageShape::Ring;
    place->ringThickness = 8;
    p.greatPlace = &place->object();
    place->object().setActive(false);

    // Ahead of the nose, turning with the craft: its colour is the verdict of entering now.
    sd::SceneObject* arrow = makeObject(level.scene, "ArrowAngle", level.playerObject, {kArrowAhead, 0});
    auto* sprite = arrow->addComponent<sd::SpriteRenderer>();
    sprite->shape = sd::SpriteShape::Custom;
    sprite->size = kArrowSize;
    sprite->art = drawChevron;
    sprite->setSortingOrder(14);
    sprite->setColor(ArrowAngleLogic::kDimmed);
    arrow->addComponent<ArrowAngleLogic>()->greatPlace = p.greatPlace;
}

void buildTimingRing(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* group = makeObject(scene, "TimingRing", level.hud, kCraftOnScreen);
    auto ring = [&](const char* name, sd::Color colour, float thickness) {
        sd::UIImage* image = makeImage(scene, group, name, {0, 0}, {kRingDiameter, kRingDiameter}, colour);
        image->shape = sd::ImageShape::Ring;
        image->ringThickness = thickness;
        return image;
    };
    sd::UIImage* track = ring("CircleBar", kShade.withAlpha(0.35f), kRingThickness + 6);
    track->object().addComponent<CircleBar>();

    sd::UIImage* inner = ring("InnerCircle", kGold.withAlpha(0.9f), kRingThickness + 6);
    inner->fillMethod = sd::FillMethod::Radial;
    inner->fillOrigin = sd::FillOrigin::Top;

    sd::UIImage* bar = ring("TimmingBar", kWhite, kRingThickness);
    bar->fillMethod = sd::FillMethod::Radial;
    bar->fillOrigin = sd::FillOrigin::Top;
    bar->setFillAmount(0);

    // The grade is a tag hung on the ring's lower edge: it grades the ring's timing, and reads
    // apart from the dive's verdict above the craft.
    sd::UIImage* tag = makeImage(scene, group, "CongratzText", {0, -kRingDiameter * 0.5f - 22}, {300, 78},
                                 kInk.withAlpha(0.8f));
    tag->shape = sd::ImageShape::RoundedRect;
    tag->cornerRadius = 39;
    makeText(scene, &tag->object(), "Grade", {0, 2}, {280, 70}, "",
             TextSpec{kButtonSize - 10, true, sd::TextAlign::Center, kWhite, false});
    sd::SceneObject* gradeObject = &tag->object();
    gradeObject->setActive(false);

    sd::ParticleEmitter* sparks = makeEmitter(scene, "TimingSparks", level.playerObject, {0, 0}, art::kTimingSparks);

    auto* timing = bar->object().addComponent<TimmingBar>();
    timing->innerCircle = &inner->object();
    timing->parent = group;
    timing->congratzText = gradeObject;
    timing->particle = sparks;
    timing->colors = {kGradeInsane, kGood, kGradeGreat, kWarning, kGradeLate, kGradeMiss};
}

} // namespace

void buildGameIndicators(GameLevel& level) {
    buildFeedbackTexts(level);
    buildPerfectText(level);
    buildOops(level);
    buildEffects(level);
    buildArrow(level);
    buildTimingRing(level);
}
