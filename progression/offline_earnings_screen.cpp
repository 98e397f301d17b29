/*
 * Works out the gold offered for an absence, shows it, and pays it once, single or doubled.
 * showFor stores the seconds and the stamp first, then activates the object; computeAmounts runs
 * from start on the first showing and from onEnable or showFor later. Collecting and a finished
 * video both end in pay, which writes stamp and gold in one transaction and then hides the popup.
 * Hiding it unpaid goes through onDisable, which stores the stamp alone.
 */
#include "progression/offline_earnings_screen.hpp"

#include "engine/platform/platform.hpp"
#include "engine/ui/ui.hpp"
#include "progression/gold_system.hpp"
#include "progression/saved_keys.hpp"
#include "progression/upgrade_system.hpp"
#include "settings/project_game_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int32_t saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), kInt32Max));
}

bool reachable() { return sd::Platform::reachability().internetReachable(); }

} // namespace

// With 7200 seconds, 2 gold a minute and a cap of 120, the base is 240. Level 3 at 10 percent
// gives a share of 30 / 100 / 5 = 0.06, so the bonus is 14.4, cut to 14, and the offer is 254.
int32_t OfflineEarningsScreen::offerFor(int64_t seconds, int32_t minuteReward, int32_t maxRewardTime,
                                        int32_t earningsLevel, int32_t earningsPercent) {
    int32_t minutes = int32_t(std::clamp<int64_t>(seconds, 0, kInt32Max)) / 60;
    int64_t base = int64_t(minuteReward) * std::min(minutes, std::max(maxRewardTime, 0));
    float share = float(int64_t(earningsLevel) * earningsPercent) / 100.0f / 5.0f;
    float bonus = std::trunc(share * float(base));
    // Converting a float outside the 64-bit range to an integer is undefined, so the bonus is
    // bounded first; a bonus that is not finite counts as 0.
    int64_t whole = std::isfinite(bonus) ? int64_t(std::clamp(double(bonus), -9.0e15, 9.0e15)) : 0;
    return saturate(base + whole);
}

void OfflineEarningsScreen::showFor(int64_t seconds, std::string stamp) {
    secondsElapsed = seconds;
    m_stamp = std::move(stamp);
    if (!object().activeSelf()) {
        object().setActive(true); // onEnable works the offer out
    } else if (started()) {
        // An object that is already active gets no onEnable, so the new offer is worked out here
        // and may be paid again. If start is still to come, it does this work.
        computeAmounts();
        m_paid = false;
    }
}

void OfflineEarningsScreen::start() {
    m_settingsUpdates.join(this, [this] { HandleGameSettings(); });
    // The settings must be read before computeAmounts, which uses the minute reward and the cap
    // they set.
    HandleGameSettings();
    computeAmounts();
    sd::Ref<OfflineEarningsScreen> self(this);
    if (auto* b = collectButton.get()) b->addListener([self] {
        if (auto* s = self.get()) s->onCollect();
    });
    if (auto* b = doubleButton.get()) b->addListener([self] {
        if (auto* s = self.get()) s->onDouble();
    });
}

void OfflineEarningsScreen::onEnable() {
    m_offerSent = false;
    m_paid = false;
    if (started()) computeAmounts(); // a later showing offers its own absence
}

void OfflineEarningsScreen::onDisable() { storeStamp(); }

void OfflineEarningsScreen::storeStamp() {
    if (m_stamp.empty()) return;
    SavedKeys::LAST_OPEN.set(m_stamp);
    // Clearing the stamp makes a second call do nothing: after a payment, onDisable finds it empty
    // and does not write again.
    m_stamp.clear();
}

void OfflineEarningsScreen::HandleGameSettings() {
    const ProjectGameSettings& s = currentProjectGameSettings();
    if (!s.upgradeSettings || !s.upgradeSettings->earnings) return;
    minuteReward = s.upgradeSettings->earnings->goldForMinuteOffline;
    maxRewardTime = s.upgradeSettings->earnings->maxRewardTime;
}

