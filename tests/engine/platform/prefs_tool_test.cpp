// The store tool: each verb against a real data folder, its output format, and bad usage that
// is refused before the store is touched.
#include "engine/platform/prefs_store.hpp"
#include "engine/platform/store_tool.hpp"
#include "support/store_read.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace sd;
namespace fs = std::filesystem;

namespace {

class StoreToolTest : public ::testing::Test {
protected:
    TempDir folder;
    // Bound to a member of folder, so folder has to stay declared before it: members are
    // initialised in the order they are declared.
    const std::string& dir = folder.path;
    std::ostringstream out, err;

    // Both streams are emptied first, so out and err hold the text of the latest call only; the
    // return value is the tool's exit code.
    int run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return runStoreTool(args, dir, "game", out, err);
    }
};

} // namespace

TEST_F(StoreToolTest, SetThenDumpListsEveryKeySortedWithItsType) {
    EXPECT_EQ(run({"set", "maxHeigthRecord", "float", "87.25"}), 0);
    EXPECT_EQ(run({"set", "GoldAmount", "int", "-15"}), 0);
    EXPECT_EQ(run({"set", "LANG", "string", "pt-BR two words"}), 0);
    EXPECT_EQ(run({"set", "third", "float", "0.33333334"}), 0);
    EXPECT_EQ(run({"dump"}), 0);
    // The keys were set in another order, with maxHeigthRecord first, so the sorting comes from
    // the tool and not from the order of the writes.
    EXPECT_EQ(out.str(),
              "GoldAmount\tint\t-15\n"
              "LANG\tstring\tpt-BR two words\n"
              "maxHeigthRecord\tfloat\t87.25\n"
              "third\tfloat\t0.33333334\n");
    EXPECT_EQ(err.str(), "");

    PrefsStore store(dir);
    EXPECT_EQ(store.getInt("GoldAmount", 0), -15);
    EXPECT_EQ(store.getFloat("third", 0), 0.33333334f);
}

TEST_F(StoreToolTest, GetPrintsOneLineAndEscapesAwkwardCharacters) {
    {
        PrefsStore store(dir);
        store.setString("note\tkey", "line one\nline two\\end");
        store.flush();
    }
    EXPECT_EQ(run({"get", "note\tkey"}), 0);
    // The tab inside the key comes out as a backslash and a t, while the tabs between the fields
    // stay real ones, so the line still splits into three fields.
    EXPECT_EQ(out.str(), "note\\tkey\tstring\tline one\\nline two\\\\end\n");
    // Keys are case-sensitive here too. A key that is not found gives 1 and a message on err,
    // apart from the 2 that bad usage gives.
    EXPECT_EQ(run({"get", "NOTE\tKEY"}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("no key"), std::string::npos);
}

TEST_F(StoreToolTest, SetReplacesTheTypeAndDeleteRemovesTheKey) {
    // A leading "store" is accepted and changes nothing: the verb after it works as in the calls
    // without it.
    ASSERT_EQ(run({"store", "set", "UPGRADE_LEVEL_1", "int", "2"}), 0);
    ASSERT_EQ(run({"set", "UPGRADE_LEVEL_1", "string", "2"}), 0);
    EXPECT_EQ(run({"get", "UPGRADE_LEVEL_1"}), 0);
    EXPECT_EQ(out.str(), "UPGRADE_LEVEL_1\tstring\t2\n");

    EXPECT_EQ(run({"delete", "UPGRADE_LEVEL_1"}), 0);
    EXPECT_FALSE(PrefsStore(dir).hasKey("UPGRADE_LEVEL_1"));
    EXPECT_EQ(run({"delete", "UPGRADE_LEVEL_1"}), 1);
    // Dumping a store without keys is a success that prints nothing.
    EXPECT_EQ(run({"dump"}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(StoreToolTest, BadUsageExitsWithTwoAndTheUsageWithoutTouchingTheStore) {
    // Numbers must be used up whole and fit their type: "12x" has a rest, 2147483648 is one more
    // than an int32_t holds, and 1e60 is beyond the largest float, about 3.4e38.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"list"},
        {"dump", "extra"},
        {"get"},
        {"delete"},
        {"set", "k", "int"},
        {"set", "k", "bool", "1"},
        {"set", "k", "int", "12x"},
        {"set", "k", "int", ""},
        {"set", "k", "int", "2147483648"},
        {"set", "k", "int", "1.5"},
        {"set", "k", "float", "fast"},
        {"set", "k", "float", "nan"},
        {"set", "k", "float", "inf"},
        {"set", "k", "float", "1e60"},
    };
    for (auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_EQ(run(args), 2);
        EXPECT_NE(err.str().find(storeToolUsage("game")), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
    // None of the refused calls may even have created the file, which is why no store is opened in
    // this test.
    EXPECT_FALSE(fs::exists(storeFile(dir)));
}

TEST_F(StoreToolTest, HelpPrintsTheUsageButAValueNamedHelpIsStored) {
    EXPECT_EQ(run({"help"}), 0);
    EXPECT_EQ(out.str(), storeToolUsage("game"));
    // Only the verb position makes "help" a request for the usage; as the last argument of set it
    // is plain text.
    EXPECT_EQ(run({"set", "k", "string", "help"}), 0);
    EXPECT_EQ(PrefsStore(dir).getString("k", ""), "help");
}
