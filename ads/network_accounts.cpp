/*
 * Holds one shared copy of the network accounts behind a mutex, which install replaces whole and
 * which value and empty read under the same lock; value returns its own copy of the text, which
 * outlives a later install.
 */
#include "ads/network_accounts.hpp"

#include "engine/core/log.hpp"

#include <mutex>

namespace {
struct AccountsState {
    std::mutex mutex;
    nlohmann::json networks = nlohmann::json::object();
};

// Created on first use, so it is ready for callers that run during static initialisation.
AccountsState& state() {
    static AccountsState s;
    return s;
}
} // namespace

void NetworkAccounts::install(const nlohmann::json& networks) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (networks.is_object()) {
        s.networks = networks;
        return;
    }
    // Null counts as no section and resets quietly; a list or a number resets too, with a warning.
    s.networks = nlohmann::json::object();
    if (!networks.is_null()) sd::Log::warn("ads: \"networks\" in the service configuration is not an object; ignored");
}

void NetworkAccounts::clear() { install(nlohmann::json::object()); }

std::optional<std::string> NetworkAccounts::value(std::string_view network, std::string_view key) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto net = s.networks.find(network);
    if (net == s.networks.end() || !net->is_object()) return std::nullopt;
    auto v = net->find(key);
    if (v == net->end() || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

bool NetworkAccounts::empty() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.networks.empty();
}
