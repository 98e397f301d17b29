#pragma once
// persistStorage: asks the platform to make what was just written durable beyond the process.
// On the desktop a committed SQLite transaction already is, so it does nothing; in the browser
// the data folder is an in-memory copy of IndexedDB, and this starts the copy back (the page
// coalesces requests and counts a flush done when IndexedDB reports the write complete); the
// page supplies it as Module.persistStorage.
namespace sd {

void persistStorage();

} // namespace sd
