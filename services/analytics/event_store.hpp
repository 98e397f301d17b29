#pragma once
// EventStore: the analytics queue on disk, one SQLite file in WAL mode. Events keep the order
// in which they were appended; past a bound (count or bytes) the oldest go first. A damaged
// file is set aside and a fresh queue begun; when no file can be used (or a write fails) the
// queue carries on in memory for the rest of the run. Safe to share between threads.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

struct QueuedEvent {
    int64_t row = 0; // the queue's own order, set when stored
    int64_t seq = 0;
    std::string eventId;
    std::string sessionId;
    std::string playerId;
    int64_t timeMs = 0;
    std::string kind;
    std::string name;
    std::string body; // the whole event as one JSON object, as written out and uploaded
};

class EventStore {
public:
    struct Limits {
        int64_t maxEvents = 0;
        int64_t maxBytes = 0;
    };

    EventStore() = default;
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;
    ~EventStore();

    // Opens (or creates) the queue file; false when it fell back to memory.
    bool open(const std::string& path) {
        beginOpen(path);
        return completeOpen();
    }
    // Opening in two steps: the first is quick (the file opened, the last sequence number read),
    // so it can come before a first frame; the second reads the whole file (the integrity check,
    // the totals) and, on a damaged file, sets it aside and starts afresh. Until it has run,
    // count() and bytes() read 0 and onDisk() false.
    void beginOpen(const std::string& path);
    bool completeOpen();
    // The quick half done early, on any thread (start-up does it while the window opens); the
    // next beginOpen of the same path takes the connection instead of opening it again.
    static void openAhead(const std::string& path);
    bool onDisk() const;

    // Appends in one transaction, then drops the oldest past the limits; returns how many went.
    int64_t append(const std::vector<QueuedEvent>& events, const Limits& limits);
    std::vector<QueuedEvent> oldest(int limit);
    void remove(const std::vector<int64_t>& rows);

    int64_t count() const;
    int64_t bytes() const;
    // The highest sequence number ever stored (kept even when the queue is empty).
    int64_t lastSequence() const;

private:
    bool openQuick(const std::string& path);
    bool finishOpen();
    bool readLastSequence();
    bool openFile(const std::string& path);
    void openMemory(const std::string& why);
    bool prepareSchema();
    bool appendLocked(const std::vector<QueuedEvent>& events, const Limits& limits, int64_t& dropped);
    int64_t enforceLimits(const Limits& limits);
    bool exec(const char* sql);
    void refreshTotals();
    void close();

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_onDisk = false;
    bool m_corrupt = false; // the last open found a file that is not a sound queue
    bool m_opened = false;  // the quick half of opening went through
    std::string m_path;
    int64_t m_count = 0;
    int64_t m_bytes = 0;
    int64_t m_lastSeq = 0;
};
