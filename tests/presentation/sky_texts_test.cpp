// The texts in the sky: LocaliseBGText fills its 28 texts once, in table order, from the
// localisation service; the game level stands them along the climb, over the camera sideways,
// and shows the gold earned in flight as "+N" texts that rise and fade.
#include "presentation/fade_text.hpp"
#include "presentation/localise_bg_text.hpp"
#include "services/localisation/language_service.hpp"
#include "services/varosh.hpp"
#include "support/play_harness.hpp"
#include "support/scene_fixture.hpp"
#include "support/temp_dir.hpp"

#include "gameplay/player.hpp"
#include "engine/core/core.hpp"
#include "engine/render/render.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Checks the sky texts at three levels: the component alone, the language files and the running
// level. SkyWording builds a LocaliseBGText by hand and feeds it from a service the test controls,
// so a single frame shows what is asked and what is written. SkyLevel starts the game in a
// PlayHarness and looks at heights, the camera and the gold popups. The row number ties the parts
// together: this list, LocaliseBGText::kTable and the fixture's meshes share one order, so a
// change to the table has to be made here too.
const std::vector<std::string> kKeysInOrder{
    "GameplayText.Background1a",  "GameplayText.Background1b",  "GameplayText.Background2a",
    "GameplayText.Background2b",  "GameplayText.Background3a",  "GameplayText.Background3b",
    "GameplayText.Background4a",  "GameplayText.Background4b",  "GameplayText.Background5",
    "GameplayText.Background6",   "GameplayText.Background7",   "GameplayText.Background8",
    "GameplayText.Background9",   "GameplayText.Background10",  "GameplayText.Background11",
    "GameplayText.Background12",  "GameplayText.Background13",  "GameplayText.Background14a",
    "GameplayText.Background14b", "GameplayText.Background15a", "GameplayText.Background15b",
    "GameplayText.Background16a", "GameplayText.Background16b", "GameplayText.Background17",
    "GameplayText.Background18",  "GameplayText.Background19",  "GameplayText.Background20",
    "vq_email"};

// Keeps a record of the keys in the order they are asked and answers with the key plus a suffix,
// so each text shows which key it came from. Changing the suffix later would make a second filling
// visible.
struct ScriptedTexts : LocalisationService {
    std::vector<std::string> asked;
    std::string suffix = "!";
    std::string getLocalisedString(const std::string& key) override {
        asked.push_back(key);
        return key + suffix;
    }
};

// The order in a test is install, build, then a frame: the texts are filled during that first
// frame, so service and references must be in place before it.
class SkyWording : public SceneFixture {
protected:
    // Keeps the service alive for the length of the test; TearDown resets Varosh before this
    // member goes.
    std::shared_ptr<LocalisationService> texts;
    LocaliseBGText* wording = nullptr;
    std::vector<sd::WorldText*> meshes; // in table order

    void SetUp() override { loadEmpty(); }
    // The installed service sits in the global Varosh and would otherwise carry over into the next
    // test.
    void TearDown() override { Varosh::reset(); }

    void install(std::shared_ptr<LocalisationService> service) {
        texts = std::move(service);
        Varosh::Localisation.install(texts);
    }
    // The component with every reference set, except the rows named.
    void build(const std::vector<size_t>& leaveEmpty = {}) {
        // "this->" is needed because the new reference already hides the method of the same name
        // inside its own initialiser.
        sd::Scene& scene = this->scene();
        wording = scene.createObject("Sky")->addComponent<LocaliseBGText>();
        for (size_t row = 0; row < LocaliseBGText::kTable.size(); ++row) {
            auto* mesh = scene.createObject("Text" + std::to_string(row))->addComponent<sd::WorldText>("unset");
            // Rows left empty get a mesh here as well, so meshes[row] always matches the table's
            // row, and "unset" shows that a mesh was not written.
            meshes.push_back(mesh);
            // Each table row holds a pointer to a member of LocaliseBGText, which lets the loop
            // set the references without naming them.
            if (std::find(leaveEmpty.begin(), leaveEmpty.end(), row) == leaveEmpty.end())
                wording->*LocaliseBGText::kTable[row].field = mesh;
        }
    }
};

