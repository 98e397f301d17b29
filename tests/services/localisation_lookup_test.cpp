// Localised texts: path look-ups, the choice of language, bad files, and the shipped files.
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "services/localisation/language_service.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What a look-up answers when the path does not end at a text.
constexpr const char* kNotFound = "-KEY NOT FOUND-";

// Builds a small lang folder for each test and points the service context at it. Tests set the
// option or the system locales first and then construct a LanguageService, which picks its
// language from those files.
struct LocalisationTest : ::testing::Test {
    TempDir folder;
    const fs::path assets = folder.path;
    ServiceContext ctx;
    sd::TestPlatform platform;

    void SetUp() override {
        fs::create_directories(assets / "lang");
        ctx.assetsDir = assets.string();
        // Mixes the shapes a look-up can meet: a text inside one or two groups, a number, and a
        // text at the top level.
        write("en", R"({"Menu": {"Play": "Play", "Deep": {"Er": "Deeper"}}, "Count": 3, "vq_email": "mail us"})");
        write("fr", R"({"Menu": {"Play": "Jouer"}})");
        write("pt-BR", R"({"Menu": {"Play": "Jogar"}})");
    }
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // next service reads it. An existing file of the same code is replaced.
    void write(const std::string& code, const std::string& text) { std::ofstream(assets / "lang" / (code + ".json")) << text; }
};

// Every leaf path of a language file, with its text.
void leaves(const json& node, const std::string& prefix, std::map<std::string, std::string>& out) {
    for (auto& [key, value] : node.items()) {
        // A top-level key gets no leading dot, so {"Menu": {"Play": ...}} comes out as
        // "Menu.Play".
        std::string path = prefix.empty() ? key : prefix + "." + key;
        if (value.is_object()) leaves(value, path, out);
        else out[path] = value.is_string() ? value.get<std::string>() : "<not text>";
    }
}

// Flattens a file from the source tree into path and text pairs. A missing or broken file makes
// the parse throw, which fails the calling test.
std::map<std::string, std::string> shippedTexts(const std::string& code) {
    std::ifstream in(fs::path(SPLASHDOWN_SOURCE_DIR) / "assets" / "lang" / (code + ".json"));
    std::map<std::string, std::string> out;
    leaves(json::parse(in), "", out);
    return out;
}

} // namespace

TEST_F(LocalisationTest, PathsResolveOnlyWhenTheyEndAtAText) {
    LanguageService service(ctx);
    // The failing paths each stop somewhere else: "Menu" at a group, "Count" at a number,
    // "Menu.Play.More" tries to go on below a text, and "Menu." and ".Menu.Play" contain an empty
    // step.
    const std::pair<const char*, const char*> cases[] = {
        {"Menu.Play", "Play"},      {"Menu.Deep.Er", "Deeper"}, {"vq_email", "mail us"},
        {"Menu", kNotFound},        {"Menu.Deep", kNotFound},   {"Count", kNotFound},
        {"Menu.Missing", kNotFound}, {"Menu.Play.More", kNotFound}, {"", kNotFound},
        {"Menu.", kNotFound},       {".Menu.Play", kNotFound},
    };
    for (auto [key, expected] : cases) EXPECT_EQ(service.getLocalisedString(key), expected) << key;
}

TEST_F(LocalisationTest, LanguageComesFromTheOptionOrTheSystemWithEnglishLast) {
    struct Case {
        std::string option;
        std::vector<std::string> system;
        const char* language;
    };
    // A bare "pt" finds pt-BR, "fr_CA" falls back to fr, and "FR" shows that case does not matter.
    // With the system list de, pt_PT there is no de file here, so the second entry decides and
    // gives pt-BR.
    const Case cases[] = {
        {"pt-BR", {"de"}, "pt-BR"}, {"pt", {}, "pt-BR"},     {"fr_CA", {}, "fr"},    {"FR", {}, "fr"},
        {"", {"fr_CA.UTF-8"}, "fr"}, {"", {"de", "pt_PT"}, "pt-BR"}, {"", {"de"}, "en"}, {"", {"C"}, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + " / " + (c.system.empty() ? "" : c.system[0]));
        ctx.options.lang = c.option;
        platform.locales.set(c.system);
        // Built anew for each case, after the option and the locales are set, so no earlier choice
        // carries over.
        LanguageService service(ctx);
        EXPECT_EQ(service.language(), c.language);
    }
    ctx.options.lang = "";
    platform.locales.set({"pt-BR"});
    // Checks that the chosen language also supplies the texts: "Jogar" stands only in the pt-BR
    // file.
    EXPECT_EQ(LanguageService(ctx).getLocalisedString("Menu.Play"), "Jogar");
}

TEST_F(LocalisationTest, MissingOrMalformedFilesFallBackToEnglishWithALine) {
    // The last closing brace is missing, so this does not parse. The "es" file below does parse
    // but holds a list, and both must give the same log line.
    write("de", R"({"Menu": {"Play": "Spielen"})"); // cut short
    write("es", R"(["not", "an", "object"])");
    const std::pair<const char*, const char*> cases[] = {{"de", "not a JSON object"}, {"es", "not a JSON object"},
                                                        {"it", "no language file for --lang it"}};
    for (auto [code, line] : cases) {
        SCOPED_TRACE(code);
        sd::LogCapture log;
        ctx.options.lang = code;
        LanguageService service(ctx);
        EXPECT_EQ(service.language(), "en");
        EXPECT_EQ(service.getLocalisedString("Menu.Play"), "Play");
        EXPECT_EQ(log.count(line), 1);
    }
    // Takes the last resort away. The de file is still the broken one, and the fr and pt-BR files
    // left in the folder must not be used in its place.
    fs::remove(assets / "lang" / "en.json");
    sd::LogCapture log;
    ctx.options.lang = "de";
    LanguageService nothing(ctx);
    EXPECT_EQ(nothing.getLocalisedString("Menu.Play"), kNotFound);
    EXPECT_EQ(log.count("no usable language file"), 1);
}

