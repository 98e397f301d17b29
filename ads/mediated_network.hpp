#pragma once
// MediatedNetwork: one network of the list the ad mediation starts with. Either the mediation's
// own preset for a network it knows by name, or a generic entry naming the class of the network's
// adapter configuration. Its configuration is the account settings the adapter reads, keys in the
// order they were added, or none at all (which is not the same as an empty table).
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class MediationPreset {
    AppLovin,
    SocialNetworkAds,
    AdMob,
    IronSource,
    Tapjoy,
    EngineMakerAds,
    Vungle,
    Verizon,
    AdColony,
    Chartboost,
    Snap,
    Pangle,
};

using NetworkConfiguration = std::vector<std::pair<std::string, std::string>>;

struct MediatedNetwork {
    enum class Kind { Preset, Generic };

    Kind kind = Kind::Preset;
    std::string network;      // the network's name, as the configuration and the logs call it
    MediationPreset preset{}; // meaningful for Kind::Preset
    std::string adapterClass; // meaningful for Kind::Generic
    std::optional<NetworkConfiguration> configuration;

    // The value under `key`, or null when the entry has no table or no such key.
    const std::string* value(const std::string& key) const {
        if (!configuration) return nullptr;
        for (auto& [k, v] : *configuration)
            if (k == key) return &v;
        return nullptr;
    }
};