TEST_F(SkyWording, FillsEveryTextOnceInTableOrderAndNeverAgain) {
    auto scripted = std::make_shared<ScriptedTexts>();
    install(scripted);
    build();
    engine.frame();
    // Comparing the whole list checks order and count at once: a key asked twice, left out or
    // moved fails.
    EXPECT_EQ(scripted->asked, kKeysInOrder);
    for (size_t row = 0; row < meshes.size(); ++row) EXPECT_EQ(meshes[row]->text(), kKeysInOrder[row] + "!");

    scripted->suffix = "?";
    engine.runFrames(30);
    EXPECT_EQ(scripted->asked.size(), kKeysInOrder.size()) << "the texts are not refreshed later";
    EXPECT_EQ(meshes[0]->text(), kKeysInOrder[0] + "!");
}

TEST_F(SkyWording, AnEmptyReferenceIsReportedAndTheOthersAreStillWorded) {
    install(std::make_shared<ScriptedTexts>());
    // Row 3 is "GameplayText.Background2b" and row 27, the last, is "vq_email": one gap in the
    // middle and one at the end.
    build({3, 27});
    sd::LogCapture log;
    engine.frame();
    EXPECT_EQ(log.count("GameplayText.Background2b"), 1);
    EXPECT_EQ(log.count("vq_email"), 1);
    EXPECT_EQ(meshes[3]->text(), "unset");
    // Row 4 comes right after the first gap, so its text proves that the filling went on past it.
    EXPECT_EQ(meshes[4]->text(), "GameplayText.Background3a!");
}

TEST_F(SkyWording, AKeyTheLanguageLacksShowsKeyNotFound) {
    namespace fs = std::filesystem;
    TempDir folder;
    const fs::path assets = folder.path;
    fs::create_directories(assets / "lang");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before LanguageService reads it. "Background1a" is a text, "Background1b" an object, and the
    // other keys are absent.
    std::ofstream(assets / "lang" / "en.json") << R"({"GameplayText": {"Background1a": "Hello sky", "Background1b": {}}})";
    ServiceContext ctx;
    ctx.assetsDir = assets.string();
    ctx.options.lang = "en";
    install(std::make_shared<LanguageService>(ctx));
    build();
    engine.frame();
    EXPECT_EQ(meshes[0]->text(), "Hello sky");
    EXPECT_EQ(meshes[1]->text(), "-KEY NOT FOUND-") << "a path that ends at an object is no text";
    EXPECT_EQ(meshes[2]->text(), "-KEY NOT FOUND-");
    // This key has no dot, so it covers a lookup at the top level of the file.
    EXPECT_EQ(meshes[27]->text(), "-KEY NOT FOUND-");
}

TEST(SkyLanguages, EveryLanguageFileWordsEverySkyText) {
    for (const char* lang : {"en", "de", "es", "fr", "pt-BR"}) {
        ServiceContext ctx;
        // The path starts from the source directory, so the shipped language files are read
        // whatever directory the test runs in.
        ctx.assetsDir = std::string(SPLASHDOWN_SOURCE_DIR) + "/assets";
        ctx.options.lang = lang;
        LanguageService service(ctx);
        // Confirms that the service really uses this language; otherwise the checks below could
        // pass on the texts of another one.
        ASSERT_EQ(service.language(), lang);
        for (const auto& key : kKeysInOrder)
            EXPECT_NE(service.getLocalisedString(key), LocalisationAccess::kKeyNotFound) << lang << " " << key;
    }
}

// ---- the game level ----

class SkyLevel : public ::testing::Test {
protected:
    PlayHarness h;
    Player* player = nullptr;
    void SetUp() override {
        h.step(2);
        player = h.component<Player>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use player
        // without checking it.
        ASSERT_NE(player, nullptr);
    }
    // Gives the level's meshes in table order. The list is empty if the level has no
    // LocaliseBGText, and an entry is null where a reference is not set.
    std::vector<sd::WorldText*> skyTexts() {
        auto* wording = h.component<LocaliseBGText>();
        std::vector<sd::WorldText*> out;
        if (!wording) return out;
        for (const auto& entry : LocaliseBGText::kTable) out.push_back((wording->*entry.field).get());
        return out;
    }
    // A faded popup that waits for reuse still exists but is inactive, so activeInHierarchy is
    // what separates popups on show from those in reserve.
    std::vector<FadeText*> livePopups() {
        std::vector<FadeText*> out;
        for (sd::Component* c : h.engine().scene()->orderedComponents())
            if (auto* f = dynamic_cast<FadeText*>(c); f && f->alive() && f->object().activeInHierarchy()) out.push_back(f);
        return out;
    }
};

