// The analytics queue as the game and tools see it: what the out file says, what the queue file
// holds, across restarts, a kill -9, a damaged file and its bounds.
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/varosh.hpp"
#include "support/json_lines.hpp"
#include "support/killed_child.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using Param = AnalyticsHandler::Param;

namespace {

// Gives each test its own temp folder with the queue and the out file in it. Tests adjust ctx
// first and then build a pipeline from it, and building a second one on the same ctx plays a
// restart of the game.
struct AnalyticsPipelineTest : ::testing::Test {
    TempDir folder;
    // Initialised from folder, so it has to be declared after it.
    const fs::path dir = folder.path;
    ServiceContext ctx;

    void SetUp() override {
        ctx.dataDir = dir.string();
        ctx.options.analyticsOut = (dir / "events.jsonl").string();
    }
    // Varosh::Analytics is shared by the whole process. Resetting it keeps a pipeline installed by
    // one test from receiving the events of the next.
    void TearDown() override { Varosh::reset(); }
    // Replaces the whole analytics section and must be called before the pipeline is built, as the
    // limits come from ctx.
    void limit(int64_t maxEvents, int64_t maxBytes) {
        ctx.config["analytics"] = {{"maxEvents", maxEvents}, {"maxBytes", maxBytes}};
    }
    // Reads the file afresh at each call, so it shows what has been written up to that moment.
    std::vector<json> outLines() const { return readJsonLines(ctx.options.analyticsOut); }
};

} // namespace

TEST_F(AnalyticsPipelineTest, OutFileHoldsEachFormWithParametersInOrderAndTyped) {
    sd::TestPlatform platform;
    // A fixed clock lets the time of each line be compared exactly.
    platform.clock.setUtcMillis(1741964966123);
    auto pipeline = std::make_shared<AnalyticsPipeline>(ctx);
    Varosh::Analytics.install(pipeline);
    Varosh::Analytics.SendEvent("settings_pressed");
    Varosh::Analytics.SendEvent("sound_toggled", "status", "off");
    Varosh::Analytics.SendEvent("video_upgrade_offered", "upgrade_id", int32_t(2));
    Varosh::Analytics.SendEvent("challenge_complete", {Param("name", "Hit 5 drones"), Param("ammount", int32_t(5)),
                                                       Param("reward", int32_t(-7)), Param("type", "Challenge"),
                                                       Param("speed", int32_t(2147483647))});

    // Read without a flush: a line is in the out file as soon as the event is sent, and only the
    // queue has to be waited for.
    auto lines = outLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "settings_pressed");
    EXPECT_EQ(lines[0]["params"], json::array());
    // Parameters are written as an array of pairs and not as an object, which keeps their order.
    EXPECT_EQ(lines[1]["params"], json::parse(R"([["status","off"]])"));
    EXPECT_EQ(lines[2]["params"], json::parse(R"([["upgrade_id",2]])"));
    EXPECT_TRUE(lines[2]["params"][0][1].is_number_integer());
    EXPECT_EQ(lines[3]["params"],
              json::parse(R"([["name","Hit 5 drones"],["ammount",5],["reward",-7],["type","Challenge"],["speed",2147483647]])"));
    std::set<std::string> ids;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["kind"], "analytics");
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_EQ(lines[i]["session"], pipeline->sessionId());
        EXPECT_EQ(lines[i]["time"], 1741964966123) << "stamped by the game's clock";
        ids.insert(lines[i]["id"].get<std::string>());
    }
    // A set drops duplicates, so equal sizes mean that no two events share an id.
    EXPECT_EQ(ids.size(), lines.size());
}

TEST_F(AnalyticsPipelineTest, WithoutAQueueEventsAreNumberedAndWrittenOutButNoFileIsKept) {
    ctx.options.analyticsQueue = false;
    {
        auto pipeline = std::make_shared<AnalyticsPipeline>(ctx);
        Varosh::Analytics.install(pipeline);
        Varosh::Analytics.SendEvent("settings_pressed");
        Varosh::Analytics.SendEvent("sound_toggled", "status", "off");
        EXPECT_TRUE(pipeline->flush(std::chrono::milliseconds(100))) << "nothing is left waiting for a writer";
        // Lets go of the installed pipeline inside the block, so it is destroyed before the files
        // are checked and a queue written at shutdown would be noticed.
        Varosh::reset();
    }
    auto lines = outLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]["event"], "sound_toggled");
    // Numbering works without the queue file and counts from 1 within the run.
    EXPECT_EQ(lines[1]["seq"], 2);
    EXPECT_FALSE(fs::exists(AnalyticsPipeline::queuePath(dir.string())));
}

