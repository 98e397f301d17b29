// The command line: every option reaches its field, bad values are refused with a message.
#include "app/options.hpp"

#include <gtest/gtest.h>

// Passes all the options in one call, which also shows that switches without a value, such as
// --headless and --offline, don't swallow the argument after them.
TEST(Options, EveryOptionReachesItsField) {
    Options o;
    auto err = parseOptions({"--headless", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/x", "--scene", "1",
                             "--log-level", "debug", "--input", "in.txt", "--screenshot", "s.png", "--offline",
                             "--settings", "a.json", "--settings-url", "http://127.0.0.1:1/s", "--ads", "skip",
                             "--lang", "fr", "--analytics-out", "a.jsonl", "--autoplay", "--plays", "4",
                             "--control-scheme", "auto-spin"},
                            o);
    // parseOptions returns a message only on failure. The streamed text is evaluated only when the
    // assertion fails, so err holds a value whenever it is dereferenced.
    ASSERT_FALSE(err) << *err;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.scene, 1);
    EXPECT_EQ(o.logLevel, "debug");
    EXPECT_EQ(o.inputScript, "in.txt");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_TRUE(o.offline);
    EXPECT_EQ(o.settingsFile, "a.json");
    EXPECT_EQ(o.settingsUrl, "http://127.0.0.1:1/s");
    EXPECT_EQ(o.ads, "skip");
    EXPECT_EQ(o.lang, "fr");
    EXPECT_EQ(o.analyticsOut, "a.jsonl");
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.plays, 4);
    EXPECT_EQ(o.controlScheme, "auto-spin");
}

TEST(Options, BadArgumentsAreRefusedWithAMessage) {
    // Covers a missing value, text that is not a number, a negative count, trailing characters as
    // in "1x", unknown choices and options, a scene out of range, and an icon command with too few
    // or too many words.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "ten"}, {"--frames", "-3"}, {"--seed", "1x"}, {"--ads", "always"},
        {"--control-scheme", "tilt"}, {"--bogus"}, {"--scene", "99999"},
        {"icon"}, {"icon", "48"}, {"icon", "big", "i.png"}, {"icon", "4", "i.png"}, {"icon", "48", "i.png", "x"},
    };
    for (const auto& args : bad) {
        // Fresh for each case, so nothing left by one refused line can affect the next.
        Options o;
        EXPECT_TRUE(parseOptions(args, o).has_value()) << args[0];
    }
}

TEST(Options, StoreSubCommandKeepsItsWordsAndTheDataFolder) {
    Options o;
    ASSERT_FALSE(parseOptions({"store", "set", "PLAY_COUNT", "int", "3", "--data-dir", "/d"}, o));
    EXPECT_TRUE(o.storeCommand);
    // The store words keep their order, and the --data-dir pair after them is still read as an
    // option, not kept as a word.
    EXPECT_EQ(o.storeArgs, (std::vector<std::string>{"set", "PLAY_COUNT", "int", "3"}));
    EXPECT_EQ(o.dataDir, "/d");
}

TEST(Options, VersionAndIconSubCommand) {
    Options o;
    ASSERT_FALSE(parseOptions({"--version"}, o));
    EXPECT_TRUE(o.version);
    // A second object, so the icon fields are checked without the version flag set above.
    Options icon;
    ASSERT_FALSE(parseOptions({"icon", "192", "out/icon.png"}, icon));
    // 192 is accepted as a size, whereas the list of bad arguments has 4 refused.
    EXPECT_EQ(icon.iconSize, 192);
    EXPECT_EQ(icon.iconFile, "out/icon.png");
}
