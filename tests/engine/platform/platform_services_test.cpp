// The platform registry and its recording services: what tests install is what the game reaches,
// and the previous services come back afterwards.
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

#include <gtest/gtest.h>

using namespace sd;

TEST(PlatformRegistry, TestPlatformIsWhatTheAccessorsReachAndIsUndoneAfter) {
    Haptics* before = &Platform::haptics();
    WallClock* clockBefore = &Platform::clock();
    {
        // The inner block ends this object's life before the last two checks. Addresses are
        // compared rather than values, so an equal but different service would not pass.
        TestPlatform test;
        EXPECT_EQ(&Platform::haptics(), &test.haptics);
        EXPECT_EQ(&Platform::urlOpener(), &test.urls);
        EXPECT_EQ(&Platform::reachability(), &test.reachability);
        EXPECT_EQ(&Platform::clock(), &test.clock);
        EXPECT_EQ(&Platform::locales(), &test.locales);
    }
    EXPECT_EQ(&Platform::haptics(), before);
    EXPECT_EQ(&Platform::clock(), clockBefore);
}

TEST(PlatformRegistry, InstallingNothingKeepsTheCurrentService) {
    TestPlatform test;
    // Null neither replaces the clock nor hands the current one back: the result is null and the
    // accessor still reaches the double.
    EXPECT_EQ(Platform::setClock(nullptr), nullptr);
    EXPECT_EQ(&Platform::clock(), &test.clock);
}

TEST(PlatformHaptics, RecordingKeepsEveryKindInOrder) {
    TestPlatform test;
    // HeavyImpact comes twice in a row to show that a repeat is kept as an entry of its own.
    const HapticKind kinds[] = {HapticKind::Selection, HapticKind::Success, HapticKind::Failure,
                                HapticKind::LightImpact, HapticKind::HeavyImpact, HapticKind::HeavyImpact};
    for (HapticKind k : kinds) Platform::haptics().play(k);
    EXPECT_EQ(test.haptics.played(), std::vector<HapticKind>(std::begin(kinds), std::end(kinds)));
    EXPECT_EQ(test.haptics.count(HapticKind::HeavyImpact), 2);
    EXPECT_EQ(test.haptics.count(HapticKind::Selection), 1);
    EXPECT_EQ(test.haptics.total(), 6);
    test.haptics.clear();
    EXPECT_EQ(test.haptics.total(), 0);
}

TEST(PlatformHaptics, LongRunsKeepExactCountsWithBoundedHistory) {
    RecordingHaptics h;
    // Counts are kept apart from the list of played kinds: 50 plays past the limit still count,
    // while the list stops at kHistory entries.
    for (size_t i = 0; i < RecordingHaptics::kHistory + 50; ++i) h.play(HapticKind::HeavyImpact);
    EXPECT_EQ(h.count(HapticKind::HeavyImpact), int(RecordingHaptics::kHistory + 50));
    EXPECT_EQ(h.played().size(), RecordingHaptics::kHistory);
}

TEST(PlatformUrl, RecordingOpenerKeepsTheAddressesExactly) {
    TestPlatform test;
    // The raw spaces and the ready-made escapes must both come back unchanged: recording does not
    // apply the escaping that safeUrl does.
    const std::string mail = "mailto:help@example.org?subject=Hi%20there&body=%0D%0Aid 7 & more";
    EXPECT_TRUE(Platform::urlOpener().open("https://example.org/privacy"));
    EXPECT_TRUE(Platform::urlOpener().open(mail));
    EXPECT_EQ(test.urls.opened(), (std::vector<std::string>{"https://example.org/privacy", mail}));
}

TEST(PlatformUrl, OnlyWebAndMailAddressesGoToTheSystemAndNothingIsSmuggled) {
    // An empty out means the address is refused. Raw blanks and control characters are escaped (a
    // space gives %20, a tab %09), so text after them stays part of the one address, while escapes
    // already there are not escaped twice. Schemes match in either case, but need something after
    // them, and web addresses need the two slashes.
    const struct { const char* in; const char* out; } cases[] = {
        {"https://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
        {"HTTP://example.org", "HTTP://example.org"},
        {"mailto:a@b.c?subject=x&body=%0D%0Ay", "mailto:a@b.c?subject=x&body=%0D%0Ay"},
        {"mailto:a@b.c?body=two words\nline", "mailto:a@b.c?body=two%20words%0Aline"},
        {"https://x.org/\t--new-window", "https://x.org/%09--new-window"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"--help", ""},
        {"-https://example.org", ""},
        {"https:example.org", ""},
        {"https://", ""},
        {"mailto:", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(safeUrl(c.in), c.out) << c.in;
}

TEST(PlatformUrl, SystemOpenerRefusesOtherSchemesWithALine) {
    LogCapture log;
    SystemUrlOpener opener;
    // The caller learns of the refusal from the false result, and the log quotes the address once.
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_EQ(log.count("refused to open \"file:///etc/passwd\""), 1);
}

TEST(PlatformReachability, OfflineRunHasNoInternetAndTheDoubleIsSettable) {
    TestPlatform test;
    EXPECT_TRUE(Platform::reachability().internetReachable());
    // The double is changed through the test object and read through the registry, which works
    // because both reach the same object.
    test.reachability.setReachable(false);
    EXPECT_FALSE(Platform::reachability().internetReachable());

    // This replaces the doubles while the test object is still alive, so from here on its
    // reachability setting no longer matters and the offline flag decides.
    Platform::installSystem({.headless = true, .offline = true});
    EXPECT_FALSE(Platform::reachability().internetReachable());
    Platform::installSystem({.headless = true, .offline = false});
    EXPECT_TRUE(Platform::reachability().internetReachable());
}

TEST(PlatformRegistry, HeadlessSystemSetOnlyLogsUrlsAndRecordsHaptics) {
    TestPlatform test; // puts the previous set back afterwards
    Platform::installSystem({.headless = true, .offline = false});
    LogCapture log;
    // Opening reports success although the address is just logged, so game code takes the same
    // path in a headless run as after a real opening.
    EXPECT_TRUE(Platform::urlOpener().open("https://example.org"));
    EXPECT_EQ(log.count("would open https://example.org"), 1);
    Platform::haptics().play(HapticKind::Success);
    auto* recorded = dynamic_cast<RecordingHaptics*>(&Platform::haptics());
    // The cast gives null if the headless set holds another kind of haptics, so the test must stop
    // here before the pointer is used.
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->count(HapticKind::Success), 1);
}
