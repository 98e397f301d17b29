// The texts in the sky: 28 world texts placed along the climb and worded by LocaliseBGText, and
// the "+gold" texts that rise and fade (FadeText) where the craft earns gold in flight.
#include "levels/game_level.hpp"

#include "gameplay/player.hpp"
#include "gameplay/world/follow_camera_x.hpp"
#include "levels/level_common.hpp"
#include "presentation/clear_of_hud.hpp"
#include "presentation/fade_text.hpp"
#include "presentation/gold_popups.hpp"
#include "presentation/localise_bg_text.hpp"
#include "presentation/sky_text_line.hpp"

#include "engine/render/render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace lvl;

namespace {

constexpr float kTextSize = 0.42f;
constexpr float kPairGap = 2.6f;  // the "b" text of a stage stands this far above its "a"
constexpr int kSortingOrder = -30; // over the backdrops, under the altitude lines and the world
constexpr float kPopupSize = 0.75f;
// Beside the craft rather than on it, where the feedback texts stand.
constexpr sd::Vec2 kPopupOffset{1.4f, 0.5f};
// A popup lasts about 100 frames: more than a play ever shows at once.
constexpr int kPopupsReserved = 12;

// Where each stage of the climb starts. The spacing grows with height, as the climb slows; the
// stages past the first star (about 150 up) stand where only good upgrades take the craft.
constexpr std::array<float, 20> kStageAltitudes{12,  21,  30,  40,  50,  60,  71,  82,  94,  106,
                                                118, 131, 145, 159, 174, 190, 208, 228, 250, 275};
constexpr float kTopMessageAltitude = 300;

sd::WorldText* makeSkyText(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at,
                           sd::Color color, Player* player) {
    sd::SceneObject* o = makeObject(scene, name, parent, at);
    auto* text = o->addComponent<sd::WorldText>("", kTextSize);
    text->style.bold = true;
    text->style.align = sd::TextAlign::Center;
    text->style.outline = 0.06f;
    text->style.outlineColor = kShade.withAlpha(0.95f);
    text->style.shadowOffset = {0, -0.03f};
    text->setColor(color);
    text->setSortingOrder(kSortingOrder);
    auto* line = o->addComponent<SkyTextLine>();
    line->player = player;
    line->fullSize = kTextSize;
    o->addComponent<ClearOfHud>();
    return text;
}

void buildSkyTexts(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* root = makeObject(scene, "SkyTexts", level.world, {0, 0});
    // The texts stand at fixed heights but follow the camera sideways, so a drifting climb passes them.
    root->addComponent<FollowCameraX>();
    auto* wording = root->addComponent<LocaliseBGText>();

    // The table lists the texts of each stage in order, the "a" text before its "b" text.
    const auto& table = LocaliseBGText::kTable;
    size_t row = 0;
    for (size_t stage = 0; stage < kStageAltitudes.size(); ++stage) {
        std::string first(table[row].key.substr(table[row].key.find('.') + 1));
        bool paired = first.back() == 'a';
        for (int part = 0; part < (paired ? 2 : 1); ++part, ++row) {
            const auto& entry = table[row];
            std::string name(entry.key.substr(entry.key.find('.') + 1));
            sd::Vec2 at{0, kStageAltitudes[stage] + kPairGap * float(part)};
            wording->*entry.field = makeSkyText(scene, root, name, at, kWhite, level.player);
        }
    }
    const auto& last = table[row];
    wording->*last.field = makeSkyText(scene, root, std::string(last.key), {0, kTopMessageAltitude}, kGold, level.player);
}

void buildGoldPopups(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* popup = makeObject(scene, "GoldPopup", level.world, {0, 0});
    auto* text = popup->addComponent<sd::WorldText>("+0", kPopupSize);
    text->style.bold = true;
    text->style.outline = 0.06f;
    text->style.outlineColor = kGoldOutline.withAlpha(0.9f);
    text->setColor(kGold);
    text->setSortingOrder(15);
    popup->addComponent<FadeText>();
    popup->addComponent<ClearOfHud>();
    popup->setActive(false);

    sd::SceneObject* spawner = makeObject(scene, "GoldPopups", level.world);
    auto* popups = spawner->addComponent<GoldPopups>();
    popups->player = level.player;
    popups->popupTemplate = popup;
    popups->offset = kPopupOffset;
    level.reserves.push_back([popups] { popups->reserve(kPopupsReserved); });
}

} // namespace

void buildGameSkyTexts(GameLevel& level) {
    buildSkyTexts(level);
    buildGoldPopups(level);
}
