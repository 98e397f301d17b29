// Every move of value in the real game (a purchase, a collection with a skin unlock, a claim, an
// offline payment) under a fault at each single write to the store: a kill before, during (torn)
// and after the write, a failed write, and a disk that is full from that write on. Whatever the
// fault, the store holds all of the move or none of it, and nothing is lost once writes work.
#include "engine/core/log.hpp"
#include "engine/ui/button.hpp"
#include "gameplay/player.hpp"
#include "progression/challenge_system.hpp"
#include "progression/saved_keys.hpp"
#include "progression/upgrade_system.hpp"
#include "support/fault_vfs.hpp"
#include "support/play_harness.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kMinute = 60 * 1000;
// Offset added to the test clock's UTC milliseconds to build the LAST_OPEN seed, so that saved
// time counts from an origin 62135596800000 ms earlier than the clock's own.
constexpr int64_t kYearOne = 62135596800000;

using Values = std::map<std::string, std::optional<sd::PrefsStore::Value>>;

// Builds one line for failure messages. A key that is absent from the store prints as "-", which
// keeps it apart from a stored 0, as in "GoldAmount=200 UPGRADE_LEVEL_0=- ".
std::string show(const Values& v) {
    std::string out;
    for (auto& [key, value] : v) {
        out += key + "=";
        if (!value) out += "-";
        else if (auto* i = std::get_if<int32_t>(&*value)) out += std::to_string(*i);
        else if (auto* f = std::get_if<float>(&*value)) out += std::to_string(*f);
        else out += std::get<std::string>(*value);
        out += " ";
    }
    return out;
}

// The move's keys as a store opened on `dir` reads them; a damaged or unreadable store fails.
Values readStore(const std::string& dir, const std::vector<std::string>& keys) {
    // The capture has to exist before the store opens, because what the store logs while opening
    // is what the count below looks at.
    sd::LogCapture log;
    sd::PrefsStore store(dir);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(log.count("prefs store"), 0) << (log.lines().empty() ? "" : log.lines().front());
    Values out;
    // An absent key still gets an entry, holding nullopt, so two readings of the same key list can
    // be compared as whole maps.
    for (auto& k : keys) out[k] = store.get(k);
    return out;
}

// The store files of a running game, copied so they can be read without touching its connection.
Values readLive(PlayHarness& h, const std::vector<std::string>& keys, const std::string& into) {
    // The tests reuse a folder name from play to play, and a write-ahead log left from an earlier
    // copy must not end up beside a newer database.
    fs::remove_all(into);
    fs::create_directories(into);
    // In SQLite's write-ahead mode committed pages can still be in the -wal file alone, so a copy
    // of the main file could miss the latest commit.
    for (const char* name : {sd::PrefsStore::kFileName, "prefs.db-wal"}) {
        fs::path from = fs::path(h.dataDir()) / name;
        if (fs::exists(from)) fs::copy_file(from, fs::path(into) / name);
    }
    return readStore(into, keys);
}

// One row of the test table. play() applies seed before the game starts, runs prepare (which may
// be null) after three steps, and runs act with the fault file system armed. The keys are judged
// together: their values must all be old or all be new.
struct Move {
    const char* name;
    std::vector<std::string> keys;               // what the move changes together
    std::function<void(sd::PrefsStore&)> seed;   // the player's store before the game starts
    std::function<void(PlayHarness&)> prepare;   // after start-up, before the move
    std::function<void(PlayHarness&)> act;       // the move itself
};

// GoogleTest finds this by argument-dependent lookup and prints the move's name as the parameter
// instead of the bytes of the struct.
void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

std::vector<std::string> challengeKeys() {
    std::vector<std::string> keys{"GoldAmount", "Current_Challenge", "REDEEEM_LAST_CHALLENGE", "TOTAL_ALTITUDE",
                                  "TOTAL_BACKFLIPS", "PERFECT_DIVE", "HIT_DRONES"};
    for (auto& k : SavedKeys::Challenge_) keys.emplace_back(k.name);
    return keys;
}