TEST_F(AnalyticsPipelineTest, QueueHoldsWhatWasSentAndSequenceContinuesAfterRestart) {
    std::string firstSession;
    {
        AnalyticsPipeline pipeline(ctx);
        firstSession = pipeline.sessionId();
        pipeline.sendEvent("equip_pressed", {Param("selected_skin", "rocket")});
        pipeline.sendEvent("submarine_unlocked", {Param("ship_id", int32_t(3))});
    } // a clean shutdown commits what is pending
    AnalyticsPipeline pipeline(ctx);
    EXPECT_NE(pipeline.sessionId(), firstSession);
    // This event, sent after the restart, gets number 3, because the second pipeline continues
    // from the two it found in the queue.
    pipeline.sendEvent("publish_pressed", {});
    ASSERT_TRUE(pipeline.flush());

    // Asks for more than the three expected, so a surplus event would show up in the size.
    auto queued = pipeline.store().oldest(10);
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].name, "equip_pressed");
    EXPECT_EQ(queued[0].sessionId, firstSession);
    EXPECT_EQ(json::parse(queued[1].body)["params"], json::parse(R"([["ship_id",3]])"));
    EXPECT_EQ(queued[2].sessionId, pipeline.sessionId());
    EXPECT_EQ((std::vector<int64_t>{queued[0].seq, queued[1].seq, queued[2].seq}), (std::vector<int64_t>{1, 2, 3}));
    // The first run wrote two lines to the same path, so a single line means that the new pipeline
    // started the file over.
    EXPECT_EQ(outLines().size(), 1u) << "the out file is this run's events only";
}

TEST_F(AnalyticsPipelineTest, CommittedEventsSurviveKillDashNine) {
    // Room for all a quick machine writes before the kill: the cap would drop the oldest, the
    // committed events this test looks for.
    limit(int64_t(1) << 40, int64_t(1) << 40);
    // The first function runs in a child process, which is killed 20 ms after the delay starts to
    // count. What it passes to report comes back as child.ok.
    KilledChild child = runKilled(
        [&](const std::function<void(bool)>& report) {
            AnalyticsPipeline pipeline(ctx);
            for (int i = 0; i < 200; ++i) pipeline.sendEvent("committed", {Param("i", int32_t(i))});
            // A true flush is the promise under test: what was sent before it must be readable
            // after the kill.
            report(pipeline.flush());
            // Keep writing so that the kill lands in the middle of a transaction.
            for (int32_t i = 0;; ++i) pipeline.sendEvent("in_flight", {Param("i", i)});
        },
        std::chrono::milliseconds(20));
    ASSERT_TRUE(child.reported);
    ASSERT_TRUE(child.ok) << "the committed events were flushed";
    ASSERT_TRUE(child.killed);

    // Set up before reopening, because a damaged queue would be reported while it is opened.
    sd::LogCapture log;
    AnalyticsPipeline reopened(ctx);
    EXPECT_TRUE(reopened.store().onDisk());
    EXPECT_EQ(log.count("damaged"), 0);
    // The oldest 200 are the flushed ones, since the raised limits keep anything from being
    // dropped at the front.
    auto queued = reopened.store().oldest(200);
    ASSERT_EQ(queued.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(queued[i].name, "committed");
        ASSERT_EQ(json::parse(queued[i].body)["params"][0][1], i);
    }
    // Whatever was committed after the marker is whole, and numbering goes on after it.
    int64_t last = reopened.store().lastSequence();
    // How many of the later events were committed depends on when the kill came, so only the lower
    // bound is fixed.
    EXPECT_GE(last, 200);
    reopened.sendEvent("after_restart", {});
    ASSERT_TRUE(reopened.flush());
    EXPECT_EQ(outLines().back()["seq"], last + 1);
}