TEST_F(SkyLevel, TheClimbPassesEveryTextInTableOrderAboveTheWater) {
    auto texts = skyTexts();
    ASSERT_EQ(texts.size(), 28u);
    // Starting from the water's height makes the first text clear the surface by the same
    // comparison that orders the rest; two texts at equal height fail.
    float below = player->waterHeigth;
    for (size_t row = 0; row < texts.size(); ++row) {
        ASSERT_NE(texts[row], nullptr) << row;
        EXPECT_FALSE(texts[row]->text().empty()) << row;
        EXPECT_NE(texts[row]->text(), LocalisationAccess::kKeyNotFound) << row;
        float y = texts[row]->transform().position().y;
        EXPECT_GT(y, below) << kKeysInOrder[row] << " stands above the one before it";
        below = y;
    }
}

TEST_F(SkyLevel, TheTextsStayOverTheCameraWhenTheCraftDriftsSideways) {
    sd::Camera* cam = sd::Camera::main();
    ASSERT_NE(cam, nullptr);
    player->rb->setPosition({37, -2});
    // The camera needs some frames to follow, so the test waits until it has passed x = 30 on its
    // way towards the craft at 37, for at most 180 steps.
    ASSERT_TRUE(h.stepUntil([cam] { return cam->transform().position().x > 30.0f; }, 180)) << "the camera follows";
    h.step();
    float camX = cam->transform().position().x;
    for (sd::WorldText* text : skyTexts())
        EXPECT_LT(std::abs(text->transform().position().x - camX), cam->visibleWidth() * 0.25f);
}

TEST_F(SkyLevel, GoldEarnedInFlightRisesAsAFadingText) {
    EXPECT_TRUE(livePopups().empty());
    // Gold is added straight to the total; the popup has to find the difference itself and show it
    // as "+10".
    player->goldCollected += 10;
    h.step();
    auto popups = livePopups();
    ASSERT_EQ(popups.size(), 1u);
    auto* text = popups[0]->getComponent<sd::WorldText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "+10");
    EXPECT_GT(popups[0]->transform().position().y, player->transform().position().y);

    // A text that starts fully opaque is gone at its 99th frame, so 100 further steps are enough.
    h.step(100);
    EXPECT_TRUE(livePopups().empty()) << "each popup removes itself";

    // The flag is set before the total changes, so the next step sees both together. In flight the
    // doubling would be a gain and bring up a popup.
    player->gameEnded = true;
    player->goldCollected *= 2;
    h.step();
    EXPECT_TRUE(livePopups().empty()) << "the end screen's sums are not flight gold";
}

TEST_F(SkyLevel, PopupsShownAtOnceAreTheLevelsCopiesUntilTheyRunOut) {
    sd::Scene& scene = *h.engine().scene();
    // Taken after SetUp's steps, so the reserve made with the level is already counted.
    size_t objects = scene.objectCount();
    for (int i = 1; i <= 12; ++i) {
        // A different amount in each step gives twelve separate popups, "+1" to "+12". The oldest
        // is about twelve frames old at the end, far from its removal.
        player->goldCollected += i;
        h.step();
    }
    auto popups = livePopups();
    ASSERT_EQ(popups.size(), 12u);
    EXPECT_EQ(scene.objectCount(), objects) << "a dozen at once come from the reserve";
    EXPECT_EQ(popups.back()->getComponent<sd::WorldText>()->text(), "+12");
    player->goldCollected += 5;
    h.step();
    EXPECT_EQ(livePopups().size(), 13u) << "one more than the reserve is made";
    // The thirteenth popup finds the reserve used up and costs one new object.
    EXPECT_EQ(scene.objectCount(), objects + 1);
    h.step(100);
    EXPECT_TRUE(livePopups().empty());
    // With the earlier popups faded, this one has to take an existing object, so the count stays
    // at one above the start.
    player->goldCollected += 7;
    h.step();
    ASSERT_EQ(livePopups().size(), 1u);
    EXPECT_EQ(livePopups()[0]->getComponent<sd::WorldText>()->text(), "+7");
    EXPECT_EQ(scene.objectCount(), objects + 1) << "faded popups are reused";
}

} // namespace