const Move kMoves[] = {
    {"purchase",
     {"GoldAmount", "UPGRADE_LEVEL_0"},
     [](sd::PrefsStore& s) {
         s.setInt("GoldAmount", 200);
         s.setInt("CAN_SHOW_UPGRADE", 1);
     },
     nullptr,
     [](PlayHarness&) {
         UpgradeSystem* u = UpgradeSystem::instance.get();
         ASSERT_NE(u, nullptr);
         // The cost is looked up for the level now saved, so the click carries the price the
         // system itself gives for upgrade 0.
         u->onButtonClicked(u->getUpgradeCost(0, SavedKeys::UPGRADE_LEVEL[0].get()), 0);
     }},
    {"collection with a skin unlock",
     {"GoldAmount", "PLAY_COUNT", "SHOW_NEW_SKIN", "NUMBER_FOR_TIMESUP_STAMPS", "PLAYS_WITHOT_REWARDED"},
     [](sd::PrefsStore& s) {
         s.setInt("GoldAmount", 100);
         s.setInt("PLAY_COUNT", 4); // this time-up play is the fifth: a new skin
     },
     nullptr,
     [](PlayHarness& h) {
         Player* p = h.component<Player>();
         ASSERT_NE(p, nullptr);
         p->goldCollected = 25;
         p->timesUp();
         p->EndOfGameCollectedToGoldCoins();
         // The game is stepped until the gold differs from the seeded 100. These steps belong to
         // the move, so the writes made in them are open to faults too.
         ASSERT_TRUE(h.stepUntil([&] { return h.store().getInt("GoldAmount", 0) != 100; }, 120));
     }},
    {"doubled collection after a crash",
     {"GoldAmount", "DEATH_PLAY_COUNT", "PLAYS_WITHOT_REWARDED"},
     [](sd::PrefsStore& s) {
         s.setInt("GoldAmount", 100);
         s.setInt("PLAYS_WITHOT_REWARDED", 1);
     },
     nullptr,
     [](PlayHarness& h) {
         Player* p = h.component<Player>();
         ASSERT_NE(p, nullptr);
         p->goldCollected = 25;
         p->die();
         p->EndOfGameDOUBLECollectedToGoldCoins(); // as a finished video pays it
         ASSERT_TRUE(h.stepUntil([&] { return h.store().getInt("GoldAmount", 0) != 100; }, 120));
     }},
    {"claim",
     challengeKeys(),
     [](sd::PrefsStore& s) {
         s.setInt("GoldAmount", 50);
         s.setInt("REDEEEM_LAST_CHALLENGE", 1);
         s.setInt("TOTAL_ALTITUDE", 900);
     },
     nullptr,
     [](PlayHarness&) {
         ChallengeSystem* c = ChallengeSystem::instance.get();
         ASSERT_NE(c, nullptr);
         ASSERT_NE(c->getCurrentChallenge(), nullptr);
         c->claim(c->getCurrentChallenge());
     }},
    {"offline payment",
     {"GoldAmount", "LAST_OPEN"},
     [](sd::PrefsStore& s) {
         s.setInt("GoldAmount", 10);
         // Saved as text because the sum is far outside the range of int32_t, the integer type the
         // store's values use.
         s.setString("LAST_OPEN", std::to_string(sd::TestClock::kDefaultUtcMillis + kYearOne));
     },
     [](PlayHarness& h) {
         // Pausing in prepare puts whatever the pause saves into the "before" reading, outside the
         // writes that get faults.
         h.engine().setAppPaused(true);
         h.step();
     },
     [](PlayHarness& h) {
         // The clock moves while the game is paused, so the resume that follows finds 45 * 60000 =
         // 2700000 ms gone by.
         h.platform().clock.addOffsetMillis(45 * kMinute);
         h.engine().setAppPaused(false);
         h.step(2);
         sd::SceneObject* collect = h.find("CollectButton");
         ASSERT_NE(collect, nullptr);
         ASSERT_TRUE(h.find("OfflineEarnings")->activeInHierarchy());
         h.engine().setAppPaused(true); // a pause flushes the store while the offer waits
         h.step();
         h.engine().setAppPaused(false);
         h.step();
         collect->getComponent<sd::Button>()->press();
     }},
};

// Runs each move of kMoves through both tests. The temp folder and the fault file system belong to
// the fixture and are shared by its plays, while the game itself is built anew in each play.
class ValueMoves : public ::testing::TestWithParam<Move> {
protected:
    // Both readings come from copies of the store files, so they show what reached the disk and
    // not what the running game holds in memory.
    struct Run {
        Values before, after;
    };

