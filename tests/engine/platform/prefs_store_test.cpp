// The preferences store: read and write semantics, what reaches the file and when, the engine
// hooks that flush it, the facade, and a flush that fails and is retried.
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/prefs_store.hpp"
#include "support/store_read.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

using namespace sd;
namespace fs = std::filesystem;

namespace {

// A second connection to the file, as another process would see it.
struct RawDb {
    sqlite3* db = nullptr;
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    // Closing a connection also rolls back a transaction it still has open, so a test that stops
    // early leaves no write lock behind.
    ~RawDb() { sqlite3_close(db); }
    // ASSERT_EQ returns from the function it stands in, which must therefore return void; a
    // failing statement ends exec, and the calling test carries on.
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
};

class PrefsStoreTest : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so each one has a TempDir of its own, which
    // outlives the stores the test body opens on it.
    TempDir dir;
    // What a fresh process would read from the file now.
    int32_t storedInt(const char* key, int32_t def = -1) { return PrefsStore(dir.path).getInt(key, def); }
};

} // namespace

TEST_F(PrefsStoreTest, ReadsGiveTheDefaultForMissingKeysAndForValuesOfAnotherType) {
    PrefsStore store(dir.path);
    EXPECT_EQ(store.getInt("GoldAmount", 7), 7);
    EXPECT_EQ(store.getFloat("maxHeigthRecord", 20.f), 20.f);
    EXPECT_EQ(store.getString("lang", "en"), "en");
    EXPECT_FALSE(store.hasKey("GoldAmount"));

    store.setInt("i", 5);
    store.setFloat("f", 2.5f);
    store.setString("s", "text");
    struct Case { const char* key; int32_t asInt; float asFloat; const char* asString; };
    // Columns that do not match the key's type hold the very defaults the loop passes (-1, -1.f
    // and "-"), so reading "f" as an int must give -1, not 2.5 cut down to 2.
    for (Case c : {Case{"i", 5, -1.f, "-"}, Case{"f", -1, 2.5f, "-"}, Case{"s", -1, -1.f, "text"}}) {
        EXPECT_TRUE(store.hasKey(c.key)) << c.key;
        EXPECT_EQ(store.getInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store.getFloat(c.key, -1.f), c.asFloat) << c.key;
        EXPECT_EQ(store.getString(c.key, "-"), c.asString) << c.key;
    }
}

TEST_F(PrefsStoreTest, WritesReplaceValueAndTypeAndKeysAreCaseSensitive) {
    PrefsStore store(dir.path);
    store.setInt("UPGRADE_LEVEL_0", 1);
    store.setInt("UPGRADE_LEVEL_0", 2);
    store.setInt("startPressed", 1);
    EXPECT_EQ(store.getInt("UPGRADE_LEVEL_0", 0), 2);
    EXPECT_FALSE(store.hasKey("upgrade_level_0"));
    EXPECT_FALSE(store.hasKey("StartPressed"));

    store.setString("UPGRADE_LEVEL_0", "three");
    // The string took the place of the int, so the int read falls back to its default 0 instead of
    // finding the earlier 2.
    EXPECT_EQ(store.getInt("UPGRADE_LEVEL_0", 0), 0);
    EXPECT_EQ(store.getString("UPGRADE_LEVEL_0", ""), "three");

    // Two keys that differ only in case have to stay two rows in the file as well as two entries
    // in memory, hence the flush and the second store.
    store.setInt("Key", 1);
    store.setInt("KEY", 2);
    store.flush();
    PrefsStore reopened(dir.path);
    EXPECT_EQ(reopened.getInt("Key", 0), 1);
    EXPECT_EQ(reopened.getInt("KEY", 0), 2);
    EXPECT_EQ(reopened.getString("UPGRADE_LEVEL_0", ""), "three");
    EXPECT_EQ(reopened.getInt("UPGRADE_LEVEL_0", -1), -1);
}

