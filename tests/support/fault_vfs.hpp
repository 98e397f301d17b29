#pragma once
// FaultVfs: while alive, the default SQLite file layer is a thin shim over the real one that
// numbers every write to files whose name ends in one of the watched names (the store and its
// log) and hands each to a callback before it happens. The callback can let it through, fail it
// (a full disk, an I/O error) or copy the files aside as a kill at that moment would leave them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_vfs;

class FaultVfs {
public:
    struct Write {
        int index;               // 0 for the first watched write since arming
        std::string path;        // the file written
        const void* data;
        int amount;
        int64_t offset;
    };
    // Returns SQLITE_OK to let the write through, or the error code it fails with.
    using OnWrite = std::function<int(const Write&)>;

    explicit FaultVfs(std::vector<std::string> watchedSuffixes = {"prefs.db", "prefs.db-wal"});
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Writes are counted and shown to the callback only while armed.
    void arm(OnWrite onWrite);
    void disarm();
    int writes() const { return m_count; }

    // The files as a kill during write `w` would leave them: the watched files of its folder
    // copied into `into`, with `bytes` (0, part or all of w.amount) of the write applied.
    static void snapshot(const Write& w, const std::string& into, int bytes);

private:
    struct Shim;
    bool watched(const char* path) const;

    std::vector<std::string> m_suffixes;
    OnWrite m_onWrite;
    bool m_armed = false;
    int m_count = 0;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs* m_vfs = nullptr;
    static FaultVfs* s_active;
};
