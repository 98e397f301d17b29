// The mediation's network list: its fixed shape, and values that come only from configuration.
#include "ads/mediated_network_config.hpp"
#include "ads/network_accounts.hpp"
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {
using Kind = MediatedNetwork::Kind;

// Reads the shipped file from the source tree. A missing or broken file, or a missing key, throws
// and fails the test instead of yielding an empty list.
nlohmann::json shippedNetworks() {
    std::ifstream in(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/config/services.json");
    return nlohmann::json::parse(in).at("ads").at("networks");
}

// One row of the expected list. hasTable is separate from keys because an absent table and an
// empty one are different results; rows that leave it out get true.
struct ExpectedRow {
    const char* network;
    Kind kind;
    std::vector<std::string> keys; // empty with hasTable false: no table at all
    bool hasTable = true;
};

// Order counts twice: row i is compared with list entry i, and each row's keys with the table's
// pairs by position. The twelve presets come first, then the five generic networks.
const std::vector<ExpectedRow> kExpected = {
    {"AppLovin", Kind::Preset, {"sdk_key"}},
    {"SocialNetworkAds", Kind::Preset, {}, false},
    {"AdMob", Kind::Preset, {"appid"}},
    {"ironSource", Kind::Preset, {"applicationKey"}},
    {"Tapjoy", Kind::Preset, {"sdkKey"}},
    {"EngineMakerAds", Kind::Preset, {"gameId"}},
    {"Vungle", Kind::Preset, {"appId"}},
    {"Verizon", Kind::Preset, {"siteId"}},
    {"AdColony", Kind::Preset, {"appId", "allZoneIds"}},
    {"Chartboost", Kind::Preset, {"appId", "appSignature"}},
    {"Snap", Kind::Preset, {"appId"}},
    {"Pangle", Kind::Preset, {"app_id"}},
    {"Ogury", Kind::Generic, {"asset_key"}},
    {"InMobi", Kind::Generic, {"accountid"}},
    {"Fyber", Kind::Generic, {"appID"}},
    {"myTarget", Kind::Generic, {}, false},
    {"Mintegral", Kind::Generic, {"appId", "appKey"}},
};

struct NetworkListTest : ::testing::Test {
    // The installed accounts are static state shared by the whole test program, so they are
    // cleared to keep one test's values out of the next.
    void TearDown() override { NetworkAccounts::clear(); }
};
} // namespace

TEST_F(NetworkListTest, ShippedConfigurationGivesTheSeventeenEntriesInOrderWithConfiguredValues) {
    nlohmann::json networks = shippedNetworks();
    NetworkAccounts::install(networks);
    sd::LogCapture log;
    auto list = MediatedNetworkConfig::GetMediatedNetworks();

    // Must stop the test on a mismatch: the loop indexes kExpected by list position, and a longer
    // list would read past its seventeen rows.
    ASSERT_EQ(list.size(), 17u);
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const auto& entry = list[i];
        const auto& want = kExpected[i];
        EXPECT_EQ(entry.network, want.network);
        EXPECT_EQ(entry.kind, want.kind);
        if (entry.kind == Kind::Generic) {
            EXPECT_EQ(entry.adapterClass, networks.at(want.network).at("adapterClass").get<std::string>());
        }
        // Asserted, not just expected, because the lines below dereference the optional table.
        ASSERT_EQ(entry.configuration.has_value(), want.hasTable);
        if (!want.hasTable) continue;
        ASSERT_EQ(entry.configuration->size(), want.keys.size());
        for (size_t k = 0; k < want.keys.size(); ++k) {
            EXPECT_EQ((*entry.configuration)[k].first, want.keys[k]);
            // The wanted value is read from the same JSON that was installed, so the shipped
            // values can change without touching this test.
            EXPECT_EQ((*entry.configuration)[k].second, networks.at(want.network).at(want.keys[k]).get<std::string>());
        }
    }
    // Rows 8 and 11 hold an empty text as their only value.
    EXPECT_EQ(*list[7].value("siteId"), "");
    // Indexes are one less than the row numbers: list[7] is Verizon and list[10] is Snap.
    EXPECT_EQ(*list[10].value("appId"), "");
    // The shipped placeholders have the forms the adapters expect.
    EXPECT_EQ(log.count("ads:"), 0) << (log.lines().empty() ? "" : log.lines()[0]);
}

