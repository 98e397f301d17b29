#pragma once
// InterstitialPolicy: how often an interstitial may interrupt the game. Rule: none before
// `minRecordedPlays` plays have been recorded, then at most one every `minSecondsBetween`
// seconds (counted from the end of the last one), and none within `minSecondsAfterRewarded`
// seconds after a rewarded video was watched to the end. Times are the services' running
// clock in seconds, so a paused or background app does not use up the gap.
#include <nlohmann/json.hpp>

class InterstitialPolicy {
public:
    InterstitialPolicy() = default;
    explicit InterstitialPolicy(const nlohmann::json& section);

    bool allows(double now, int playsRecorded) const;
    void interstitialEnded(double now) { m_lastInterstitial = now; }
    void rewardedWatched(double now) { m_lastRewarded = now; }

    int minRecordedPlays = 2;
    double minSecondsBetween = 60;
    double minSecondsAfterRewarded = 30;

private:
    double m_lastInterstitial = -1e18;
    double m_lastRewarded = -1e18;
};
