#pragma once
// NetworkAccounts: this app's account settings at each ad network and the adapter class names
// of the generic entries. They are configuration (the "networks" object of the service
// configuration's "ads" section), never code; the ad service installs them before it starts the
// mediation.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

class NetworkAccounts {
public:
    // `networks`: { "<network>": { "<key>": "<value>", ..., "adapterClass": "<class>" }, ... }
    static void install(const nlohmann::json& networks);
    static void clear();

    // The configured text, or none when the network or the key is missing or not a text.
    static std::optional<std::string> value(std::string_view network, std::string_view key);
    static bool empty();

    static constexpr const char* kAdapterClassKey = "adapterClass";
};
