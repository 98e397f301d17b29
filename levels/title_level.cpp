// The title level: the sea at dawn with the craft bobbing at the surface, the game's name, the
// wallet, the pulsing start button and the place of the current challenge card.
#include "levels/title_level.hpp"

#include "levels/level_common.hpp"
#include "presentation/letterbox_from_view.hpp"
#include "art/skin_art.hpp"
#include "art/world_art.hpp"
#include "presentation/sound_mananger.hpp"
#include "presentation/sounds.hpp"
#include "presentation/start_button.hpp"
#include "presentation/title_screen.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"

#include "engine/render/camera.hpp"
#include "engine/render/snapped_art.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kWater = 5.9f;
constexpr float kCameraY = 4.2f; // puts the water line a little above the middle of the screen

sd::SpriteRenderer* sprite(sd::Scene& scene, sd::SceneObject* parent, const char* name, sd::Vec3 at, sd::Vec2 size,
                           int order) {
    sd::SceneObject* o = scene.createObject(name, parent);
    o->transform().setLocalPosition(at);
    auto* s = o->addComponent<sd::SpriteRenderer>();
    s->size = size;
    s->setSortingOrder(order);
    return s;
}

void buildSky(sd::Scene& scene, sd::SceneObject* world) {
    auto* sky = sprite(scene, world, "Sky", {0, kWater + 7.0f, 5}, {24, 14.2f}, -100);
    sky->shape = sd::SpriteShape::VerticalGradient;
    sky->gradient = {{0.0f, art::kDawnTop}, {0.45f, art::kDawnMiddle}, {0.8f, art::kDawnLow},
                     {1.0f, art::kDawnHorizon}};
    sky->cached = true;

    // A low sun, half risen behind the sea (the sea draws over its lower half).
    auto* sun = sprite(scene, world, "Sun", {2.1f, kWater + 0.35f, 4}, {3.2f, 3.2f}, -90);
    sun->shape = sd::SpriteShape::Custom;
    sun->art = [](sd::Draw& d, sd::Vec2) { worldart::drawDawnSun(d); };
    sun->stillArt = sun->shapesOnly = true;

    struct Cloud {
        float x, y, w;
    } clouds[] = {{-3.2f, 12.6f, 2.6f}, {2.8f, 14.2f, 3.2f}, {-0.6f, 10.1f, 1.8f}, {3.9f, 9.3f, 1.5f}};
    int i = 0;
    for (const auto& c : clouds) {
        auto* cloud = sprite(scene, world, "Cloud", {c.x, c.y, 3}, {c.w * 1.6f, c.w * 0.8f}, -80 + i++);
        cloud->shape = sd::SpriteShape::Custom;
        float w = c.w;
        // Drawn once into an image, copied on whole pixels: a clip cuts that as it cuts shapes.
        const worldart::ArtBox box = worldart::dawnCloudBounds(w);
        uint32_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        cloud->art = [w, box, key = 0x6461776Eull << 32 | bits, images = sd::SnappedArt{}](sd::Draw& d, sd::Vec2) mutable {
            images.draw(d, key, (box.min + box.max) * 0.5f, box.max - box.min,
                        [w](sd::Draw& art) { worldart::drawDawnCloud(art, w); });
        };
        cloud->stillArt = cloud->shapesOnly = cloud->snapped = true;
        // Clouds drift a little, each at its own pace.
        sd::tween::moveX(cloud, c.x + 0.6f, 9.0f + float(i) * 2.0f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    }
}

void buildSea(sd::Scene& scene, sd::SceneObject* world) {
    auto* sea = sprite(scene, world, "Sea", {0, kWater - 7.0f, 5}, {24, 14}, -60);
    sea->shape = sd::SpriteShape::VerticalGradient;
    sea->gradient = {{0.0f, lvl::kSurfaceWater}, {0.35f, lvl::kShallowWater}, {1.0f, lvl::kDeepWater}};
    sea->cached = true;

    // The sun's path on the water, and the wave band at the surface.
    auto* glitter = sprite(scene, world, "SunPath", {2.1f, kWater - 0.9f, 4}, {2.4f, 1.8f}, -55);
    glitter->shape = sd::SpriteShape::Custom;
    glitter->art = [](sd::Draw& d, sd::Vec2) { worldart::drawSunPath(d); };
    glitter->stillArt = glitter->shapesOnly = true;
    sd::tween::fade(*glitter, 0.6f, 1.6f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);

    auto* waves = sprite(scene, world, "Waves", {0, kWater, 2}, {24, 0.8f}, -20);
    waves->shape = sd::SpriteShape::Custom;
    waves->art = worldart::drawDawnWaves;
    waves->shapesOnly = true; // they move with the clock: drawn every frame
    waves->changing = {24, 2 * worldart::kDawnWaveReach};
}

// The bobbing craft is dozens of shapes. It is drawn once per step of its rocking into a cached
// image that then moves as a whole: the angle goes in steps that move its farthest point under a
// quarter pixel, and its centre lands on a whole pixel, so one step's image serves wherever the
// swell has it, never more than about three quarters of a pixel off. The image is copied at its
// own size, which a clip cuts exactly, and stays inside `box`.
constexpr sd::Vec2 kCraftModel{1.9f, 0.95f};
constexpr sd::Vec2 kCraftBox{kCraftModel.x * 1.1f, kCraftModel.x * 0.8f}; // room for a tower and periscope

void drawBobbingCraft(sd::Draw& d, int skin) {
    const sd::Affine m = d.transform();
    const float s = m.uniformScale(), reach = 0.5f * std::hypot(kCraftModel.x, kCraftModel.y) * s;
    // Only the plain view (uniform scale, y flipped onto the output) is rebuilt from its angle.
    bool plain = s > 0 && m.determinant() < 0 && std::fabs(m.b - m.c) < 1e-3f * s && std::fabs(m.a + m.d) < 1e-3f * s;
    if (!plain || reach < 1) {
        drawSkinModel(skin, d, kCraftModel);
        return;
    }
    const float step = std::clamp(0.5f / reach * sd::kRadToDeg, 0.1f, 1.0f); // degrees
    const float r = std::round(m.angleDegrees() / step) * step * sd::kDegToRad;
    const float cs = s * std::cos(r), sn = s * std::sin(r);
    d.setTransform({cs, sn, sn, -cs, std::round(m.tx), std::round(m.ty)});
    sd::Draw::CachedLayer layer = d.beginCachedLayer(0x7C4AF7000ull + uint64_t(skin), {}, kCraftBox);
    if (layer.draw) drawSkinModel(skin, d, kCraftModel);
    d.endCachedLayer(layer);
    d.setTransform(m);
}

void buildCraft(sd::Scene& scene, sd::SceneObject* world) {
    auto* craft = sprite(scene, world, "Craft", {-0.6f, kWater + 0.05f, 1}, kCraftBox, 10);
    craft->shape = sd::SpriteShape::Custom;
    int skin = SavedKeys::SELECTED_SKIN.get(); // a skin the store cannot name draws skin 0
    craft->art = [skin](sd::Draw& d, sd::Vec2) { drawBobbingCraft(d, skin); };
    craft->shapesOnly = true; // as clips go: shapes, or one image copied at its own size
    craft->object().transform().setLocalEulerZ(4);
    // Bobbing: up and down on the swell, nose rocking with it.
    sd::tween::moveY(craft, kWater + 0.22f, 1.3f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    sd::tween::rotateZ(craft, -8.0f, 1.7f).relative().loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);

    auto* ripple = sprite(scene, world, "Ripple", {-0.6f, kWater - 0.02f, 1}, {2.6f, 0.3f}, 9);
    ripple->shape = sd::SpriteShape::Custom;
    ripple->art = [](sd::Draw& d, sd::Vec2) { d.ellipse({0, 0}, {1.2f, 0.1f}, lvl::kWhite.withAlpha(0.45f)); };
    ripple->stillArt = ripple->shapesOnly = true;
    sd::tween::scale(ripple, 1.25f, 1.3f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
}

void buildWallet(sd::Scene& scene, sd::SceneObject* canvas) {
    sd::SceneObject* gold = lvl::makeObject(scene, "GoldUI", canvas, {860, 1830});
    auto* back = lvl::makeImage(scene, gold, "GoldBG", {0, 0}, {340, 96}, lvl::kHudPlate);
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 48;
    lvl::makeCoinIcon(scene, gold, "GoldIcon", {-118, 0}, 72);
    auto* text = lvl::makeText(scene, gold, "GoldText", {30, 0}, {220, 80}, "0",
                               {lvl::kHeadingSize, true, sd::TextAlign::Center, lvl::kWhite, true});
    gold->addComponent<GoldSystem>()->goldText = text;
}

// The start button's face and its play triangle are one image, so the fade shows them together.
sd::SceneObject* buildStartButton(sd::Scene& scene, sd::SceneObject* canvas) {
    sd::SceneObject* o = lvl::makeObject(scene, "StartButton", canvas, {540, 760});
    auto* face = o->addComponent<sd::UIImage>(lvl::kWhite, sd::ImageShape::Custom);
    face->size = {460, 190};
    face->edgeDepth = 12;
    face->art = art::drawStartButton;
    face->edgeArt = art::drawStartButtonEdge;
    face->stillArt = face->shapesOnly = face->artInside = true;
    auto* button = o->addComponent<sd::Button>();
    o->addComponent<StartButton>()->startButton = button;
    sd::tween::scale(o, 1.07f, 0.7f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    return o;
}

} // namespace

void buildTitleLevel(sd::Scene& scene) {
    TitleLevel level{scene};

    scene.createObject("SoundManager")->addComponent<SoundMananger>()->sounds = gameSoundTable();

    sd::SceneObject* cameraObject = scene.createObject("Main Camera");
    cameraObject->setTag("MainCamera");
    cameraObject->transform().setPosition({0, kCameraY, -10});
    level.camera = cameraObject->addComponent<sd::Camera>();
    level.camera->setOrthographicSize(8.5f);
    level.camera->setBackgroundColor(art::kDawnTop);
    // Only the clouds, the waves, the craft and the start button move: the rest stays on screen.
    level.camera->setRedrawChangesOnly(true);

    level.world = scene.createObject("World");
    buildSky(scene, level.world);
    buildSea(scene, level.world);
    auto* letterbox = cameraObject->addComponent<LetterboxFromView>(); // the dawn and the sea run on into the bars
    for (const char* name : {"Sea", "Sky"})
        if (sd::SceneObject* o = level.world->findChild(name)) letterbox->backdrops.push_back(o->getComponent<sd::SpriteRenderer>());
    buildCraft(scene, level.world);

    level.canvas = lvl::makeCanvas(scene);
    letterbox->canvas = level.canvas;
    lvl::makeText(scene, level.canvas, "GameName", {540, 1520}, {860, 200}, TitleScreen::gameName(),
                  {132, true, sd::TextAlign::Center, lvl::kWhite, true});
    buildWallet(scene, level.canvas);
    level.startButton = buildStartButton(scene, level.canvas);
    level.challengeArea = lvl::makeObject(scene, "ChallengeArea", level.canvas, {540, 440});

    auto* title = scene.createObject("TitleScreen")->addComponent<TitleScreen>();
    title->startButton = level.startButton;

    buildTitleProgression(level);
}
