/*
 * Keeps one process-wide map from object type to maker function, with a mutex that each public
 * operation takes for its map access. Creating a record copies the maker out under the lock and
 * calls it once the lock is released.
 */
#include "settings/server_object_factory.hpp"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, ServerObjectFactory::Maker, std::less<>> makers;
};
Registry& registry() {
    // Built on first use, so a registration made while other files' statics initialise still finds
    // a ready map.
    static Registry r;
    return r;
}
} // namespace

void ServerObjectFactory::registerMaker(const std::string& objectType, Maker maker) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.makers.try_emplace(objectType, std::move(maker)); // keeps the first registration
}

std::unique_ptr<ServerObjectBase> ServerObjectFactory::create(const std::string& objectType) {
    Maker maker;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.makers.find(objectType);
        if (it == r.makers.end()) return nullptr;
        maker = it->second;
    }
    // Called outside the lock, so a maker may use the factory itself without locking the
    // non-recursive mutex twice.
    return maker();
}

bool ServerObjectFactory::isRegistered(const std::string& objectType) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.makers.count(objectType) != 0;
}

void ServerObjectFactory::clear() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.makers.clear();
}