    // One play of the move with `onWrite` watching the store's writes.
    Run play(const FaultVfs::OnWrite& onWrite, const std::function<void(PlayHarness&)>& afterMove = {}) {
        const Move& m = GetParam();
        HarnessOptions o;
        // Each play starts from the same seed, so write number n of one play can stand for write
        // number n of another. The failed-write test depends on that.
        o.seedStore = m.seed;
        PlayHarness h(o);
        h.step(3);
        if (m.prepare) m.prepare(h);
        Run run;
        // Flushing first brings start-up changes to disk before the "before" reading and before
        // arming, so they are not counted as writes of the move.
        EXPECT_TRUE(h.store().flush());
        run.before = readLive(h, m.keys, scratch("before"));
        vfs.arm(onWrite);
        m.act(h);
        // Faults end with the move. From here on the store can write again, which the final flush
        // needs.
        vfs.disarm();
        // Called between the disarming and the flush, so it sees the disk just as the faults left
        // it.
        if (afterMove) afterMove(h);
        EXPECT_TRUE(h.store().flush()) << "writes work again: the pending move is written";
        run.after = readLive(h, m.keys, scratch("after"));
        return run;
    }

    std::string scratch(const std::string& name) const { return (fs::path(m_root) / name).string(); }

    FaultVfs vfs;
    TempDir m_folder;
    // Refers into m_folder, so m_folder must stay declared above it.
    const std::string& m_root = m_folder.path;
};

TEST_P(ValueMoves, AKillAtAnyWriteLeavesAllOrNoneOfTheMove) {
    struct Point {
        int index;
        const char* when;
        std::string dir;
    };
    std::vector<Point> points;
    // The play is never really killed: each write returns SQLITE_OK and goes on, while snapshots
    // record what a kill at that moment would have left on disk.
    Run run = play([&](const FaultVfs::Write& w) {
        // The number is how many bytes of the write reach the snapshot. A write of 4096 bytes
        // gives copies with 0, 2048 and 4096 of them.
        const std::pair<const char*, int> kinds[] = {{"before", 0}, {"torn", w.amount / 2}, {"after", w.amount}};
        for (auto [when, bytes] : kinds) {
            points.push_back({w.index, when, scratch("kill-" + std::to_string(w.index) + "-" + when)});
            FaultVfs::snapshot(w, points.back().dir, bytes);
        }
        return SQLITE_OK;
    });
    // If before and after were equal, the comparison below could not tell a whole move from a
    // missing one.
    ASSERT_NE(run.before, run.after) << "the move changed nothing: " << show(run.before);
    ASSERT_FALSE(points.empty());
    for (const Point& p : points) {
        // Opening the snapshot is the restart after the kill: SQLite's own recovery runs here, and
        // readStore also fails on a logged store problem.
        Values found = readStore(p.dir, GetParam().keys);
        EXPECT_TRUE(found == run.before || found == run.after)
            << "killed " << p.when << " write " << p.index << ": " << show(found) << "\n  before: " << show(run.before)
            << "\n  after:  " << show(run.after);
    }
}

TEST_P(ValueMoves, AFailedWriteOrAFullDiskAtAnyWriteLosesNothing) {
    int writes = 0;
    // A play without faults gives both the number of writes to aim at and the values that the
    // faulty plays are compared with.
    Run clean = play([&](const FaultVfs::Write&) {
        ++writes;
        return SQLITE_OK;
    });
    ASSERT_GT(writes, 0);
    for (int target = 0; target < writes; ++target) {
        for (bool diskFull : {false, true}) {
            SCOPED_TRACE(std::string(diskFull ? "disk full from write " : "failed write ") + std::to_string(target));
            sd::LogCapture log;
            Run run = play(
                [&](const FaultVfs::Write& w) {
                    // A failed write hits the target alone, while a full disk also refuses the
                    // writes after it. With target 2 of 5 writes, the first fails write 2 and the
                    // second fails writes 2, 3 and 4.
                    if (w.index == target || (diskFull && w.index > target)) return diskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
                    return SQLITE_OK;
                },
                [&](PlayHarness& h) {
                    Values onDisk = readLive(h, GetParam().keys, scratch("full"));
                    // Right after the faults the disk may hold the old or the new values, but no
                    // mixture of them.
                    EXPECT_TRUE(onDisk == clean.before || onDisk == clean.after)
                        << show(onDisk) << "\n  before: " << show(clean.before) << "\n  after:  " << show(clean.after);
                });
            // Once writes work, "before" is no longer accepted: the pending move must have arrived
            // in full.
            EXPECT_EQ(run.after, clean.after) << show(run.after) << "\n  expected: " << show(clean.after);
            EXPECT_LE(log.count("flush to"), 1) << "one line per run of failures";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Game, ValueMoves, ::testing::ValuesIn(kMoves), [](const auto& info) {
    std::string name;
    // GoogleTest takes only letters, digits and underscores here, so "offline payment" becomes
    // "offline_payment". The cast is needed because std::isalnum is undefined for negative char
    // values.
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

} // namespace
