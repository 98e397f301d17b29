// The pointer script: its text format, each verb's effect on the engine's input frame by frame,
// pause and resume reaching components, and the wall clock it moves.
#include "app/pointer_script.hpp"
#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_image.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace sd;

namespace {

// What the components saw of the pointer, the app state and the clock in each frame.
struct Seen {
    bool held, pressed, released, paused;
    Vec2 position;
    int64_t clockOffset;
};

// Keyed by frame number, so a test can look back at one frame after the run has ended. The pause
// tests read entries for paused frames too, so update() must keep running while the app is paused.
struct Probe : Behaviour<Probe> {
    std::map<uint64_t, Seen> frames;
    std::vector<std::pair<uint64_t, bool>> pauses; // (frames run so far, paused)
    void update() override {
        Engine& e = scene().engine();
        const Input& in = e.input();
        frames[e.frameCount()] = {in.held(), in.pressedThisFrame(), in.releasedThisFrame(), e.appPaused(),
                                  in.position(), Platform::clock().offsetMillis()};
    }
    // The count is that of the last frame already run, because the call comes before the next one
    // is counted: a pause scripted for frame 3 is stored as {2, true}.
    void onAppPause(bool paused) override { pauses.emplace_back(scene().engine().frameCount(), paused); }
};

// The platform is declared ahead of the engine, so it is built first and destroyed last, and the
// engine lives wholly within it.
struct ScriptTest : ::testing::Test {
    TestPlatform platform;
    Engine engine;
    // Set by the scene builder during the load in SetUp; the engine's scene holds the component,
    // this is only a view of it.
    Probe* probe = nullptr;

    void SetUp() override {
        engine.registerScene(0, "script", [this](Scene& s) { probe = s.createObject("probe")->addComponent<Probe>(); });
        engine.loadSceneImmediately(0);
    }
    // Runs frames 1 to `frames` of a fresh engine with the script attached. ASSERT_TRUE leaves
    // only this helper, not the calling test, so after a parse error the test goes on and at()
    // throws for want of recorded frames.
    void run(std::string_view text, int frames) {
        std::string error;
        auto script = PointerScript::parse(text, error);
        ASSERT_TRUE(script) << error;
        PointerScript::attach(engine, std::move(*script));
        engine.runFrames(frames);
    }
    // map::at throws for a frame that was not run, so a wrong frame number fails the test instead
    // of reading as an untouched pointer.
    const Seen& at(uint64_t frame) { return probe->frames.at(frame); }
};

// The marker for success lets good and bad texts go through the same string comparison.
std::string parseError(std::string_view text) {
    std::string error;
    auto script = PointerScript::parse(text, error);
    return script ? std::string("(parsed)") : error;
}

} // namespace

TEST_F(ScriptTest, HoldMovesWhileHeldAndReleaseLiftsItOnThoseFrames) {
    run("pointer-script 1\n"
        "# a drag\n"
        "at 3 hold 100 200\n"
        "at 5 hold 150.5 250   # still held: a move\n"
        "at 7 release\n",
        9);
    EXPECT_FALSE(at(2).held);
    EXPECT_TRUE(at(3).held);
    EXPECT_TRUE(at(3).pressed);
    EXPECT_EQ(at(3).position, (Vec2{100, 200}));
    EXPECT_TRUE(at(4).held);
    EXPECT_FALSE(at(4).pressed);
    EXPECT_TRUE(at(5).held);
    EXPECT_FALSE(at(5).pressed) << "a hold while held moves the pointer, it is no new press";
    EXPECT_EQ(at(5).position, (Vec2{150.5f, 250}));
    EXPECT_TRUE(at(6).held);
    EXPECT_FALSE(at(7).held);
    EXPECT_TRUE(at(7).released);
    // A release carries no position, so the pointer stays where the last hold put it.
    EXPECT_EQ(at(7).position, (Vec2{150.5f, 250}));
    EXPECT_FALSE(at(8).released);
}

TEST_F(ScriptTest, HoldRangeIsHeldFromFirstToLastFrameBothIncluded) {
    run("pointer-script 1\nhold 540 960 from 2 to 4\n", 6);
    // Entry 0 stands for frame 1. The range 2 to 4 covers three frames, and the release edge falls
    // on frame 5, the first one after it.
    const bool held[] = {false, true, true, true, false, false};
    for (uint64_t f = 1; f <= 6; ++f) EXPECT_EQ(at(f).held, held[f - 1]) << "frame " << f;
    EXPECT_TRUE(at(2).pressed);
    EXPECT_TRUE(at(5).released);
    EXPECT_EQ(at(3).position, (Vec2{540, 960}));
}

TEST_F(ScriptTest, LinesRunInFrameOrderAndTheFirstFrameIsOne) {
    // The release is written first but belongs to frame 4; run in text order it would come before
    // the hold and leave the pointer down.
    run("pointer-script 1\nat 4 release\nat 1 hold 10 20\n", 5);
    EXPECT_TRUE(at(1).pressed);
    EXPECT_TRUE(at(3).held);
    EXPECT_TRUE(at(4).released);
}

