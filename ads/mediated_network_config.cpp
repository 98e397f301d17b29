/*
 * Builds the mediation's start list from a constant table of rows. GetMediatedNetworks walks the
 * rows in order, copies the fixed parts and gets each configurable text through configured(),
 * which looks it up in NetworkAccounts and holds it against a form with matchesForm. A text that
 * is missing or misshapen ends in a warning, and its entry stays in the list. The accounts are
 * read during the call, so they have to be installed before it; a list built earlier keeps the
 * texts it got.
 */
#include "ads/mediated_network_config.hpp"

#include "ads/network_accounts.hpp"
#include "ads/value_form.hpp"
#include "engine/core/log.hpp"

#include <array>

namespace {
using Kind = MediatedNetwork::Kind;

struct KeyForm {
    const char* key;
    const char* form; // what the network's adapter accepts (see value_form.hpp)
};

struct Row {
    const char* network;
    Kind kind;
    MediationPreset preset;
    // Decides whether the entry gets a configuration at all; null keys alone would give an empty
    // table, which is not the same as none.
    bool hasTable;
    std::array<KeyForm, 2> keys; // unused slots have a null key
};

constexpr const char* kEmpty = "";
constexpr const char* kHex24 = "[0-9a-f]{24}";
constexpr const char* kZoneList = R"(\["[a-z]{2}[0-9a-f]{18}", "[a-z]{2}[0-9a-f]{18}"\])";
// Zero is also AppLovin's value, so the preset of a generic row says nothing; kind has to be read
// first.
constexpr MediationPreset kNone{};

// The order is the mediation's waterfall order; keep it.
const std::array<Row, 17> kRows = {{
    {"AppLovin", Kind::Preset, MediationPreset::AppLovin, true, {{{"sdk_key", "[A-Za-z0-9_-]{86}"}}}},
    {"SocialNetworkAds", Kind::Preset, MediationPreset::SocialNetworkAds, false, {}},
    {"AdMob", Kind::Preset, MediationPreset::AdMob, true, {{{"appid", "[a-z-]{11}[0-9]{16}~[0-9]{10}"}}}},
    {"ironSource", Kind::Preset, MediationPreset::IronSource, true, {{{"applicationKey", "[0-9a-f]{8}"}}}},
    {"Tapjoy", Kind::Preset, MediationPreset::Tapjoy, true, {{{"sdkKey", "[A-Za-z0-9]{60}"}}}},
    {"EngineMakerAds", Kind::Preset, MediationPreset::EngineMakerAds, true, {{{"gameId", "[0-9]{7}"}}}},
    {"Vungle", Kind::Preset, MediationPreset::Vungle, true, {{{"appId", kHex24}}}},
    {"Verizon", Kind::Preset, MediationPreset::Verizon, true, {{{"siteId", kEmpty}}}},
    {"AdColony", Kind::Preset, MediationPreset::AdColony, true,
     {{{"appId", "[a-z]{3}[0-9a-f]{18}"}, {"allZoneIds", kZoneList}}}},
    {"Chartboost", Kind::Preset, MediationPreset::Chartboost, true,
     {{{"appId", kHex24}, {"appSignature", "[0-9a-f]{40}"}}}},
    {"Snap", Kind::Preset, MediationPreset::Snap, true, {{{"appId", kEmpty}}}},
    {"Pangle", Kind::Preset, MediationPreset::Pangle, true, {{{"app_id", "[0-9]{7}"}}}},
    {"Ogury", Kind::Generic, kNone, true, {{{"asset_key", "[A-Z]{3}-[0-9A-F]{12}"}}}},
    {"InMobi", Kind::Generic, kNone, true, {{{"accountid", "[0-9a-f]{32}"}}}},
    {"Fyber", Kind::Generic, kNone, true, {{{"appID", "[0-9]{6}"}}}},
    {"myTarget", Kind::Generic, kNone, false, {}},
    {"Mintegral", Kind::Generic, kNone, true, {{{"appId", "[0-9]{6}"}, {"appKey", "[0-9a-f]{32}"}}}},
}};

// At least one dot has to come before the capitalised class name: "ads.Adapter" matches with the
// group repeated zero times, "Adapter" alone does not.
constexpr const char* kAdapterClassForm = R"([a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)*\.[A-Z][A-Za-z0-9_]*)";

// The configured text; a missing one or one of the wrong form is reported and passed on as it is.
std::string configured(const char* network, const char* key, const char* form, bool quiet) {
    std::optional<std::string> value = NetworkAccounts::value(network, key);
    // Only absence counts as missing; a text that is present but empty goes on to the form check.
    if (!value) {
        if (quiet) return {};
        sd::Log::warn(std::string("ads: the service configuration has no text for \"") + key + "\" of network " +
                      network + "; its adapter gets an empty value");
        return {};
    }
    if (!matchesForm(*value, form))
        sd::Log::warn(std::string("ads: \"") + key + "\" of network " + network +
                      " does not have the form its adapter expects");
    return *value;
}
} // namespace

std::vector<MediatedNetwork> MediatedNetworkConfig::GetMediatedNetworks() {
    // With no accounts at all one line says so, instead of one per value.
    bool quiet = NetworkAccounts::empty();
    if (quiet) sd::Log::warn("ads: the service configuration has no network accounts; every adapter gets empty values");
    std::vector<MediatedNetwork> list(kRows.size());
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        MediatedNetwork& entry = list[i];
        entry.kind = row.kind;
        entry.network = row.network;
        if (row.kind == Kind::Preset) {
            entry.preset = row.preset;
        } else {
            entry.adapterClass = configured(row.network, NetworkAccounts::kAdapterClassKey, kAdapterClassForm, quiet);
        }
        // Skipping comes after the class lookup, so myTarget still gets its adapter class while
        // its configuration stays unset.
        if (!row.hasTable) continue;
        NetworkConfiguration table;
        for (const KeyForm& k : row.keys) {
            // The first null key ends the row, so keys have to fill the slots from the front.
            if (!k.key) break;
            // The key is added even when its text is empty, so value() then returns a pointer to
            // an empty string, not null.
            table.emplace_back(k.key, configured(row.network, k.key, k.form, quiet));
        }
        entry.configuration = std::move(table);
    }
    return list;
}
