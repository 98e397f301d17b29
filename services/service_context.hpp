#pragma once
// What every service is started with: the engine, the data folder, the service configuration
// (assets/config/services.json, one section per service) and the program's options.
#include <nlohmann/json.hpp>

#include <string>

namespace sd { class Engine; }

struct ServiceOptions {
    bool offline = false;          // --offline: no internet reachability
    std::string adsMode = "fill";  // --ads fill | none | skip | fail
    std::string settingsUrl;       // --settings-url (overrides the configuration)
    std::string settingsFile;      // --settings FILE (the local settings asset)
    std::string lang;              // --lang CODE
    std::string analyticsOut;      // --analytics-out FILE (one JSON line per event)
    bool analyticsQueue = true;    // false: events are stamped and written out, never queued (simulated players)
    bool headless = true;
};

struct ServiceContext {
    sd::Engine* engine = nullptr;
    std::string dataDir;     // the data folder (store, caches, queues, crash reports)
    std::string assetsDir;   // the assets folder
    nlohmann::json config;   // the whole service configuration
    ServiceOptions options;

    // The section of one service ({} when absent).
    const nlohmann::json& section(const char* name) const {
        static const nlohmann::json empty = nlohmann::json::object();
        auto it = config.find(name);
        return it != config.end() && it->is_object() ? *it : empty;
    }
};
