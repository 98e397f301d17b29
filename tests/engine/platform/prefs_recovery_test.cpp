// The preferences store under faults: a process killed right after a flush keeps what it wrote,
// and a damaged file is moved aside (intact) while the game starts with an empty store.
#include "engine/core/log.hpp"
#include "engine/platform/prefs_store.hpp"
#include "support/killed_child.hpp"
#include "support/store_read.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sd;
namespace fs = std::filesystem;

namespace {

// A real store file of several pages, checkpointed and closed.
void writeSoundStore(const std::string& dir) {
    PrefsStore store(dir);
    // Value i is 100 copies of the letter 'a' + i % 26, so key7 holds 'h' a hundred times, which a
    // later test checks. Together the values take at least 20,000 bytes, enough for the cuts and
    // overwrites below.
    for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
    // ASSERT_TRUE needs a void function and leaves just this helper; the calling test would go on.
    ASSERT_TRUE(store.flush());
}

// One way to spoil a store: make fills an empty folder with the damaged file, and the test
// compares what was moved aside with what make left there.
struct Damage {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::vector<std::string> companions;   // -wal, -shm files expected to move with it
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void corruptMiddle(const std::string& path) {
    std::string bytes = readFile(path);
    // Starting at a third leaves the header at the front whole, so the damage shows up in later
    // pages. The file must have at least 4,500 bytes, or the 3,000 written here would run past its
    // end.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 3000; ++i) bytes[i] = char(0xA5 ^ i);
    writeFile(path, bytes);
}

const Damage kDamages[] = {
    {"garbage bytes",
     [](const TempDir& d) { writeFile(storeFile(d.path), std::string(5000, '\x7f') + "not a store"); },
     {}},
    {"garbage with its log and shared memory",
     [](const TempDir& d) {
         // SQLite looks for a log under the store's name plus "-wal", so a stale one left behind
         // would sit beside the new store; that is why both companions have to move too.
         writeFile(storeFile(d.path), std::string(4096, 'x'));
         writeFile(storeFile(d.path) + "-wal", "stale log");
         writeFile(storeFile(d.path) + "-shm", "stale shm");
     },
     {"-wal", "-shm"}},
    {"truncated database",
     [](const TempDir& d) {
         writeSoundStore(d.path);
         // The header survives and still describes the full file, but the later half of the pages
         // is gone.
         fs::resize_file(storeFile(d.path), fs::file_size(storeFile(d.path)) / 2);
     },
     {}},
    {"truncated header",
     [](const TempDir& d) {
         writeSoundStore(d.path);
         // An SQLite header takes 100 bytes, so this cut falls inside it, after the signature at
         // its start.
         fs::resize_file(storeFile(d.path), 60);
     },
     {}},
    {"corrupt pages", [](const TempDir& d) { writeSoundStore(d.path); corruptMiddle(storeFile(d.path)); }, {}},
    {"a schema naming an unknown function",
     [](const TempDir& d) {
         writeSoundStore(d.path);
         sqlite3* db = nullptr;
         sqlite3_open(storeFile(d.path).c_str(), &db);
         // With writable_schema on, the stored text of the schema can be edited like any row, and
         // the pages themselves stay well formed.
         sqlite3_exec(db, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = replace(sql, 'WITHOUT ROWID', "
                          "'') || ', CHECK (nosuch(value))' WHERE name = 'prefs'",
                      nullptr, nullptr, nullptr);
         // This sets the whole statement anew, so what the file ends up with does not depend on
         // the edit before it.
         sqlite3_exec(db, "UPDATE sqlite_master SET sql = 'CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type "
                          "INTEGER NOT NULL, value, CHECK (nosuch(value))) WITHOUT ROWID' WHERE name = 'prefs'",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     {}},
    {"a header byte that forbids writing",
     [](const TempDir& d) {
         writeSoundStore(d.path);
         std::string bytes = readFile(storeFile(d.path));
         bytes[18] = '\x03'; // the file format's write version: unknown, so SQLite opens it read-only
         writeFile(storeFile(d.path), bytes);
     },
     {}},
    {"another program's database",
     [](const TempDir& d) {
         // This file is sound SQLite but has no prefs table. It must be moved aside like a damaged
         // one, not have a table added to it.
         sqlite3* db = nullptr;
         sqlite3_open(storeFile(d.path).c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     {}},
};

// The moved-aside store files (not their journal companions), oldest name first.
std::vector<std::string> movedAside(const TempDir& d) {
    std::vector<std::string> found;
    const std::string prefix = std::string(PrefsStore::kFileName) + ".damaged-";
    for (auto& e : fs::directory_iterator(d.path)) {
        std::string name = e.path().filename().string();
        // Companions share the prefix; counting them would make one moved store look like several.
        if (name.starts_with(prefix) && !name.ends_with("-wal") && !name.ends_with("-shm") && !name.ends_with("-journal"))
            found.push_back(e.path().string());
    }
    // A directory iterator gives no fixed order, so the names are sorted.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(PrefsDurability, AProcessKilledRightAfterAFlushKeepsWhatItFlushed) {
    TempDir dir;
    for (int round = 1; round <= 3; ++round) {
        KilledChild child = runKilled([&](const std::function<void(bool)>& report) {
            PrefsStore store(dir.path);   // recovers the log the previous killed child left
            store.setInt("GoldAmount", 1000 + round);
            store.setFloat("maxHeigthRecord", 20.5f * float(round));
            store.setString("round" + std::to_string(round), "done");
            // Leaving before the report makes the parent stop at its check of child.reported.
            if (!store.flush()) return;
            // Set after the flush and before the kill, this value must be lost: it marks the line
            // between what was flushed and what was not.
            store.setInt("unflushed", round);
            report(true);
            waitForKill(); // with the store still open
        });
        ASSERT_TRUE(child.reported) << "the child failed before it was ready";
        ASSERT_TRUE(child.killed);
        LogCapture log;
        PrefsStore reopened(dir.path);
        EXPECT_EQ(reopened.getInt("GoldAmount", 0), 1000 + round);
        EXPECT_EQ(reopened.getFloat("maxHeigthRecord", 0), 20.5f * float(round));
        // The rounds share one folder, so round 3 must still find round1 and round2, written by
        // children killed earlier.
        for (int r = 1; r <= round; ++r) EXPECT_EQ(reopened.getString("round" + std::to_string(r), ""), "done");
        EXPECT_FALSE(reopened.hasKey("unflushed"));
        EXPECT_EQ(log.count("prefs store"), 0) << "a killed process leaves no damage";
    }
}

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, StartsEmptyMovesTheFileAsideIntactAndSaysSoOnce) {
    TempDir dir;
    GetParam().make(dir);
    // The bytes are read before the store opens, since opening moves the file and puts a new one
    // under the same name.
    const std::string original = readFile(storeFile(dir.path));
    std::map<std::string, std::string> companions;
    for (auto& c : GetParam().companions) companions[c] = readFile(storeFile(dir.path) + c);

    LogCapture log;
    {
        // The inner block closes the store before its files are looked at.
        PrefsStore store(dir.path);
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.keys().empty());
        store.setInt("GoldAmount", 5);
        ASSERT_TRUE(store.flush());
    }
    ASSERT_EQ(log.lines().size(), 1u);
    auto moved = movedAside(dir);
    ASSERT_EQ(moved.size(), 1u);
    const std::string dest = moved.front();
    EXPECT_EQ(readFile(dest), original);
    // The shared-memory index is rebuilt from the log by whoever opens it; only its presence counts.
    for (auto& [suffix, bytes] : companions) {
        EXPECT_TRUE(fs::exists(dest + suffix)) << suffix;
        if (suffix != "-shm") {
            EXPECT_EQ(readFile(dest + suffix), bytes) << suffix;
        }
    }
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << log.lines()[0];
    // The moved file's name begins with the store's own name, so without the space a line giving
    // just the new path would pass.
    EXPECT_NE(log.lines()[0].find(storeFile(dir.path) + " "), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(dest), std::string::npos) << log.lines()[0];

    log.clear();
    // A silent second start shows that the replacement store is sound and is not moved aside in
    // turn.
    PrefsStore reopened(dir.path);
    EXPECT_EQ(reopened.getInt("GoldAmount", 0), 5);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStore, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string name;
    // GoogleTest allows just letters, digits and underscores here and wants unique names: "garbage
    // bytes" becomes garbage_bytes, so two names must differ in more than punctuation. The cast is
    // needed because isalnum is undefined for negative values.
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(PrefsRecovery, DamageThatOnlyAWriteFindsMovesTheFileAsideAndKeepsEveryValue) {
    TempDir dir;
    writeSoundStore(dir.path);
    LogCapture log;
    {
        PrefsStore store(dir.path);
        ASSERT_EQ(store.getString("key7", ""), std::string(100, 'h'));
        // The file is damaged under the running game (another program, the disk): pages it
        // read at start are junk now, and a change by another connection makes it read them again.
        std::string bytes = readFile(storeFile(dir.path));
        // The first 4096 bytes stay whole. They hold the header with user_version, so the other
        // connection can still open the file and change that number.
        for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(0x5A ^ i);
        writeFile(storeFile(dir.path), bytes);
        sqlite3* other = nullptr;
        sqlite3_open(storeFile(dir.path).c_str(), &other);
        sqlite3_exec(other, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        store.setInt("GoldAmount", 90);
        store.deleteKey("key8");
        // The flush succeeds although the old file is junk, because the values held in memory go
        // into a new one.
        EXPECT_TRUE(store.flush());
        EXPECT_TRUE(store.persistent());
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(storeFile(dir.path)), std::string::npos) << log.lines()[0];
    EXPECT_EQ(movedAside(dir).size(), 1u);
    log.clear();
    PrefsStore again(dir.path);
    EXPECT_EQ(again.getInt("GoldAmount", 0), 90);
    // key7 was not changed in that session, so finding it shows that the whole set was written
    // again, not just the changes.
    EXPECT_EQ(again.getString("key7", ""), std::string(100, 'h'));
    EXPECT_FALSE(again.hasKey("key8"));
    // 200 keys, less key8, plus GoldAmount.
    EXPECT_EQ(again.keys().size(), 200u);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsRecovery, RepeatedDamageInOneSecondOverwritesNothingAndKeepsTheThreeNewest) {
    TempDir dir;
    // Each round overwrites the store left by the round before with junk of its own digit, and
    // gives it a one-byte log of the same digit, so a moved file and its log can be matched later.
    for (char fill : {'1', '2', '3', '4', '5'}) {
        writeFile(storeFile(dir.path), std::string(3000, fill));
        writeFile(storeFile(dir.path) + "-wal", std::string(1, fill));
        PrefsStore store(dir.path);
        EXPECT_TRUE(store.keys().empty());
    }
    std::set<std::string> contents;
    for (const auto& moved : movedAside(dir)) {
        contents.insert(readFile(moved));
        EXPECT_EQ(readFile(moved + "-wal"), readFile(moved).substr(0, 1)) << "each log beside its own file";
    }
    // Five files were damaged and the two oldest are gone. Had a later file taken an earlier one's
    // name, one of these three contents would be missing.
    EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, '3'), std::string(3000, '4'), std::string(3000, '5')}));
}

TEST(PrefsRecovery, AnEmptyFileIsANewStoreWithOneLine) {
    TempDir dir;
    writeFile(storeFile(dir.path), "");
    LogCapture log;
    PrefsStore store(dir.path);
    store.setInt("a", 1);
    EXPECT_TRUE(store.flush());
    // An empty file holds nothing worth keeping, so it is used as it is, but the line still tells
    // that a store was there without content.
    EXPECT_TRUE(movedAside(dir).empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(storeFile(dir.path)), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("empty"), std::string::npos) << log.lines()[0];
}

namespace {

// Runs `check` in a child process as another user than the one who wrote the store, with the
// modes given (as root, which no permission stops, the child becomes "nobody"). `check` returns
// what went wrong, or nothing.
std::string asAnotherUser(const TempDir& dir, mode_t fileMode, mode_t dirMode,
                          const std::function<std::string()>& check) {
    // Without root the owner runs the check, so it gets the rights the modes give others.
    bool root = geteuid() == 0;
    // The owner is judged by the owner bits, so the bits for others are shifted there: 0755 gives
    // 0500 (read and enter, no writing), and a file mode of 0600 gives 0, no access.
    chmod(dir.path.c_str(), root ? dirMode : (dirMode & 07) << 6);
    chmod(storeFile(dir.path).c_str(), root ? fileMode : (fileMode & 07) << 6);
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        // The group goes first: once the user is no longer root, changing the group is refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // The child works on a copy of the memory, so a failed EXPECT in it would not reach the
        // parent's results. That is why check returns text, which goes back through the pipe.
        std::string failure = check();
        if (!failure.empty() && write(out[1], failure.data(), failure.size()) < 0) _exit(3);
        // The child must end here; returning would run the rest of the test a second time in it.
        _exit(0);
    }
    // The parent has to close its own writing end, or the read below would wait forever for the
    // end of the data.
    close(out[1]);
    std::string failure;
    char buffer[512];
    // The pipe is emptied before waitpid, because a child with more to say than the pipe holds
    // would block while the parent waited for it.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The owner's rights come back so that the calling test can read the store again.
    chmod(dir.path.c_str(), 0700);
    chmod(storeFile(dir.path).c_str(), 0600);
    // Callers take an empty string as success, so a child that crashed or left with code 2 or 3
    // must add some text.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failure += " (child status " + std::to_string(status) + ")";
    return failure;
}

// Returns an empty string when all is well, and text rather than a failed EXPECT otherwise, since
// it is called inside the child.
std::string oneLineNaming(const LogCapture& log, const std::string& path, const std::string& word) {
    if (log.lines().size() != 1) return std::to_string(log.lines().size()) + " lines instead of one";
    const std::string& line = log.lines()[0];
    if (line.find(path) == std::string::npos || line.find(word) == std::string::npos)
        return "the line does not name " + path + " and say '" + word + "': " + line;
    return {};
}

} // namespace

TEST(PrefsRecovery, AStoreThePlayerCannotReadStaysWhereItIsAndIsFoundOnceReadable) {
    TempDir dir;
    {
        PrefsStore store(dir.path);
        store.setInt("GoldAmount", 740);
        ASSERT_TRUE(store.flush());
    }
    const std::string original = readFile(storeFile(dir.path));
    // Moving a file needs write permission on the folder, not on the file, so in this folder the
    // child could move the store away; the test shows that it does not.
    std::string failure = asAnotherUser(dir, 0600, 0777, [&] {
        LogCapture log;
        PrefsStore store(dir.path);
        if (store.persistent()) return std::string("the unreadable store opened");
        store.setInt("GoldAmount", 5);
        if (store.getInt("GoldAmount", 0) != 5) return std::string("values are not kept in memory");
        return oneLineNaming(log, storeFile(dir.path), "Permission denied");
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(movedAside(dir).empty());
    EXPECT_EQ(readFile(storeFile(dir.path)), original);
    LogCapture log;
    PrefsStore fixed(dir.path);
    EXPECT_EQ(fixed.getInt("GoldAmount", 0), 740);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefsRecovery, AReadOnlyStoreIsReadSaysSoAndKeepsChangesInMemory) {
    // The two folders differ in whether SQLite may create its companion files beside the store;
    // the saved value must be readable either way.
    for (mode_t folder : {mode_t(0777), mode_t(0755)}) {
        SCOPED_TRACE(folder == 0777 ? "in a folder the player may write" : "in a read-only folder");
        TempDir dir;
        {
            PrefsStore store(dir.path);
            store.setInt("GoldAmount", 740);
            ASSERT_TRUE(store.flush());
        }
        const std::string original = readFile(storeFile(dir.path));
        std::string failure = asAnotherUser(dir, 0644, folder, [&] {
            LogCapture log;
            std::string why;
            {
                // The store is closed before the log is counted, so a line written at closing
                // would count too.
                PrefsStore store(dir.path);
                if (store.getInt("GoldAmount", 0) != 740) why = "the saved progress was not read";
                store.setInt("GoldAmount", 800);
                if (store.getInt("GoldAmount", 0) != 800) why = "a change is not kept in memory";
            }
            if (why.empty()) why = oneLineNaming(log, storeFile(dir.path), "read-only");
            return why;
        });
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(movedAside(dir).empty());
        EXPECT_EQ(readFile(storeFile(dir.path)), original);
    }
}

TEST(PrefsRecovery, AnUnusableFolderKeepsValuesInMemoryWithOneLine) {
    TempDir dir;
    writeFile(dir.path + "/file", "x");
    LogCapture log;
    // A path below a regular file cannot be created even by root, so this works whoever runs the
    // tests, unlike a folder closed by its permissions.
    PrefsStore store(dir.path + "/file/sub");   // a folder that cannot exist
    EXPECT_FALSE(store.persistent());
    store.setInt("a", 1);
    EXPECT_EQ(store.getInt("a", 0), 1);
    EXPECT_FALSE(store.flush());
    // The failed flush adds no second line to the one from opening.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(readFile(dir.path + "/file"), "x");
}
