/*
 * Turns the "analytics" section into an AnalyticsConfig, starting from the struct's defaults and
 * overwriting a field only when its value passes the check. The small readers report a bad value
 * and leave the field as it was. Rules that span fields run after the reads they depend on.
 */
#include "services/analytics/analytics_config.hpp"

#include "engine/core/log.hpp"

namespace {

template <class T>
void readInt(const nlohmann::json& section, const char* key, T& out, int64_t min, int64_t max) {
    auto it = section.find(key);
    if (it == section.end()) return;
    // An unsigned value too big for int64_t wraps to a negative one and fails the minimum, and
    // 50.0 is refused because it is stored as a float.
    if (it->is_number_integer() && it->get<int64_t>() >= min && it->get<int64_t>() <= max) {
        out = T(it->get<int64_t>());
        return;
    }
    sd::Log::warn(std::string("analytics config: \"") + key + "\" must be a whole number from " +
                  std::to_string(min) + " to " + std::to_string(max) + "; using the default");
}

void readMs(const nlohmann::json& section, const char* key, std::chrono::milliseconds& out, int64_t min,
            int64_t max) {
    // Seeded with the current value, so a missing or refused key writes the same default back.
    int64_t ms = out.count();
    readInt(section, key, ms, min, max);
    out = std::chrono::milliseconds(ms);
}

void readText(const nlohmann::json& section, const char* key, std::string& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (it->is_string()) out = it->get<std::string>();
    else sd::Log::warn(std::string("analytics config: \"") + key + "\" must be text; using the default");
}

} // namespace

AnalyticsConfig AnalyticsConfig::fromSection(const nlohmann::json& section) {
    AnalyticsConfig c;
    if (!section.is_object()) return c;
    readText(section, "endpoint", c.endpoint);
    if (!c.endpoint.empty() && c.endpoint.rfind("https://", 0) != 0 && c.endpoint.rfind("http://", 0) != 0) {
        sd::Log::warn("analytics config: endpoint must be an http(s) address; uploads are off");
        c.endpoint.clear();
    }
    readInt(section, "batchSize", c.batchSize, 1, 1000);
    readMs(section, "uploadIntervalMs", c.uploadInterval, 1, 24 * 3600 * 1000);
    readMs(section, "requestTimeoutMs", c.requestTimeout, 100, 120000);
    readMs(section, "retryBaseMs", c.retryBase, 1, 3600 * 1000);
    readMs(section, "retryMaxMs", c.retryMax, 1, 24 * 3600 * 1000);
    // Keeps the ceiling at or above the base: retryBaseMs 600000 with the default maximum of
    // 300000 gives 600000 for both.
    if (c.retryMax < c.retryBase) c.retryMax = c.retryBase;
    readInt(section, "maxEvents", c.maxEvents, 1, 10'000'000);
    readInt(section, "maxBytes", c.maxBytes, 1024, int64_t(1) << 34);
    auto appEvents = section.find("appEvents");
    if (appEvents != section.end() && appEvents->is_object()) readText(*appEvents, "appId", c.appEventsAppId);
    return c;
}
