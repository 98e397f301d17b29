#include "engine/platform/prefs_store.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/damaged_files.hpp"
#include "engine/platform/sqlite_setup.hpp"
#include "engine/platform/storage_sync.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace sd {
namespace {

constexpr int kSchemaVersion = 1;
enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeString = 2 };

// Compared with the stored schema text, so any other table layout reads as a foreign file.
// NaN is stored as NULL by SQLite, hence the float rule.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
    "CHECK ((type = 0 AND typeof(value) = 'integer') OR (type = 1 AND typeof(value) IN ('real', 'null')) "
    "OR (type = 2 AND typeof(value) = 'text'))) WITHOUT ROWID";

// WAL with synchronous=NORMAL: a commit is appended to the log with write() before COMMIT
// returns, so it is in the OS's cache and survives the death of the process (kill -9). The log
// is fsynced only when it is folded back (checkpoint), so a power cut can roll back the last
// commits but never tears the file: log frames carry checksums and a torn tail is ignored.
// FULL would add an fsync to every commit, many times the cost of the whole flush.
constexpr const char* kPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";

// Checkpoints run at pauses and scene loads; this cap (SQLite's own default) bounds the log when
// neither comes for a long time.
constexpr int kCheckpointFrames = 1000;
constexpr int kBusyTimeoutMs = 200;

std::string textColumn(sqlite3_stmt* st, int col) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return text ? std::string(text, size_t(sqlite3_column_bytes(st, col))) : std::string();
}

// SQLite's integrity report spans lines; the diagnostic is one.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The file as an SQLite URI that reads it without locks, log or index.
std::string immutableUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += char(c);
        }
    }
    return uri + "?immutable=1";
}

std::vector<PrefsStore*>& liveStores() {
    static std::vector<PrefsStore*> stores;
    return stores;
}

} // namespace

PrefsStore::PrefsStore(const std::string& dataDir) : PrefsStore(MemoryOnly{}, true) { open(dataDir); }

PrefsStore::PrefsStore(MemoryOnly) : PrefsStore(MemoryOnly{}, true) {}

PrefsStore::PrefsStore(MemoryOnly, bool registerAsCurrent) : m_registered(registerAsCurrent) {
    if (m_registered) liveStores().push_back(this);
}

PrefsStore::~PrefsStore() {
    if (hasPendingChanges() && persistent() && !flush())
        Log::error("prefs store: changes to " + m_path + " were lost at close");
    closeDatabase(true);
    if (m_registered) std::erase(liveStores(), this);
}

PrefsStore* PrefsStore::current() { return liveStores().empty() ? nullptr : liveStores().back(); }

PrefsStore::OpenFault PrefsStore::faultOf(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
        // These may pass or be fixed by the player (permissions, a full disk, another process):
        // never move a sound file aside for them.
        return OpenFault::Unavailable;
    default:
        // Anything else the file itself says (not a database, corrupt, a schema naming unknown
        // functions) stays so at every start.
        return OpenFault::Damaged;
    }
}

// ---- opening -------------------------------------------------------------------------------

void PrefsStore::open(const std::string& dataDir) {
    const std::string& dir = dataDir;
    std::error_code ec;
    if (dir.empty() || (!fs::create_directories(dir, ec) && !fs::is_directory(dir))) {
        Log::error("prefs store: no usable data folder '" + dir + "' (" +
                   (ec ? ec.message() : dir.empty() ? std::string("none was given") : std::string("not a folder")) +
                   "); values are kept in memory only");
        return;
    }
    m_path = (fs::path(dir) / kFileName).string();
    std::error_code sizeError;
    if (exists(m_path) && fs::file_size(m_path, sizeError) == 0 && !sizeError)
        Log::warn("prefs store: " + m_path + " is empty (0 bytes); starting with a new store in it");
    std::string reason;
    OpenFault fault = openDatabase(reason);
    if (fault == OpenFault::None) {
        if (m_readOnly) {
            // The values are read; changes could never be written back, so say so now rather
            // than lose them silently at close.
            closeDatabase(false);
            Log::warn("prefs store: " + m_path + " is read-only; saved progress is read, changes are kept in memory only");
        }
        return;
    }
    reason = oneLine(reason);
    // A file that cannot be created is a folder problem, not a damaged store.
    if (!exists(m_path)) fault = OpenFault::Unavailable;
    if (fault == OpenFault::Unavailable) {
        Log::error("prefs store: cannot open " + m_path + " (" + reason + "); values are kept in memory only");
        return;
    }
    std::string destination, moveError;
    if (!moveAside(destination, moveError)) {
        Log::error("prefs store: damaged store file " + m_path + " (" + reason + ") could not be moved aside (" +
                   moveError + "); values are kept in memory only");
        return;
    }
    std::string reopenReason;
    if (openDatabase(reopenReason) != OpenFault::None) {
        Log::error("prefs store: damaged store file " + m_path + " (" + reason + ") moved to " + destination +
                   ", but a new store could not be made (" + reopenReason + "); values are kept in memory only");
        return;
    }
    Log::warn("prefs store: damaged store file " + m_path + " (" + reason + ") moved to " + destination +
              "; starting with an empty store");
}

