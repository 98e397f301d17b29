#pragma once
// BatchUploader: posts the oldest queued events to the collection endpoint on its own thread.
// Events leave the queue only once the server answered 2xx. No answer, a 5xx, 408 or 429: the
// batch stays and the next try waits longer (RetryBackoff). Any other 4xx: the server will
// never take that batch, so it is dropped with a diagnostic line. A batch is sent when it is
// full or the upload interval has passed; stopping aborts a request in flight.
#include "engine/platform/worker_thread.hpp"
#include "services/analytics/analytics_config.hpp"
#include "services/analytics/retry_backoff.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class EventStore;

class BatchUploader {
public:
    BatchUploader(EventStore& store, AnalyticsConfig config);
    BatchUploader(const BatchUploader&) = delete;
    BatchUploader& operator=(const BatchUploader&) = delete;
    ~BatchUploader();

    void start();
    void stop();
    // The writer committed new events.
    void notifyQueued();

    // The body of one upload request (also documents the wire format).
    static std::string requestBody(const std::string& joinedEvents, int64_t sentAtMs);

private:
    enum class Outcome { Empty, Acknowledged, Rejected, Retry };
    using Clock = std::chrono::steady_clock;

    void run();
    bool due(Clock::time_point now) const;
    Clock::time_point wakeTime() const;
    Outcome sendBatch();

    EventStore& m_store;
    AnalyticsConfig m_config;
    RetryBackoff m_backoff;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    bool m_kicked = false;
    bool m_draining = false; // send what is queued without waiting for a full batch
    Clock::time_point m_notBefore{};
    Clock::time_point m_lastSend{};
    std::string m_lastError;
    sd::WorkerThread m_thread;
};
