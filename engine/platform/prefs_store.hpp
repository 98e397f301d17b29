#pragma once
// PrefsStore: persistent 32-bit ints, 32-bit floats and strings under flat, case-sensitive keys,
// held in memory over an SQLite file in the data folder. flush() writes only the changed keys, in
// one transaction; as an engine system it also flushes on pause and at shutdown. A value of
// another type reads as the default. A damaged file is moved aside, never deleted, and the store
// starts empty; a file that cannot be opened for other reasons (permissions, a full disk) stays
// where it is and values live in memory; a read-only file is read and its changes kept in memory. Game code reaches the current store through the static facade `Prefs`.
#include "engine/core/engine.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sd {

class PrefsStore : public EngineSystem {
public:
    static constexpr const char* kFileName = "prefs.db";
    using Value = std::variant<int32_t, float, std::string>;
    struct MemoryOnly {};

    // Opens or creates dataDir/prefs.db (the program picks the folder); with no usable folder the
    // values are kept in memory only, and an error line says so.
    explicit PrefsStore(const std::string& dataDir);
    // A store that never touches the disk.
    explicit PrefsStore(MemoryOnly);
    ~PrefsStore() override;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int32_t getInt(std::string_view key, int32_t def) const;
    float getFloat(std::string_view key, float def) const;
    std::string getString(std::string_view key, std::string_view def) const;
    bool hasKey(std::string_view key) const;
    std::optional<Value> get(std::string_view key) const;
    // Present keys in byte order.
    std::vector<std::string> keys() const;

    void setInt(std::string_view key, int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes every change since the last flush; true once they are on storage (never for a
    // memory-only store). On failure the changes stay pending and the next flush tries again.
    // Inside a Transaction it only notes the request and returns false.
    bool flush();

    // While one lives, flushes are held back; when the outermost ends, one flush writes all that
    // was asked for, so changes made together (a price and what it bought) are stored whole or
    // not at all.
    class Transaction {
    public:
        explicit Transaction(PrefsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    private:
        PrefsStore& m_store;
    };
    bool hasPendingChanges() const { return m_clearPending || !m_dirty.empty(); }
    // Flushes that wrote something, for measures that set their cost apart.
    uint64_t writes() const { return m_writes; }
    // Folds the write-ahead log into the file; done at quiet moments so flushes stay cheap.
    void checkpoint();
    // False when the file could not be used: values then live in memory only.
    bool persistent() const { return m_db != nullptr; }
    const std::string& path() const { return m_path; }

    // The most recently opened live store, or none.
    static PrefsStore* current();

    void appPaused(Engine&, bool paused) override;
    void sceneLoaded(Engine&, Scene&) override;
    void shutdown(Engine&) override;

private:
    struct Entry {
        Value value;
        bool present = true;
        bool dirty = false;
    };
    using Map = std::map<std::string, Entry, std::less<>>;
    enum class OpenFault { None, Damaged, Unavailable };
    static OpenFault faultOf(int sqliteCode);

    PrefsStore(MemoryOnly, bool registerAsCurrent);
    friend struct Prefs;

    void open(const std::string& dataDir);
    OpenFault openDatabase(std::string& reason);
    OpenFault checkHeader(std::string& reason) const;
    OpenFault configure(std::string& reason);
    OpenFault checkSchema(std::string& reason);
    OpenFault load(std::string& reason);
    bool prepareStatements(std::string& reason);
    void closeDatabase(bool checkpointOnClose);
    bool moveAside(std::string& destination, std::string& reason) const;

    const Entry* find(std::string_view key) const;
    void write(std::string_view key, Value value);
    void markDirty(Map::iterator it);
    bool writeChanges();
    bool replaceDamagedFile(const std::string& reason);
    void settleChanges();

    Map m_values;
    std::vector<Map::iterator> m_dirty;
    bool m_clearPending = false;
    bool m_flushFailing = false;
    bool m_readOnly = false;
    bool m_flushHeld = false;
    bool m_replacing = false;
    int m_transactionDepth = 0;
    uint64_t m_writes = 0;
    bool m_registered = false;
    int m_walFrames = 0;

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;
};

// The current store for game code. With no store open, values live in a memory-only store (one
// warning says so).
struct Prefs {
    static PrefsStore& store();
    static int32_t getInt(std::string_view key, int32_t def) { return store().getInt(key, def); }
    static float getFloat(std::string_view key, float def) { return store().getFloat(key, def); }
    static std::string getString(std::string_view key, std::string_view def) { return store().getString(key, def); }
    static bool hasKey(std::string_view key) { return store().hasKey(key); }
    static void setInt(std::string_view key, int32_t value) { store().setInt(key, value); }
    static void setFloat(std::string_view key, float value) { store().setFloat(key, value); }
    static void setString(std::string_view key, std::string_view value) { store().setString(key, value); }
    static void deleteKey(std::string_view key) { store().deleteKey(key); }
    static void deleteAll() { store().deleteAll(); }
    static bool flush() { return store().flush(); }
};

} // namespace sd