PrefsStore::OpenFault PrefsStore::openDatabase(std::string& reason) {
    configureSqlite();
    OpenFault fault = checkHeader(reason);
    int rc = fault == OpenFault::None ? sqlite3_open_v2(m_path.c_str(), &m_db,
                                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
                                      : SQLITE_OK;
    if (rc != SQLITE_OK) {
        reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        if (int error = m_db ? sqlite3_system_errno(m_db) : 0) reason += std::string(": ") + std::strerror(error);
        fault = faultOf(rc);
    }
    // SQLite falls back to reading a file it may not write; such a file is only loaded.
    m_readOnly = fault == OpenFault::None && sqlite3_db_readonly(m_db, "main") == 1;
    // Checked before the journal mode is set, so a foreign file is not rewritten on the way out.
    if (fault == OpenFault::None) fault = checkSchema(reason);
    if (fault == OpenFault::Unavailable && m_readOnly && (sqlite3_errcode(m_db) & 0xff) == SQLITE_READONLY) {
        // A logged file in a folder we may not write either: its log index cannot be made, so
        // read the file as it stands (commits still in a log are not seen, and nothing is written).
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        rc = sqlite3_open_v2(immutableUri(m_path).c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                             nullptr);
        fault = rc == SQLITE_OK ? checkSchema(reason) : faultOf(rc);
        if (rc != SQLITE_OK) reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    }
    if (fault == OpenFault::None) fault = configure(reason);
    if (fault == OpenFault::None) fault = load(reason);
    if (fault == OpenFault::None && !m_readOnly && !prepareStatements(reason)) fault = OpenFault::Unavailable;
    if (fault != OpenFault::None) {
        // A damaged file is left exactly as found: no checkpoint into it on the way out.
        closeDatabase(false);
        m_values.clear();
    }
    return fault;
}

// SQLite opens a file whose format version bytes it does not know read-only (or not at all),
// and says so only at the first write; such a header is damage.
PrefsStore::OpenFault PrefsStore::checkHeader(std::string& reason) const {
    std::ifstream in(m_path, std::ios::binary);
    char header[100];
    if (!in.read(header, sizeof header)) return OpenFault::None;
    if (std::string_view(header, 16) != std::string_view("SQLite format 3\0", 16)) return OpenFault::None;
    for (int at : {18, 19}) {
        if (header[at] != 1 && header[at] != 2) {
            reason = "unknown file format version " + std::to_string(int((unsigned char)header[at])) + " in header byte " +
                     std::to_string(at);
            return OpenFault::Damaged;
        }
    }
    return OpenFault::None;
}

PrefsStore::OpenFault PrefsStore::configure(std::string& reason) {
    if (m_readOnly) return OpenFault::None;
    int rc = sqlite3_exec(m_db, kPragmas, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errmsg(m_db);
        return faultOf(rc);
    }
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<PrefsStore*>(self)->m_walFrames = frames;
            return SQLITE_OK;
        },
        this);
    return OpenFault::None;
}

