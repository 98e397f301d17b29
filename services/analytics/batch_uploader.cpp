/*
 * Runs the sending thread: it sleeps until a batch is due, posts the oldest events as one JSON
 * body, and removes them from the store or keeps them depending on the answer. The mutex guards
 * the flags that wake the thread and is released during a request. Start it only once the store
 * can give its count, since that decides whether a backlog is sent at once.
 */
#include "services/analytics/batch_uploader.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/http_client.hpp"
#include "services/analytics/event_store.hpp"

#include <random>

namespace {

struct HttpAnswer {
    long status = 0;   // 0: no answer
    std::string error; // why there was no answer
};

HttpAnswer post(const AnalyticsConfig& config, const std::string& body, std::atomic<bool>& stop) {
    sd::HttpRequest request;
    request.method = "POST";
    request.url = config.endpoint;
    request.headers = {"Content-Type: application/json", "Expect:"}; // no 100-continue round trip
    request.body = body;
    request.timeoutMs = int(config.requestTimeout.count());
    request.connectTimeoutMs = 5000;
    request.keepBody = false;
    request.cancel = &stop;
    sd::HttpResponse r = sd::httpRequest(request);
    return {r.transferred ? r.status : 0, r.error};
}

// Asked only after 2xx and "no answer" are ruled out, so the last test means that a redirect (3xx)
// keeps the batch too.
bool retryable(long status) { return status >= 500 || status == 408 || status == 429 || status < 400; }

int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

BatchUploader::BatchUploader(EventStore& store, AnalyticsConfig config)
    : m_store(store), m_config(std::move(config)),
      m_backoff(m_config.retryBase, m_config.retryMax, std::random_device{}()) {}

BatchUploader::~BatchUploader() { stop(); }

void BatchUploader::start() {
    if (m_thread.joinable() || m_config.endpoint.empty()) return;
    m_stop = false;
    m_draining = m_store.count() > 0; // what earlier runs left goes out at once
    m_thread = sd::startWorker("analytics-send", [this] { run(); });
}

void BatchUploader::stop() {
    {
        // m_stop is atomic, yet it is set under the lock: otherwise the change could fall between
        // the thread's check and its sleep, the wake-up would be lost and join() would hang.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void BatchUploader::notifyQueued() {
    {
        std::lock_guard lock(m_mutex);
        m_kicked = true;
    }
    m_wake.notify_all();
}

std::string BatchUploader::requestBody(const std::string& joinedEvents, int64_t sentAtMs) {
    return "{\"schema\":1,\"sent_at\":" + std::to_string(sentAtMs) + ",\"events\":[" + joinedEvents + "]}";
}

// m_notBefore outranks the rest: even a full batch waits out the pause after a failure.
bool BatchUploader::due(Clock::time_point now) const {
    int64_t queued = m_store.count();
    if (queued == 0 || now < m_notBefore) return false;
    return m_draining || queued >= m_config.batchSize || now >= m_lastSend + m_config.uploadInterval;
}

// Ignores the batch size, because a queue that fills up is announced by notifyQueued(), which
// wakes the thread to ask due() again.
BatchUploader::Clock::time_point BatchUploader::wakeTime() const {
    if (m_store.count() == 0) return Clock::time_point::max();
    return std::max(m_notBefore, m_draining ? m_notBefore : m_lastSend + m_config.uploadInterval);
}

void BatchUploader::run() {
    // Counts the first upload interval from the thread's start.
    m_lastSend = Clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!due(Clock::now())) {
            auto until = wakeTime();
            auto woken = [this] { return m_stop.load() || m_kicked; };
            if (until == Clock::time_point::max()) m_wake.wait(lock, woken);
            else m_wake.wait_until(lock, until, woken);
            m_kicked = false;
            continue;
        }
        // Held through the request, the lock would block notifyQueued() and keep stop() from
        // setting the flag that cancels it.
        lock.unlock();
        Outcome outcome = sendBatch();
        lock.lock();
        m_lastSend = Clock::now();
        if (outcome == Outcome::Retry) {
            auto pause = m_backoff.next();
            m_notBefore = m_lastSend + pause;
            // After a failure only the pause delays the next try, not the upload interval or a
            // short batch.
            m_draining = true;
            if (!m_stop)
                sd::Log::warn("analytics upload failed (" + m_lastError + "); " + std::to_string(m_store.count()) +
                              " events stay queued, next try in " + std::to_string(pause.count()) + " ms");
        } else {
            // A backlog (an earlier run's, or one built up while failing) goes out without waiting.
            m_backoff.reset();
            // With 120 events left over and a batch size of 50, batches of 50, 50 and 20 go out
            // back to back, then normal pacing returns. A rejected batch does not end the run.
            m_draining = m_draining && outcome != Outcome::Empty && m_store.count() > 0;
        }
    }
}

BatchUploader::Outcome BatchUploader::sendBatch() {
    auto batch = m_store.oldest(m_config.batchSize);
    if (batch.empty()) return Outcome::Empty;
    std::string joined;
    std::vector<int64_t> rows;
    rows.reserve(batch.size());
    for (const auto& e : batch) {
        if (!joined.empty()) joined += ',';
        joined += e.body;
        rows.push_back(e.row);
    }
    HttpAnswer answer = post(m_config, requestBody(joined, wallClockMs()), m_stop);
    if (answer.status >= 200 && answer.status < 300) {
        // Removes exactly the rows that were sent; events queued during the request stay.
        m_store.remove(rows);
        return Outcome::Acknowledged;
    }
    // Tested after the 2xx case, so a batch acknowledged during shutdown still leaves the queue.
    if (m_stop) return Outcome::Retry; // aborted by shutdown: the batch goes next run
    if (answer.status != 0 && !retryable(answer.status)) {
        sd::Log::warn("analytics upload rejected with HTTP " + std::to_string(answer.status) + "; dropped a batch of " +
                      std::to_string(rows.size()) + " events");
        m_store.remove(rows);
        return Outcome::Rejected;
    }
    m_lastError = answer.status ? "HTTP " + std::to_string(answer.status) : answer.error;
    return Outcome::Retry;
}
