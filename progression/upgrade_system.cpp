/*
 * Runs a panel of three upgrades and sells them one level at a time, for gold or for a rewarded
 * video. start loads prices and counters; UpdateInterface redraws the entries through
 * UpdateUpgrade, while lateUpdate keeps asking FreeUpgrade whether a video can be offered. Both
 * ways of buying set idx2 and meet in CompleteUpgrade, which raises the stored level, flushes and
 * redraws. Indices 0, 1 and 2 mean speed, time and earnings in the parallel arrays, the stored
 * keys and the panel's children, so these orders must stay the same.
 */
#include "progression/upgrade_system.hpp"

#include "art/palette.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui.hpp"
#include "gameplay/player.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "settings/project_game_settings.hpp"

#include <limits>
#include <string>

namespace {

// Kept as a string: the facade takes one, and the offer is asked about every frame.
const std::string kPlacement = "reward_upgrade";
constexpr std::array<const char*, UpgradeSystem::kUpgrades> kEventNames{"upgrade_speed", "upgrade_time", "upgrade_bonus"};
constexpr std::array<const char*, UpgradeSystem::kUpgrades> kUpgradeIds{"speed", "time", "bonus"};
constexpr float kDimFace = 0.3f, kDimCost = 0.6f, kDimLabel = 0.3f;

// Accepts null and switches only on a change, since FreeUpgrade calls it every frame while an
// offer stands.
void show(sd::SceneObject* object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}

void setText(sd::UIText* text, const std::string& content) {
    if (text && text->text() != content) text->setText(content);
}

template <class T>
T* componentIn(sd::SceneObject* root, std::string_view name) {
    sd::SceneObject* o = root ? root->findDescendant(name) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}

// A missing list becomes an empty one, which isMaxed reports as maxed, so nothing can be bought
// from it.
std::vector<int32_t> listOf(const IntList& list) { return list ? *list : std::vector<int32_t>{}; }

// One more start counted; a damaged stored count at the top of the range stays there.
int32_t countUp(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    return counter;
}

int32_t walletBalance() {
    auto* wallet = GoldSystem::instance.get();
    // A scene without a wallet counts as 0 gold, which makes any price of 1 or more unaffordable.
    return wallet ? wallet->getGold() : 0;
}

} // namespace

UpgradeSystem::UpgradeSystem() {
    // The panel's start-up must be done before Player's start-up refreshes it.
    setExecutionOrder(-50);
}

void UpgradeSystem::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
}

void UpgradeSystem::start() {
    findEntries();
    m_settingsUpdates.join(this, [this] { HandleGameSettings(); });
    HandleGameSettings();
    // Must follow HandleGameSettings, which loads the three lists, and come before
    // countAffordableStart, which looks prices up here. While the lists are empty every entry
    // counts as maxed.
    upgradesCost = {speedCost, timeCost, goldCost};
    startsWithoutEnoughGold = {0, 0, 0};
    startsWithEnoughGold = {0, 0, 0};
    for (int i = 0; i < kUpgrades; ++i) startsWithoutEnoughGold[size_t(i)] = SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(i)].get();
    int32_t balance = walletBalance();
    for (int i = 0; i < kUpgrades; ++i) countAffordableStart(i, balance);
    hapticsOn = SavedKeys::VIBRATIONS_TOGGLE.get() == 1;
}

// A stored level at or past the end of the list is a maxed entry: nothing to afford, nothing counted.
void UpgradeSystem::countAffordableStart(int i, int32_t balance) {
    auto& counter = startsWithEnoughGold[size_t(i)];
    counter = SavedKeys::STARTS_WITH_ENOUGH_GOLD[size_t(i)].get();
    int32_t level = SavedKeys::UPGRADE_LEVEL[size_t(i)].get();
    const auto& list = upgradesCost[size_t(i)];
    if (level < 0 || size_t(level) >= list.size()) return;
    int32_t cost = list[size_t(level)];
    // Gold equal to the price is enough: at level 2 with prices 10, 20 and 40, a balance of 40
    // counts this start and 39 does not.
    if (balance < cost) return;
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[size_t(i)].set(countUp(counter));
    sd::Log::info("upgrade " + std::to_string(i) + " has enough gold with " + std::to_string(balance) +
                  " gold and costs " + std::to_string(cost));
}