PrefsStore::OpenFault PrefsStore::checkSchema(std::string& reason) {
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    auto failed = [&](int rc) {
        reason = sqlite3_errmsg(m_db);
        return faultOf(rc);
    };
    // Reads every page, so corruption shows now rather than in a flush during play.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    std::string check = rc == SQLITE_ROW ? textColumn(st, 0) : std::string();
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return failed(rc);
    if (check != "ok") {
        reason = "integrity check: " + check;
        return OpenFault::Damaged;
    }

    int version = -1, objects = 0;
    bool ours = false;
    sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    rc = sqlite3_prepare_v2(m_db, "SELECT name, sql FROM sqlite_master", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++objects;
        ours = ours || (textColumn(st, 0) == "prefs" && textColumn(st, 1) == kCreateTable);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed(rc);

    if (objects == 0 && version == 0) {
        // One transaction: a table without its version would read as a foreign file next time.
        std::string create = "BEGIN; " + std::string(kCreateTable) + "; PRAGMA user_version = " +
                             std::to_string(kSchemaVersion) + "; COMMIT;";
        rc = sqlite3_exec(m_db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return OpenFault::None;
        if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failed(rc);
    }
    if (objects != 1 || !ours || version != kSchemaVersion) {
        reason = "not a preferences store (schema version " + std::to_string(version) + ")";
        return OpenFault::Damaged;
    }
    return OpenFault::None;
}

PrefsStore::OpenFault PrefsStore::load(std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    int skipped = 0;
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = textColumn(st, 0);
        int type = sqlite3_column_int(st, 1);
        sqlite3_int64 number = sqlite3_column_int64(st, 2);
        if (type == kTypeInt && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max())
            m_values.emplace(std::move(key), Entry{int32_t(number)});
        else if (type == kTypeFloat)
            m_values.emplace(std::move(key), Entry{sqlite3_column_type(st, 2) == SQLITE_NULL
                                                       ? std::numeric_limits<float>::quiet_NaN()
                                                       : float(sqlite3_column_double(st, 2))});
        else if (type == kTypeString)
            m_values.emplace(std::move(key), Entry{textColumn(st, 2)});
        else
            ++skipped;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) reason = sqlite3_errmsg(m_db);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return faultOf(rc);
    if (skipped)
        Log::warn("prefs store: " + std::to_string(skipped) + " value(s) in " + m_path + " out of range, ignored");
    return OpenFault::None;
}

bool PrefsStore::prepareStatements(std::string& reason) {
    struct { sqlite3_stmt** stmt; const char* sql; } table[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
        {&m_upsert, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&m_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&m_deleteAll, "DELETE FROM prefs"},
    };
    for (auto& [stmt, sql] : table) {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            reason = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

void PrefsStore::closeDatabase(bool checkpointOnClose) {
    if (!m_db) return;
    for (sqlite3_stmt** st : {&m_begin, &m_commit, &m_rollback, &m_upsert, &m_delete, &m_deleteAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (!checkpointOnClose) sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// The file with its journal companions, so the moved set opens as it was. A log left behind would
// be replayed into a fresh file, so a failed rename stops the move.
bool PrefsStore::moveAside(std::string& destination, std::string& reason) const {
    destination = DamagedFiles::setAside(m_path, {"-wal", "-shm", "-journal"}, reason);
    return !destination.empty();
}

// ---- reads and writes ------------------------------------------------------------------------

const PrefsStore::Entry* PrefsStore::find(std::string_view key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && it->second.present ? &it->second : nullptr;
}

int32_t PrefsStore::getInt(std::string_view key, int32_t def) const {
    const Entry* e = find(key);
    const int32_t* v = e ? std::get_if<int32_t>(&e->value) : nullptr;
    return v ? *v : def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    const Entry* e = find(key);
    const float* v = e ? std::get_if<float>(&e->value) : nullptr;
    return v ? *v : def;
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    const Entry* e = find(key);
    const std::string* v = e ? std::get_if<std::string>(&e->value) : nullptr;
    return v ? *v : std::string(def);
}

bool PrefsStore::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<PrefsStore::Value> PrefsStore::get(std::string_view key) const {
    const Entry* e = find(key);
    return e ? std::optional<Value>(e->value) : std::nullopt;
}

std::vector<std::string> PrefsStore::keys() const {
    std::vector<std::string> out;
    for (auto& [key, entry] : m_values)
        if (entry.present) out.push_back(key);
    return out;
}

void PrefsStore::setInt(std::string_view key, int32_t value) { write(key, value); }
void PrefsStore::setFloat(std::string_view key, float value) { write(key, value); }

void PrefsStore::setString(std::string_view key, std::string_view value) {
    const Entry* e = find(key);
    const std::string* old = e ? std::get_if<std::string>(&e->value) : nullptr;
    if (old && *old == value) return;
    write(key, std::string(value));
}

void PrefsStore::write(std::string_view key, Value value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        it = m_values.emplace(std::string(key), Entry{std::move(value)}).first;
    } else {
        // Rewriting the value already there is no change and costs the next flush nothing.
        if (it->second.present && it->second.value == value) return;
        it->second.value = std::move(value);
        it->second.present = true;
    }
    markDirty(it);
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.present) return;
    if (!persistent()) {
        m_values.erase(it);
        return;
    }
    it->second.present = false;
    markDirty(it);
}

void PrefsStore::deleteAll() {
    m_values.clear();
    m_dirty.clear();
    m_clearPending = persistent();
}

void PrefsStore::markDirty(Map::iterator it) {
    if (!persistent() || it->second.dirty) return;
    it->second.dirty = true;
    m_dirty.push_back(it);
}

// ---- flushing --------------------------------------------------------------------------------

PrefsStore::Transaction::Transaction(PrefsStore& store) : m_store(store) { ++m_store.m_transactionDepth; }

PrefsStore::Transaction::~Transaction() {
    if (--m_store.m_transactionDepth > 0 || !m_store.m_flushHeld) return;
    m_store.m_flushHeld = false;
    m_store.flush();
}

bool PrefsStore::flush() {
    if (!persistent()) return false;
    if (m_transactionDepth > 0) {
        m_flushHeld = true;
        return false;
    }
    if (!hasPendingChanges()) return true;
    ++m_writes;
    bool ok = sqlite3_step(m_begin) == SQLITE_DONE && writeChanges() && sqlite3_step(m_commit) == SQLITE_DONE;
    std::string error = ok ? std::string() : sqlite3_errmsg(m_db);
    int code = ok ? SQLITE_OK : sqlite3_errcode(m_db);
    for (sqlite3_stmt* st : {m_begin, m_commit, m_upsert, m_delete, m_deleteAll}) sqlite3_reset(st);
    if (!ok) {
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_step(m_rollback);
            sqlite3_reset(m_rollback);
        }
        if (faultOf(code) == OpenFault::Damaged && replaceDamagedFile(oneLine(error))) {
            m_replacing = true;
            bool written = flush();
            m_replacing = false;
            return written;
        }
        // Once per run of failures: a flush may be asked for every frame.
        if (!m_flushFailing) Log::warn("prefs store: flush to " + m_path + " failed (" + error + "); the changes stay pending");
        m_flushFailing = true;
        return false;
    }
    if (m_flushFailing) Log::info("prefs store: flush to " + m_path + " succeeded again");
    m_flushFailing = false;
    settleChanges();
    if (m_walFrames >= kCheckpointFrames) checkpoint();
    persistStorage();
    return true;
}

// Damage that only a write finds (the start-up check reads pages, not every rule of the
// format): the memory holds every value, so the file is set aside and a new one gets them all.
bool PrefsStore::replaceDamagedFile(const std::string& reason) {
    if (m_replacing) return false; // a new file that is damaged too: no loop
    closeDatabase(false);
    m_dirty.clear();
    Map kept = std::move(m_values);
    std::string destination, error;
    bool replaced = moveAside(destination, error) && openDatabase(error) == OpenFault::None;
    m_values = std::move(kept);
    if (!replaced) {
        closeDatabase(false);
        Log::error("prefs store: damage found in " + m_path + " while writing (" + reason + "), and no new store could be made (" +
                   error + "); values are kept in memory only");
        return false;
    }
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (!it->second.present) {
            it = m_values.erase(it);
            continue;
        }
        it->second.dirty = false;
        markDirty(it++);
    }
    m_clearPending = false;
    Log::warn("prefs store: damage found in " + m_path + " while writing (" + reason + "); moved to " + destination +
              ", every value is written to a new store");
    return true;
}

bool PrefsStore::writeChanges() {
    if (m_clearPending && sqlite3_step(m_deleteAll) != SQLITE_DONE) return false;
    for (Map::iterator it : m_dirty) {
        const std::string& key = it->first;
        const Entry& e = it->second;
        sqlite3_stmt* st = e.present ? m_upsert : m_delete;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<int32_t>(&e.value); e.present && i) {
            sqlite3_bind_int(st, 2, kTypeInt);
            sqlite3_bind_int(st, 3, *i);
        } else if (const auto* f = std::get_if<float>(&e.value); e.present && f) {
            sqlite3_bind_int(st, 2, kTypeFloat);
            sqlite3_bind_double(st, 3, double(*f));
        } else if (const auto* s = std::get_if<std::string>(&e.value); e.present && s) {
            sqlite3_bind_int(st, 2, kTypeString);
            sqlite3_bind_text(st, 3, s->data(), int(s->size()), SQLITE_STATIC);
        }
        if (sqlite3_step(st) != SQLITE_DONE) return false;
    }
    return true;
}

void PrefsStore::settleChanges() {
    for (Map::iterator it : m_dirty) {
        if (it->second.present) it->second.dirty = false;
        else m_values.erase(it);
    }
    m_dirty.clear();
    m_clearPending = false;
}

void PrefsStore::checkpoint() {
    if (!persistent() || m_walFrames == 0) return;
    if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        m_walFrames = 0;
}

// ---- engine hooks ----------------------------------------------------------------------------

void PrefsStore::appPaused(Engine&, bool paused) {
    if (!paused) return;
    flush();
    checkpoint();
}

void PrefsStore::sceneLoaded(Engine&, Scene&) { checkpoint(); }

void PrefsStore::shutdown(Engine&) { flush(); }

PrefsStore& Prefs::store() {
    if (PrefsStore* s = PrefsStore::current()) return *s;
    static PrefsStore fallback(PrefsStore::MemoryOnly{}, false);
    static bool warned = false;
    if (!warned) Log::warn("prefs store: none is open; values are kept in memory only");
    warned = true;
    return fallback;
}

} // namespace sd