// A long queue (no endpoint for a while) must not hold up the start: the quick half of opening
// numbers events; counting and checking the file wait for the second half.
TEST_F(AnalyticsPipelineTest, TheQueueOpensInTwoStepsAndTheFirstAlreadyKnowsTheLastNumber) {
    std::string path = AnalyticsPipeline::queuePath(ctx.dataDir);
    auto event = [](int64_t seq) {
        QueuedEvent e;
        e.seq = seq;
        e.eventId = "id-" + std::to_string(seq);
        e.name = "coin";
        e.body = "{}";
        return e;
    };
    {
        EventStore store;
        ASSERT_TRUE(store.open(path));
        // The second argument is the limit, 100 events and 1 MiB, far above what three small
        // events need. The store closes at the end of the block.
        store.append({event(7), event(8), event(9)}, {100, 1 << 20});
    }
    EventStore store;
    // Only the first step has run here: the last number is known, while the store does not yet
    // count as on disk and reports no events. completeOpen() then supplies both.
    store.beginOpen(path);
    EXPECT_EQ(store.lastSequence(), 9);
    EXPECT_FALSE(store.onDisk());
    EXPECT_EQ(store.count(), 0);
    ASSERT_TRUE(store.completeOpen());
    EXPECT_TRUE(store.onDisk());
    EXPECT_EQ(store.count(), 3);

    // Sent and removed, the numbers still go on from the last one.
    std::vector<int64_t> rows;
    // Removal goes by the stored row and not by the sequence number, so the rows are gathered
    // first.
    for (const auto& e : store.oldest(10)) rows.push_back(e.row);
    store.remove(rows);
    EventStore again;
    again.beginOpen(path);
    // No event is left in the file, so the 9 must be kept apart from the events. Otherwise numbers
    // already used would be given out again.
    EXPECT_EQ(again.lastSequence(), 9);
}

// Start-up opens the queue on a worker while the window opens: the next open of that file takes
// the connection as it was then (once, and for that file only), and the pipeline plays on it.
TEST_F(AnalyticsPipelineTest, AQueueOpenedAheadIsTakenOnceByTheNextOpenOfItsFile) {
    std::string path = AnalyticsPipeline::queuePath(ctx.dataDir);
    // Opens the queue, adds one event and closes it again on return, so no connection of its own
    // is left over.
    auto append = [&](int64_t seq) {
        EventStore store;
        ASSERT_TRUE(store.open(path));
        QueuedEvent e;
        e.seq = seq;
        e.eventId = "id-" + std::to_string(seq);
        e.name = "coin";
        e.body = "{}";
        store.append({e}, {100, 1 << 20});
    };
    append(41);
    EventStore::openAhead(path);
    // Removed under the early connection: only that connection still reads event 41.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    EventStore elsewhere;
    // Opening another file must neither receive the early connection nor use it up, so it starts
    // at 0.
    elsewhere.beginOpen(ctx.dataDir + "/other_queue.db");
    EXPECT_EQ(elsewhere.lastSequence(), 0);
    EventStore taken;
    taken.beginOpen(path);
    EXPECT_EQ(taken.lastSequence(), 41);
    // The early connection has been handed out and the old file is gone, so this open finds an
    // empty queue and reports 0.
    EventStore fresh;
    fresh.beginOpen(path);
    EXPECT_EQ(fresh.lastSequence(), 0);

    // The same again through the whole pipeline: event 50 is already in the file and the new event
    // becomes 51, which gives the count of 2 below.
    append(50);
    EventStore::openAhead(path);
    AnalyticsPipeline pipeline(ctx);
    pipeline.sendEvent("haptics_toggled", {Param("status", "on")});
    ASSERT_TRUE(pipeline.flush());
    EXPECT_TRUE(pipeline.store().onDisk());
    EXPECT_EQ(pipeline.store().count(), 2);
    EXPECT_EQ(pipeline.store().lastSequence(), 51);
}