TEST_F(ScriptTest, PressAndReleaseInOneFrameShowBoth) {
    // Both edges are kept for the frame, while held gives the state after the last step, so a
    // press this short is visible only through the edges.
    run("pointer-script 1\nat 2 hold 5 5\nat 2 release\n", 3);
    EXPECT_TRUE(at(2).pressed);
    EXPECT_TRUE(at(2).released);
    EXPECT_FALSE(at(2).held);
}

TEST_F(ScriptTest, PauseAndResumeReachComponentsBeforeTheirFrames) {
    run("pointer-script 1\nat 3 pause\nat 6 resume\n", 8);
    EXPECT_FALSE(at(2).paused);
    EXPECT_TRUE(at(3).paused);
    EXPECT_TRUE(at(5).paused);
    EXPECT_FALSE(at(6).paused);
    EXPECT_EQ(probe->pauses, (std::vector<std::pair<uint64_t, bool>>{{2, true}, {5, false}}));
}

TEST_F(ScriptTest, ClockMovesAddUpFromTheirFrame) {
    // The last check compares exact milliseconds, so between the two readings nothing but the
    // script may move the clock.
    int64_t start = Platform::clock().utcMillis();
    run("pointer-script 1\nat 2 clock +3600\nat 4 clock -60.5\nat 4 clock 0.25\n", 5);
    EXPECT_EQ(at(1).clockOffset, 0);
    EXPECT_EQ(at(2).clockOffset, 3600000);
    // Two moves on one frame both count: 3600 s - 60.5 s + 0.25 s = 3539.75 s, or 3539750 ms.
    EXPECT_EQ(at(4).clockOffset, 3600000 - 60500 + 250);
    EXPECT_EQ(Platform::clock().utcMillis() - start, 3539750);
}

TEST_F(ScriptTest, ClockMovesStopAtTheEndsOfTheClocksRange) {
    std::string forward = "pointer-script 1\n", backward = "pointer-script 1\n";
    for (int i = 0; i < 10000; ++i) forward += "at 2 clock +1e12\n"; // 10^19 ms in all: past 64 bits
    for (int i = 0; i < 10000; ++i) backward += "at 3 clock -1e12\n";
    // The second text loses its header line, as the joined script may have only one. The sum has
    // to stop at the limit step by step: the backward moves start from the top end and reach the
    // bottom end.
    run(forward + backward.substr(backward.find('\n') + 1), 4);
    EXPECT_EQ(at(2).clockOffset, WallClock::kLatestMillis);
    EXPECT_EQ(at(3).clockOffset, -WallClock::kLatestMillis);
    // The offset itself may be far below zero, but the time it gives is held at 0.
    EXPECT_EQ(Platform::clock().utcMillis(), 0) << "not before the epoch";
    Platform::clock().setOffsetMillis(WallClock::kLatestMillis);
    EXPECT_EQ(Platform::clock().utcMillis(), WallClock::kLatestMillis);
    EXPECT_GT(Platform::clock().localMillis(), 0);
}

TEST_F(ScriptTest, TapPressesAtTheCentreOfTheNamedUIObjectAndReleasesNextFrame) {
    SceneObject* canvas = engine.scene()->createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* panel = engine.scene()->createObject("Panel", canvas);
    // Positions add up through the parents: panel (200, 300) plus button (100, 50) puts the button
    // at (300, 350). With pivot (0, 0) that point is a corner, so the centre lies half the size
    // further on, at (450, 410).
    panel->transform().setLocalPosition({200, 300, 0});
    SceneObject* start = engine.scene()->createObject("Start Button", panel);
    start->transform().setLocalPosition({100, 50, 0});
    auto* face = start->addComponent<UIImage>();
    face->size = {300, 120};
    face->pivot = {0, 0};
    auto* button = start->addComponent<Button>();
    int clicks = 0;
    button->addListener([&clicks] { ++clicks; });

    run("pointer-script 1\nat 3 tap Start Button   # names may hold spaces\n", 5);
    EXPECT_TRUE(at(3).pressed);
    EXPECT_EQ(at(3).position, (Vec2{300 + 150, 350 + 60}));
    // The tap supplies its own release one frame later; the script has no line for it.
    EXPECT_TRUE(at(4).released);
    EXPECT_FALSE(at(4).held);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScriptTest, TapOfAMissingOrNonUIObjectIsSkippedWithALineAndTheRestRuns) {
    // The capture must exist before run(), since the names are looked up when the frame comes and
    // not while parsing. Both taps parse without error.
    LogCapture log;
    run("pointer-script 1\nat 2 tap No Such Button\nat 3 tap probe\nat 4 hold 1 1\n", 5);
    EXPECT_EQ(log.count("line 2: no active object named \"No Such Button\""), 1);
    EXPECT_EQ(log.count("line 3: \"probe\" has no UI rectangle"), 1);
    EXPECT_FALSE(at(2).pressed);
    // A skipped tap presses nothing, so it must not leave a release behind for the next frame
    // either.
    EXPECT_FALSE(at(3).released);
    EXPECT_TRUE(at(4).pressed);
}

