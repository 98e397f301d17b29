// The economy simulator: what its players buy, the CSV it writes and reads back, the figures of
// its summary, and whole seeded runs that must come out the same byte for byte.
#include "engine/core/file_text.hpp"
#include "app/pilot_skill.hpp"
#include "app/simulator.hpp"
#include "engine/platform/prefs_store.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace autopilot;

// The result is the index of the list to buy from, or -1 to buy nothing. A cost of 0 marks a list
// with nothing left to buy, not a free upgrade.
TEST(BuyingPolicy, EachPolicyPicksItsUpgrade) {
    struct Case {
        Policy policy;
        int32_t levels[3], costs[3], gold;
        int pick;
    };
    // Index 1 is time. With levels {2, 1, 3}, costs {10, 500, 20} and 100 gold, time is lowest but
    // out of reach: Balanced falls back to index 0, the next lowest, while Save buys nothing until
    // it has the 500. Cheapest looks at costs alone, so 39 gold against a lowest cost of 40 gives
    // -1.
    const Case cases[] = {
        {Policy::Cheapest, {0, 0, 0}, {50, 40, 60}, 100, 1},
        {Policy::Cheapest, {0, 0, 0}, {50, 40, 60}, 39, -1},
        {Policy::Cheapest, {3, 0, 0}, {50, 0, 60}, 100, 0},     // time maxed
        {Policy::Balanced, {2, 1, 3}, {10, 500, 20}, 100, 0},   // the lowest it can afford
        {Policy::Balanced, {2, 1, 3}, {10, 50, 20}, 100, 1},
        {Policy::Balanced, {5, 5, 5}, {0, 0, 0}, 1000, -1},     // all spent
        {Policy::Save, {2, 1, 3}, {10, 500, 20}, 100, -1},      // saving for time
        {Policy::Save, {2, 1, 3}, {10, 500, 20}, 500, 1},
        {Policy::Save, {1, 1, 1}, {30, 20, 10}, 100, 0},        // the first of equals
        {Policy::Save, {1, 9, 1}, {0, 20, 10}, 100, 2},         // a spent list is not saved for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.policy) << " gold " << c.gold);
        EXPECT_EQ(nextPurchase(c.policy, c.levels, c.costs, c.gold), c.pick);
    }
}

// A custom profile is exactly four values: reaction frames, angle error in degrees, hesitation and
// hesitation frames. Too few, too many, a negative frame count, a hesitation of 2 and trailing
// letters are each refused with an empty result, not corrected.
TEST(SkillProfiles, NamedProfilesAndCustomKnobsParseAndBadOnesAreRefused) {
    ASSERT_TRUE(skillProfile("expert"));
    EXPECT_TRUE(skillProfile("expert")->plain());
    EXPECT_GT(skillProfile("novice")->angleErrorDeg, skillProfile("average")->angleErrorDeg);
    auto custom = skillProfile("custom:2,7.5,0.25,10");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->reactionFrames, 2);
    EXPECT_FLOAT_EQ(custom->angleErrorDeg, 7.5f);
    EXPECT_FLOAT_EQ(custom->hesitation, 0.25f);
    EXPECT_EQ(custom->hesitationFrames, 10);
    for (const char* bad : {"pro", "custom:", "custom:1,2,3", "custom:1,2,0.5,4,5", "custom:-1,2,0.5,4", "custom:1,2,2,4",
                            "custom:1,2,0.5,4x"})
        EXPECT_FALSE(skillProfile(bad)) << bad;
    EXPECT_FALSE(buyingPolicy("spendthrift"));
}

TEST(PilotRandom, SameSeedSameDrawsAndDrawsStayInRange) {
    PilotRandom a(42), b(42), c(43);
    EXPECT_EQ(a.next(), b.next());
    EXPECT_NE(a.next(), c.next());
    for (int i = 0; i < 1000; ++i) {
        // uniform() may return 0 but not 1, while upTo(4) includes both ends and so has five
        // possible results.
        double u = a.uniform();
        ASSERT_TRUE(u >= 0 && u < 1);
        int k = a.upTo(4);
        ASSERT_TRUE(k >= 0 && k <= 4);
    }
}