TEST_F(AnalyticsPipelineTest, DamagedQueuesAreSetAsideWithTheirLogsUnderOwnNamesTheThreeNewestKept) {
    const std::string queue = AnalyticsPipeline::queuePath(ctx.dataDir);
    std::vector<std::string> damages;
    // Five rounds against three kept copies, so the pruning has to happen twice.
    for (int round = 0; round < 5; ++round) {
        // The round number makes each content unique, which lets the kept copies be told apart by
        // what they hold and not by their file names.
        damages.push_back("round " + std::to_string(round) + ": not a database, just some bytes " + std::string(5000, 'x'));
        // Overwrites the good queue that the previous round left. The temporary stream closes at
        // the end of the statement, before the pipeline opens the file.
        std::ofstream(queue, std::ios::trunc) << damages.back();
        std::ofstream(queue + "-wal", std::ios::trunc) << "log of round " << round;
        sd::LogCapture log;
        AnalyticsPipeline pipeline(ctx);
        pipeline.sendEvent("haptics_toggled", {Param("status", "on")});
        ASSERT_TRUE(pipeline.flush());
        ASSERT_EQ(log.count("damaged"), 1);
        EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos);
        EXPECT_TRUE(pipeline.store().onDisk());
        // The replacement queue starts empty and holds just the event of this round.
        EXPECT_EQ(pipeline.store().count(), 1);
    }
    // What is kept: the last three damaged files, each beside its own log.
    std::map<std::string, std::string> kept; // contents -> its log
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().string();
        // Skips the side files, so each entry is a database copy. Its log is then looked up under
        // the same name with -wal added, which fails to match if the two were renamed differently.
        if (name.find(".damaged-") == std::string::npos || name.ends_with("-wal") || name.ends_with("-shm")) continue;
        std::ifstream in(name), log(name + "-wal");
        kept[std::string(std::istreambuf_iterator<char>(in), {})] = std::string(std::istreambuf_iterator<char>(log), {});
    }
    ASSERT_EQ(kept.size(), 3u);
    // Rounds 0 and 1 must be gone, leaving 2, 3 and 4, each with the log written in its own round.
    for (int round = 2; round < 5; ++round) {
        ASSERT_TRUE(kept.count(damages[size_t(round)])) << round;
        EXPECT_EQ(kept[damages[size_t(round)]], "log of round " + std::to_string(round));
    }
}

TEST_F(AnalyticsPipelineTest, UnusableDataFolderKeepsEventsInMemory) {
    fs::create_directories(fs::path(AnalyticsPipeline::queuePath(ctx.dataDir))); // a folder where the file goes
    sd::LogCapture log;
    AnalyticsPipeline pipeline(ctx);
    pipeline.sendEvent("settings_pressed", {});
    // Flush succeeds in memory too: it reports that nothing is waiting, not that events are on
    // disk.
    ASSERT_TRUE(pipeline.flush());
    EXPECT_FALSE(pipeline.store().onDisk());
    EXPECT_EQ(pipeline.store().count(), 1);
    EXPECT_EQ(log.count("kept in memory"), 1);
    EXPECT_EQ(outLines().size(), 1u);
}

TEST_F(AnalyticsPipelineTest, BoundsDropTheOldestWithOneLinePerBatch) {
    struct Case {
        const char* what;
        int64_t maxEvents, maxBytes;
        int64_t expectKept;
    };
    // Each body is a bit over 200 bytes; 20 events sent.
    const Case cases[] = {
        {"count", 5, 1 << 20, 5},
        {"bytes", 1000, 1100, 4},
        {"both", 3, 1100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the next case would open the queue of the one before and the numbers would
        // not end at 20.
        folder.clear();
        limit(c.maxEvents, c.maxBytes);
        AnalyticsPipeline pipeline(ctx);
        sd::LogCapture log;
        for (int i = 0; i < 20; ++i) {
            pipeline.sendEvent("upgrade_speed", {Param("cost", int32_t(i)), Param("level", int32_t(i)), Param("type", "speed")});
            ASSERT_TRUE(pipeline.flush()); // one batch per event, so each drop is visible
        }
        // In the "bytes" case four bodies fit into 1100 bytes and a fifth does not. In "both" the
        // limit of 3 events is reached before the byte limit.
        EXPECT_EQ(pipeline.store().count(), c.expectKept);
        EXPECT_LE(pipeline.store().bytes(), c.maxBytes);
        auto kept = pipeline.store().oldest(100);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept.back().seq, 20) << "the newest stay";
        // With 5 kept out of 20, the oldest left is number 16.
        EXPECT_EQ(kept.front().seq, 20 - c.expectKept + 1);
        // The first events fit without a drop. After that each batch of one pushes out one event
        // and logs one line: 15 lines when 5 are kept, 16 when 4 are.
        EXPECT_EQ(log.count("analytics queue full"), 20 - c.expectKept);
    }
}

