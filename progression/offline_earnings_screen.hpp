#pragma once
// OfflineEarningsScreen: the popup that offers gold for the time away, hidden until
// Player.checkLastOpenTime shows it. The offer is a fixed amount per whole minute, up to a cap of
// minutes, plus a bonus of a fifth of the earnings percentage per earnings level; it can be
// doubled through a rewarded video. Rules it keeps: the amounts are worked out for each showing
// (from seconds clamped to 0..2^31-1, so no stamp can offer a negative or wrapped amount); a
// showing pays at most once; the button bindings are made once per scene.
#include "engine/core/core.hpp"
#include "services/game_settings_subscription.hpp"
#include "services/varosh.hpp"

#include <cstdint>
#include <string>

namespace sd {
class UIText;
class Button;
} // namespace sd

class OfflineEarningsScreen : public sd::Behaviour<OfflineEarningsScreen> {
public:
    static inline const std::string kPlacement = "double_while_away"; // asked every frame shown

    int64_t secondsElapsed = 0;
    int32_t earnedMoney = 0;
    int32_t minuteReward = 2;
    int32_t maxRewardTime = 120; // minutes
    sd::Ref<sd::UIText> collectAmmount, doubleCollectAmmount;
    sd::Ref<sd::UIText> awayText; // how long the player was away, in their language
    sd::Ref<sd::Button> collectButton, doubleButton;
    sd::Ref<sd::SceneObject> gameEndedScreen;
    sd::Ref<sd::SceneObject> offlineScreen; // the no-connection notice

    // Shows the popup for an absence of `seconds` (a showing while shown replaces the offer).
    // `stamp` goes to "LAST_OPEN" when the showing ends: with the payment, in the same
    // transaction, or when the popup is hidden unpaid.
    void showFor(int64_t seconds, std::string stamp = {});
    const std::string& pendingStamp() const { return m_stamp; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void HandleGameSettings();
    void onCollect();
    void onDouble();
    void LoadRewardedVideo();
    void VideoFinished(AdsManager::VideoResult result);
    void GiveDoubleCoins();

    // The offer for an absence: minutes (narrowed after clamping) capped, plus the level bonus.
    static int32_t offerFor(int64_t seconds, int32_t minuteReward, int32_t maxRewardTime, int32_t earningsLevel,
                            int32_t earningsPercent);
    // "You were away for 3 h 15 min: ..." in the player\'s language.
    static std::string awayLine(int64_t seconds);

private:
    void computeAmounts();
    void pay(int64_t amount);
    void storeStamp();

    GameSettingsSubscription m_settingsUpdates;
    bool m_offerSent = false; // "double_offline_offered" of this showing
    bool m_paid = false;      // this showing has paid
    std::string m_stamp;      // "LAST_OPEN" once this showing ends
};
