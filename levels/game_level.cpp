// The game level (build index 1): the object named "Player" with its body and the craft, the
// sea and sky, the altitude lines, the HUD and the start menu, then one builder per concern.
#include "levels/game_level.hpp"

#include "gameplay/control_scheme.hpp"
#include "gameplay/initial_heading.hpp"
#include "gameplay/player.hpp"
#include "gameplay/world/camera_backdrop_colour.hpp"
#include "gameplay/world/follow_camera_x.hpp"
#include "levels/level_common.hpp"
#include "presentation/bob.hpp"
#include "presentation/clear_of_hud.hpp"
#include "art/emitters.hpp"
#include "presentation/game_controller.hpp"
#include "presentation/label_at_view_edge.hpp"
#include "presentation/letterbox_from_view.hpp"
#include "progression/gold_system.hpp"
#include "art/skin_art.hpp"
#include "art/world_art.hpp"
#include "presentation/sound_mananger.hpp"
#include "presentation/sounds.hpp"
#include "presentation/timer_pulse_look.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

#include <cmath>

using namespace lvl;

namespace {

constexpr float kCraftLength = 1.2f;
constexpr float kCameraSize = 8.5f;
// Under water the craft moves along its heading and drifts toward its own up side. Free steering
// starts at a heading where the drift is cancelled with a slow sink, so nothing happens before
// the first touch. The other schemes cannot steer under water, so they start nose up, the way
// the auto-spin turn leaves the craft after each dive, and the first leap comes by itself.
constexpr sd::Vec2 kCraftStart{0.0f, -1.0f};
constexpr float kCraftStartHeading = 320.0f;
constexpr float kSkyHeight = 170.0f;
constexpr float kSeaDepth = 90.0f;
constexpr float kBackdropWidth = 60.0f;

// ---- the craft ----

void buildCraft(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* craft = scene.createObject("Player");
    craft->transform().setPosition({kCraftStart.x, kCraftStart.y, 0});
    level.playerObject = craft;
    auto* body = craft->addComponent<sd::Rigidbody2D>();
    body->setGravityScale(0);
    body->setAngularDrag(5);
    auto* hitbox = craft->addComponent<sd::BoxCollider2D>();
    hitbox->setSize({kCraftLength, 0.42f});
    craft->addComponent<InitialHeading>()->heading = kCraftStartHeading;

    // 0: record fireworks; 1: the trail in the air; 2: the wake and bubbles under water.
    sd::ParticleEmitter* fireworks = makeEmitter(scene, "HighScoreParticles", craft, {0, 0}, art::kRecordFireworks);
    makeEmitter(scene, "AirTrail", craft, {-kCraftLength * 0.5f, 0}, art::kAirTrail);
    makeEmitter(scene, "Wake", craft, {-kCraftLength * 0.5f, 0}, art::kWake)->object().setActive(false);

    // 3: the visible craft, its skin models under "skins".
    sd::SceneObject* character = makeObject(scene, "character", craft);
    auto* characterBody = character->addComponent<sd::Rigidbody2D>();
    characterBody->setSimulated(false);
    characterBody->setGravityScale(1);
    sd::SceneObject* skins = makeObject(scene, "skins", character);
    for (int i = 0; i < kSkinCount; ++i) {
        sd::SceneObject* model = makeObject(scene, "skin" + std::to_string(i), skins);
        auto* art = model->addComponent<sd::SpriteRenderer>();
        art->shape = sd::SpriteShape::Custom;
        art->size = {kCraftLength, kCraftLength * 0.5f};
        art->art = skinModelArt(i);
        art->setSortingOrder(2);
        model->setActive(i == 0);
    }

    // 4: the splash when the craft leaves or enters the water.
    sd::ParticleEmitter* splash = makeEmitter(scene, "WaterSplash", craft, {0, 0}, art::kWaterSplash);

    Player* player = craft->addComponent<Player>();
    level.player = player;
    applyControlScheme(level.options.controlScheme, *player, *craft->getComponent<InitialHeading>());
    player->highScoreParticles = fireworks;
    player->waterSplash = splash;
    player->skins = skins;
}

// ---- sea, sky and lines ----

sd::SpriteRenderer* addSprite(sd::SceneObject* o, sd::SpriteShape shape, sd::Vec2 size, int order) {
    auto* s = o->addComponent<sd::SpriteRenderer>();
    s->shape = shape;
    s->size = size;
    s->setSortingOrder(order);
    return s;
}

sd::SceneObject* buildLine(GameLevel& level, const std::string& name, sd::Color color, float labelX) {
    sd::SceneObject* line = makeObject(level.scene, name, level.world, {0, 0});
    auto* dash = addSprite(line, sd::SpriteShape::Custom, {40, 0.2f}, -20);
    dash->art = [color](sd::Draw& d, sd::Vec2 size) { worldart::drawAltitudeLine(d, size, color); };
    sd::SceneObject* labelObject = makeObject(level.scene, name + "Label", line, {labelX, 0.42f});
    auto* label = labelObject->addComponent<sd::WorldText>("", 0.5f);
    label->style.bold = true;
    label->style.align = sd::TextAlign::Right;
    label->style.outline = 0.05f;
    label->setColor(color);
    label->setSortingOrder(-19);
    labelObject->addComponent<LabelAtViewEdge>();
    // A label only needs to keep clear of the timer and gold at the very top.
    auto* clear = labelObject->addComponent<ClearOfHud>();
    clear->fadeFrom = 0.84f;
    clear->hiddenFrom = 0.90f;
    return line;
}

struct Backdrops {
    sd::SpriteRenderer* sky;
    sd::SpriteRenderer* sea;
};

// The sky and the sea behind everything; the sky climbs at half the craft's speed and the sea
// follows it sideways (both placed by the game controller).
Backdrops buildBackdrops(GameLevel& level) {
    sd::Scene& scene = level.scene;
    float water = level.player->waterHeigth;
    sd::SceneObject* sky = makeObject(scene, "SkyBG", level.world, {0, 76.5f});
    auto* gradient = addSprite(sky, sd::SpriteShape::VerticalGradient, {kBackdropWidth, kSkyHeight}, -100);
    gradient->gradient = {{0.0f, kNight},        {0.22f, kHighSkyTop}, {0.48f, kHighSkyBottom},
                          {0.80f, kLowSkyTop},   {1.0f, kLowSkyBottom}};
    gradient->cached = true;
    sd::SceneObject* stars = makeObject(scene, "Stars", sky, {0, kSkyHeight * 0.3f});
    auto* starArt = addSprite(stars, sd::SpriteShape::Custom, {kBackdropWidth, kSkyHeight * 0.4f}, -99);
    starArt->art = worldart::drawStars;
    level.skyBG = sky;

    // The sea below the water line (its object stays at -15).
    sd::SceneObject* sea = makeObject(scene, "SeaBG", level.world, {0, -15});
    sd::SceneObject* seaBody = makeObject(scene, "SeaGradient", sea, {0, water - kSeaDepth * 0.5f + 15.0f});
    auto* seaArt = addSprite(seaBody, sd::SpriteShape::VerticalGradient, {kBackdropWidth, kSeaDepth}, -90);
    seaArt->gradient = {{0.0f, kShallowWater}, {0.35f, kMidWater}, {1.0f, kDeepWater}};
    seaArt->cached = true;
    level.seaBG = sea;
    return {gradient, seaArt};
}

// The water's own layers, kept under the camera sideways: the surface, life in the deep, light rays.
void buildWater(GameLevel& level) {
    sd::Scene& scene = level.scene;
    float water = level.player->waterHeigth;
    sd::SceneObject* surface = makeObject(scene, "WaterSurface", level.world, {0, water});
    auto* surfaceArt = addSprite(surface, sd::SpriteShape::Custom, {kBackdropWidth * 0.5f, 1.2f}, 8);
    surfaceArt->art = worldart::drawWaterSurface;
    surface->addComponent<FollowCameraX>();
    sd::SceneObject* deep = makeObject(scene, "DeepWater", level.world, {0, water - 2.0f - kSeaDepth * 0.25f});
    addSprite(deep, sd::SpriteShape::Custom, {kBackdropWidth * 0.5f, kSeaDepth * 0.5f}, -85)->art = worldart::drawDeepWater;
    deep->addComponent<FollowCameraX>();
    sd::SceneObject* rays = makeObject(scene, "LightRays", level.world, {0, water - 4.0f});
    addSprite(rays, sd::SpriteShape::Custom, {kBackdropWidth * 0.5f, 7.0f}, -80)->art = worldart::drawLightRays;
    rays->addComponent<FollowCameraX>();
}

void buildCamera(GameLevel& level, const Backdrops& backdrops) {
    sd::SceneObject* camObject = level.scene.createObject("Main Camera");
    camObject->setTag("MainCamera");
    camObject->transform().setPosition({kCraftStart.x, kCraftStart.y, -10});
    level.camera = camObject->addComponent<sd::Camera>();
    level.camera->setOrthographicSize(kCameraSize);
    level.camera->setBackgroundColor(kDeepWater);
    auto* colour = camObject->addComponent<CameraBackdropColour>();
    colour->waterHeigth = level.player->waterHeigth;
    colour->below = kDeepWater;
    colour->above = kNight;
    // Beyond the view on other aspects: the sky and the sea run on into the bars.
    camObject->addComponent<LetterboxFromView>()->backdrops = {backdrops.sea, backdrops.sky}; // the sea is drawn over the sky
}

void buildWorld(GameLevel& level) {
    level.world = level.scene.createObject("World");
    Backdrops backdrops = buildBackdrops(level);
    buildWater(level);
    level.player->recordLine = buildLine(level, "RecordLine", kGold, 1.2f);
    level.player->currentLine = buildLine(level, "CurrentLine", kWhite, 1.2f);

    sd::SceneObject* readout = makeObject(level.scene, "AngleText", level.world, {0, 0});
    level.player->angleText = readout->addComponent<sd::WorldText>("", 0.35f);
    readout->setActive(false); // a diagnostic readout, off in the shipped level
    buildCamera(level, backdrops);
}

// ---- HUD and menu ----

// The timer at the top, over a soft shade: clouds, drones and lines pass beneath the readouts.
void buildTimer(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::UIImage* shade = makeImage(scene, level.hud, "HudShade", {540, 1920 - 170}, {1080, 340}, kWhite);
    shade->shape = sd::ImageShape::Custom;
    shade->art = [](sd::Draw& d, sd::Vec2 size) {
        d.verticalGradient({0, 0}, size, kDeepWater.withAlpha(0.38f), kDeepWater.withAlpha(0)); // as the bar above
    };
    auto plate = [&](const char* name, sd::Vec2 at, sd::Vec2 size) {
        sd::UIImage* back = makeImage(scene, level.hud, name, at, size, kHudPlate);
        back->shape = sd::ImageShape::RoundedRect;
        back->cornerRadius = std::min(size.y * 0.5f, 40.0f);
    };
    plate("TimerPlate", {540, 1770}, {364, 136}); // room for the last seconds' beat, clear of the gold
    plate("AltitudePlate", {246, 1608}, {444, 246});
    sd::UIText* timer = makeText(scene, level.hud, "Timer", {540, 1770}, {520, 130}, "20.00",
                                 TextSpec{kTimerSize, true, sd::TextAlign::Center, kWhite, true});
    p.timerField = timer;
    p.timerPulse = timer->object().addComponent<sd::Animator>();
    // Named now, so the play's last seconds set it without allocating its name.
    p.timerPulse->setBool("timerUnder5", false);
    auto* pulse = timer->object().addComponent<TimerPulseLook>();
    pulse->rest = kWhite;
    pulse->alarm = kCrash;
}

// The altitude stack: the height now under its name, then this play's highest and the record,
// each behind a small label.
void buildAltitudes(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    const TextSpec overWorld{kBodySize, true, sd::TextAlign::Left, kWhite, true};
    TextSpec label = overWorld;
    label.size = kLabelSize - 4;
    label.bold = false;
    makeText(scene, level.hud, "AltitudeLabel", {130, 1698}, {180, 40}, tr("GameplayText.Altitude"), label);
    TextSpec big = overWorld;
    big.size = 76;
    p.altitudeText = makeText(scene, level.hud, "Altitude", {250, 1638}, {420, 90}, "0", big);
    makeText(scene, level.hud, "MaxAltitudeLabel", {130, 1572}, {180, 44}, tr("UI.Highest"), label);
    TextSpec small = overWorld;
    small.size = 40;
    p.maxAltitudeText = makeText(scene, level.hud, "MaxAltitude", {330, 1572}, {220, 56}, "0 \xE2\x86\x91", small);
    label.color = kGold;
    makeText(scene, level.hud, "RecordAltitudeLabel", {130, 1517}, {180, 44}, tr("GameplayText.HighestAltitude"), label);
    small.color = kGold;
    p.maxAltitudeRecordText =
        makeText(scene, level.hud, "RecordAltitude", {330, 1517}, {220, 56}, "0 \xE2\x86\x91", small);
}

// A gold pill at the top right: the coin and the amount, in the pill the title shows the wallet in.
sd::UIText* makeGoldPill(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, const std::string& prefix,
                         sd::Color amountColour) {
    sd::SceneObject* holder = makeObject(scene, name, parent, {895, 1800});
    sd::UIImage* back = makeImage(scene, holder, holder->name() + "BG", {0, 0}, {320, 96}, kHudPlate);
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 48;
    // The pill stays put: its coin is copied from an image rather than built from shapes each frame.
    makeCoinIcon(scene, holder, prefix + "Icon", {-108, 0}, 72)->cached = true;
    return makeText(scene, holder, prefix + "Text", {36, 0}, {210, 80}, "0",
                    TextSpec{kHeadingSize, true, sd::TextAlign::Center, amountColour, true});
}

// The wallet before the play, the play's gold during it: same place, top right.
void buildGold(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::UIText* balance = makeGoldPill(scene, level.canvas, "GoldUI", "Gold", kWhite);
    p.goldUI = balance->object().parent();
    scene.createObject("GoldSystem")->addComponent<GoldSystem>()->goldText = balance;
    p.collectedGoldUI = makeGoldPill(scene, level.canvas, "CollectedGoldUI", "Collected", kGold)->object().parent();
}

// The ground prompt: tr("UI.HoldToTurn") with a hand, in the band between the craft and the
// upgrade cards' prompt arrows, smaller.
void buildTutorial(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* tutorial = makeObject(scene, "Tutorial", level.canvas, {540, 790});
    tutorial->transform().setLocalScale({0.7f, 0.7f, 1});
    sd::UIImage* back = makeImage(scene, tutorial, "TutorialBack", {0, 0}, {560, 300}, kShade.withAlpha(0.45f));
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 40;
    sd::UIImage* hand = makeImage(scene, tutorial, "Hand", {0, 50}, {170, 170}, kWhite);
    hand->shape = sd::ImageShape::Custom;
    hand->art = [](sd::Draw& d, sd::Vec2 size) { drawHand(d, {0, 0}, size.y, kWhite); };
    hand->object().addComponent<Bob>();
    makeText(scene, tutorial, "TutorialText", {0, -95}, {520, 70}, tr("UI.HoldToTurn"),
             TextSpec{kHeadingSize - 8, true, sd::TextAlign::Center, kWhite, true});
    tutorial->setActive(false);
    level.player->tutorial = tutorial;
}

void buildHud(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    level.hud = makeObject(scene, "GameUI", level.canvas);
    p.gameUI = level.hud;
    buildTimer(level);
    buildAltitudes(level);
    p.lastDive = makeText(scene, level.canvas, "LastDive", {540, 1560}, {900, 110}, tr("UI.LastDive"),
                          TextSpec{kHeadingSize + 8, true, sd::TextAlign::Center, kWarning, true});
    p.lastDive->object().setActive(false);
    buildGold(level);
    p.countDown = makeText(scene, level.canvas, "CountDown", {540, 1150}, {600, 200}, "3",
                           TextSpec{kBigNumberSize, true, sd::TextAlign::Center, kWhite, true});
    buildTutorial(level);
}

void buildMenu(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    level.menu = makeObject(scene, "Menu", level.canvas);

    sd::UIImage* bottom = makeImage(scene, level.menu, "BottomBG", {540, kBannerBand + 220}, {1080, 440},
                                    kShade.withAlpha(0.35f));
    bottom->raycastTarget = true;
    bottom->object().setActive(false);
    p.bottomBG = &bottom->object();

    // The upgrade panel fills this area.
    p.upgradesArea = makeObject(scene, "UpgradesArea", level.menu, {540, kBannerBand + 210});

    sd::Button* settings = makeIconButton(scene, level.menu, "SettingsButton", {110, 1800}, 120,
                                          [](sd::Draw& d, sd::Vec2 s) { drawGear(d, {0, 0}, s.x * 0.45f, kInk); });
    p.settingsButton = &settings->object();
    sd::Button* skinsButton = makeIconButton(scene, level.menu, "SkinsButton", {250, 1800}, 120,
                                             [](sd::Draw& d, sd::Vec2 s) { drawShirt(d, {0, 0}, s.x, kPrimary); });
    p.skinsButton = &skinsButton->object();

    // Clear of the right edge and above the challenge banner.
    p.m_ambientContainer = makeObject(scene, "AmbientContainer", level.menu, {835, 1570});
}

} // namespace