void OfflineEarningsScreen::computeAmounts() {
    int32_t level = SavedKeys::UPGRADE_LEVEL[2].get();
    int32_t percent = 0;
    // Index 2 is the earnings upgrade, both in the stored levels and in the ratios. Without an
    // upgrade system the percentage comes from the settings, and with neither it stays 0, which
    // means no bonus.
    if (auto* upgrades = UpgradeSystem::instance.get()) {
        percent = upgrades->getRatios()[2];
    } else {
        const ProjectGameSettings& s = currentProjectGameSettings();
        if (s.upgradeSettings && s.upgradeSettings->earnings) percent = s.upgradeSettings->earnings->earningsUpgradeMultiplier;
    }
    earnedMoney = offerFor(secondsElapsed, minuteReward, maxRewardTime, level, percent);
    if (auto* t = collectAmmount.get()) t->setText(std::to_string(earnedMoney));
    if (auto* t = doubleCollectAmmount.get()) t->setText(std::to_string(2 * int64_t(earnedMoney)));
    if (auto* t = awayText.get()) t->setText(awayLine(secondsElapsed));
}

std::string OfflineEarningsScreen::awayLine(int64_t seconds) {
    auto text = [](const char* key) { return Varosh::Localisation.GetLocalisedString(key); };
    auto fill = [](std::string s, std::string_view slot, const std::string& value) {
        if (size_t at = s.find(slot); at != std::string::npos) s.replace(at, slot.size(), value);
        return s;
    };
    // The line gives the whole absence, not the capped minutes: 11700 seconds are 195 minutes,
    // shown as 3 hours and 15 minutes.
    int64_t minutes = std::max<int64_t>(seconds, 0) / 60;
    std::string span = minutes >= 60 ? fill(fill(text("UI.HoursMinutes"), "{0}", std::to_string(minutes / 60)), "{1}",
                                            std::to_string(minutes % 60))
                                     : fill(text("UI.Minutes"), "{0}", std::to_string(minutes));
    return fill(text("UI.AwayFor"), "{0}", span);
}

void OfflineEarningsScreen::update() {
    if (m_offerSent) return;
    // Being offline also enables the button, because pressing it then brings up the connection
    // notice.
    if (Varosh::Ads.CanShowRewardAd(kPlacement) || !reachable()) {
        if (auto* b = doubleButton.get()) b->setInteractable(true);
        Varosh::Analytics.SendEvent("double_offline_offered", "ammount", saturate(2 * int64_t(earnedMoney)));
        m_offerSent = true;
    }
}

void OfflineEarningsScreen::pay(int64_t amount) {
    if (m_paid) return;
    // Set before anything else, so a second press or a late video result cannot pay this showing
    // again.
    m_paid = true;
    SavedKeys::Transaction payment; // the gold with the moved stamp
    storeStamp();
    if (auto* wallet = GoldSystem::instance.get()) wallet->changeGold(saturate(amount));
    else sd::Log::warn("OfflineEarningsScreen: no wallet in this scene; nothing credited");
    bool resultsShown = gameEndedScreen && gameEndedScreen->activeInHierarchy();
    if (!resultsShown)
        if (auto* upgrades = UpgradeSystem::instance.get()) upgrades->UpdateInterface(false);
    object().setActive(false);
}

void OfflineEarningsScreen::onCollect() { pay(earnedMoney); }

void OfflineEarningsScreen::onDouble() { LoadRewardedVideo(); }

void OfflineEarningsScreen::LoadRewardedVideo() {
    if (!reachable()) {
        sd::Log::warn("Error. Check internet connection!");
        if (auto* notice = offlineScreen.get()) notice->setActive(true);
        return;
    }
    // With no video ready the press still pays, but only the single amount.
    if (!Varosh::Ads.CanShowRewardAd(kPlacement)) {
        onCollect();
        return;
    }
    sd::Ref<OfflineEarningsScreen> self(this);
    Varosh::Ads.ShowRewardAd(kPlacement, [self](AdsManager::VideoResult result) {
        if (auto* s = self.get()) s->VideoFinished(result);
    });
}

void OfflineEarningsScreen::VideoFinished(AdsManager::VideoResult result) {
    // Any other result pays nothing and leaves the popup open, so the single amount can still be
    // collected.
    if (result == AdsManager::VideoResult::Finished) GiveDoubleCoins();
}

void OfflineEarningsScreen::GiveDoubleCoins() { pay(2 * int64_t(earnedMoney)); }