// A burst several times the pipeline's reused slots, names that need escaping among them: every
// event is kept, in order, and each line is byte for byte the event as JSON would write it.
TEST_F(AnalyticsPipelineTest, ABurstPastTheReusedSlotsKeepsEveryEventInOrderAndItsExactBytes) {
    // A plain name, quotes with a backslash, a control character, a byte that is not UTF-8, a
    // valid two-byte character and DEL, so each kind of escaping is met.
    const std::string names[] = {"jumpOutOfWaterAgain", "say \"hi\"\\", "tab\there", "bad\xff", "caf\xc3\xa9", "del\x7f"};
    // Five full rounds of the slots and three more events, so slots are reused several times and
    // the burst does not end on a round boundary.
    const size_t total = 5 * AnalyticsPipeline::kSlots + 3;
    std::string session;
    {
        AnalyticsPipeline pipeline(ctx);
        session = pipeline.sessionId();
        for (size_t i = 0; i < total; ++i) {
            // As there are six names, the first, third and fifth go out with parameters and the
            // others without.
            const std::string& name = names[i % std::size(names)];
            if (i % 2) pipeline.record("app_event", name);
            else pipeline.record("app_event", name, json::array({json::array({"n", int(i)})}));
        }
        ASSERT_TRUE(pipeline.flush());
        auto queued = pipeline.store().oldest(int(total) + 1);
        ASSERT_EQ(queued.size(), total);
        std::ifstream in(ctx.options.analyticsOut);
        auto text = [](const std::string& s) {
            // Compact output that leaves non-ASCII text as it is and puts U+FFFD in place of
            // invalid bytes, where dump would throw by default.
            return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
        };
        for (size_t i = 0; i < total; ++i) {
            SCOPED_TRACE(i);
            std::string line;
            ASSERT_TRUE(std::getline(in, line));
            const QueuedEvent& e = queued[i];
            EXPECT_EQ(e.seq, int64_t(i + 1));
            // The name column keeps the raw bytes, even the invalid one. Only the JSON text has
            // the replacement.
            EXPECT_EQ(e.name, names[i % std::size(names)]);
            std::string params = i % 2 ? "[]" : "[[\"n\"," + std::to_string(i) + "]]";
            // Built by hand and not through a JSON object, because the order of the keys is part
            // of what is compared.
            std::string expected = "{\"event\":" + text(e.name) + ",\"params\":" + params + ",\"kind\":\"app_event\",\"id\":\"" +
                                   e.eventId + "\",\"seq\":" + std::to_string(e.seq) + ",\"session\":\"" + session +
                                   "\",\"player\":" + text(e.playerId) + ",\"time\":" + std::to_string(e.timeMs) + "}";
            EXPECT_EQ(line, expected);
            // The queue body and the out line must be the same text.
            EXPECT_EQ(e.body, expected);
        }
    }
}

TEST_F(AnalyticsPipelineTest, TextThatIsNotUtf8NeverReachesTheGameAsAFailure) {
    AnalyticsPipeline pipeline(ctx);
    // One text has a byte that can never occur in UTF-8 and the other breaks off in the middle of
    // a two-byte character.
    pipeline.sendEvent("bad\xff", {Param("name", std::string("caf\xc3")), Param("n", int32_t(1))});
    ASSERT_TRUE(pipeline.flush());
    auto lines = outLines();
    ASSERT_EQ(lines.size(), 1u);
    // EF BF BD is U+FFFD in UTF-8, the replacement character.
    EXPECT_EQ(lines[0]["event"], "bad\xEF\xBF\xBD");
    EXPECT_EQ(lines[0]["params"][1], json::parse(R"(["n",1])"));
    EXPECT_EQ(pipeline.store().count(), 1);
}

TEST_F(AnalyticsPipelineTest, BadConfigurationValuesFallBackToDefaultsWithALine) {
    sd::LogCapture log;
    auto config = AnalyticsConfig::fromSection(json::parse(
        R"({"endpoint": "ftp://example.invalid/x", "batchSize": 0, "maxEvents": "lots", "retryBaseMs": 50, "retryMaxMs": 10})"));
    AnalyticsConfig defaults;
    EXPECT_EQ(config.endpoint, "");
    EXPECT_EQ(config.batchSize, defaults.batchSize);
    EXPECT_EQ(config.maxEvents, defaults.maxEvents);
    // The valid 50 is taken as given, and the lower maximum of 10 is raised to it.
    EXPECT_EQ(config.retryBase.count(), 50);
    EXPECT_EQ(config.retryMax.count(), 50) << "the ceiling is never below the first wait";
    EXPECT_EQ(log.count("analytics config"), 3);
}
