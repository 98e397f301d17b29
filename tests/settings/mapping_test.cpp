// The mapping machinery (one table per type, first declaration wins, nested types registered)
// and the four rules by which a server object fills a record, number conversion included.
#include "settings/project_game_settings.hpp"
#include "settings/server_object_factory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nlohmann::json;
using namespace TXGameSettings::GameSettings;

namespace {

// The smallest possible record: one mapped field whose default of 1 differs from zero. It also
// serves as a foreign type for the completion and factory tests.
struct Leaf : ServerObjectBase {
    int32_t value = 1;
    void AddMappings() override { AddMapping<int32_t>("value", &Leaf::value, false); }
};

// Used by one test only, so its count of declarations is that test's own.
struct CountedLeaf : ServerObjectBase {
    // Static, so it counts calls of AddMappings over the whole type rather than per object.
    static inline int declarations = 0;
    int32_t value = 1;
    void AddMappings() override {
        ++declarations;
        AddMapping<int32_t>("value", &CountedLeaf::value, false);
    }
};
// Its optional stays empty in the test that uses it, so the leaf's table can only have come from
// declaring the field.
struct CountedHolder : ServerObjectBase {
    std::optional<CountedLeaf> leaf;
    void AddMappings() override { AddMapping<CountedLeaf>("leaf", &CountedHolder::leaf, false); }
};

// Declares one key twice with different targets and different upload flags, so a test can tell
// which declaration was kept.
struct Branch : ServerObjectBase {
    int32_t first = 0;
    int32_t second = 0;
    std::optional<Leaf> leaf;
    void AddMappings() override {
        AddMapping<int32_t>("shared", &Branch::first, false);
        AddMapping<int32_t>("shared", &Branch::second, true); // ignored: the key is taken
        AddMapping<Leaf>("leaf", &Branch::leaf, false);
    }
};

struct DerivedBranch : Branch {
    int32_t own = 0;
    void AddMappings() override {
        // Called first so that the base's keys are entered first. With the calls the other way
        // round, "shared" would belong to the derived record's field.
        Branch::AddMappings();
        AddMapping<int32_t>("shared", &DerivedBranch::own, false); // the base declared it first
        AddMapping<int32_t>("own", &DerivedBranch::own, false);
    }
};

// Fills a new record, so each call starts from the defaults. The report is optional; without one,
// refused values leave no trace for the caller.
ProjectGameSettings filled(const json& object, FillReport* report = nullptr) {
    ProjectGameSettings s;
    s.fillFrom(object, report);
    return s;
}

} // namespace

TEST(SettingsMapping, OneTablePerTypeDeclaredOnceAndNestedTypesRegisteredOnTheWay) {
    const MappingTable& holder = ServerObjectBase::mappingsOf<CountedHolder>();
    EXPECT_EQ(CountedLeaf::declarations, 1); // no leaf made yet: declaring the field built its table
    // Compares addresses: the field's mapping points at the leaf type's one shared table instead
    // of owning a copy.
    EXPECT_EQ(holder.find("leaf")->nested, &ServerObjectBase::mappingsOf<CountedLeaf>());

    CountedLeaf a, b;
    // Both objects use the same table yet keep different values, so the table must describe where
    // a field lies in an object, not hold its value.
    a.fillFrom({{"value", 5}});
    b.fillFrom({{"value", 6}});
    EXPECT_EQ(&a.mappings(), &b.mappings());
    EXPECT_EQ(CountedLeaf::declarations, 1);
    EXPECT_EQ(a.value, 5);
    EXPECT_EQ(b.value, 6);
}

TEST(SettingsMapping, TheFirstDeclarationOfAKeyWinsAlsoOverADerivedRecord) {
    Branch branch;
    branch.fillFrom({{"shared", 7}});
    EXPECT_EQ(branch.first, 7);
    EXPECT_EQ(branch.second, 0);
    // The ignored second declaration adds no entry, which leaves "shared" and "leaf".
    ASSERT_EQ(branch.mappings().mappings.size(), 2u);
    EXPECT_FALSE(branch.mappings().find("shared")->uploadable);

    DerivedBranch derived;
    derived.fillFrom({{"shared", 8}, {"own", 9}});
    // The value 8 goes to the base's field. The derived field gets its 9 through "own" alone,
    // although it was also declared under "shared".
    EXPECT_EQ(derived.first, 8);
    EXPECT_EQ(derived.own, 9);
    std::vector<std::string> keys;
    for (const auto& m : derived.mappings().mappings) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"shared", "leaf", "own"}));
}

TEST(SettingsMapping, ANestedObjectHoldingOneKeyGivesARecordWithTheOtherDefaults) {
    // JSON tells an integer from a floating-point number; both spellings must end up as the same
    // float.
    for (json timer : {json(30000), json(30000.0)}) {
        auto s = filled({{"upgradeSettings", {{"time", {{"timerInitial", timer}}}}}});
        ASSERT_TRUE(s.upgradeSettings && s.upgradeSettings->time) << timer;
        const Time& t = *s.upgradeSettings->time;
        EXPECT_FLOAT_EQ(t.timerInitial, 30000.0f);
        EXPECT_EQ(t.timeUpgradeMultiplier, 3);
        EXPECT_TRUE(t.timeUpgradeButton);
        EXPECT_EQ(t.timeButtonCap, 24);
        // An absent list stays unset, which differs from a list that was sent empty.
        EXPECT_FALSE(t.cost);
        EXPECT_FALSE(s.upgradeSettings->speed);
        EXPECT_FALSE(s.gameplaySettings);
    }
}

