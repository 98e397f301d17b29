// The uploader against a real HTTP server on loopback: what leaves the queue, and when.
#include "engine/core/log.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/analytics/retry_backoff.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using Param = AnalyticsHandler::Param;
using namespace std::chrono_literals;

namespace {

// A collection server whose answers are scripted: the listed statuses first, then 200.
class Collector {
public:
    // Returns only once the server thread is running, so a test can hand url() to a pipeline
    // straight away.
    Collector() {
        m_server.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            std::function<void()> hold;
            {
                std::lock_guard lock(m_mutex);
                // Stored before any answer goes out, so a request answered with 400 or 503 still
                // counts in requests().
                m_requests.push_back(json::parse(req.body));
                // Each request uses up one status: after script({503, 500}) the first gets 503,
                // the second 500, and the third finds the script empty and gets 200.
                int status = m_script.empty() ? 200 : m_script.front();
                if (!m_script.empty()) m_script.erase(m_script.begin());
                res.status = status;
                // Copied under the lock but called after it is released. A hold may block for
                // seconds, and with the mutex still taken requests() and script() would block
                // along with it.
                hold = m_hold;
            }
            if (hold) hold();
        });
        // The system picks a free port. Binding before the thread starts means m_port is final
        // before url() can read it.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() has to come first, since it makes listen_after_bind() return; join() alone would wait
    // for ever. A handler still waiting in a hold also keeps join() from returning, so a test
    // releases its hold before the fixture goes.
    ~Collector() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/collect"; }
    void script(std::vector<int> statuses) {
        // Replaces whatever is left of an earlier script rather than adding to it.
        std::lock_guard lock(m_mutex);
        m_script = std::move(statuses);
    }
    void holdEachRequest(std::function<void()> hold) {
        std::lock_guard lock(m_mutex);
        m_hold = std::move(hold);
    }
    std::vector<json> requests() {
        std::lock_guard lock(m_mutex);
        // Returns a copy, so a test can walk the list while the server thread appends to the
        // original.
        return m_requests;
    }
    // Every event id that arrived, in arrival order (duplicates kept).
    std::vector<std::string> eventIds() {
        std::vector<std::string> ids;
        // requests() takes the mutex itself, so this method must not hold it: std::mutex is not
        // recursive.
        for (auto& r : requests())
            for (auto& e : r["events"]) ids.push_back(e["id"]);
        return ids;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<int> m_script;
    std::vector<json> m_requests;
    std::function<void()> m_hold;
};

// Log lines counted while the uploader thread is still writing them.
class LineCounter {
public:
    LineCounter() {
        m_id = sd::Log::addSink([this](sd::LogLevel, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    // The sink captures this, so it has to be gone before the lines and the mutex are destroyed.
    ~LineCounter() { sd::Log::removeSink(m_id); }
    int count(std::string_view fragment) {
        std::lock_guard lock(m_mutex);
        // Counts lines that contain the fragment, not occurrences: a line with it twice counts
        // once.
        return int(std::count_if(m_lines.begin(), m_lines.end(),
                                 [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_id;
};

// Polls every 5 ms until the condition holds or the limit passes. It only returns the result, so
// the caller has to assert on it.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

struct AnalyticsUploadTest : ::testing::Test {
    TempDir folder;
    // Initialised from folder, so it must stay declared after it.
    const fs::path dir = folder.path;
    ServiceContext ctx;
    // A pipeline is a local of the test body and is destroyed before the fixture's members, so the
    // server is still up while the pipeline shuts down.
    Collector collector;

    void SetUp() override {
        ctx.dataDir = dir.string();
        // The 60 s interval lies far beyond the 10 s limit of eventually(), so a batch seen in
        // time was not sent by the interval. The 20 to 80 ms retry waits keep the failure tests
        // short.
        ctx.config["analytics"] = {{"endpoint", collector.url()}, {"batchSize", 4},   {"uploadIntervalMs", 60000},
                                   {"retryBaseMs", 20},            {"retryMaxMs", 80}, {"requestTimeoutMs", 20000}};
    }

    static void send(AnalyticsPipeline& p, int count) {
        for (int i = 0; i < count; ++i) p.sendEvent("upgrade_time", {Param("cost", int32_t(i)), Param("type", "time")});
    }
};

} // namespace

TEST_F(AnalyticsUploadTest, AcknowledgedBatchesLeaveTheQueueInOrder) {
    AnalyticsPipeline pipeline(ctx);
    send(pipeline, 12);
    // Both halves are needed: the server records a batch before answering it, so all 12 ids can be
    // in while the last 4 events still wait in the store for their acknowledgement.
    ASSERT_TRUE(eventually([&] { return collector.eventIds().size() == 12 && pipeline.store().count() == 0; }));
    auto requests = collector.requests();
    ASSERT_EQ(requests.size(), 3u) << "full batches of 4, the interval being long";
    EXPECT_EQ(requests.front()["schema"], 1);
    std::vector<int> seqs;
    for (auto& r : requests) {
        EXPECT_EQ(r["events"].size(), 4u);
        for (auto& e : r["events"]) {
            seqs.push_back(e["seq"]);
            EXPECT_EQ(e["session"], pipeline.sessionId());
            EXPECT_EQ(e["kind"], "analytics");
        }
    }
    // is_sorted would accept equal neighbours; the set of 12 distinct ids below rules out an event
    // sent twice.
    EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
    auto ids = collector.eventIds();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 12u);
}

TEST_F(AnalyticsUploadTest, ServerErrorsKeepTheBatchAndRetryTheSameIds) {
    // Two failures, then the default 200: the one batch of 4 has to arrive three times.
    collector.script({503, 500});
    // Declared before the pipeline and so destroyed after it, which keeps the sink in place while
    // the uploader thread can still log.
    LineCounter log;
    AnalyticsPipeline pipeline(ctx);
    send(pipeline, 4);
    ASSERT_TRUE(pipeline.flush());
    ASSERT_TRUE(eventually([&] { return pipeline.store().count() == 0; }));
    auto requests = collector.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["events"].size(), 4u);
    EXPECT_EQ(requests[0]["events"], requests[1]["events"]) << "a retried batch is the same events, same ids";
    EXPECT_EQ(requests[1]["events"], requests[2]["events"]);
    EXPECT_EQ(log.count("analytics upload failed (HTTP 503)"), 1);
    EXPECT_EQ(log.count("analytics upload failed (HTTP 500)"), 1);
}

TEST_F(AnalyticsUploadTest, TransientClientErrorsAreRetriedOthersDropTheBatchWithALine) {
    struct Case {
        int status;
        // 1 when the refusal is final, 2 when the batch is sent again and the second try gets the
        // default 200.
        size_t requestsForTheBatch;
        int dropLines;
    };
    for (const Case c : {Case{400, 1, 1}, Case{413, 1, 1}, Case{429, 2, 0}, Case{408, 2, 0}}) {
        SCOPED_TRACE(c.status);
        // No pipeline is open on the folder here: the previous case's ended with its iteration.
        folder.clear();
        // A new server for each case, so its request count starts from zero.
        Collector server;
        ctx.config["analytics"]["endpoint"] = server.url();
        server.script({c.status});
        LineCounter log;
        AnalyticsPipeline pipeline(ctx);
        send(pipeline, 4);
        ASSERT_TRUE(eventually([&] { return pipeline.store().count() == 0 && server.requests().size() == c.requestsForTheBatch; }));
        EXPECT_EQ(log.count("dropped a batch of 4 events"), c.dropLines);
        // The uploader carries on with what comes next.
        send(pipeline, 4);
        // The script is used up, so this batch gets 200 at once: 2 requests in total for status
        // 400, 3 for 429.
        ASSERT_TRUE(eventually([&] { return server.requests().size() == c.requestsForTheBatch + 1; }));
        EXPECT_TRUE(eventually([&] { return pipeline.store().count() == 0; }));
    }
}

TEST_F(AnalyticsUploadTest, NoAnswerKeepsEverythingQueuedAndBacksOff) {
    ctx.config["analytics"]["endpoint"] = "http://127.0.0.1:1/collect"; // nothing listens there
    LineCounter log;
    AnalyticsPipeline pipeline(ctx);
    // One full batch and three events over; the count of 7 below covers both the batch that was
    // tried and the rest.
    send(pipeline, 7);
    ASSERT_TRUE(eventually([&] { return log.count("analytics upload failed") >= 3; }));
    EXPECT_EQ(pipeline.store().count(), 7);
    EXPECT_TRUE(collector.requests().empty());
}

TEST_F(AnalyticsUploadTest, EventsFromAnEarlierRunGoOutWithTheirOriginalIds) {
    std::vector<std::string> idsAtSend;
    {
        // A copy, so the offline flag does not reach the second pipeline, which is built from ctx.
        ServiceContext offline = ctx;
        offline.options.offline = true;
        AnalyticsPipeline pipeline(offline);
        send(pipeline, 6);
        ASSERT_TRUE(pipeline.flush());
        for (auto& e : pipeline.store().oldest(10)) idsAtSend.push_back(e.eventId);
    }
    EXPECT_TRUE(collector.requests().empty()) << "offline: nothing is sent";
    AnalyticsPipeline pipeline(ctx);
    // Six events are a batch of 4 and a remainder of 2. With the interval at 60 s, this passes
    // only if the remainder goes out without waiting for it.
    ASSERT_TRUE(eventually([&] { return pipeline.store().count() == 0; }));
    EXPECT_EQ(collector.eventIds(), idsAtSend);
}

TEST_F(AnalyticsUploadTest, ShutdownAbortsARequestInFlightAndKeepsItsBatch) {
    // The server holds the first request until the test lets go; the state outlives the test body.
    struct Hold {
        std::promise<void> release, arrived;
        // A shared future, because several handler threads may wait for the one release.
        std::shared_future<void> released = release.get_future().share();
        std::once_flag once;
    };
    auto hold = std::make_shared<Hold>();
    collector.holdEachRequest([hold] {
        // A second request would call set_value() again, which throws on a promise already
        // satisfied.
        std::call_once(hold->once, [&] { hold->arrived.set_value(); });
        hold->released.wait();
    });
    auto started = std::chrono::steady_clock::now();
    {
        AnalyticsPipeline pipeline(ctx);
        send(pipeline, 4);
        // Makes sure the request has reached the server, so the closing brace destroys the
        // pipeline with that request unanswered.
        ASSERT_EQ(hold->arrived.get_future().wait_for(10s), std::future_status::ready);
    }
    auto shutdown = std::chrono::steady_clock::now() - started;
    // Only after the time is taken, so the shutdown cannot have been helped by an answer.
    hold->release.set_value();
    EXPECT_LT(shutdown, 15s) << "the request timeout (20 s) was not waited for";
    ServiceContext offline = ctx;
    // Offline, so the reopened pipeline cannot upload the batch before it is counted.
    offline.options.offline = true;
    AnalyticsPipeline reopened(offline);
    EXPECT_EQ(reopened.store().count(), 4);
}

TEST(RetryBackoffTest, WaitsDoubleUpToTheCeilingWithJitterInTheUpperHalf) {
    RetryBackoff backoff(100ms, 1000ms, 42);
    // Doubling gives 100, 200, 400, 800, then 1600 is cut to 1000. Each wait falls between half
    // its ceiling and the ceiling, so the third is 200 to 400 ms.
    const int64_t ceilings[] = {100, 200, 400, 800, 1000, 1000};
    for (int64_t ceiling : ceilings) {
        auto wait = backoff.next().count();
        EXPECT_GE(wait, ceiling / 2);
        EXPECT_LE(wait, ceiling);
    }
    backoff.reset();
    // Without the reset this wait would be at least 500 ms.
    EXPECT_LE(backoff.next().count(), 100);
    std::set<int64_t> draws;
    for (int i = 0; i < 20; ++i) {
        // Only the third argument differs, so any spread among the first waits, all within 50 to
        // 100 ms, comes from it.
        RetryBackoff fresh(100ms, 1000ms, uint64_t(i));
        draws.insert(fresh.next().count());
    }
    EXPECT_GT(draws.size(), 5u) << "devices do not retry in step";
}