void UpgradeSystem::HandleGameSettings() {
    const ProjectGameSettings& s = currentProjectGameSettings();
    startsForFreeUpgrade = s.startsForFreeUpgrade;
    // The three parts are taken together or not at all; if one is missing, the earlier ratios,
    // prices and caps stay in force.
    if (s.upgradeSettings && s.upgradeSettings->speed && s.upgradeSettings->time && s.upgradeSettings->earnings) {
        const auto& speed = *s.upgradeSettings->speed;
        const auto& time = *s.upgradeSettings->time;
        const auto& earnings = *s.upgradeSettings->earnings;
        ratios = {speed.speedUpgradeMultiplier, time.timeUpgradeMultiplier, earnings.earningsUpgradeMultiplier};
        std::array<bool, kUpgrades> shown{speed.speedUpgradeButton, time.timeUpgradeButton, earnings.earningsUpgradeButton};
        for (int i = 0; i < kUpgrades; ++i)
            if (Entry* e = entry(i)) show(e->root.get(), shown[size_t(i)]);
        speedCost = listOf(speed.cost);
        timeCost = listOf(time.cost);
        goldCost = listOf(earnings.cost);
        speedButtonCap = speed.speedButtonCap;
        timeButtonCap = time.timeButtonCap;
        earningsButtonCap = earnings.earningsButtonCap;
    }
    if (s.gameplaySettings && s.gameplaySettings->upgradeArrows) {
        upgradePrompt = s.gameplaySettings->upgradeArrows->upgradePrompt;
        upgradeButtonForced = s.gameplaySettings->upgradeArrows->upgradeButtonForced;
    }
}

int32_t UpgradeSystem::getUpgradeCost(int upgradeType, int level) const {
    if (upgradeType < 0 || upgradeType >= kUpgrades) return 0;
    const auto& list = upgradesCost[size_t(upgradeType)];
    // Outside the list the price is 0, which UpdateUpgrade treats as neither affordable nor
    // unaffordable.
    return level >= 0 && size_t(level) < list.size() ? list[size_t(level)] : 0;
}

void UpgradeSystem::UpdateInterface(bool start) {
    int32_t balance = walletBalance();
    // The first balance of 11 or more unlocks the panel for good: the flag is stored, so the panel
    // stays visible after the gold is spent.
    if (balance > 10 && SavedKeys::CAN_SHOW_UPGRADE.get() != 1) {
        SavedKeys::CAN_SHOW_UPGRADE.set(1);
        SavedKeys::flush();
    }
    show(upgrades.get(), SavedKeys::CAN_SHOW_UPGRADE.get() == 1);
    for (int i = 0; i < kUpgrades; ++i) UpdateUpgrade(balance, i, SavedKeys::UPGRADE_LEVEL[size_t(i)].get(), start);
    if (Player* p = player.get()) p->updateTimer();
}

bool UpgradeSystem::isMaxed(int i, int32_t level) const {
    // Two limits apply, the length of the price list and the cap from the settings. With 20 prices
    // and a cap of 15, level 14 can still be bought and level 15 is maxed, although it has a
    // price.
    if (level < 0 || size_t(level) >= upgradesCost[size_t(i)].size()) return true;
    int32_t cap = i == 0 ? speedButtonCap : i == 1 ? timeButtonCap : earningsButtonCap;
    return level >= cap;
}

void UpgradeSystem::UpdateUpgrade(int32_t currentGold, int i, int32_t level, bool start) {
    if (i < 0 || i >= kUpgrades) return;
    if (level < 0) sd::Log::warn("UPGRADE_LEVEL_" + std::to_string(i) + " holds " + std::to_string(level) + "; shown as maxed");
    bool maxed = isMaxed(i, level);
    int32_t cost = maxed && (level < 0 || size_t(level) >= upgradesCost[size_t(i)].size()) ? 0 : getUpgradeCost(i, level);
    Entry* e = entry(i);
    button = e ? e->button : sd::Ref<sd::Button>();
    if (sd::Button* b = button.get()) b->removeAllListeners();
    // Must be cleared together with the listeners. If it stayed true, FreeUpgrade would show the
    // video offer without binding a handler to the button.
    if (e) e->freeBound = false;

    // The arrow never points at an entry that cannot be bought.
    bool arrow = !maxed && level == 0 && cost < currentGold;
    sd::Log::info("startsWithEnoughGold[" + std::to_string(i) + "] =" + std::to_string(startsWithEnoughGold[size_t(i)]) +
                  " upgradePrompt= " + std::to_string(upgradePrompt));
    if (!maxed && cost < currentGold && startsWithEnoughGold[size_t(i)] >= upgradePrompt) arrow = true;
    if (e) showArrow(*e, arrow);

    bool unaffordable = cost > currentGold && cost >= 1;
    bool affordable = cost >= 1 && cost <= currentGold;
    // Only a redraw made for a start counts towards the free offer; redraws after a purchase or a
    // payout pass false. A start with enough gold sets the stored count back to 0, so only starts
    // in a row add up.
    if (start) {
        if (unaffordable) SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(i)].set(countUp(startsWithoutEnoughGold[size_t(i)]));
        else if (affordable) SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(i)].set(0);
    }
    if (unaffordable) {
        FreeUpgrade(i);
        // This also switches off a button that FreeUpgrade has just enabled; the next lateUpdate
        // calls FreeUpgrade again, which turns the button and the tint back on.
        if (sd::Button* b = button.get()) b->setInteractable(false);
        if (e) tint(*e, kDimFace, kDimCost, kDimLabel);
    } else if (affordable) {
        sd::Ref<UpgradeSystem> self(this);
        if (sd::Button* b = button.get()) {
            // The price and index are captured by value, so a press charges the price this redraw
            // showed. The next redraw removes the listener and binds one with the new price.
            b->addListener([self, cost, i] {
                if (auto* system = self.get()) system->onButtonClicked(cost, i);
            });
            b->setInteractable(true);
        }
        if (e) {
            show(e->cost ? &e->cost->object() : nullptr, true);
            tint(*e, 1, 1, 1);
        }
    }
    if (!e) return;
    // Has to come after the branches above: an entry stopped by its cap still has a real price and
    // may just have been enabled as affordable.
    if (maxed) {
        setText(e->cost.get(), "MAX");
        if (sd::Button* b = button.get()) b->setInteractable(false);
        tint(*e, kDimFace, kDimCost, kDimLabel);
    } else {
        setText(e->cost.get(), std::to_string(cost));
    }
    // The figure is ratio times level: a ratio of 10 at level 4 reads 40%.
    setText(e->percent.get(), std::to_string(int64_t(ratios[size_t(i)]) * level) + "%"); // 64-bit: no wrap on damaged levels
    setText(e->level.get(), "[lvl" + std::to_string(level) + "]");
    if (Player* p = player.get()) p->updateTimer();
}