TEST(ShippedLanguageFiles, EnglishHoldsEveryKeyTheGameAsksFor) {
    auto en = shippedTexts("en");
    // Texts shown as they stand, which must not contain {0}. Those that take a value are collected
    // in withNumberOrName and must contain it.
    std::vector<std::string> keys = {"GameplayText.Altitude", "GameplayText.HighestAltitude", "FlavourText.PerfectDive",
                                     "FlavourText.Backflip", "FlavourText.Drone", "ResultsScreen.Best",
                                     "UnlockScreen.Unlocked", "Feedback.EmailRecipient", "Generic.GameName", "vq_email"};
    for (const char* stage : {"1a", "1b", "2a", "2b", "3a", "3b", "4a", "4b", "5", "6", "7", "8", "9", "10", "11", "12",
                              "13", "14a", "14b", "15a", "15b", "16a", "16b", "17", "18", "19", "20"})
        keys.push_back(std::string("GameplayText.Background") + stage);
    // The screens' own texts.
    for (const char* ui : {"TimesUp", "Crashed", "CrashHint", "NewBest", "Collect", "CollectButton", "NoInternetTitle",
                           "NoInternetBody", "Ok", "Oops", "LastDive", "HoldToTurn", "Speed", "Time", "Earnings", "Challenge",
                           "ChallengeComplete", "Claim", "Select", "InUse", "Skins", "NewSkin", "UseIt", "Later",
                           "WelcomeBack", "Settings", "Sound", "Vibrations", "MoreGames", "PrivacyPolicy", "SendFeedback",
                           "VideoUnavailable", "Highest", "AdTag", "Sponsored", "RewardedVideo", "Advertisement", "AdPitch",
                           "AdHint", "AdPlayNow", "RatingTitle", "RatingBody", "RatingRate", "RatingLater"})
        keys.push_back(std::string("UI.") + ui);
    for (int i = 0; i < 8; ++i) keys.push_back("UI.Skin" + std::to_string(i));
    std::vector<std::string> withNumberOrName = {"UnlockScreen.FinishGames", "Feedback.EmailSubject", "Feedback.EmailBody"};
    for (const char* ui : {"AwayFor", "HoursMinutes", "Minutes", "AdSeconds"}) withNumberOrName.push_back(std::string("UI.") + ui);
    for (int i = 1; i <= 9; ++i) withNumberOrName.push_back("ResultsScreen.Challenge" + std::to_string(i));
    for (auto& key : keys) {
        // Has to stop the test on a missing key: en[key] would otherwise insert an empty text and
        // change the size compared at the end.
        ASSERT_TRUE(en.count(key)) << key;
        EXPECT_FALSE(en[key].empty()) << key;
        EXPECT_EQ(en[key].find("{0}"), std::string::npos) << key;
    }
    for (auto& key : withNumberOrName) {
        ASSERT_TRUE(en.count(key)) << key;
        EXPECT_NE(en[key].find("{0}"), std::string::npos) << key;
    }
    // All listed keys were found above, so equal sizes mean the file holds nothing else. The lists
    // come to 89 + 16 = 105 keys; a new text must be added to one of them, and a key listed twice
    // would upset the sum.
    EXPECT_EQ(en.size(), keys.size() + withNumberOrName.size()) << "no stray keys";
}

TEST(ShippedLanguageFiles, EveryLanguageHasEveryEnglishKeyWithTheSamePlaceholders) {
    auto en = shippedTexts("en");
    auto codes = LanguageService::availableLanguages((fs::path(SPLASHDOWN_SOURCE_DIR) / "assets" / "lang").string());
    // The full list in sorted order, so adding or removing a language file means changing this
    // line.
    EXPECT_EQ(codes, (std::vector<std::string>{"de", "en", "es", "fr", "pt-BR"}));
    for (auto& code : codes) {
        auto texts = shippedTexts(code);
        // Equal size together with the presence of each English key, checked below, means both
        // files have exactly the same keys.
        EXPECT_EQ(texts.size(), en.size()) << code;
        for (auto& [key, english] : en) {
            ASSERT_TRUE(texts.count(key)) << code << ": " << key;
            EXPECT_FALSE(texts[key].empty()) << code << ": " << key;
            // Compares whether {0} occurs at all, not how often or where, so a translation may
            // move it within the sentence.
            EXPECT_EQ(texts[key].find("{0}") != std::string::npos, english.find("{0}") != std::string::npos) << code << ": " << key;
        }
        // The mail link escapes nothing but spaces and line feeds.
        for (const char* key : {"Feedback.EmailSubject", "Feedback.EmailBody", "Generic.GameName"})
            EXPECT_EQ(texts[key].find_first_of("&?#%"), std::string::npos) << code << ": " << key;
    }
}
