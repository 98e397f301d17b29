/*
 * Puts a shim between SQLite and its default VFS by registering a copy of that VFS whose xOpen is
 * replaced. Each file opened through it gets a File wrapper, and the static functions in Shim pass
 * calls on to the real file behind it. Only write() consults the FaultVfs, found through s_active
 * because SQLite's callbacks carry no pointer to it. The object has to exist before a database is
 * opened and outlast every connection opened through it.
 */
#include "fault_vfs.hpp"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

FaultVfs* FaultVfs::s_active = nullptr;

struct FaultVfs::Shim {
    // SQLite sees only the sqlite3_file at the front, so base must stay the first member for the
    // casts to hold. The name is borrowed: SQLite keeps the string given to xOpen valid until the
    // file is closed.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        const char* name;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int close(sqlite3_file* f) {
        int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
    }
    static int read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
    static int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        auto* file = reinterpret_cast<File*>(f);
        FaultVfs* vfs = s_active;
        if (vfs && vfs->m_armed && vfs->watched(file->name)) {
            // The number is taken before the callback answers, so a write that gets failed still
            // uses up an index.
            Write w{vfs->m_count++, file->name, p, n, o};
            // An error returns before the real xWrite, so none of the bytes reach the file. An
            // empty callback lets the write through.
            if (int rc = vfs->m_onWrite ? vfs->m_onWrite(w) : SQLITE_OK; rc != SQLITE_OK) return rc;
        }
        return real(f)->pMethods->xWrite(real(f), p, n, o);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
    static int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
    static int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
    static int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
    static int checkReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    static int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
    static int fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return real(f)->pMethods->xFetch(real(f), o, n, out); }
    static int unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

    static const sqlite3_io_methods* methods() {
        // The entries are positional and must follow the order of sqlite3_io_methods. Version 3
        // covers the shm calls and fetch/unfetch.
        static const sqlite3_io_methods m{3,        close,     read,     write,      truncate,    sync,
                                          fileSize, lock,      unlock,   checkReserved, fileControl, sectorSize,
                                          deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch};
        return &m;
    }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* file = reinterpret_cast<File*>(f);
        // The real file lives in the same allocation, straight after the wrapper; the
        // constructor's szOsFile makes room for it.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->name = name;
        sqlite3_vfs* realVfs = s_active->m_real;
        int rc = realVfs->xOpen(realVfs, name, file->real, flags, outFlags);
        // SQLite calls xClose after a failed open if pMethods is set, so the wrapper mirrors
        // whether the real file has something to close.
        f->pMethods = file->real->pMethods ? methods() : nullptr;
        return rc;
    }
};

FaultVfs::FaultVfs(std::vector<std::string> watchedSuffixes) : m_suffixes(std::move(watchedSuffixes)) {
    if (s_active) throw std::logic_error("one FaultVfs at a time");
    m_real = sqlite3_vfs_find(nullptr);
    m_vfs = new sqlite3_vfs(*m_real);
    m_vfs->zName = "fault-vfs";
    // SQLite allocates this many bytes per file: with 8-byte pointers the wrapper takes 24, so a
    // real size of 120 gives 144.
    m_vfs->szOsFile = int(sizeof(Shim::File)) + m_real->szOsFile;
    m_vfs->xOpen = &Shim::open;
    m_vfs->pNext = nullptr;
    s_active = this;
    sqlite3_vfs_register(m_vfs, 1);
}

FaultVfs::~FaultVfs() {
    // SQLite's list must let go of m_vfs before it is deleted, and the real layer becomes the
    // default again.
    sqlite3_vfs_unregister(m_vfs);
    sqlite3_vfs_register(m_real, 1);
    s_active = nullptr;
    delete m_vfs;
}

void FaultVfs::arm(OnWrite onWrite) {
    m_onWrite = std::move(onWrite);
    m_count = 0;
    m_armed = true;
}

void FaultVfs::disarm() { m_armed = false; }

bool FaultVfs::watched(const char* path) const {
    if (!path) return false;
    // Compares the whole last path component: "/tmp/a/prefs.db-wal" matches "prefs.db-wal", while
    // "/tmp/a/prefs.db-shm" matches neither default name.
    std::string name = fs::path(path).filename().string();
    for (const auto& s : m_suffixes)
        if (name == s) return true;
    return false;
}

// Meant to be called inside the callback, while w.data is still valid and the files hold just the
// earlier writes. `bytes` must not exceed w.amount.
void FaultVfs::snapshot(const Write& w, const std::string& into, int bytes) {
    fs::create_directories(into);
    fs::path written(w.path);
    fs::path dir = written.parent_path();
    for (auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (s_active && s_active->watched(entry.path().c_str()))
            fs::copy_file(entry.path(), fs::path(into) / name, fs::copy_options::overwrite_existing);
    }
    if (bytes <= 0) return;
    fs::path target = fs::path(into) / written.filename();
    // Opening with in and out fails on a missing file, so an empty one is made first. Those modes
    // also keep the copied content: 1000 bytes at offset 8192 replace 8192 to 9191 and leave the
    // rest.
    if (!fs::exists(target)) std::ofstream(target, std::ios::binary);
    std::fstream out(target, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(w.offset);
    out.write(static_cast<const char*>(w.data), bytes);
}
