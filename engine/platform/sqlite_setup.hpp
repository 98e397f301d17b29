#pragma once
// SQLite's process-wide settings, applied once before the first database is opened.

namespace sd {

// Page caches grow a page at a time instead of setting aside room for twenty pages per
// database up front (about 87 KB each, four of them in the game): our databases are a few
// pages. Has no effect once SQLite has been used in this process.
void configureSqlite();

} // namespace sd
