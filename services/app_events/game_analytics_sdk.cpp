/*
 * Marks the SDK as started once per pipeline generation and records the session id with that
 * start. Without an active pipeline nothing is marked, so a later call can still succeed.
 */
#include "services/app_events/game_analytics_sdk.hpp"

#include "engine/core/log.hpp"
#include "services/analytics/analytics_pipeline.hpp"

namespace {
bool s_initialised = false;
uint64_t s_initialisedWith = 0;
} // namespace

bool GameAnalyticsSdk::isInitialized() { return s_initialised && s_initialisedWith == AnalyticsPipeline::generation(); }

void GameAnalyticsSdk::initialize() {
    if (isInitialized()) return;
    auto* pipeline = AnalyticsPipeline::active();
    if (!pipeline) {
        sd::Log::warn("game analytics: no analytics pipeline; not initialised");
        return;
    }
    // Set together: isInitialized needs both the flag and a matching generation.
    s_initialised = true;
    s_initialisedWith = AnalyticsPipeline::generation();
    pipeline->record("game_analytics", "initialize", nlohmann::json::array({nlohmann::json::array({"session", pipeline->sessionId()})}));
    sd::Log::info("game analytics initialised (session " + pipeline->sessionId() + ")");
}
