/*
 * Keeps analytics events in an SQLite queue that callers fill with append, read with oldest and
 * empty with remove. Opening runs in two halves, beginOpen and then completeOpen, and a file that
 * can't be used is replaced by a fresh file or by an in-memory database. The public methods of an
 * open store take m_mutex, while the private helpers expect it to be held already and don't lock.
 * The cached count, bytes and last sequence number are refreshed from the database, so the getters
 * run no query.
 */
#include "services/analytics/event_store.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/damaged_files.hpp"
#include "engine/platform/sqlite_setup.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

// One prepared statement, finalised on every path out.
class Statement {
public:
    // When preparing fails m_stmt stays null, which sqlite3_finalize accepts, so the destructor
    // needs no check; callers test ok() before stepping.
    Statement(sqlite3* db, const char* sql) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_ok; }
    // Parameters are numbered from 1, the result columns read below from 0.
    void bind(int i, int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may change or go before
    // step().
    void bind(int i, const std::string& v) { sqlite3_bind_text(m_stmt, i, v.data(), int(v.size()), SQLITE_TRANSIENT); }
    int step() { return sqlite3_step(m_stmt); }
    // A reset alone keeps the old bindings, so they are cleared too before the statement is used
    // for the next row.
    void reset() { sqlite3_reset(m_stmt); sqlite3_clear_bindings(m_stmt); }
    int64_t integer(int col) { return sqlite3_column_int64(m_stmt, col); }
    std::string text(int col) {
        // The text is fetched before its byte count, so that the length belongs to the UTF-8 form
        // just returned. A NULL column reads as an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
    }
private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = false;
};

// AUTOINCREMENT never hands out the id of a deleted row again, so within one database id order is
// append order. The unique event_id lets a repeated event be ignored, and meta keeps the last
// sequence number when events has no rows left.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " seq INTEGER NOT NULL,"
    " event_id TEXT NOT NULL UNIQUE,"
    " session_id TEXT NOT NULL,"
    " player_id TEXT NOT NULL,"
    " time_ms INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " bytes INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";

} // namespace

EventStore::~EventStore() { close(); }

// Takes no lock: callers hold m_mutex, except the destructor. The null handle left behind marks
// the store as having no queue, and closing twice does no harm.
void EventStore::close() {
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

namespace {
// A queue opened ahead and not yet taken; closed at exit when nobody takes it.
struct OpenedAhead {
    std::mutex mutex;
    std::unique_ptr<EventStore> store;
};
// The static is built on first use, which C++ makes thread-safe, so openAhead may run on another
// thread than beginOpen.
OpenedAhead& openedAhead() {
    static OpenedAhead ahead;
    return ahead;
}
} // namespace

// The file is opened before the slot's mutex is taken, because beginOpen locks that same mutex and
// would deadlock. A store already waiting in the slot is replaced and closed.
void EventStore::openAhead(const std::string& path) {
    auto store = std::make_unique<EventStore>();
    store->beginOpen(path);
    OpenedAhead& ahead = openedAhead();
    std::lock_guard lock(ahead.mutex);
    ahead.store = std::move(store);
}

void EventStore::beginOpen(const std::string& path) {
    std::unique_ptr<EventStore> early;
    {
        OpenedAhead& ahead = openedAhead();
        std::lock_guard lock(ahead.mutex);
        // Only an exact match of the path string is taken; a store opened for another path stays
        // in the slot.
        if (ahead.store && ahead.store->m_path == path) early = std::move(ahead.store);
    }
    std::lock_guard lock(m_mutex);
    m_path = path;
    if (early) {
        close();
        // Declared after early, so this lock is released before the store that owns the mutex is
        // destroyed.
        std::lock_guard earlyLock(early->m_mutex);
        // Leaves null in the early store, so its destructor doesn't close the connection now owned
        // here.
        m_db = std::exchange(early->m_db, nullptr);
        m_opened = early->m_opened;
        m_corrupt = early->m_corrupt;
        // The maximum keeps the sequence from going backwards when this store had already seen
        // higher numbers.
        m_lastSeq = std::max(m_lastSeq, early->m_lastSeq);
        return;
    }
    m_opened = openQuick(path);
}

// Tries the slow half first. A damaged file is moved away and the path opened once more; other
// failures, such as a locked or unwritable file, leave the file alone and go to memory.
bool EventStore::completeOpen() {
    std::lock_guard lock(m_mutex);
    const std::string& path = m_path;
    if (m_opened && finishOpen()) return true;
    int code = m_db ? sqlite3_errcode(m_db) : SQLITE_CANTOPEN;
    if (m_corrupt || code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
        // The file is there but unreadable as a queue: keep it for inspection, start afresh.
        std::string why = m_corrupt ? "integrity check failed" : sqlite3_errmsg(m_db);
        // Left exactly as found: no checkpoint folds or drops its log on the way out.
        if (m_db) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        close();
        std::string error, aside = sd::DamagedFiles::setAside(path, {"-wal", "-shm"}, error);
        if (aside.empty()) {
            // A log left behind would be replayed into a new queue: keep events in memory instead.
            openMemory("damaged (" + why + ") and not set aside: " + error);
            return false;
        }
        sd::Log::warn("analytics queue " + path + " is damaged (" + why + "); set aside as " + aside +
                      ", starting an empty queue");
        if (openFile(path)) return true;
    }
    openMemory(m_db ? sqlite3_errmsg(m_db) : "cannot open " + path);
    return false;
}

// A failed attempt leaves m_db set when SQLite gave a handle, so that completeOpen can read the
// error from it. A failure to create the folder is not reported here; it shows up as a failed
// open.
bool EventStore::openQuick(const std::string& path) {
    close();
    m_corrupt = false;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    sd::configureSqlite();
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return false;
    // Another connection's lock is waited for up to 2000 ms before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // WAL with NORMAL sync: a commit survives the process being killed at any point.
    if (!exec("PRAGMA journal_mode=WAL;") || !exec("PRAGMA synchronous=NORMAL;")) return false;
    return exec(kSchema) && readLastSequence();
}

// The whole file is read here (the integrity check, the totals): the slow half of opening.
bool EventStore::finishOpen() {
    {
        // A sound database gives the single row "ok"; other text describes a fault and sets
        // m_corrupt, which sends completeOpen to set the file aside. The block finalises the check
        // before the totals are read.
        Statement check(m_db, "PRAGMA quick_check;");
        if (!check.ok()) return false;
        int rc = check.step();
        if (rc == SQLITE_ROW && check.text(0) != "ok") m_corrupt = true;
        if (rc != SQLITE_ROW || m_corrupt) return false;
    }
    refreshTotals();
    m_onDisk = true;
    return true;
}

bool EventStore::openFile(const std::string& path) { return openQuick(path) && finishOpen(); }

// m_lastSeq is not reset, so numbering carries on from the file's last known value. If even this
// database fails, m_db ends up null and append returns 0 without storing.
void EventStore::openMemory(const std::string& why) {
    close();
    m_onDisk = false;
    sd::Log::error("analytics queue " + m_path + " unusable (" + why + "); events are kept in memory for this run");
    sd::configureSqlite();
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK || !prepareSchema()) {
        sd::Log::error("analytics queue: no in-memory queue either; events are dropped");
        close();
    }
}