TEST_F(PrefsStoreTest, ValuesRoundTripExactlyThroughTheFile) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The explicit length keeps the bytes after the embedded null: without it the string would end
    // after the 15 bytes up to "nul". The 23 bytes are 22 written ones plus the literal's own
    // terminator, so the value also ends in a null.
    const std::string awkward("tab\tnewline\nnul\0end \xc3\xa9", 23);
    {
        PrefsStore store(dir.path);
        store.setInt("min", std::numeric_limits<int32_t>::min());
        store.setInt("max", std::numeric_limits<int32_t>::max());
        store.setFloat("third", 1.f / 3.f);
        store.setFloat("tiny", tiny);
        store.setFloat("inf", std::numeric_limits<float>::infinity());
        store.setFloat("nan", std::nanf(""));
        store.setString("awkward", awkward);
        store.setString("empty", "");
        store.setInt("", 9);
        ASSERT_TRUE(store.flush());
    }
    // The writing store went out of scope above, so what is read from here on can only have come
    // through the file.
    PrefsStore store(dir.path);
    EXPECT_EQ(store.getInt("min", 0), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.getInt("max", 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.getFloat("third", 0), 1.f / 3.f);
    EXPECT_EQ(store.getFloat("tiny", 0), tiny);
    EXPECT_EQ(store.getFloat("inf", 0), std::numeric_limits<float>::infinity());
    // NaN compares unequal even to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(store.getFloat("nan", 0)));
    EXPECT_EQ(store.getString("awkward", ""), awkward);
    // An empty string is a stored value, not a missing one: the key exists, and the default "x"
    // must not be returned.
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("empty", "x"), "");
    EXPECT_EQ(store.getInt("", 0), 9);
}

TEST_F(PrefsStoreTest, ChangesReachTheFileOnlyAtFlush) {
    PrefsStore store(dir.path);
    store.setInt("GoldAmount", 100);
    EXPECT_TRUE(store.hasPendingChanges());
    // The default -1 stands for a key missing from the file; the 100 is so far known only to the
    // store that set it.
    EXPECT_EQ(storedInt("GoldAmount"), -1);
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(storedInt("GoldAmount"), 100);

    store.deleteKey("GoldAmount");
    EXPECT_FALSE(store.hasKey("GoldAmount"));
    // A deletion waits for the flush just as a write does: gone from this store, but still 100 for
    // anyone reading the file.
    EXPECT_EQ(storedInt("GoldAmount"), 100);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storedInt("GoldAmount"), -1);
}

TEST_F(PrefsStoreTest, DeleteAllClearsTheFileAtFlushAndKeepsLaterWrites) {
    {
        PrefsStore store(dir.path);
        for (const char* key : {"GoldAmount", "PLAY_COUNT", "REDEEEM_LAST_CHALLENGE"}) store.setInt(key, 3);
        ASSERT_TRUE(store.flush());
    }
    PrefsStore store(dir.path);
    ASSERT_EQ(store.keys().size(), 3u);
    store.deleteAll();
    // Written after deleteAll and before the flush, so the flush has to clear the three old keys
    // without losing this one.
    store.setFloat("maxHeigthRecord", 20.f);
    EXPECT_EQ(store.keys(), std::vector<std::string>{"maxHeigthRecord"});
    // The old value is still in the file, since deleteAll has changed only the store's own view so
    // far.
    EXPECT_EQ(storedInt("PLAY_COUNT"), 3);
    ASSERT_TRUE(store.flush());

    PrefsStore reopened(dir.path);
    EXPECT_EQ(reopened.keys(), std::vector<std::string>{"maxHeigthRecord"});
    EXPECT_EQ(reopened.getFloat("maxHeigthRecord", 0), 20.f);
}