TEST_F(NetworkListTest, PresetsNameTheNetworksAndEveryCallBuildsAFreshList) {
    NetworkAccounts::install(shippedNetworks());
    auto first = MediatedNetworkConfig::GetMediatedNetworks();
    EXPECT_EQ(first[0].preset, MediationPreset::AppLovin);
    EXPECT_EQ(first[1].preset, MediationPreset::SocialNetworkAds);
    EXPECT_EQ(first[11].preset, MediationPreset::Pangle);
    (*first[0].configuration)[0].second = "changed";
    // Both a value and the length of the first list are now changed. If calls shared one list, the
    // second would show sixteen entries or the text "changed".
    first.pop_back();
    auto second = MediatedNetworkConfig::GetMediatedNetworks();
    ASSERT_EQ(second.size(), 17u);
    EXPECT_NE((*second[0].configuration)[0].second, "changed");
}

TEST_F(NetworkListTest, ValuesFollowTheConfigurationNotTheCode) {
    nlohmann::json networks = shippedNetworks();
    // Changes the local JSON copy before it is installed; Fyber is then read at index 14 and
    // Mintegral at index 16.
    networks["Fyber"]["appID"] = "123456";
    networks["Mintegral"]["adapterClass"] = "org.example.ads.OtherAdapterConfiguration";
    NetworkAccounts::install(networks);
    auto list = MediatedNetworkConfig::GetMediatedNetworks();
    EXPECT_EQ(*list[14].value("appID"), "123456");
    EXPECT_EQ(list[16].adapterClass, "org.example.ads.OtherAdapterConfiguration");
}

TEST_F(NetworkListTest, MissingOrMalformedValuesAreReportedAndTheListKeepsItsShape) {
    nlohmann::json networks = shippedNetworks();
    // Three different faults: a missing value, a value of the wrong form and a missing adapter
    // class. The missing ones come out as empty text, while the malformed one keeps its text.
    networks["Tapjoy"].erase("sdkKey");
    networks["ironSource"]["applicationKey"] = "NOT-HEX!";
    networks["Ogury"].erase("adapterClass");
    NetworkAccounts::install(networks);
    sd::LogCapture log;
    auto list = MediatedNetworkConfig::GetMediatedNetworks();

    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(*list[4].value("sdkKey"), "");
    EXPECT_EQ(*list[3].value("applicationKey"), "NOT-HEX!"); // passed on as configured
    EXPECT_EQ(list[12].adapterClass, "");
    EXPECT_EQ(log.count("\"sdkKey\" of network Tapjoy"), 1);
    EXPECT_EQ(log.count("\"applicationKey\" of network ironSource does not have the form"), 1);
    EXPECT_EQ(log.count("\"adapterClass\" of network Ogury"), 1);
    // The total equals the sum of the three counts above, so no other network was complained about
    // and no fault was reported twice.
    EXPECT_EQ(log.count("ads:"), 3);
}

TEST_F(NetworkListTest, WithoutConfigurationEveryValueIsEmptyButRowsTwoAndSixteenStillHaveNoTable) {
    NetworkAccounts::install(nlohmann::json::array()); // not an object: ignored with a line
    // The capture starts after install, so the single line counted below is logged while the list
    // is built. It also shows that the many missing values don't each add a line of their own.
    sd::LogCapture log;
    auto list = MediatedNetworkConfig::GetMediatedNetworks();
    EXPECT_EQ(log.count("ads:"), 1);
    ASSERT_EQ(list.size(), 17u);
    EXPECT_FALSE(list[1].configuration);
    EXPECT_FALSE(list[15].configuration);
    // AdColony still has its table and its keys without any configuration; only the values are
    // empty.
    EXPECT_EQ(*list[8].value("allZoneIds"), "");
}
