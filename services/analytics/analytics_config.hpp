#pragma once
// AnalyticsConfig: the "analytics" section of the service configuration, read once at start.
// A missing key takes its default; a value of the wrong type or out of range is reported with
// one diagnostic line and also takes its default, so a bad file never stops the game.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <string>

struct AnalyticsConfig {
    std::string endpoint;                 // empty: nothing is uploaded, events stay queued
    int batchSize = 50;
    std::chrono::milliseconds uploadInterval{10000};
    std::chrono::milliseconds requestTimeout{8000};
    std::chrono::milliseconds retryBase{2000};
    std::chrono::milliseconds retryMax{300000};
    int64_t maxEvents = 5000;
    int64_t maxBytes = 2 * 1024 * 1024;
    std::string appEventsAppId;           // the app-events SDK's application id

    static AnalyticsConfig fromSection(const nlohmann::json& section);
};
