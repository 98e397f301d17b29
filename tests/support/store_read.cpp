/*
 * Locates the store's file and reads single keys through a PrefsStore opened for each call.
 */
#include "store_read.hpp"

std::string storeFile(const std::string& dataDir) { return dataDir + "/" + sd::PrefsStore::kFileName; }

std::optional<sd::PrefsStore::Value> storedValue(const std::string& dataDir, std::string_view key) {
    sd::PrefsStore onDisk(dataDir);
    return onDisk.get(key);
}