void UpgradeSystem::lateUpdate() {
    // Whether a video is ready can change at any moment, so the offer is tried every frame and not
    // only on a redraw.
    for (int i = 0; i < kUpgrades; ++i) FreeUpgrade(i);
}

// Returns a reference, so FreeUpgrade can both test the flag and set it.
bool& UpgradeSystem::offered(int i) { return i == 0 ? upgradeOffered1 : i == 1 ? upgradeOffered2 : upgradeOffered3; }

void UpgradeSystem::FreeUpgrade(int index) {
    if (index < 0 || index >= kUpgrades) return;
    int32_t count = startsWithoutEnoughGold[size_t(index)];
    Entry* e = entry(index);
    // Made whether or not the panel is shown yet: the stored counter restarts below either way,
    // and an offer held back while the panel is locked would be lost with it.
    if (e && count > startsForFreeUpgrade && Varosh::Ads.CanShowRewardAd(kPlacement)) {
        if (sd::Button* b = e->button.get()) {
            b->setInteractable(true);
            // The binding is made once per redraw, not once per frame. It replaces the paid
            // listener, so pressing the video offer cannot charge gold as well.
            if (!e->freeBound) {
                b->removeAllListeners();
                sd::Ref<UpgradeSystem> self(this);
                b->addListener([self, index] {
                    if (auto* system = self.get()) system->onButtonClickedFree(index);
                });
                e->freeBound = true;
            }
        }
        show(e->videoBadge.get(), true);
        show(e->cost ? &e->cost->object() : nullptr, false);
        tint(*e, 1, 1, 1);
        if (!offered(index)) {
            offered(index) = true;
            Varosh::Analytics.SendEvent("video_upgrade_offered", "upgrade_id", kUpgradeIds[size_t(index)]);
        }
    }
    // With startsForFreeUpgrade at 3, the fourth start short of gold brings the offer. Only the
    // stored count restarts here; the one in memory keeps its value, so the offer stands for the
    // rest of this scene. The test for 0 avoids a write every frame.
    if (count >= startsForFreeUpgrade + 1 && SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(index)].get() != 0)
        SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(index)].set(0);
}

void UpgradeSystem::onButtonClicked(int32_t cost, int idx) {
    SavedKeys::Transaction purchase; // the price and the level, both or neither
    // The gold goes first, because CompleteUpgrade redraws the panel from the wallet's balance.
    // The flushes made on the way are held until the transaction ends.
    if (auto* wallet = GoldSystem::instance.get()) wallet->changeGold(-cost);
    idx2 = idx;
    CompleteUpgrade(cost);
    // The redraw inside CompleteUpgrade can show the arrow and this background again, so both are
    // hidden after it.
    show(upgradeButtonForcedBG.get(), false);
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[size_t(idx)].set(0);
    if (Entry* e = entry(idx)) show(e->arrow.get(), false);
}