void buildGameLevel(sd::Scene& scene, const LevelOptions& options) {
    GameLevel level{scene};
    level.options = options;
    level.canvas = makeCanvas(scene);
    buildCraft(level);
    buildWorld(level);
    buildHud(level);
    buildMenu(level);

    sd::SceneObject* sounds = scene.createObject("SoundMananger");
    sounds->addComponent<SoundMananger>()->sounds = gameSoundTable();
    sd::SceneObject* controllerObject = scene.createObject("GameController");
    auto* controller = controllerObject->addComponent<GameController>();
    controller->player = level.playerObject;
    controller->skyBG = level.skyBG;
    controller->seaBG = level.seaBG;

    buildGameWorld(level);
    buildGameIndicators(level);
    buildGameEndScreen(level);
    buildGameProgression(level);
    buildGameSkyTexts(level);
    buildGameSettingsPanel(level);

    auto* letterbox = level.camera->object().getComponent<LetterboxFromView>();
    letterbox->topVeil = kDeepWater.withAlpha(0.38f); // the HUD's shade
    letterbox->topVeilOn = level.hud->findChild("HudShade");
    letterbox->bottomCover = level.player->bannerBG;
    letterbox->bottomCoverColour = kInk;
    letterbox->canvas = level.canvas;

    for (auto& reserve : level.reserves) reserve();
}