TEST(SettingsMapping, AbsentAndNullKeysKeepTheFieldAndAFreshCopyStartsFromDefaults) {
    FillReport report;
    // Changes a value in one object first. The fresh object below must still show the default of
    // 2, so nothing carries over through the shared table.
    auto older = filled({{"playsForTripleCollect", 5}});
    ASSERT_EQ(older.playsForTripleCollect, 5);
    auto fresh = filled({{"startsForFreeUpgrade", 4}, {"playsForTripleCollect", nullptr}}, &report);
    EXPECT_EQ(fresh.playsForTripleCollect, 2);
    EXPECT_EQ(fresh.startsForFreeUpgrade, 4);
    // A null counts as "not sent", not as a value of the wrong type, so it is not reported.
    EXPECT_TRUE(report.clean());
}

TEST(SettingsMapping, ARecordAlreadyInTheFieldIsReusedWhenFilledAgain) {
    ProjectGameSettings s;
    s.fillFrom({{"gameplaySettings", {{"perfectZoom", true}}}});
    s.fillFrom({{"gameplaySettings", {{"extraHaptics", false}}}});
    // The second object does not mention perfectZoom. Its value from the first call must still be
    // there, so the record is filled in place and not replaced.
    ASSERT_TRUE(s.gameplaySettings);
    EXPECT_TRUE(s.gameplaySettings->perfectZoom);
    EXPECT_FALSE(s.gameplaySettings->extraHaptics);
}

TEST(SettingsMapping, UnsuitableValuesLeaveTheFieldAndAreReportedByPath) {
    FillReport report;
    auto s = filled({{"playsForTripleCollect", "three"},
                     {"upgradeSettings", 12},
                     {"gameplaySettings",
                      {{"countdownTimer", "no"}, {"extraHaptics", 0}, {"perfectZoom", true}, {"upgradeArrows", {1, 2}}}}},
                    &report);
    EXPECT_EQ(s.playsForTripleCollect, 2);
    // A number cannot become a record, so the optional stays unset. gameplaySettings, by contrast,
    // is created and keeps its one usable value beside the refused ones.
    EXPECT_FALSE(s.upgradeSettings);
    ASSERT_TRUE(s.gameplaySettings);
    EXPECT_TRUE(s.gameplaySettings->countdownTimer);
    EXPECT_TRUE(s.gameplaySettings->extraHaptics); // a number is no bool
    EXPECT_TRUE(s.gameplaySettings->perfectZoom);
    EXPECT_FALSE(s.gameplaySettings->upgradeArrows);
    // The order is checked too. The JSON object sorts its keys, which would put gameplaySettings
    // first, so the report follows the mapping table instead.
    EXPECT_EQ(report.unsuitable,
              (std::vector<std::string>{"playsForTripleCollect (got string)", "upgradeSettings (got integer)",
                                        "gameplaySettings.countdownTimer (got string)",
                                        "gameplaySettings.extraHaptics (got integer)",
                                        "gameplaySettings.upgradeArrows (got array)"}));
}

TEST(SettingsMapping, NumbersAreConvertedOnlyWhenTheFieldCanHoldThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        json value;
        // The value the field must end up with. Where it is unset, the conversion must be refused
        // and reported.
        std::optional<int32_t> asInt; // nullopt: the int field keeps its value
        std::optional<float> asFloat;
    };
    // Ints are rounded to the nearest, halves away from zero: 7.6 gives 8 and -7.5 gives -8. The
    // smallest int still fits, while 2147483648 is one past the largest and is refused there but
    // held by the float. 1e39 is finite as a double yet beyond a float, so both fields refuse it.
    // Text and booleans are not converted at all.
    const Case cases[] = {
        {json(7), 7, 7.0f},
        {json(7.6), 8, 7.6f},
        {json(-7.5), -8, -7.5f},
        {json(int64_t(-2147483648LL)), std::numeric_limits<int32_t>::min(), -2147483648.0f},
        {json(int64_t(2147483648LL)), std::nullopt, 2147483648.0f},
        {json(uint64_t(18446744073709551615ULL)), std::nullopt, 1.8446744e19f},
        {json(1e12), std::nullopt, 1e12f},
        {json(-1e12), std::nullopt, -1e12f},
        {json(1e39), std::nullopt, std::nullopt},
        {json(inf), std::nullopt, std::nullopt},
        {json(-inf), std::nullopt, std::nullopt},
        {json(nan), std::nullopt, std::nullopt},
        {json("7"), std::nullopt, std::nullopt},
        {json(true), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FillReport report;
        Time t;
        // The same value goes to an int and a float field at once, which shows that each decides
        // for itself.
        t.fillFrom({{"timeButtonCap", c.value}, {"timerInitial", c.value}}, &report);
        // 24 and, for the float, 20000 are the defaults, which a refused value must leave in
        // place.
        EXPECT_EQ(t.timeButtonCap, c.asInt.value_or(24)) << c.value;
        EXPECT_FLOAT_EQ(t.timerInitial, c.asFloat.value_or(20000.0f)) << c.value;
        // One report entry per refusing field: 1e12 gives one, for the int alone, while infinity
        // gives two.
        size_t refused = size_t(!c.asInt) + size_t(!c.asFloat);
        EXPECT_EQ(report.unsuitable.size(), refused) << c.value;
    }
}

