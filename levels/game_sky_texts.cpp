// The texts in the sky: 28 world texts placed along the climb and worded by LocaliseBGText, and
// the "+gold" texts that rise and fade (FadeText) where the craft earns gold in flight.
#include "levels/game_level.hpp"

#include "gameplay/player.hpp"
#include "levels/level_common.hpp"
#include "presentation/fade_text.hpp"
#include "presentation/localise_bg_text.hpp"

#include "engine/render/render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace lvl;

namespace {

constexpr float kTextSize = 0.42f;
// One line that fits the view (about 9.5 units wide) with a margin; average glyph width of the
// bold face is about 0.6 of its size.
constexpr float kLineWidth = 8.6f;
constexpr float kGlyphWidth = 0.6f;
constexpr float kClearBelowCraft = 2.2f; // world units: under the timing ring and its grade
constexpr float kPairGap = 2.6f;  // the "b" text of a stage stands this far above its "a"
constexpr int kSortingOrder = -30; // over the backdrops, under the altitude lines and the world
constexpr float kPopupSize = 0.75f;
// Beside the craft rather than on it, where the feedback texts stand.
constexpr sd::Vec2 kPopupOffset{1.4f, 0.5f};

// Where each stage of the climb starts. The spacing grows with height, as the climb slows; the
// stages past the first star (about 150 up) stand where only good upgrades take the craft.
constexpr std::array<float, 20> kStageAltitudes{12,  21,  30,  40,  50,  60,  71,  82,  94,  106,
                                                118, 131, 145, 159, 174, 190, 208, 228, 250, 275};
constexpr float kTopMessageAltitude = 300;

// Shows "+N" rising from the craft each time the play's gold grows before the play has ended.
// The popups are pooled: one that has faded waits, inactive, for the next gold.
class GoldPopups : public sd::Behaviour<GoldPopups> {
public:
    sd::Ref<Player> player;
    sd::Ref<sd::SceneObject> popupTemplate; // inactive, carries a world text and FadeText

    void lateUpdate() override {
        Player* p = player.get();
        if (!p) return;
        int32_t gold = p->goldCollected;
        if (gold > m_shown && !p->gameEnded) spawn(*p, gold - m_shown);
        m_shown = gold;
    }

private:
    void spawn(Player& p, int32_t amount) {
        sd::SceneObject* source = popupTemplate.get();
        if (!source) return;
        sd::SceneObject* popup = idlePopup();
        if (!popup) {
            popup = scene().instantiate(*source, source->parent());
            if (auto* fade = popup->getComponent<FadeText>()) fade->recycle = true;
            m_pool.emplace_back(popup);
        }
        sd::Vec3 at = p.transform().position();
        popup->transform().setPosition({at.x + kPopupOffset.x, at.y + kPopupOffset.y, 0});
        if (auto* text = popup->getComponent<sd::WorldText>()) text->setText("+" + std::to_string(amount));
        popup->setActive(true);
    }
    sd::SceneObject* idlePopup() {
        for (auto& ref : m_pool)
            if (sd::SceneObject* o = ref.get(); o && !o->activeSelf()) return o;
        return nullptr;
    }
    int32_t m_shown = 0;
    std::vector<sd::Ref<sd::SceneObject>> m_pool;
};

// Keeps a sky text on one line (smaller for a long text) and shows it only once the craft has
// climbed past it: the band above the craft belongs to the feedback texts, the ring and its
// grade sit just below it, and higher up ClearOfHud keeps the readouts clear.
class SkyTextLine : public sd::Behaviour<SkyTextLine>, public PresentationOnly {
public:
    sd::Ref<Player> player;
    SkyTextLine() { setExecutionOrder(9500); } // before ClearOfHud fades it further
    void start() override {
        m_text = getComponent<sd::WorldText>();
        if (m_text) m_base = m_text->color();
    }
    void lateUpdate() override {
        if (!m_text) return;
        if (m_text->text().size() != m_length) {
            m_length = m_text->text().size();
            size_t glyphs = 0;
            for (unsigned char c : m_text->text()) glyphs += (c & 0xC0) != 0x80;
            m_text->style.size = std::min(kTextSize, kLineWidth / (kGlyphWidth * float(std::max<size_t>(glyphs, 1))));
        }
        float shown = 1;
        if (Player* p = player.get()) {
            float below = p->altitude() - transform().position().y;
            shown = std::clamp((below - kClearBelowCraft) / 0.6f, 0.0f, 1.0f);
        }
        m_text->setColor(m_base.withAlpha(m_base.a * shown));
    }
private:
    sd::WorldText* m_text = nullptr;
    sd::Color m_base;
    size_t m_length = size_t(-1);
};

sd::WorldText* makeSkyText(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at,
                           sd::Color color, Player* player) {
    sd::SceneObject* o = makeObject(scene, name, parent, at);
    auto* text = o->addComponent<sd::WorldText>("", kTextSize);
    text->style.bold = true;
    text->style.align = sd::TextAlign::Center;
    text->style.outline = 0.06f;
    text->style.outlineColor = sd::Color::hex(0x0B1E3F, 0.95f);
    text->style.shadowOffset = {0, -0.03f};
    text->setColor(color);
    text->setSortingOrder(kSortingOrder);
    o->addComponent<SkyTextLine>()->player = player;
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
    text->style.outlineColor = sd::Color::hex(0x5A3300, 0.9f);
    text->setColor(kGold);
    text->setSortingOrder(15);
    popup->addComponent<FadeText>();
    popup->addComponent<ClearOfHud>();
    popup->setActive(false);

    sd::SceneObject* spawner = makeObject(scene, "GoldPopups", level.world);
    auto* popups = spawner->addComponent<GoldPopups>();
    popups->player = level.player;
    popups->popupTemplate = popup;
}

} // namespace

void buildGameSkyTexts(GameLevel& level) {
    buildSkyTexts(level);
    buildGoldPopups(level);
}