namespace {

// Builds a row whose figures can be worked out by hand: 2 perfects of 4 graded is a share of 0.5,
// and the frames are 30 seconds at 60 a second plus one frame for each play number, so play 12 has
// 1812.
sim::PlayRow row(int player, int play, const char* ending, std::array<int, 3> levels, bool maxed = false) {
    sim::PlayRow r;
    r.player = player;
    r.play = play;
    r.seed = 99;
    r.ending = ending;
    r.height = 10 * play;
    r.graded = 4;
    r.perfects = 2;
    r.gold = 100;
    r.wallet = 50 * play;
    for (int i = 0; i < 3; ++i) r.levels[i] = levels[size_t(i)];
    r.maxed = maxed;
    r.frames = 60 * 30 + uint64_t(play);
    return r;
}

// Returns the summary as metric to value, split at the first comma. All rows belong to one
// variant, hence the single column A. A metric that is absent reads as an empty string in the
// caller's map and fails its comparison.
std::map<std::string, std::string> summaryOf(const std::vector<sim::PlayRow>& rows, int plays) {
    sim::Run run;
    run.plays = plays;
    std::map<std::string, std::string> out;
    std::istringstream in(sim::summaryCsv(run, rows));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "metric,A");
    while (std::getline(in, line)) out[line.substr(0, line.find(','))] = line.substr(line.find(',') + 1);
    return out;
}

} // namespace

TEST(SimulatorCsv, RowsRoundTripAndForeignLinesAreRefused) {
    sim::PlayRow r = row(3, 7, "airplane", {4, 5, 6}, true);
    r.variant = 1;
    r.skin = 2;
    r.skinsUnlocked = 3;
    r.challenge = 4;
    r.challengesClaimed = 5;
    std::string line = sim::csvLine(r);
    sim::PlayRow back;
    ASSERT_TRUE(sim::parseCsvLine(line, back));
    // Writing the parsed row again compares every column at once, but would miss a field that both
    // directions leave out; the direct checks below cover a few of those.
    EXPECT_EQ(sim::csvLine(back), line);
    EXPECT_EQ(back.variant, 1);
    EXPECT_TRUE(back.maxed);
    EXPECT_EQ(back.frames, r.frames);
    // As many commas as the header has means as many columns, so a field added to one must be
    // added to the other.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), std::count(sim::kCsvHeader, sim::kCsvHeader + std::strlen(sim::kCsvHeader), ','));
    // Refused in turn: an empty line, the header itself, a line cut short, an unexpected variant
    // letter and one column too many.
    for (std::string bad : {std::string(""), std::string(sim::kCsvHeader), line.substr(0, line.size() - 8),
                            "C" + line.substr(1), line + ",1"})
        EXPECT_FALSE(sim::parseCsvLine(bad, back)) << bad;
}

