#pragma once
// UpgradeSystem: the upgrade panel of the Ready state. Three upgrades (0 speed, 1 time,
// 2 earnings) with a level that only grows; level n costs element n of the upgrade's cost list.
// Rules it keeps: the prices are the lists captured at the scene's start (a settings update
// changes them from the next start on); each scene start counts, per upgrade, whether it was
// affordable (the prompt arrow) or not (the free upgrade through a rewarded video); every
// purchase is reported. Its start-up runs before Player's, which refreshes the panel.
// Entries are the children of `upgrades`, found by name: "Face" (image, holding "Level" and
// "Percent"), "Cost", "Label", "VideoBadge", "PromptArrow", and a button on the entry.
#include "engine/core/core.hpp"
#include "services/game_settings_subscription.hpp"
#include "services/varosh.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace sd {
class Button;
class UIImage;
class UIText;
} // namespace sd

class Player;

class UpgradeSystem : public sd::Behaviour<UpgradeSystem> {
public:
    static inline sd::Ref<UpgradeSystem> instance;
    static constexpr int kUpgrades = 3;

    UpgradeSystem();

    sd::Ref<sd::SceneObject> upgrades;
    sd::Ref<Player> player;
    std::array<int32_t, kUpgrades> ratios{15, 3, 100}; // percent per level: speed, time, earnings
    std::vector<int32_t> speedCost, timeCost, goldCost;
    std::array<std::vector<int32_t>, kUpgrades> upgradesCost; // captured at start
    int32_t startsForFreeUpgrade = 2;
    std::array<int32_t, kUpgrades> startsWithoutEnoughGold{};
    std::array<int32_t, kUpgrades> startsWithEnoughGold{};
    int32_t speedButtonCap = 40, timeButtonCap = 24, earningsButtonCap = 40;
    int32_t upgradePrompt = 2;
    bool upgradeButtonForced = false;
    sd::Ref<sd::SceneObject> upgradeButtonForcedBG;
    bool upgradeOffered1 = false, upgradeOffered2 = false, upgradeOffered3 = false;
    int32_t idx2 = 0;
    sd::Ref<sd::Button> button;
    bool hapticsOn = false;

    void awake() override;
    void start() override;
    void lateUpdate() override; // the free offers, after all other work of the frame

    void HandleGameSettings();
    void UpdateInterface(bool start);
    int32_t getUpgradeCost(int upgradeType, int level) const;
    std::array<int32_t, kUpgrades> getRatios() const { return ratios; }

    void onButtonClicked(int32_t cost, int idx);
    void onButtonClickedFree(int idx);
    void UpdateUpgrade(int32_t currentGold, int i, int32_t upgradeLevel, bool start);
    void FreeUpgrade(int index);
    void CompleteUpgrade(int32_t cost);
    void LoadRewardedVideo();
    void VideoFinished(AdsManager::VideoResult result);

private:
    struct Entry {
        sd::Ref<sd::SceneObject> root;
        sd::Ref<sd::Button> button;
        sd::Ref<sd::UIImage> face;
        sd::Ref<sd::UIText> level, percent, cost, label;
        sd::Ref<sd::SceneObject> videoBadge, arrow;
        bool freeBound = false; // the press handler is the free offer's
    };
    void findEntries();
    Entry* entry(int i);
    bool isMaxed(int i, int32_t level) const;
    void tint(Entry& e, float faceAlpha, float costAlpha, float labelAlpha);
    void showArrow(Entry& e, bool on);
    void countAffordableStart(int i, int32_t balance);
    bool& offered(int i);

    std::array<Entry, kUpgrades> m_entries;
    bool m_entriesFound = false;
    GameSettingsSubscription m_settingsUpdates;
};
