/*
 * Turns app events into records of one kind on the active analytics pipeline. init posts a step to
 * an engine, which marks the module initialised and then runs the caller's completion. Recording
 * doesn't depend on that state: it needs only an active pipeline, and without one the event is
 * logged at debug level and dropped.
 */
#include "services/app_events/app_events.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "services/analytics/analytics_pipeline.hpp"

namespace {

constexpr const char* kKind = "app_event";

// Initialisation belongs to one pipeline: when it goes away, so does the initialised state.
bool s_initialised = false;
// The pipeline generation at initialisation; once the current one differs, isInitialized reads
// false without a reset of the flag.
uint64_t s_initialisedWith = 0;

bool finishInit() {
    auto* pipeline = AnalyticsPipeline::active();
    if (!pipeline) {
        sd::Log::warn("app events: no analytics pipeline to report to");
        return false;
    }
    if (pipeline->config().appEventsAppId.empty()) {
        sd::Log::warn("app events: no application id configured (analytics.appEvents.appId)");
        return false;
    }
    s_initialised = true;
    s_initialisedWith = AnalyticsPipeline::generation();
    return true;
}

void record(std::string_view name, nlohmann::json params) {
    if (auto* pipeline = AnalyticsPipeline::active()) pipeline->record(kKind, name, params);
    else sd::Log::debug("app events: no analytics pipeline; \"" + std::string(name) + "\" not recorded");
}

// Without parameters: nothing to build, so nothing allocated in play.
void record(std::string_view name) {
    if (auto* pipeline = AnalyticsPipeline::active()) pipeline->record(kKind, name);
    else sd::Log::debug("app events: no analytics pipeline; \"" + std::string(name) + "\" not recorded");
}

} // namespace

bool AppEvents::isInitialized() { return s_initialised && s_initialisedWith == AnalyticsPipeline::generation(); }

void AppEvents::init(std::function<void()> completion) {
    // The state is checked when this runs, not when init is called, so a second queued init finds
    // the work done and only calls its completion.
    auto deliver = [completion = std::move(completion)] {
        if (!isInitialized()) finishInit();
        if (completion) completion();
    };
    // The active pipeline's own engine comes first, the current engine second.
    sd::Engine* engine = AnalyticsPipeline::active() ? AnalyticsPipeline::active()->engine() : nullptr;
    if (!engine) engine = sd::Engine::current();
    if (engine) {
        engine->post(std::move(deliver));
        return;
    }
    sd::Log::warn("app events: no engine to deliver the initialisation on; completing now");
    // Here the completion runs inside the caller's init call, so its standard exceptions are
    // caught and logged.
    try {
        deliver();
    } catch (const std::exception& e) {
        sd::Log::error(std::string("app events: initialisation callback failed: ") + e.what());
    }
}

void AppEvents::activateApp() { record("app_activated"); }

void AppEvents::logAppEvent(std::string_view name) { record(name); }

void AppEvents::logAppEvent(const std::string& name, double valueToSum) {
    // Explicit arrays keep this a list of name and value pairs, [["value", 2.5]] for 2.5; plain
    // braces could be read as a JSON object.
    record(name, nlohmann::json::array({nlohmann::json::array({"value", valueToSum})}));
}
