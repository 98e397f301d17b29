#include "services/analytics/analytics_pipeline.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"

#include <charconv>
#include <filesystem>

namespace {

AnalyticsPipeline* s_active = nullptr;
uint64_t s_generation = 0;

// Text is escaped as JSON; bytes that are not UTF-8 become U+FFFD rather than an exception.
std::string jsonText(std::string_view text) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// jsonText appended to out; plain printable ASCII (every name the game sends) without allocating.
void appendJsonText(std::string& out, std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7F) {
            out += jsonText(text);
            return;
        }
    out += '"';
    out += text;
    out += '"';
}

void appendNumber(std::string& out, int64_t n) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, size_t(end - digits));
}

// Room for a typical event, so a reused slot's strings do not grow.
constexpr size_t kSlotNameCapacity = 64, kSlotBodyCapacity = 512;

void reserveSlot(QueuedEvent& e) {
    e.eventId.reserve(40);
    e.sessionId.reserve(40);
    e.playerId.reserve(kSlotNameCapacity);
    e.kind.reserve(32);
    e.name.reserve(kSlotNameCapacity);
    e.body.reserve(kSlotBodyCapacity);
}

nlohmann::json paramsJson(const std::vector<AnalyticsHandler::Param>& params) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : params) {
        if (const auto* text = std::get_if<std::string>(&p.value)) out.push_back({p.name, *text});
        else out.push_back({p.name, std::get<int32_t>(p.value)});
    }
    return out;
}

} // namespace

std::string AnalyticsPipeline::queuePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "analytics_queue.db").string();
}

AnalyticsPipeline* AnalyticsPipeline::active() { return s_active; }
uint64_t AnalyticsPipeline::generation() { return s_generation; }

AnalyticsPipeline::AnalyticsPipeline(const ServiceContext& ctx)
    : m_engine(ctx.engine), m_dataDir(ctx.dataDir),
      m_config(AnalyticsConfig::fromSection(ctx.section("analytics"))),
      m_limits{m_config.maxEvents, m_config.maxBytes}, m_uploader(m_store, m_config),
      m_random(std::random_device{}()), m_queue(ctx.options.analyticsQueue) {
    reserveSlot(m_scratch);
    if (!m_queue) {
        // A simulated player: nobody reads its queue, and the writer would be a second busy thread.
        m_sessionId = newId();
        m_queueOpen = true;
        if (!ctx.options.analyticsOut.empty()) m_out = std::fopen(ctx.options.analyticsOut.c_str(), "w");
        m_previousActive = s_active;
        s_active = this;
        ++s_generation;
        return;
    }
    m_ring.resize(kSlots);
    for (QueuedEvent& e : m_ring) reserveSlot(e);
    if (m_dataDir.empty()) sd::Log::warn("analytics: no data folder; events are not kept across runs");
    // The quick half of opening the queue: enough to number events. The rest (a whole read of a
    // queue that may hold thousands of events) is the writer's first job.
    m_store.beginOpen(m_dataDir.empty() ? std::string() : queuePath(m_dataDir));
    m_lastSeq = m_store.lastSequence();
    m_sessionId = newId();
    if (!ctx.options.analyticsOut.empty()) {
        m_out = std::fopen(ctx.options.analyticsOut.c_str(), "w");
        if (!m_out) sd::Log::warn("analytics: cannot write " + ctx.options.analyticsOut + "; events are only queued");
    }
    if (m_config.endpoint.empty())
        sd::Log::info("analytics: no endpoint configured; events stay queued");
    else if (ctx.options.offline)
        sd::Log::info("analytics: offline; events stay queued");
    else
        m_upload = true;
    m_writer = sd::startWorker("analytics-write", [this] { writerLoop(); });
    m_previousActive = s_active;
    s_active = this;
    ++s_generation;
}

AnalyticsPipeline::~AnalyticsPipeline() {
    if (s_active == this) s_active = m_previousActive;
    ++s_generation;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    if (m_writer.joinable()) m_writer.join();
    m_uploader.stop();
    if (m_out) std::fclose(m_out);
}

void AnalyticsPipeline::sendEvent(const std::string& name, const std::vector<AnalyticsHandler::Param>& params) {
    try {
        record("analytics", name, paramsJson(params));
    } catch (const std::exception& e) {
        sd::Log::warn(std::string("analytics: event not recorded: ") + e.what());
    }
}