TEST(SettingsMapping, AnIntListIsTakenWholeOrNotAtAll) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        json value;
        std::optional<std::vector<int32_t>> list; // nullopt: the field stays empty
    };
    // One bad element refuses the whole list: 1e12 between 50 and 135 leaves no shortened list
    // behind. 85.0 is taken as 85, and an empty array is a valid, empty list. A null element is
    // refused, unlike a null key, which is merely passed over. A lone number is not wrapped into a
    // list.
    const Case cases[] = {
        {json::array({50, 85.0, 135}), std::vector<int32_t>{50, 85, 135}},
        {json::array(), std::vector<int32_t>{}},
        {json::array({50, 1e12, 135}), std::nullopt},
        {json::array({50, inf}), std::nullopt},
        {json::array({50, "85"}), std::nullopt},
        {json::array({50, nullptr}), std::nullopt},
        {json(50), std::nullopt},
        {json({{"0", 50}}), std::nullopt},
    };
    for (const auto& c : cases) {
        FillReport report;
        Speeed s;
        s.fillFrom({{"cost", c.value}}, &report);
        if (c.list) {
            ASSERT_TRUE(s.cost) << c.value;
            EXPECT_EQ(*s.cost, *c.list);
            EXPECT_TRUE(report.clean());
        } else {
            EXPECT_FALSE(s.cost) << c.value;
            ASSERT_EQ(report.unsuitable.size(), 1u) << c.value;
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. The type named after it varies with the case.
            EXPECT_EQ(report.unsuitable[0].rfind("cost (got ", 0), 0u) << report.unsuitable[0];
        }
    }
}

TEST(SettingsMapping, CompletingTakesOnlyAbsentRecordsAndLists) {
    ProjectGameSettings source;
    source.fillFrom({{"upgradeSettings",
                      {{"time", {{"cost", {1, 2}}, {"timeButtonCap", 9}}},
                       {"speed", {{"cost", {3}}}},
                       {"earnings", {{"cost", {4}}}}}},
                     {"gameplaySettings", {{"backflipRotationSpeed", 9}, {"upgradeArrows", {{"upgradePrompt", 5}}}}}});
    // Completing can only hand over what the source has, so the source itself must lack nothing.
    ASSERT_TRUE(source.complete());

    FillReport report;
    auto copy = filled({{"playsForTripleCollect", 6}, {"upgradeSettings", {{"time", {{"timerInitial", 1000}}}}}}, &report);
    // Only "time" was sent, and without prices, so just its cost is copied in. Speed, earnings and
    // gameplaySettings are missing entirely and are taken over whole.
    copy.completeFrom(source, &report);
    EXPECT_TRUE(copy.complete());
    EXPECT_EQ(copy.playsForTripleCollect, 6);
    const Time& t = *copy.upgradeSettings->time;
    EXPECT_FLOAT_EQ(t.timerInitial, 1000.0f);
    EXPECT_EQ(t.timeButtonCap, 24); // the record was sent: its values are not the source's
    EXPECT_EQ(t.cost, source.upgradeSettings->time->cost);
    EXPECT_FLOAT_EQ(copy.gameplaySettings->backflipRotationSpeed, 9.0f);
    EXPECT_EQ(copy.gameplaySettings->upgradeArrows->upgradePrompt, 5);
    // Something taken over whole is listed once by its own path, without its contents:
    // "gameplaySettings" appears, but not the upgradeArrows inside it.
    EXPECT_EQ(report.completed, (std::vector<std::string>{"upgradeSettings.time.cost", "upgradeSettings.speed",
                                                          "upgradeSettings.earnings", "gameplaySettings"}));

    // A record of another type completes nothing.
    Leaf other;
    ProjectGameSettings untouched;
    untouched.completeFrom(other);
    EXPECT_FALSE(untouched.upgradeSettings);
}

TEST(SettingsMapping, TheFactoryKeepsTheFirstTypeRegisteredForAnObjectType) {
    // This test does not remove the entry afterwards, so the name must stay one that no other test
    // relies on. On a repeated run Leaf is still the first, and the result is the same.
    ServerObjectFactory::RegisterType<Leaf>("test-kind");
    ServerObjectFactory::RegisterType<Branch>("test-kind");
    auto made = ServerObjectFactory::create("test-kind");
    EXPECT_NE(dynamic_cast<Leaf*>(made.get()), nullptr);
    // An unknown name gives null rather than an exception, so callers have to check the result.
    EXPECT_EQ(ServerObjectFactory::create("no-such-kind"), nullptr);
}
