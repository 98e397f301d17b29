/*
 * Applies the page-cache setting through a once flag, so concurrent callers configure SQLite once.
 */
#include "engine/platform/sqlite_setup.hpp"

#include <sqlite3.h>

#include <mutex>

namespace sd {

void configureSqlite() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

} // namespace sd