bool EventStore::prepareSchema() {
    if (!exec(kSchema) || !readLastSequence()) return false;
    refreshTotals();
    return true;
}

// Sequence numbers grow with the rows, so the newest row has the highest: one look-up by the
// row id instead of a scan of the queue.
bool EventStore::readLastSequence() {
    // The two-argument MAX is SQLite's scalar form. With a newest row of seq 40 and a stored
    // last_seq of 42 it gives 42; with both absent it gives 0.
    Statement seq(m_db, "SELECT MAX(COALESCE((SELECT seq FROM events ORDER BY id DESC LIMIT 1), 0),"
                        " COALESCE((SELECT value FROM meta WHERE key='last_seq'), 0));");
    if (!seq.ok() || seq.step() != SQLITE_ROW) return false;
    m_lastSeq = std::max(m_lastSeq, seq.integer(0));
    return true;
}

bool EventStore::exec(const char* sql) {
    if (!m_db) return false;
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool EventStore::onDisk() const {
    std::lock_guard lock(m_mutex);
    return m_onDisk;
}

// A failed write on disk is rolled back and the whole batch tried once more in a new in-memory
// queue. Events already in the file stay there. A store that was in memory already gets no second
// try, and the batch is lost.
int64_t EventStore::append(const std::vector<QueuedEvent>& events, const Limits& limits) {
    std::lock_guard lock(m_mutex);
    if (events.empty() || !m_db) return 0;
    int64_t dropped = 0;
    if (appendLocked(events, limits, dropped)) return dropped;
    bool wasOnDisk = m_onDisk;
    // Read before the rollback, which would replace the connection's last error.
    std::string why = sqlite3_errmsg(m_db);
    exec("ROLLBACK;");
    refreshTotals();
    if (!wasOnDisk) return 0;
    openMemory("write failed: " + why);
    if (m_db && appendLocked(events, limits, dropped)) return dropped;
    return 0;
}

// Returns false with the transaction possibly still open; append does the rollback. The events,
// the last sequence number and the trimming commit together or not at all.
bool EventStore::appendLocked(const std::vector<QueuedEvent>& events, const Limits& limits, int64_t& dropped) {
    // IMMEDIATE takes the write lock at the start, so a busy database is met here and not halfway
    // through the batch.
    if (!exec("BEGIN IMMEDIATE;")) return false;
    {
        // OR IGNORE skips an event whose event_id is already queued and still ends in SQLITE_DONE,
        // so a duplicate doesn't fail the batch.
        Statement insert(m_db, "INSERT OR IGNORE INTO events(seq, event_id, session_id, player_id, time_ms,"
                               " kind, name, body, bytes) VALUES(?,?,?,?,?,?,?,?,?);");
        if (!insert.ok()) return false;
        for (const auto& e : events) {
            insert.bind(1, e.seq);
            insert.bind(2, e.eventId);
            insert.bind(3, e.sessionId);
            insert.bind(4, e.playerId);
            insert.bind(5, e.timeMs);
            insert.bind(6, e.kind);
            insert.bind(7, e.name);
            insert.bind(8, e.body);
            insert.bind(9, int64_t(e.body.size()));
            if (insert.step() != SQLITE_DONE) return false;
            insert.reset();
            m_lastSeq = std::max(m_lastSeq, e.seq);
        }
        Statement meta(m_db, "INSERT INTO meta(key, value) VALUES('last_seq', ?)"
                             " ON CONFLICT(key) DO UPDATE SET value = excluded.value;");
        if (!meta.ok()) return false;
        meta.bind(1, m_lastSeq);
        if (meta.step() != SQLITE_DONE) return false;
    }
    // enforceLimits compares m_count and m_bytes, so they must include the new rows first.
    refreshTotals();
    dropped = enforceLimits(limits);
    if (dropped < 0 || !exec("COMMIT;")) return false;
    refreshTotals();
    return true;
}

// Inside the append's transaction: the oldest go until both bounds hold again.
int64_t EventStore::enforceLimits(const Limits& limits) {
    int64_t cut = 0; // drop every row with id <= cut
    int64_t dropCount = 0;
    bool overCount = limits.maxEvents > 0 && m_count > limits.maxEvents;
    bool overBytes = limits.maxBytes > 0 && m_bytes > limits.maxBytes;
    if (!overCount && !overBytes) return 0;
    Statement scan(m_db, "SELECT id, bytes FROM events ORDER BY id;");
    if (!scan.ok()) return -1;
    int64_t count = m_count, bytes = m_bytes;
    while ((limits.maxEvents > 0 && count > limits.maxEvents) || (limits.maxBytes > 0 && bytes > limits.maxBytes)) {
        if (scan.step() != SQLITE_ROW) break;
        cut = scan.integer(0);
        bytes -= scan.integer(1);
        --count;
        ++dropCount;
    }
    Statement erase(m_db, "DELETE FROM events WHERE id <= ?;");
    if (!erase.ok()) return -1;
    erase.bind(1, cut);
    if (erase.step() != SQLITE_DONE) return -1;
    refreshTotals();
    return dropCount;
}

// Reading doesn't take events off the queue; they stay until their row values are passed to
// remove.
std::vector<QueuedEvent> EventStore::oldest(int limit) {
    std::lock_guard lock(m_mutex);
    std::vector<QueuedEvent> out;
    if (!m_db || limit <= 0) return out;
    Statement select(m_db, "SELECT id, seq, event_id, session_id, player_id, time_ms, kind, name, body"
                           " FROM events ORDER BY id LIMIT ?;");
    if (!select.ok()) return out;
    select.bind(1, limit);
    while (select.step() == SQLITE_ROW) {
        QueuedEvent e;
        e.row = select.integer(0);
        e.seq = select.integer(1);
        e.eventId = select.text(2);
        e.sessionId = select.text(3);
        e.playerId = select.text(4);
        e.timeMs = select.integer(5);
        e.kind = select.text(6);
        e.name = select.text(7);
        e.body = select.text(8);
        out.push_back(std::move(e));
    }
    return out;
}

// Rows that are already gone, perhaps trimmed by append, simply delete nothing.
void EventStore::remove(const std::vector<int64_t>& rows) {
    std::lock_guard lock(m_mutex);
    if (!m_db || rows.empty() || !exec("BEGIN IMMEDIATE;")) return;
    {
        Statement erase(m_db, "DELETE FROM events WHERE id = ?;");
        if (!erase.ok()) { exec("ROLLBACK;"); return; }
        for (int64_t row : rows) {
            erase.bind(1, row);
            erase.step();
            erase.reset();
        }
    }
    // Without the rollback a failed commit could leave the transaction open, and the next BEGIN
    // would fail.
    if (!exec("COMMIT;")) exec("ROLLBACK;");
    refreshTotals();
}

// SUM over no rows is NULL, hence the COALESCE. If the query fails the previous totals stay.
void EventStore::refreshTotals() {
    Statement totals(m_db, "SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM events;");
    if (totals.ok() && totals.step() == SQLITE_ROW) {
        m_count = totals.integer(0);
        m_bytes = totals.integer(1);
    }
}

int64_t EventStore::count() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

int64_t EventStore::bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

int64_t EventStore::lastSequence() const {
    std::lock_guard lock(m_mutex);
    return m_lastSeq;
}
