#include "services/analytics/batch_uploader.hpp"

#include "engine/core/log.hpp"
#include "services/analytics/event_store.hpp"
#include "services/curl_library.hpp"

#include <random>

namespace {

size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

int abortWhenStopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

struct HttpAnswer {
    long status = 0;   // 0: no answer
    std::string error; // why there was no answer
};

HttpAnswer post(const CurlLibrary& c, CURL* curl, const AnalyticsConfig& config, const std::string& body,
                std::atomic<bool>& stop) {
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = c.slistAppend(nullptr, "Content-Type: application/json");
    headers = c.slistAppend(headers, "Expect:"); // no 100-continue round trip
    c.easyReset(curl);
    c.easySetopt(curl, CURLOPT_URL, config.endpoint.c_str());
    c.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easySetopt(curl, CURLOPT_POST, 1L);
    c.easySetopt(curl, CURLOPT_POSTFIELDS, body.data());
    c.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    c.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    c.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(curl, CURLOPT_TIMEOUT_MS, long(config.requestTimeout.count()));
    c.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min<int64_t>(config.requestTimeout.count(), 5000)));
    c.easySetopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    c.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    c.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    c.easySetopt(curl, CURLOPT_XFERINFODATA, &stop);
    c.easySetopt(curl, CURLOPT_ERRORBUFFER, errorText);
    HttpAnswer answer;
    CURLcode rc = c.easyPerform(curl);
    if (rc == CURLE_OK) c.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else answer.error = errorText[0] ? errorText : c.easyStrerror(rc);
    c.easySetopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    c.slistFreeAll(headers);
    return answer;
}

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
    m_thread = std::thread([this] { run(); });
}

void BatchUploader::stop() {
    {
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

bool BatchUploader::due(Clock::time_point now) const {
    int64_t queued = m_store.count();
    if (queued == 0 || now < m_notBefore) return false;
    return m_draining || queued >= m_config.batchSize || now >= m_lastSend + m_config.uploadInterval;
}

BatchUploader::Clock::time_point BatchUploader::wakeTime() const {
    if (m_store.count() == 0) return Clock::time_point::max();
    return std::max(m_notBefore, m_draining ? m_notBefore : m_lastSend + m_config.uploadInterval);
}

void BatchUploader::run() {
    const CurlLibrary* http = curlLibrary();
    CURL* curl = http ? http->easyInit() : nullptr;
    if (!curl) {
        sd::Log::error("analytics upload: no HTTP client; events stay queued");
        return;
    }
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
        lock.unlock();
        Outcome outcome = sendBatch(curl);
        lock.lock();
        m_lastSend = Clock::now();
        if (outcome == Outcome::Retry) {
            auto pause = m_backoff.next();
            m_notBefore = m_lastSend + pause;
            m_draining = true;
            if (!m_stop)
                sd::Log::warn("analytics upload failed (" + m_lastError + "); " + std::to_string(m_store.count()) +
                              " events stay queued, next try in " + std::to_string(pause.count()) + " ms");
        } else {
            // A backlog (an earlier run's, or one built up while failing) goes out without waiting.
            m_backoff.reset();
            m_draining = m_draining && outcome != Outcome::Empty && m_store.count() > 0;
        }
    }
    lock.unlock();
    http->easyCleanup(curl);
}

BatchUploader::Outcome BatchUploader::sendBatch(void* curl) {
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
    HttpAnswer answer = post(*curlLibrary(), static_cast<CURL*>(curl), m_config, requestBody(joined, wallClockMs()), m_stop);
    if (answer.status >= 200 && answer.status < 300) {
        m_store.remove(rows);
        return Outcome::Acknowledged;
    }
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