TEST(SimulatorSummary, PurchasesGapsEndingsAndSpentListsAreCounted) {
    std::vector<sim::PlayRow> rows;
    // Player 1 buys at plays 1, 2 and 5 and has every list spent at play 12; player 2 buys at 1 only.
    const std::array<int, 3> p1[] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
                                     {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    for (int play = 1; play <= 12; ++play)
        rows.push_back(row(1, play, play <= 10 && play % 5 == 0 ? "airplane" : "time", p1[play - 1], play == 12));
    for (int play = 1; play <= 12; ++play) rows.push_back(row(2, play, play == 3 ? "crash" : "time", {0, 0, 1}));
    // A purchase is a rise in levels from one play to the next, starting from zero, so player 2
    // has one at play 1 although the levels never change afterwards.
    auto s = summaryOf(rows, 12);
    EXPECT_EQ(s["players"], "2");
    EXPECT_EQ(s["plays"], "24");
    EXPECT_EQ(s["perfect_entry_share"], "0.500");
    EXPECT_EQ(s["ending_airplane_share"], "0.083");
    EXPECT_EQ(s["ending_crash_share"], "0.042");
    // First ten plays: 2 airplanes and 1 crash in 20.
    EXPECT_EQ(s["max_airplane_share_per_ten_plays"], "0.100");
    // Of the first 20 plays 2 end by airplane and 1 by crash, leaving 17 / 20 = 0.850 on time.
    // Plays 11 and 12 all end on time, so they lower neither this minimum nor raise the maximum
    // above.
    EXPECT_EQ(s["min_time_share_per_ten_plays"], "0.850");
    // 12 plays, 3 purchases (4 plays each) and 1 purchase (12): median 8.
    EXPECT_EQ(s["median_plays_per_upgrade_first_30"], "8.000");
    // Player 1 buys nothing in plays 6 to 12, a gap of 7, and player 2 nothing in plays 2 to 12, a
    // gap of 11; the median of the two is 9.
    EXPECT_EQ(s["median_longest_gap_without_upgrade_first_30"], "9.000");
    EXPECT_EQ(s["players_with_cost_lists_spent"], "1");
    // Player 2 never spends the lists, so the median lies beyond the run and is given as a bound
    // instead of a number.
    EXPECT_EQ(s["median_plays_to_spend_cost_lists"], ">12");
    // Each frame count from 1801 to 1812 occurs twice, so the median is 1806.5 frames, and 1806.5
    // / 60 = 30.108.
    EXPECT_EQ(s["median_play_seconds"], "30.108");
}

class SimulatorRun : public testing::Test {
protected:
    // Runs the simulator in-process with its output in a subfolder of the test's own folder, and
    // keeps the error text of the latest call only. The tests expect 0 for success, 1 for a run or
    // merge that fails and 2 for bad arguments.
    int simulate(std::vector<std::string> args, const std::string& out) {
        args.insert(args.end(), {"--out", (dir / out).string(), "--no-report"});
        std::ostringstream o, e;
        int code = sim::runSimulate(args, o, e);
        errors = e.str();
        return code;
    }
    // Must stay above dir, which is initialised from its path.
    TempDir folder;
    const fs::path dir = folder.path;
    std::string errors;
};

TEST_F(SimulatorRun, SameSeedSameBytesAnotherSeedAnotherRun) {
    std::vector<std::string> args{"--players", "2", "--plays", "3", "--seed", "5", "--profile", "average"};
    ASSERT_EQ(simulate(args, "one"), 0) << errors;
    ASSERT_EQ(simulate(args, "two"), 0) << errors;
    // Index 5 is the value after --seed; inserting an argument ahead of it would change something
    // else.
    args[5] = "6";
    ASSERT_EQ(simulate(args, "three"), 0) << errors;
    std::string one = sd::readFileText((dir / "one/plays.csv").string()).value_or("");
    // One header and 2 players times 3 plays make 7 lines. Since an unreadable file becomes an
    // empty string, this count also keeps two missing files from passing as equal.
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 1 + 2 * 3);
    EXPECT_EQ(one, sd::readFileText((dir / "two/plays.csv").string()).value_or(""));
    EXPECT_EQ(sd::readFileText((dir / "one/summary.csv").string()).value_or(""), sd::readFileText((dir / "two/summary.csv").string()).value_or(""));
    EXPECT_NE(one, sd::readFileText((dir / "three/plays.csv").string()).value_or(""));
}

TEST_F(SimulatorRun, TwoSettingsFilesPlayTheSameSeedsSideBySide) {
    std::string shipped = std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/settings/game_settings.json";
    ASSERT_EQ(simulate({"--players", "1", "--plays", "2", "--settings", shipped, "--settings", shipped}, "ab"), 0) << errors;
    std::string csv = sd::readFileText((dir / "ab/plays.csv").string()).value_or("");
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> a, b;
    while (std::getline(in, line)) (line[0] == 'A' ? a : b).push_back(line.substr(1));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a, b); // the same tuning twice plays the same
    EXPECT_NE(sd::readFileText((dir / "ab/summary.csv").string()).value_or("").find("metric,A,B"), std::string::npos);
}