TEST_F(PrefsStoreTest, FlushWritesOnlyTheKeysThatChanged) {
    PrefsStore store(dir.path);
    store.setInt("a", 1);
    store.setInt("b", 1);
    ASSERT_TRUE(store.flush());
    // Another writer changes both keys behind the store's back; rewriting "a" with its cached
    // value is no change, so only "b" may be written over.
    RawDb(storeFile(dir.path)).exec("UPDATE prefs SET value = 50");
    store.setInt("a", 1);
    store.setInt("b", 2);
    ASSERT_TRUE(store.flush());
    // The 50 from the other connection survives because setting "a" to 1 again matched the cached
    // 1; a flush that wrote every key would have put 1 back.
    EXPECT_EQ(storedInt("a"), 50);
    EXPECT_EQ(storedInt("b"), 2);
}

TEST_F(PrefsStoreTest, AFailedFlushKeepsTheChangesAndTheNextOneWritesThemAll) {
    PrefsStore store(dir.path);
    store.setInt("kept", 1);
    ASSERT_TRUE(store.flush());
    // One new key and one deletion are pending when the lock is taken, so the retry has to carry
    // out both kinds of change.
    store.setInt("GoldAmount", 10);
    store.deleteKey("kept");
    LogCapture log;
    {
        RawDb other(storeFile(dir.path));
        other.exec("BEGIN IMMEDIATE");   // holds the write lock past the store's busy wait
        EXPECT_FALSE(store.flush());
        // A write made between two failed flushes joins those already waiting.
        store.setInt("PLAY_COUNT", 4);
        EXPECT_FALSE(store.flush());
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(log.count("flush to"), 1) << "one line for a run of failures";
    // With the lock released but no flush repeated yet, the file shows nothing of the failed
    // attempts.
    EXPECT_EQ(storedInt("GoldAmount"), -1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(storedInt("GoldAmount"), 10);
    EXPECT_EQ(storedInt("PLAY_COUNT"), 4);
    EXPECT_EQ(storedInt("kept"), -1);
}

TEST_F(PrefsStoreTest, TheEngineFlushesItWhenPausedAndAtShutdown) {
    Engine engine;
    // The engine owns the store and hands back a plain pointer, which is not used again after
    // shutdown; the last check reads the file instead.
    auto* store = engine.addSystem<PrefsStore>(dir.path);
    store->setInt("GoldAmount", 1);
    engine.setAppPaused(false);
    EXPECT_EQ(storedInt("GoldAmount"), -1) << "resuming is no flush";
    engine.setAppPaused(true);
    EXPECT_EQ(storedInt("GoldAmount"), 1);

    engine.setAppPaused(false);
    store->setInt("GoldAmount", 2);
    engine.runFrames(3);
    EXPECT_EQ(storedInt("GoldAmount"), 1) << "frames alone do not flush";
    // The 2 was set after the flush at the pause, and frames did not write it, so only shutdown
    // can bring it to the file.
    engine.shutdown();
    EXPECT_EQ(storedInt("GoldAmount"), 2);
}

TEST_F(PrefsStoreTest, TheFacadeUsesTheNewestOpenStore) {
    auto outer = std::make_unique<PrefsStore>(PrefsStore::MemoryOnly{});
    {
        PrefsStore inner(dir.path);
        EXPECT_EQ(PrefsStore::current(), &inner);
        Prefs::setInt("GoldAmount", 42);
        EXPECT_EQ(inner.getInt("GoldAmount", 0), 42);
        EXPECT_TRUE(Prefs::flush());
    }
    // Closing the inner store makes the outer one current again. The outer one never received the
    // 42, which went to the inner store and its file.
    EXPECT_EQ(PrefsStore::current(), outer.get());
    EXPECT_FALSE(Prefs::hasKey("GoldAmount"));
    EXPECT_EQ(storedInt("GoldAmount"), 42);
}

TEST(PrefsStoreMemoryOnly, KeepsValuesAndReportsThatNothingIsSaved) {
    PrefsStore store(PrefsStore::MemoryOnly{});
    EXPECT_FALSE(store.persistent());
    store.setInt("a", 1);
    store.deleteKey("a");
    store.setString("b", "x");
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getString("b", ""), "x");
    // Two writes and a deletion leave nothing pending, as a store without a file has nothing to
    // flush to.
    EXPECT_FALSE(store.hasPendingChanges());
}
