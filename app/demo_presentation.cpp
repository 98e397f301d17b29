/*
 * Builds a sample screen in two layers: a world placed around the water line, then a canvas with
 * its own coordinates. Small helpers create an object, place it relative to its parent and return
 * a component, and the builders then set shape, art and size on it. Drawing callbacks stored on
 * those components draw around the object's own origin. Readings such as the timer and the gold
 * are fixed sample text. A PresentationDirector is added after both layers and is given the water
 * line.
 */
#include "app/demo_presentation.hpp"

#include "app/presentation_director.hpp"
#include "art/emitters.hpp"
#include "art/icons.hpp"
#include "art/palette.hpp"
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <cmath>

using namespace sd;
using art::kGood;
using art::kInk;
using art::kPrimary;

namespace {

// World height of the surface. The sea, waves, craft, coins, drone and emitters are placed
// relative to it; the sky, clouds, texts and camera have fixed heights and would not follow a
// change.
constexpr float kWaterLine = 5.9f;

// ---- world art ----

void craftArt(Draw& d, Vec2) {
    // Pointing along +x: a rounded hull, a cockpit bubble, a fin and the jet's glow.
    d.polygon({{-0.6f, -0.12f}, {0.35f, -0.16f}, {0.6f, 0.0f}, {0.35f, 0.16f}, {-0.6f, 0.14f}}, Color::hex(0xF4F7FB));
    d.polygon({{-0.55f, 0.12f}, {-0.35f, 0.12f}, {-0.5f, 0.34f}, {-0.62f, 0.34f}}, Color::hex(0xFF5A5F));
    d.ellipse({0.18f, 0.07f}, {0.16f, 0.09f}, Color::hex(0x2FA6DE));
    d.rect({-0.1f, -0.02f}, {0.7f, 0.05f}, Color::hex(0xFF5A5F));
    d.circle({-0.64f, 0.0f}, 0.07f, Color::hex(0xFFD25A));
}

// The radius comes from the given size, so one callback serves both the world coin (0.5 units,
// radius 0.25) and the canvas icon (64, radius 32).
void coinArt(Draw& d, Vec2 size) { art::drawCoin(d, {}, size.x * 0.5f); }

// Drawn in fixed coordinates: the size argument is ignored, so these numbers must be changed along
// with the sprite's size.
void droneArt(Draw& d, Vec2) {
    d.roundedRect({0, 0}, {0.7f, 0.26f}, 0.1f, Color::hex(0x39415C));
    for (float x : {-0.42f, -0.16f, 0.16f, 0.42f}) {
        d.rect({x, 0.2f}, {0.04f, 0.14f}, Color::hex(0x39415C));
        d.ellipse({x, 0.28f}, {0.13f, 0.035f}, Color::hex(0xB8C2D9));
    }
    d.circle({0, -0.02f}, 0.06f, Color::hex(0xFF0000));
}

void cloudArt(Draw& d, Vec2 size) {
    // Opaque white lets the overlapping puffs merge into one shape; the translucency is set on the
    // renderer instead. Widths follow size.x but heights are fixed: the middle puff tops out at
    // 0.1 + 0.5 = 0.6, the upper edge of a 1.2 high cloud.
    Color c = Color::white();
    float w = size.x;
    d.ellipse({-w * 0.22f, -0.1f}, {w * 0.22f, 0.35f}, c);
    d.ellipse({w * 0.05f, 0.1f}, {w * 0.25f, 0.5f}, c);
    d.ellipse({w * 0.28f, -0.12f}, {w * 0.2f, 0.3f}, c);
    d.rect({0.03f, -0.2f}, {w * 0.55f, 0.3f}, c);
}

void wavesArt(Draw& d, Vec2 size) {
    // The wave band on the surface: a lighter layer with rounded crests.
    d.rect({0, -0.15f}, {size.x, 0.3f}, art::kSurfaceWater);
    // Crests are 1.3 wide at a spacing of 1.2, so neighbours overlap by 0.1 and leave no gap. At
    // width 24 the first centre is at -12 + 0.6 = -11.4.
    for (float x = -size.x * 0.5f; x < size.x * 0.5f; x += 1.2f)
        d.ellipse({x + 0.6f, 0.0f}, {0.65f, 0.14f}, art::kWaveCrest);
    for (float x = -size.x * 0.5f; x < size.x * 0.5f; x += 1.2f) d.ellipse({x + 0.6f, 0.05f}, {0.3f, 0.05f}, Color::white().withAlpha(0.8f));
}

// The position is local, which for an object without a parent is its place in the world. The
// orders used below run from the sky at -100 through sea, clouds and waves to pickups at 5 and the
// craft at 10, so the backdrop stays behind.
SpriteRenderer* sprite(Scene& s, const char* name, Vec3 at, Vec2 size, int order, SceneObject* parent = nullptr) {
    auto* o = s.createObject(name, parent);
    o->transform().setLocalPosition(at);
    auto* r = o->addComponent<SpriteRenderer>();
    r->size = size;
    r->setSortingOrder(order);
    return r;
}

void buildCamera(Scene& s) {
    auto* cam = s.createObject("Main Camera")->addComponent<Camera>();
    cam->object().setTag("MainCamera");
    cam->transform().setPosition({0, 7, -10});
    cam->setOrthographicSize(8.5f);
    cam->setBackgroundColor(art::kLowSkyTop);
}

void buildSkyAndSea(Scene& s) {
    // Centred at 80 and 150 high, the sky reaches from 155 down to 5. That is 0.9 below the water
    // line, so the sea, with its higher order, covers the seam.
    auto* sky = sprite(s, "sky", {0, 80, 0}, {40, 150}, -100);
    sky->shape = SpriteShape::VerticalGradient;
    // Stop 0 is the top edge and 1 the bottom: the stop at 0.9 lies at 155 - 135 = 20.
    sky->gradient = {
        {0, art::kHighSkyTop}, {0.55f, art::kHighSkyBottom}, {0.9f, art::kLowSkyTop}, {1, art::kLowSkyBottom}};
    // The centre lies half the height (30 of 60) below the water line, which puts the top edge
    // exactly on it. Change both numbers together.
    auto* sea = sprite(s, "sea", {0, kWaterLine - 30, 0}, {40, 60}, -90);
    sea->shape = SpriteShape::VerticalGradient;
    sea->gradient = {{0, art::kShallowWater}, {0.3f, art::kDeepWater}, {1, art::kAbyss}};
}

void buildCloudsAndWaves(Scene& s) {
    for (int i = 0; i < 3; ++i) {
        // The i % 2 term lifts the middle cloud: the three stand at (-3, 11), (0.2, 12.3) and
        // (3.4, 11).
        auto* cloud = sprite(s, "cloud", {-3.0f + 3.2f * float(i), 11.0f + 1.3f * float(i % 2), 0}, {3.2f, 1.2f}, -80);
        cloud->shape = SpriteShape::Custom;
        cloud->art = cloudArt;
        cloud->cached = true;
        cloud->setColor(Color::white().withAlpha(0.9f));
    }
    auto* waves = sprite(s, "waves", {0, kWaterLine, 0}, {24, 0.6f}, -50);
    waves->shape = SpriteShape::Custom;
    waves->art = wavesArt;
    waves->cached = true;
}

void buildTexts(Scene& s) {
    auto* record = s.createObject("recordLine");
    record->transform().setPosition({0, 12.5f, 0});
    auto* line = record->addComponent<SpriteRenderer>();
    line->shape = SpriteShape::Custom;
    line->size = {12, 0.1f};
    line->art = [](Draw& d, Vec2 size) { d.dashedLine({-size.x / 2, 0}, {size.x / 2, 0}, 0.06f, 0.4f, 0.25f, kGood); };
    // A child of the line, so it moves with it; the offset puts it at (-3.2, 12.85) in the world.
    auto* label = s.createObject("recordLabel", record)->addComponent<WorldText>("Best 123", 0.45f);
    label->transform().setLocalPosition({-3.2f, 0.35f, 0});
    label->setColor(kGood);
    label->style.bold = true;

    auto* skyText = s.createObject("skyText")->addComponent<WorldText>("Blue sky ahead", 0.7f);
    skyText->transform().setPosition({0.5f, 10.0f, 0});
    skyText->setColor(Color::white().withAlpha(0.85f));
    skyText->style.bold = true;
}

void buildCraftAndPickups(Scene& s) {
    auto* craft = sprite(s, "craft", {-0.5f, kWaterLine + 1.6f, 0}, {1.3f, 0.7f}, 10);
    craft->shape = SpriteShape::Custom;
    craft->art = craftArt;
    craft->transform().setLocalEulerZ(25);

    for (int i = 0; i < 4; ++i) {
        // The coins climb to the right as a staircase, from (1.2, 8.7) to (3.9, 9.9) with the
        // water line at 5.9.
        auto* coin = sprite(s, "coin", {1.2f + 0.9f * float(i), kWaterLine + 2.8f + 0.4f * float(i), 0}, {0.5f, 0.5f}, 5);
        coin->shape = SpriteShape::Custom;
        coin->art = coinArt;
        coin->cached = true;
    }
    auto* drone = sprite(s, "drone", {3.2f, kWaterLine + 5.2f, 0}, {1.0f, 0.7f}, 5);
    drone->shape = SpriteShape::Custom;
    drone->art = droneArt;
    drone->cached = true;
}

void buildParticles(Scene& s) {
    auto* bubbles = s.createObject("bubbles");
    bubbles->transform().setPosition({0, kWaterLine - 5, 0});
    art::kDemoBubbles.applyTo(*bubbles->addComponent<ParticleEmitter>());

    auto* splash = s.createObject("waterSplash");
    // Shares the craft's x of -0.5, so the splash sits on the surface right below it.
    splash->transform().setPosition({-0.5f, kWaterLine, 0});
    art::kDemoSplash.applyTo(*splash->addComponent<ParticleEmitter>());
}

void buildWorld(Scene& s) {
    buildCamera(s);
    buildSkyAndSea(s);
    buildCloudsAndWaves(s);
    buildTexts(s);
    buildCraftAndPickups(s);
    buildParticles(s);
}

// ---- canvas ----

SceneObject* uiObject(Scene& s, const char* name, SceneObject* parent, Vec2 at) {
    // Directly under the canvas the position is in canvas units, under another object it is an
    // offset: the collect label at (0, -280) in the panel at (540, 560) lands at (540, 280).
    auto* o = s.createObject(name, parent);
    o->transform().setLocalPosition({at.x, at.y, 0});
    return o;
}

// The box is 900 wide and 1.4 times the font size high (size 40 gives 56). Callers that need a
// narrower box or an edge to align to override size and pivot afterwards.
UIText* label(Scene& s, const char* name, SceneObject* parent, Vec2 at, const char* text, float size, bool bold, Color c) {
    auto* t = uiObject(s, name, parent, at)->addComponent<UIText>(text, size, bold);
    t->size = {900, size * 1.4f};
    t->setColor(c);
    return t;
}

Button* primaryButton(Scene& s, const char* name, SceneObject* parent, Vec2 at, Vec2 size, Color face, const char* text) {
    auto* o = uiObject(s, name, parent, at);
    auto* img = o->addComponent<UIImage>(face, ImageShape::RoundedRect);
    img->size = size;
    img->cornerRadius = size.y * 0.3f;
    img->edgeDepth = 10;
    auto* t = label(s, "label", o, {0, 4}, text, 56, true, Color::white());
    // The label's default box of 900 would be wider than the button, so it is cut to the face.
    t->size = size;
    return o->addComponent<Button>();
}

void iconButton(Scene& s, const char* name, SceneObject* parent, Vec2 at, const DrawCallback& icon) {
    auto* o = uiObject(s, name, parent, at);
    auto* img = o->addComponent<UIImage>(Color::white().withAlpha(0.92f), ImageShape::Circle);
    img->size = {130, 130};
    img->shadow = true;
    img->shadowBlur = 16;
    img->cached = true;
    auto* glyph = uiObject(s, "icon", o, {0, 0})->addComponent<UIImage>(kInk, ImageShape::Custom);
    glyph->size = {70, 70};
    // The glyph lies over the circle, so it must not take the press meant for the object that
    // carries the Button.
    glyph->raycastTarget = false;
    glyph->art = icon;
    glyph->cached = true;
    o->addComponent<Button>();
}

void buildTimerAndGold(Scene& s, SceneObject* canvas) {
    auto* timer = label(s, "timerField", canvas, {540, 1790}, "12.34", 96, true, Color::white());
    timer->style.outline = 5;
    timer->setFontSize(96);

    auto* gold = uiObject(s, "goldUI", canvas, {900, 1790});
    auto* coin = uiObject(s, "coinIcon", gold, {90, 0})->addComponent<UIImage>(art::kWhite, ImageShape::Custom);
    coin->size = {64, 64};
    coin->art = coinArt;
    coin->cached = true;
    auto* amount = label(s, "amount", gold, {45, 0}, "1250", 64, true, Color::white());
    amount->size = {300, 80};
    // With the pivot on the right edge, that edge stays at 900 + 45 = 945 and longer amounts grow
    // leftward, away from the coin, whose left edge is at 990 - 32 = 958.
    amount->pivot = {1, 0.5f};
    amount->style.align = TextAlign::Right;
    amount->style.outline = 4;
}

void buildIconButtons(Scene& s, SceneObject* canvas) {
    iconButton(s, "skinsButton", canvas, {110, 1790}, [](Draw& d, Vec2) {
        d.polygon({{-30, -20}, {30, -20}, {22, 4}, {-22, 4}}, Color::white());
        d.ellipse({0, 14}, {18, 14}, Color::white());
    });
    iconButton(s, "settingsButton", canvas, {270, 1790}, [](Draw& d, Vec2) {
        d.ring({}, 30, 16, Color::white());
        // Eight teeth, 45 degrees apart, centred on the ring's radius of 30; i = 1 lands near
        // (21.2, 21.2).
        for (int i = 0; i < 8; ++i) {
            float a = float(i) * 45.0f * kDegToRad;
            d.circle({std::cos(a) * 30, std::sin(a) * 30}, 8, Color::white());
        }
    });
}

void buildReadouts(Scene& s, SceneObject* canvas) {
    auto* altitude = label(s, "altitude", canvas, {60, 1290}, "17", 72, true, Color::white());
    altitude->style.align = TextAlign::Left;
    // Anchors the left edge at x = 60, so the reading keeps its start when it gains digits.
    altitude->pivot = {0, 0.5f};
    altitude->style.outline = 4;
    auto* best = label(s, "best", canvas, {60, 1220}, "Best: 123\u2191", 40, false, Color::white());
    best->style.align = TextAlign::Left;
    best->pivot = {0, 0.5f};
    best->style.outline = 3;

    auto* feedback = label(s, "diveText", canvas, {540, 1420}, "Perfect dive \u2193", 72, true, Color::white());
    feedback->style.outline = 5;
}

void buildTimingRing(Scene& s, SceneObject* canvas) {
    // The timing ring next to the craft: a drained ring over a faint track.
    auto* ring = uiObject(s, "timingBar", canvas, {830, 1050});
    auto* track = ring->addComponent<UIImage>(Color::white().withAlpha(0.3f), ImageShape::Ring);
    track->size = {150, 150};
    track->ringThickness = 22;
    track->raycastTarget = false;
    track->cached = true;
    auto* bar = uiObject(s, "bar", ring, {0, 0})->addComponent<UIImage>(art::kWarning, ImageShape::Ring);
    // Size and thickness must match the track's, so that the filled part covers it exactly and the
    // drained part uncovers it.
    bar->size = {150, 150};
    bar->ringThickness = 22;
    bar->fillMethod = FillMethod::Radial;
    bar->raycastTarget = false;
}

void buildEndPanel(Scene& s, SceneObject* canvas) {
    // The end panel: white at 92 %, 24 px corners, a soft shadow.
    auto* panel = uiObject(s, "gameEndedScreen", canvas, {540, 560});
    auto* face = panel->addComponent<UIImage>(Color::white().withAlpha(0.92f), ImageShape::RoundedRect);
    face->size = {900, 760};
    face->shadow = true;
    face->shadowColor = art::kShade.withAlpha(0.35f);
    label(s, "height", panel, {0, 250}, "123\u2191", 140, true, kInk);
    label(s, "record", panel, {0, 140}, "Best: 123\u2191", 40, false, kInk);
    auto* toggleRow = uiObject(s, "AUDIO_TOGGLE", panel, {250, 40});
    auto* back = toggleRow->addComponent<UIImage>(Color::hex(0xD5DAE6), ImageShape::RoundedRect);
    back->size = {140, 70};
    // Half the height of 70, which rounds the ends into a pill. The knob, 60 wide and centred at
    // 35, spans 5 to 65 and so keeps 5 clear of the right end at 70.
    back->cornerRadius = 35;
    auto* knob = uiObject(s, "knob", toggleRow, {35, 0})->addComponent<UIImage>(kGood, ImageShape::Circle);
    knob->size = {60, 60};
    auto* toggle = toggleRow->addComponent<Toggle>();
    toggle->graphic = &knob->object();
    // Narrowed to 400, the box spans -320 to 80 and stays clear of the toggle, which begins at
    // 180; the default 900 would reach across it to 330.
    label(s, "soundLabel", panel, {-120, 40}, "Sound", 40, false, kInk)->size = {400, 60};
    Button* x2 = primaryButton(s, "doubleRestartButton", panel, {0, -110}, {640, 140}, kGood, "x2  250");
    auto* badge = uiObject(s, "video", &x2->object(), {-250, 0})->addComponent<UIImage>(Color::white(), ImageShape::Custom);
    badge->size = {50, 50};
    // The badge sits on the button's face, so a press on it has to fall through to the button.
    badge->raycastTarget = false;
    badge->art = [](Draw& d, Vec2) { d.triangle({-14, -18}, {20, 0}, {-14, 18}, Color::white()); };
    auto* collect = label(s, "restartButton", panel, {0, -280}, "collect", 44, true, Color::hex(0x6B7391));
    // This button has no face image, so the text itself must receive the press, and its 300 by 80
    // box is the area to hit.
    collect->raycastTarget = true;
    collect->size = {300, 80};
    collect->object().addComponent<Button>();
}

void buildCanvas(Scene& s) {
    auto* canvas = s.createObject("Canvas");
    canvas->setTag("Canvas");
    canvas->addComponent<Canvas>();
    buildTimerAndGold(s, canvas);
    buildIconButtons(s, canvas);
    buildReadouts(s, canvas);
    buildTimingRing(s, canvas);
    buildEndPanel(s, canvas);
    // Built inactive, because it shares its place with the dive text at y = 1420.
    primaryButton(s, "startButton", canvas, {540, 1400}, {480, 150}, kPrimary, "PLAY")->object().setActive(false);
}

} // namespace

void addPresentationDemo(Scene& scene) {
    buildWorld(scene);
    buildCanvas(scene);
    // Added after the world and canvas objects are in the scene. The water line is assigned once
    // addComponent has returned, so code run inside that call would not see it yet.
    scene.createObject("presentationDirector")->addComponent<PresentationDirector>()->waterLine = kWaterLine;
}
