#pragma once
// RemoteSettingsService: the settings back end behind Varosh::GameSettings. It starts with the
// game's local settings object, or with the last good server copy kept in the data folder (put
// in place without the update event). Reading the settings more than ten minutes after the last
// request starts a new one: at most one runs, on a worker thread, with a bounded time-out and
// verified TLS. An answer that parsed becomes the current object on the main thread, followed
// by GameSettingsUpdated; any other outcome keeps the current object and writes one line.
// The wire format is in docs/settings-wire-format.md.
#include "engine/platform/worker_thread.hpp"
#include "services/service_context.hpp"
#include "services/varosh.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct FillReport;

class RemoteSettingsService : public SettingsService {
public:
    static constexpr int64_t kRefreshAfterMs = 600000;
    static constexpr int kDefaultTimeoutMs = 5000;
    static constexpr size_t kMaxAnswerBytes = 1 << 20;
    static constexpr const char* kServerCopyFile = "settings_server_copy.json";
    static constexpr const char* kLastRequestFile = "settings_last_request.json";
    static constexpr const char* kObjectType = "game";

    // local: the game's settings object (null: a bare GameSettings is handed out).
    RemoteSettingsService(const ServiceContext& ctx, std::shared_ptr<GameSettings> local);
    ~RemoteSettingsService() override;
    RemoteSettingsService(const RemoteSettingsService&) = delete;
    RemoteSettingsService& operator=(const RemoteSettingsService&) = delete;

    GameSettings& getGameSettings() override;

    bool requestRunning() const { return m_running.load(); }
    int64_t lastRequestMs() const { return m_lastRequestMs; }
    const std::string& url() const { return m_url; }
    // Blocks until the running request has finished; its result still arrives with a frame.
    void waitForRequest();

    // A settings object from a server answer's body, filled and completed from `local`; null
    // with `fault` set when the body carries no usable settings object.
    static std::shared_ptr<GameSettings> parseAnswer(const std::string& body, const GameSettings* local,
                                                     std::string& fault, FillReport& report);

    // An answer's body put in place on the main thread as a fetched one is (a replay's).
    void putInPlace(const std::string& body);

private:
    void maybeStartRequest();
    void runRequest(int64_t startedMs);
    void restoreServerCopy();
    void restoreLastRequest();
    std::string filePath(const char* name) const;

    sd::Engine* m_engine;
    std::string m_dataDir;
    std::string m_url;
    std::string m_urlForLog; // without the query, which may carry tokens
    int m_timeoutMs;

    std::shared_ptr<const GameSettings> m_local;
    std::shared_ptr<GameSettings> m_current; // main thread only
    int64_t m_lastRequestMs = 0;             // main thread only

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopping{false};
    sd::WorkerThread m_worker;
    std::shared_ptr<char> m_alive = std::make_shared<char>(0); // posts hold it weakly
};
