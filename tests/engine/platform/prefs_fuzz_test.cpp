// The preferences store against damaged files: seeded byte flips, truncations, stray logs and
// header damage on a real store. Every one opens with at most one line, leaves a store the
// game can write, and a second start finds what was written without a word.
#include "engine/core/log.hpp"
#include "engine/platform/prefs_store.hpp"
#include "engine/platform/store_tool.hpp"
#include "support/fuzz_rounds.hpp"
#include "support/store_read.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <random>
#include <sstream>

using namespace sd;
namespace fs = std::filesystem;

namespace {

// A store as a few plays leave it: ints, floats and strings over several pages.
std::string soundStoreBytes() {
    TempDir f;
    {
        PrefsStore store(f.path);
        for (int i = 0; i < 60; ++i) {
            store.setInt("int" + std::to_string(i), i * 37);
            store.setFloat("float" + std::to_string(i), float(i) * 0.5f);
            store.setString("text" + std::to_string(i), std::string(size_t(40 + i), char('a' + i % 26)));
        }
        EXPECT_TRUE(store.flush());
    }
    return readFile(storeFile(f.path));
}

// One seeded damage of the sound file; also writes a stray log now and then.
std::string damage(const std::string& sound, std::mt19937& rng, const TempDir& f) {
    std::string bytes = sound;
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    switch (pick(5)) {
    case 0: // a few flipped bytes anywhere
        for (size_t n = 1 + pick(8); n > 0; --n) bytes[pick(bytes.size())] ^= char(1 + pick(255));
        break;
    case 1: // a flipped byte in the file header
        bytes[pick(100)] ^= char(1 + pick(255));
        break;
    case 2: // cut short
        bytes.resize(pick(bytes.size()));
        break;
    case 3: { // a run of junk over part of a page
        size_t at = pick(bytes.size()), n = std::min(bytes.size() - at, 1 + pick(600));
        for (size_t i = 0; i < n; ++i) bytes[at + i] = char(pick(256));
        break;
    }
    default: { // a stray log beside a sound file
        std::string log(32 + pick(5000), '\0');
        for (char& c : log) c = char(pick(256));
        if (pick(2)) log.replace(0, 4, "\x37\x7f\x06\x82"); // a log's magic number
        writeFile(storeFile(f.path) + "-wal", log);
        break;
    }
    }
    return bytes;
}

} // namespace

TEST(PrefsFuzz, EveryDamagedFileGivesAWritableStoreWithAtMostOneLine) {
    const std::string sound = soundStoreBytes();
    const int rounds = fuzz::rounds(120);
    std::mt19937 rng(fuzz::seed(20261224));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir f;
        writeFile(storeFile(f.path), damage(sound, rng, f));
        {
            LogCapture log;
            PrefsStore store(f.path);
            EXPECT_TRUE(store.persistent());
            store.setInt("written after the damage", round);
            EXPECT_TRUE(store.flush());
            EXPECT_LE(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines().back());
            for (const auto& line : log.lines()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        }
        LogCapture log;
        PrefsStore again(f.path);
        EXPECT_EQ(again.getInt("written after the damage", -1), round);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        std::ostringstream out, err;
        EXPECT_EQ(runStoreTool({"dump"}, f.path, "game", out, err), 0) << err.str();
    }
}