// Both shards are real output, but the second was played with another seed, so its shard number
// fits while its run does not.
TEST_F(SimulatorRun, MergeRefusesMissingDoubledAndForeignShards) {
    std::vector<std::string> base{"--players", "2", "--plays", "1"};
    auto with = [&](std::vector<std::string> extra) {
        auto a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    ASSERT_EQ(simulate(with({"--shard", "1/2"}), "s1"), 0) << errors;
    ASSERT_EQ(simulate(with({"--shard", "2/2", "--seed", "9"}), "foreign"), 0) << errors;
    auto merge = [&](std::vector<std::string> shards) {
        std::vector<std::string> args{"merge", "--out", (dir / "merged").string(), "--no-report"};
        for (auto& s : shards) args.push_back((dir / s).string());
        std::ostringstream o, e;
        int code = sim::runSimulate(args, o, e);
        errors = e.str();
        return code;
    };
    EXPECT_EQ(merge({"s1"}), 1);
    EXPECT_NE(errors.find("1 of 2 shards"), std::string::npos) << errors;
    EXPECT_EQ(merge({"s1", "s1"}), 1);
    EXPECT_NE(errors.find("given twice"), std::string::npos) << errors;
    EXPECT_EQ(merge({"s1", "foreign"}), 1);
    EXPECT_NE(errors.find("another run"), std::string::npos) << errors;
    EXPECT_EQ(merge({"s1", "nowhere"}), 1);
    // Checked after all four refusals: a merge that is refused must not leave a partial result
    // behind.
    EXPECT_FALSE(fs::exists(dir / "merged/plays.csv"));
}

TEST_F(SimulatorRun, BadArgumentsAreRefusedWithTheUsage) {
    // The bare --jobs is not last on the command line: simulate() appends --out, which then stands
    // where the number should be.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
             {"--players", "0"}, {"--plays", "x"}, {"--shard", "3/2"}, {"--shard", "1"}, {"--profile", "pro"},
             {"--policy", "hoard"}, {"--jobs"}, {"--frobnicate", "1"}}) {
        EXPECT_EQ(simulate(bad, "bad"), 2) << bad[0];
        EXPECT_NE(errors.find("usage"), std::string::npos);
    }
    // The arguments are well formed here and only the file is absent, so the code is 1 and not 2.
    EXPECT_EQ(simulate({"--settings", (dir / "missing.json").string()}, "bad"), 1);
    EXPECT_FALSE(fs::exists(dir / "bad/plays.csv"));
}

// The profiles were fixed against the settings as they were before the economy was tuned: novice
// at most a fifth of its entries perfect, average about half, expert nearly all.
TEST_F(SimulatorRun, ProfilesEnterPerfectlyAsTheirShareSays) {
    // A fixed copy of the settings, so tuning the shipped ones does not shift these shares. Each
    // profile plays 8 x 12 = 96 plays.
    std::string before = std::string(SPLASHDOWN_SOURCE_DIR) + "/tests/app/fixtures/settings_before_tuning.json";
    std::map<std::string, double> share;
    for (const char* profile : {"novice", "average", "expert"}) {
        ASSERT_EQ(simulate({"--players", "8", "--plays", "12", "--profile", profile, "--settings", before}, profile), 0)
            << errors;
        std::istringstream in(sd::readFileText((dir / profile / "summary.csv").string()).value_or(""));
        std::string line;
        // The prefix with its comma is 20 characters long, so the number starts at index 20.
        while (std::getline(in, line))
            if (line.rfind("perfect_entry_share,", 0) == 0) share[profile] = std::stod(line.substr(20));
    }
    EXPECT_LE(share["novice"], 0.20);
    EXPECT_GE(share["average"], 0.40);
    EXPECT_LE(share["average"], 0.60);
    EXPECT_GE(share["expert"], 0.80);
}

TEST_F(SimulatorRun, PlayersStartFromACopyOfTheGivenStore) {
    fs::path start = dir / "start";
    fs::create_directories(start);
    {
        sd::PrefsStore store(start.string());
        store.setInt("GoldAmount", 5000);
        store.setInt("CAN_SHOW_UPGRADE", 1);
        ASSERT_TRUE(store.flush());
    }
    ASSERT_EQ(simulate({"--players", "1", "--plays", "1", "--start-store", start.string()}, "kept"), 0) << errors;
    std::istringstream in(sd::readFileText((dir / "kept/plays.csv").string()).value_or(""));
    std::string line;
    std::getline(in, line);
    ASSERT_TRUE(std::getline(in, line));
    sim::PlayRow row;
    ASSERT_TRUE(sim::parseCsvLine(line, row));
    // From an empty store the first play has no upgrades; these were bought with the copied gold.
    EXPECT_GT(row.levels[0] + row.levels[1] + row.levels[2], 3);
    // The wallet has to be below the copied gold plus what the play earned, which shows that the
    // upgrades were paid for.
    EXPECT_LT(row.wallet, 5000 + row.gold);
    EXPECT_GT(row.wallet, 0);
    sd::PrefsStore original(start.string());
    EXPECT_EQ(original.getInt("GoldAmount", 0), 5000) << "the given store is copied, not played in";
}