void AnalyticsPipeline::record(std::string_view kind, std::string_view name, const nlohmann::json& params) {
    try {
        std::string paramsText =
            (params.is_array() ? params : nlohmann::json::array()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        recordText(kind, name, paramsText);
    } catch (const std::exception& ex) {
        sd::Log::warn(std::string("analytics: event not recorded: ") + ex.what());
    } catch (...) {
        sd::Log::warn("analytics: event not recorded");
    }
}

void AnalyticsPipeline::record(std::string_view kind, std::string_view name) {
    try {
        recordText(kind, name, "[]");
    } catch (const std::exception& ex) {
        sd::Log::warn(std::string("analytics: event not recorded: ") + ex.what());
    } catch (...) {
        sd::Log::warn("analytics: event not recorded");
    }
}

void AnalyticsPipeline::recordText(std::string_view kind, std::string_view name, std::string_view paramsText) {
    thread_local std::string playerId; // reused: the id is copied once per event
    Varosh::Server.CopyPlayerID(playerId);
    int64_t timeMs = sd::Platform::clock().utcMillis(); // the game's clock, moved by tests and scripts alike
    std::lock_guard lock(m_mutex);
    QueuedEvent& e = nextSlot();
    e.row = 0;
    e.kind.assign(kind);
    e.name.assign(name);
    e.sessionId.assign(m_sessionId);
    e.playerId.assign(playerId);
    e.timeMs = timeMs;
    e.seq = ++m_lastSeq;
    newId(e.eventId);
    std::string& b = e.body;
    b.clear();
    b += "{\"event\":";
    appendJsonText(b, e.name);
    b += ",\"params\":";
    b += paramsText;
    b += ",\"kind\":";
    appendJsonText(b, e.kind);
    b += ",\"id\":\"";
    b += e.eventId;
    b += "\",\"seq\":";
    appendNumber(b, e.seq);
    b += ",\"session\":\"";
    b += e.sessionId;
    b += "\",\"player\":";
    appendJsonText(b, e.playerId);
    b += ",\"time\":";
    appendNumber(b, e.timeMs);
    b += '}';
    writeOutLine(e.body);
    handOver();
}

// Called with m_mutex held: where the next event goes (the scratch slot when nothing is queued).
QueuedEvent& AnalyticsPipeline::nextSlot() {
    if (!m_queue) return m_scratch;
    if (m_ringCount + m_spill.size() > 0 && int64_t(m_ringCount + m_spill.size()) >= m_limits.maxEvents) {
        // The writer is not keeping up: the same bound as the queue, oldest first.
        if (m_ringCount > 0) {
            m_ringHead = (m_ringHead + 1) % m_ring.size();
            --m_ringCount;
        } else {
            m_spill.erase(m_spill.begin());
        }
        ++m_settled;
        if (!m_overflowing)
            sd::Log::warn("analytics: events arrive faster than they are stored; dropping the oldest");
        m_overflowing = true;
    }
    if (m_spill.empty() && m_ringCount < m_ring.size()) {
        ++m_ringCount;
        return m_ring[(m_ringHead + m_ringCount - 1) % m_ring.size()];
    }
    return m_spill.emplace_back();
}

// Called with m_mutex held, so lines come out in sequence order.
void AnalyticsPipeline::writeOutLine(const std::string& body) {
    if (!m_out || m_outFailed) return;
    if (std::fputs(body.c_str(), m_out) < 0 || std::fputc('\n', m_out) == EOF || std::fflush(m_out) != 0) {
        m_outFailed = true;
        sd::Log::warn("analytics: writing the analytics-out file failed; it stops here");
    }
}

// Called with m_mutex held, the event already in its slot.
void AnalyticsPipeline::handOver() {
    ++m_handed;
    if (!m_queue) {
        ++m_settled;
        return;
    }
    m_work.notify_one();
}

// Called with m_mutex held: the pending events, in order, copied into the writer's own batch
// (whose strings keep their room from one batch to the next), their slots freed.
void AnalyticsPipeline::takePending(std::vector<QueuedEvent>& batch) {
    size_t n = m_ringCount + m_spill.size();
    if (batch.size() < n) batch.resize(n);
    else batch.erase(batch.begin() + std::ptrdiff_t(n), batch.end());
    size_t i = 0;
    for (; i < m_ringCount; ++i) batch[i] = m_ring[(m_ringHead + i) % m_ring.size()];
    for (QueuedEvent& e : m_spill) batch[i++] = std::move(e);
    m_ringHead = (m_ringHead + m_ringCount) % m_ring.size();
    m_ringCount = 0;
    m_spill.clear();
}

void AnalyticsPipeline::openQueue() {
    m_store.completeOpen();
    if (int64_t waiting = m_store.count())
        sd::Log::info("analytics: " + std::to_string(waiting) + " events queued from earlier runs");
    if (m_upload) m_uploader.start(); // it reads the queue's totals, so only once they are known
    std::lock_guard lock(m_mutex);
    m_queueOpen = true;
    m_settledCv.notify_all();
}

void AnalyticsPipeline::waitForQueue() {
    std::unique_lock lock(m_mutex);
    m_settledCv.wait(lock, [this] { return m_queueOpen; });
}

void AnalyticsPipeline::writerLoop() {
    openQueue();
    std::vector<QueuedEvent> batch;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_work.wait(lock, [this] { return m_stopping || m_ringCount + m_spill.size() > 0; });
        if (m_ringCount + m_spill.size() == 0) break; // stopping, and everything is written
        takePending(batch);
        m_overflowing = false;
        lock.unlock();
        int64_t dropped = m_store.append(batch, m_limits);
        if (dropped > 0)
            sd::Log::warn("analytics queue full (" + std::to_string(m_limits.maxEvents) + " events / " +
                          std::to_string(m_limits.maxBytes) + " bytes): dropped the " + std::to_string(dropped) +
                          " oldest events");
        m_uploader.notifyQueued();
        lock.lock();
        m_settled += batch.size();
        m_settledCv.notify_all();
    }
}

bool AnalyticsPipeline::flush(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    uint64_t target = m_handed;
    return m_settledCv.wait_for(lock, timeout, [&] { return m_queueOpen && m_settled >= target; });
}

// Random (version 4) identifier; its own generator, so the game's seeded random stays untouched.
std::string AnalyticsPipeline::newId() {
    std::string id;
    newId(id);
    return id;
}

void AnalyticsPipeline::newId(std::string& out) {
    uint64_t hi = m_random(), lo = m_random();
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(hi >> 32), unsigned((hi >> 16) & 0xFFFF),
                  unsigned(hi & 0xFFFF), unsigned(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    out.assign(text);
}
