#pragma once
// AnalyticsPipeline: the analytics service behind Varosh.Analytics, and the one queue that app
// events, SDK starts and crash reports go into as well. Each event gets a time stamp, the run's
// session id, the player id, a unique id and a sequence number; it is written to the
// --analytics-out file at once (one JSON line, flushed) and handed in memory to a writer thread
// that commits it to the queue file, so the caller never waits on the disk. An uploader thread
// sends the queue to the configured endpoint. Nothing that fails in here reaches the caller.
// Destruction commits what is still pending and joins both threads.
#include "engine/platform/worker_thread.hpp"
#include "services/analytics/analytics_config.hpp"
#include "services/analytics/batch_uploader.hpp"
#include "services/analytics/event_store.hpp"
#include "services/service_context.hpp"
#include "services/varosh.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class AnalyticsPipeline : public AnalyticsService {
public:
    explicit AnalyticsPipeline(const ServiceContext& ctx);
    AnalyticsPipeline(const AnalyticsPipeline&) = delete;
    AnalyticsPipeline& operator=(const AnalyticsPipeline&) = delete;
    ~AnalyticsPipeline() override;

    void sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) override;
    // An event of any kind ("app_event", "game_analytics", ...); params: a JSON array of [name, value].
    void record(std::string_view kind, std::string_view name, const nlohmann::json& params);
    // The same with no parameters; in steady play it allocates nothing (the slots are reused).
    void record(std::string_view kind, std::string_view name);

    // Events held in reused slots before the writer takes them; more wait in a growing spill.
    static constexpr size_t kSlots = 64;

    // Waits until every event handed over so far is committed to the queue (or dropped by a bound).
    bool flush(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    const std::string& sessionId() const { return m_sessionId; }
    const std::string& dataDir() const { return m_dataDir; }
    const AnalyticsConfig& config() const { return m_config; }
    sd::Engine* engine() const { return m_engine; }
    // The queue, once it is fully open (the writer thread finishes opening it).
    EventStore& store() {
        waitForQueue();
        return m_store;
    }

    static std::string queuePath(const std::string& dataDir);
    // The pipeline that app events, SDK starts and crash reports go to (the newest live one).
    static AnalyticsPipeline* active();
    // Changes whenever a pipeline starts or stops, so the SDKs built on it can tell it went away.
    static uint64_t generation();

private:
    void openQueue();
    void waitForQueue();
    void writerLoop();
    void writeOutLine(const std::string& body);
    void recordText(std::string_view kind, std::string_view name, std::string_view paramsText);
    QueuedEvent& nextSlot();
    void handOver();
    void takePending(std::vector<QueuedEvent>& batch);
    std::string newId();
    void newId(std::string& out);

    sd::Engine* m_engine;
    std::string m_dataDir;
    AnalyticsConfig m_config;
    EventStore::Limits m_limits;
    EventStore m_store;
    BatchUploader m_uploader;
    std::mt19937_64 m_random;
    std::string m_sessionId;
    std::FILE* m_out = nullptr;
    bool m_outFailed = false;

    std::mutex m_mutex;
    std::condition_variable m_work, m_settledCv;
    // Pending events, oldest first: m_ringCount of them in m_ring from m_ringHead, then m_spill
    // (used only once the ring is full, and until the writer has emptied it, to keep the order).
    std::vector<QueuedEvent> m_ring;
    size_t m_ringHead = 0, m_ringCount = 0;
    std::vector<QueuedEvent> m_spill;
    QueuedEvent m_scratch; // the simulated player's event, never queued
    int64_t m_lastSeq = 0;
    uint64_t m_handed = 0, m_settled = 0;
    bool m_overflowing = false;
    bool m_stopping = false;
    bool m_upload = false;    // an endpoint is set and the run is online
    bool m_queueOpen = false; // the writer has finished opening the queue
    bool m_queue = true;      // events go to the queue at all
    sd::WorkerThread m_writer;
    AnalyticsPipeline* m_previousActive = nullptr;
};
