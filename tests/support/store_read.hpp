#pragma once
// A data folder's store as the next start would find it, read through the store itself rather
// than its table, so the tests follow the store wherever its file format goes.
#include "engine/platform/prefs_store.hpp"

#include <optional>
#include <string>
#include <string_view>

// The store's file in a data folder.
std::string storeFile(const std::string& dataDir);

// What the flushes so far have put on disk under the key, or nothing. A second store is opened
// on the folder for the read, and is the current one while it lasts: never call it from inside
// game code.
std::optional<sd::PrefsStore::Value> storedValue(const std::string& dataDir, std::string_view key);