TEST_F(ScriptTest, BuiltInCodeActsLikeTheText) {
    PointerScript script;
    script.holdBetween(2, 3, {7, 8}).pauseAt(5).resumeAt(6).moveClockAt(6, 1.5);
    // Read before the script is moved into the engine. The hold ends with a release on frame 4, so
    // the last step is the one on frame 6.
    EXPECT_EQ(script.lastFrame(), 6u);
    PointerScript::attach(engine, std::move(script));
    engine.runFrames(6);
    EXPECT_TRUE(at(2).pressed);
    EXPECT_TRUE(at(4).released);
    EXPECT_TRUE(at(5).paused);
    EXPECT_EQ(at(6).clockOffset, 1500);
    EXPECT_TRUE(engine.system<PointerScript>()->finished());
}

TEST_F(ScriptTest, LoadsFromAFileAndNamesItInErrors) {
    std::string path = ::testing::TempDir() + "/pointer_script_test.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. The lines end in CR LF, and the CR must not become part of a value.
    std::ofstream(path) << "pointer-script 1\r\nat 1 hold 3 4\r\n";
    std::string error;
    auto script = PointerScript::load(path, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->stepCount(), 1u);

    std::ofstream(path) << "pointer-script 1\nat x release\n";
    EXPECT_FALSE(PointerScript::load(path, error));
    EXPECT_EQ(error, path + ": line 2: frame \"x\" is not a whole number from 1");
    EXPECT_FALSE(PointerScript::load(path + ".missing", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(PointerScriptParse, HeaderCommentsAndBlankLines) {
    EXPECT_EQ(parseError("pointer-script 1"), "(parsed)");
    // A UTF-8 byte order mark before the header, trailing comments, blank lines and leading tabs
    // are all accepted.
    EXPECT_EQ(parseError("\xEF\xBB\xBFpointer-script 1   # v1\n\n   # nothing\n\tat 2 release\n"), "(parsed)");
}

TEST(PointerScriptParse, ErrorsNameTheLine) {
    const struct { const char* text; const char* error; } cases[] = {
        {"", "line 1: a pointer script starts with the line \"pointer-script 1\""},
        {"# hello\npointer-script 1\n", "line 1: a pointer script starts with the line \"pointer-script 1\""},
        {"pointer-script 2\n", "line 1: version \"2\" is not supported (this build reads version 1)"},
        {"pointer-script 1\nat 0 release\n", "line 2: frame \"0\" is not a whole number from 1"},
        {"pointer-script 1\n\nat -3 release\n", "line 3: frame \"-3\" is not a whole number from 1"},
        {"pointer-script 1\nat 5\n", "line 2: a verb is missing after the frame"},
        {"pointer-script 1\nat 5 jump\n", "line 2: unknown verb \"jump\" (hold, release, tap, pause, resume, clock)"},
        {"pointer-script 1\ntap 5 Button\n", "line 2: unknown command \"tap\" (a line starts with \"at\" or \"hold\")"},
        {"pointer-script 1\nat 5 hold 100\n", "line 2: a position needs X and Y"},
        {"pointer-script 1\nat 5 hold 100 up\n", "line 2: Y \"up\" is not a number"},
        {"pointer-script 1\nat 5 hold 1 2 3\n", "line 2: unexpected \"3\""},
        {"pointer-script 1\nat 5 release now\n", "line 2: unexpected \"now\""},
        {"pointer-script 1\nat 5 tap\n", "line 2: tap needs the name of a UI object"},
        {"pointer-script 1\nat 5 tap # just a comment\n", "line 2: tap needs the name of a UI object"},
        {"pointer-script 1\nat 5 clock\n", "line 2: clock needs a number of seconds such as +3600"},
        {"pointer-script 1\nat 5 clock +1h\n", "line 2: clock seconds \"+1h\" are not a number such as +3600 or -60"},
        {"pointer-script 1\nat 5 clock ++3\n", "line 2: clock seconds \"++3\" are not a number such as +3600 or -60"},
        {"pointer-script 1\nhold 1 2 from 9 to 3\n", "line 2: the range ends (3) before it starts (9)"},
        {"pointer-script 1\nhold 1 2 to 3\n", "line 2: expected \"hold X Y from F to G\""},
        {"pointer-script 1\nhold 1 2 from 3\n", "line 2: expected \"hold X Y from F to G\""},
        {"pointer-script 1\nat 2 hold nan 4\n", "line 2: X \"nan\" is not a number"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
}
