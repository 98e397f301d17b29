/*
 * Keeps one current settings object and refreshes it from a server without making the reader wait.
 * A read hands out the current object and may start a worker, which fetches and parses the answer,
 * stores its body on disk and posts the new object to the main thread. There it replaces m_current
 * and the update event is raised. The constructor restores the stored answer and the time of the
 * last request, so both survive a restart. Answers from disk, network and replay all pass through
 * parseAnswer, and one that fails there leaves m_current as it was.
 */
#include "services/settings_service.hpp"

#include "services/outside_answers.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/file_text.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/http_client.hpp"
#include "engine/platform/platform.hpp"
#include "settings/project_game_settings.hpp"
#include "settings/server_object_factory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

constexpr const char* kLog = "settings: ";

// Write, sync, rename: a crash leaves the old file or the new one, never a torn one.
bool writeFileAtomically(const std::string& path, const std::string& content, std::string& error) {
    // The temporary file sits beside the target because rename can replace a file in one step only
    // within one file system.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // write may take fewer bytes than asked. With 1000 bytes and a first result of 600, the next
    // call starts at offset 600 and asks for 400. A call interrupted by a signal is simply
    // repeated.
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Comes after the sync, so the final name does not point at content that has yet to reach the
    // disk.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a power loss. "data/a.json" gives
    // "data"; a bare "a.json" gives an empty string and "." is opened. A failure here is ignored,
    // as the new file is already in place.
    std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

using HttpResult = sd::HttpResponse;

// The request keeps a pointer to `stopping`, so the flag must outlive the call; the destructor
// sees to that by joining the worker.
HttpResult httpGet(const std::string& url, int timeoutMs, const std::atomic<bool>& stopping) {
    sd::HttpRequest request;
    request.url = url;
    request.headers = {"Accept: application/json"};
    request.timeoutMs = timeoutMs;
    request.connectTimeoutMs = 3000;
    request.maxRedirects = 3;
    request.maxBodyBytes = RemoteSettingsService::kMaxAnswerBytes;
    request.cancel = &stopping; // shutdown abandons the fetch
    request.userAgent = "Splashdown-settings/1";
    return sd::httpRequest(request);
}

// Cuts at whichever of ? and # comes first: "a/b?k=1#x" and "a/b#x" both become "a/b?...".
std::string withoutQuery(const std::string& url) {
    auto cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

} // namespace

RemoteSettingsService::RemoteSettingsService(const ServiceContext& ctx, std::shared_ptr<GameSettings> local)
    : m_engine(ctx.engine), m_dataDir(ctx.dataDir) {
    const auto& section = ctx.section("settings");
    m_url = ctx.options.settingsUrl;
    // The address from the options wins; the section's is read only when that one is empty, and a
    // value that is not a string is ignored.
    if (auto it = section.find("url"); m_url.empty() && it != section.end() && it->is_string()) m_url = it->get<std::string>();
    m_urlForLog = withoutQuery(m_url);
    auto timeout = section.contains("timeoutMs") ? server_object_detail::toInt32(section["timeoutMs"]) : std::nullopt;
    // A missing or unusable value gives 5000 ms. Others are pulled into range: 50 becomes 100 and
    // 60000 becomes 10000.
    m_timeoutMs = std::clamp(timeout.value_or(kDefaultTimeoutMs), 100, 10000);

    if (!local) local = std::make_shared<GameSettings>();
    // Both pointers share one object at first. Later answers replace m_current only, while m_local
    // stays as the source that completes them.
    m_local = local;
    m_current = std::move(local);

    if (m_url.empty()) sd::Log::info(std::string(kLog) + "no settings address configured; the local settings are used");
    else if (!m_engine) sd::Log::warn(std::string(kLog) + "started without an engine; remote settings are not fetched");
    // Needs m_local, so it runs after the assignments above.
    restoreServerCopy();
    restoreLastRequest();
    outside::setSettingsSink(this, [this](const std::string& body) { putInPlace(body); });
}

// The order matters: the sink is removed first because it captures `this`, then the flag is raised
// so a running fetch gives up, and then the join waits until the worker has stopped using the
// members.
RemoteSettingsService::~RemoteSettingsService() {
    outside::clearSettingsSink(this);
    m_stopping = true;
    if (m_worker.joinable()) m_worker.join();
}

// Returns at once with the object in place now; a request started here shows up in a later frame.
// Don't keep the reference across frames, since a new answer replaces m_current and may free the
// old object.
GameSettings& RemoteSettingsService::getGameSettings() {
    maybeStartRequest();
    return *m_current;
}

void RemoteSettingsService::waitForRequest() {
    if (m_worker.joinable()) m_worker.join();
}

// Without a data folder the path is empty, which the callers take to mean that nothing is stored
// or restored.
std::string RemoteSettingsService::filePath(const char* name) const {
    return m_dataDir.empty() ? std::string() : m_dataDir + "/" + name;
}

void RemoteSettingsService::maybeStartRequest() {
    if (m_url.empty() || !m_engine || m_running.load()) return;
    int64_t now = sd::Platform::clock().utcMillis();
    // With a last request at 1000000, a read at 1600000 gives 600000 and is still too early; one
    // millisecond later it passes. The initial 0 lets a first run ask at once.
    int64_t since = now - m_lastRequestMs;
    // A last request "in the future" means the clock was set back: it does not block requests.
    if (since >= 0 && since <= kRefreshAfterMs) return;
    // Offline a request could only fail (and --offline promises no traffic). The skip is not
    // counted as a request, so the first read once the connection is back asks at once.
    if (!sd::Platform::reachability().internetReachable()) return;
    // Noted at the start and not on success, so a failing server is also left alone for the full
    // interval.
    m_lastRequestMs = now;
    if (m_worker.joinable()) m_worker.join(); // the previous request has finished
    // Set before the worker starts, so another read cannot start a second one and the worker's own
    // reset at its end is not overwritten.
    m_running = true;
    m_worker = sd::startWorker("settings", [this, now] { runRequest(now); });
}

// Runs on the worker. It gets the start time as an argument because m_lastRequestMs belongs to the
// main thread, and writes it before fetching, so a request cut short by quitting still counts
// after a restart.
void RemoteSettingsService::runRequest(int64_t startedMs) {
    std::string error;
    if (auto path = filePath(kLastRequestFile); !path.empty()) {
        nlohmann::json state = {{"lastRequestMs", startedMs}};
        if (!writeFileAtomically(path, state.dump(), error))
            sd::Log::warn(std::string(kLog) + "cannot keep the time of the last request in " + path + ": " + error);
    }

    HttpResult http = httpGet(m_url, m_timeoutMs, m_stopping);
    std::shared_ptr<GameSettings> fresh;
    FillReport report;
    if (m_stopping) {
        // shutting down: nothing to report
    } else if (!http.transferred) {
        sd::Log::warn(std::string(kLog) + "request to " + m_urlForLog + " failed: " + http.error +
                      "; keeping the current settings");
    } else if (http.status < 200 || http.status > 299) {
        sd::Log::warn(std::string(kLog) + m_urlForLog + " answered HTTP " + std::to_string(http.status) +
                      "; keeping the current settings");
    } else if (std::string fault; !(fresh = parseAnswer(http.body, m_local.get(), fault, report))) {
        sd::Log::warn(std::string(kLog) + "the answer from " + m_urlForLog + " " + fault + "; keeping the current settings");
    } else {
        if (!report.clean())
            sd::Log::warn(std::string(kLog) + "the answer from " + m_urlForLog + " was put in place with repairs: " +
                          report.summary());
        // The body is kept as received, not as completed, so the next start fills its gaps from
        // the local settings of that time. If the write fails, the new settings are still put in
        // place.
        if (auto path = filePath(kServerCopyFile); !path.empty() && !writeFileAtomically(path, http.body, error))
            sd::Log::warn(std::string(kLog) + "cannot keep the server copy in " + path + ": " + error);
        // The new object is handed over by a post because m_current is read without a lock on the
        // main thread. The weak m_alive tells a post that runs after the destructor not to touch
        // `this`.
        m_engine->post([alive = std::weak_ptr<char>(m_alive), this, fresh, body = http.body] {
            if (!alive.lock()) return; // the service is gone
            outside::settingsAnswer(body);
            // Replaced before the event is raised, so handlers that read the settings get the new
            // object.
            m_current = fresh;
            GameSettingsEvents::GameSettingsUpdated.raise();
        });
    }
    // Cleared after the post, so once requestRunning() reads false a usable answer is already
    // queued.
    m_running = false;
}

// Unlike a fetched answer, this one is in place and announced before the call returns, and the
// time of the last request is left alone.
void RemoteSettingsService::putInPlace(const std::string& body) {
    std::string fault, error;
    FillReport report;
    auto fresh = parseAnswer(body, m_local.get(), fault, report);
    if (!fresh) {
        sd::Log::warn(std::string(kLog) + "a replayed answer " + fault + "; keeping the current settings");
        return;
    }
    if (auto path = filePath(kServerCopyFile); !path.empty() && !writeFileAtomically(path, body, error))
        sd::Log::warn(std::string(kLog) + "cannot keep the server copy in " + path + ": " + error);
    m_current = std::move(fresh);
    GameSettingsEvents::GameSettingsUpdated.raise();
}

void RemoteSettingsService::restoreServerCopy() {
    std::string path = filePath(kServerCopyFile);
    std::optional<std::string> body = path.empty() ? std::nullopt : sd::readFileText(path);
    if (!body) return;
    std::string fault;
    FillReport report;
    if (auto kept = parseAnswer(*body, m_local.get(), fault, report)) {
        m_current = std::move(kept);
        if (!report.clean()) sd::Log::debug(std::string(kLog) + "the kept server copy was repaired: " + report.summary());
        return;
    }
    sd::Log::warn(std::string(kLog) + "the kept server copy " + path + " " + fault + "; it is set aside and the local settings are used");
    // Renamed so that the next start does not stumble over the same file again; the content stays
    // available for a look.
    std::rename(path.c_str(), (path + ".bad").c_str());
}

// If the file is missing or unreadable, m_lastRequestMs stays 0 and the first read finds a request
// due.
void RemoteSettingsService::restoreLastRequest() {
    std::string path = filePath(kLastRequestFile);
    std::optional<std::string> text = path.empty() ? std::nullopt : sd::readFileText(path);
    if (!text) return;
    auto state = nlohmann::json::parse(*text, nullptr, false);
    if (state.is_object() && state.contains("lastRequestMs") && state["lastRequestMs"].is_number_integer()) {
        m_lastRequestMs = state["lastRequestMs"].get<int64_t>();
        return;
    }
    sd::Log::warn(std::string(kLog) + path + " is unreadable; the settings are requested at once");
}

// Touches no members, so both the worker and the main thread can call it. `fault` is worded to
// follow a subject: "the answer from ..." plus "is not JSON".
std::shared_ptr<GameSettings> RemoteSettingsService::parseAnswer(const std::string& body, const GameSettings* local,
                                                                 std::string& fault, FillReport& report) {
    auto doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded()) {
        fault = "is not JSON";
        return nullptr;
    }
    const nlohmann::json* values = nullptr;
    if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array()) {
        // The first entry of the wanted type decides, even if its values are unusable. Given
        // entries of type "x" and "game", the first is skipped and the second is read. Entries
        // that are not objects find no type and are skipped too.
        for (const auto& o : *objects) {
            auto type = o.find("objectType");
            if (type == o.end() || *type != kObjectType) continue;
            // Points into doc, which therefore has to live until fillFrom has read the values.
            if (auto v = o.find("values"); v != o.end() && v->is_object()) values = &*v;
            break;
        }
    }
    if (!values) {
        fault = "carries no settings object of type \"" + std::string(kObjectType) + "\"";
        return nullptr;
    }
    std::shared_ptr<ServerObjectBase> made = ServerObjectFactory::create(kObjectType);
    // The cast gives null both when the factory made nothing and when it made another type, so one
    // test covers both.
    auto settings = std::dynamic_pointer_cast<GameSettings>(made);
    if (!settings) {
        fault = "cannot be read: no settings record is registered for \"" + std::string(kObjectType) + "\"";
        return nullptr;
    }
    // The answer is filled in first and the local settings complete it afterwards, so the server's
    // values take precedence.
    settings->fillFrom(*values, &report);
    if (local) settings->completeFrom(*local, &report);
    // Only a ProjectGameSettings is tested for completeness; a plain GameSettings passes as it is.
    if (auto* project = dynamic_cast<ProjectGameSettings*>(settings.get()); project && !project->complete()) {
        fault = "lacks records or cost lists that the local settings cannot supply";
        return nullptr;
    }
    return settings;
}
