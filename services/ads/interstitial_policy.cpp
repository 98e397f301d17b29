/*
 * Reads the interstitial limits from the configuration and checks all of them against the running
 * clock.
 */
#include "services/ads/interstitial_policy.hpp"

#include "services/core/config_read.hpp"

InterstitialPolicy::InterstitialPolicy(const nlohmann::json& section) {
    ConfigRead read("ads.interstitial", section);
    minRecordedPlays = read.integer("minRecordedPlays", minRecordedPlays, 0, 1000000);
    minSecondsBetween = read.number("minSecondsBetween", minSecondsBetween, 0, 86400);
    minSecondsAfterRewarded = read.number("minSecondsAfterRewarded", minSecondsAfterRewarded, 0, 86400);
}

// Both last times start at -1e18, so before the first ad only the play count can refuse. A gap of
// exactly minSecondsBetween is enough.
bool InterstitialPolicy::allows(double now, int playsRecorded) const {
    return playsRecorded >= minRecordedPlays && now - m_lastInterstitial >= minSecondsBetween &&
           now - m_lastRewarded >= minSecondsAfterRewarded;
}