void UpgradeSystem::onButtonClickedFree(int idx) {
    if (idx < 0 || idx >= kUpgrades) return;
    if (Entry* e = entry(idx)) {
        show(e->cost ? &e->cost->object() : nullptr, true);
        show(e->videoBadge.get(), false);
        if (sd::Button* b = e->button.get()) b->setInteractable(false);
    }
    idx2 = idx; // before the request: the answer may come back at once
    LoadRewardedVideo();
    SavedKeys::STARTS_WITHOUT_ENOUGH_GOLD[size_t(idx)].set(0);
    // The press uses the offer up whatever the video's result. The count in memory must go to 0 as
    // well, or the next lateUpdate would make the offer again.
    startsWithoutEnoughGold[size_t(idx)] = 0;
    show(upgradeButtonForcedBG.get(), false);
    SavedKeys::STARTS_WITH_ENOUGH_GOLD[size_t(idx)].set(0);
}

void UpgradeSystem::LoadRewardedVideo() {
    sd::Ref<UpgradeSystem> self(this);
    Varosh::Ads.ShowRewardAd(kPlacement, [self](AdsManager::VideoResult result) {
        // The result may arrive after this object is gone, so the reference is checked before use.
        if (auto* system = self.get()) system->VideoFinished(result);
    });
}

void UpgradeSystem::VideoFinished(AdsManager::VideoResult result) {
    // A video that was not finished leaves the level as it was. The cost of 0 is what marks the
    // upgrade as free in CompleteUpgrade.
    if (result == AdsManager::VideoResult::Finished) CompleteUpgrade(0);
}

void UpgradeSystem::CompleteUpgrade(int32_t cost) {
    if (idx2 < 0 || idx2 >= kUpgrades) return;
    if (hapticsOn) sd::Platform::haptics().play(sd::HapticKind::Selection);
    const IntKey& key = SavedKeys::UPGRADE_LEVEL[size_t(idx2)];
    int32_t level = key.get();
    // The event carries the level before the upgrade: going from 4 to 5 reports 4. countUp raises
    // the local copy afterwards, and that value is stored.
    std::vector<AnalyticsHandler::Param> params{{"cost", cost}, {"level", level}};
    if (cost == 0) params.emplace_back("type", "free_rewarded_upgrade");
    else if (cost > 0) params.emplace_back("type", "paid_coin_upgrade");
    Varosh::Analytics.SendEvent(kEventNames[size_t(idx2)], params);
    key.set(countUp(level)); // a free video may upgrade a damaged top level too
    SavedKeys::flush();
    // The level must be stored before this call, since the redraw reads it back from the saved
    // keys to find the next price.
    UpdateInterface(false);
}

void UpgradeSystem::findEntries() {
    // Set even when there is no panel, so entry does not repeat the search on every call.
    m_entriesFound = true;
    sd::SceneObject* panel = upgrades.get();
    for (int i = 0; i < kUpgrades; ++i) {
        Entry& e = m_entries[size_t(i)];
        // Entries are taken by position, the panel's first three children; their parts are found
        // by name. A missing child leaves the entry without a root.
        sd::SceneObject* root = panel ? panel->child(size_t(i)) : nullptr;
        e.root = root;
        if (!root) continue;
        e.button = root->getComponentInChildren<sd::Button>(true);
        e.face = componentIn<sd::UIImage>(root, "Face");
        e.level = componentIn<sd::UIText>(root, "Level");
        e.percent = componentIn<sd::UIText>(root, "Percent");
        e.cost = componentIn<sd::UIText>(root, "Cost");
        e.label = componentIn<sd::UIText>(root, "Label");
        e.videoBadge = root->findDescendant("VideoBadge");
        e.arrow = root->findDescendant("PromptArrow");
    }
}

UpgradeSystem::Entry* UpgradeSystem::entry(int i) {
    // The search also runs on demand, for a caller that comes before start. The index is not
    // checked here: callers must pass 0 to 2. Null means the panel has no such entry.
    if (!m_entriesFound) findEntries();
    Entry& e = m_entries[size_t(i)];
    return e.root ? &e : nullptr;
}

void UpgradeSystem::tint(Entry& e, float faceAlpha, float costAlpha, float labelAlpha) {
    // The three parts share one base colour and differ only in alpha, so dimming leaves the hue
    // alone.
    const sd::Color base = art::kUpgradeCardTint;
    if (auto* face = e.face.get()) face->setColor(base.withAlpha(faceAlpha));
    if (auto* cost = e.cost.get()) cost->setColor(base.withAlpha(costAlpha));
    if (auto* label = e.label.get()) label->setColor(base.withAlpha(labelAlpha));
}

void UpgradeSystem::showArrow(Entry& e, bool on) {
    show(e.arrow.get(), on);
    // One background serves all three entries, so an entry without an arrow must not hide it: that
    // would undo what another entry has just shown. The two click handlers hide it.
    if (on && upgradeButtonForced) show(upgradeButtonForcedBG.get(), true);
}
