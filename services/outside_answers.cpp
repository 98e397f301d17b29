/*
 * Routes settings answers and ad outcomes through one process-wide state. A settings answer is
 * either reported to the listener or, in a replay, delivered to the registered sink; an ad outcome
 * may first be exchanged for a recorded one and is then reported. The state has no lock, so its
 * callers must share a thread. The listener is a borrowed pointer and must be taken off with
 * listen(nullptr) before it is destroyed.
 */
#include "services/outside_answers.hpp"

#include "engine/core/log.hpp"

#include <array>
#include <utility>

namespace outside {

namespace {

struct State {
    Listener* listener = nullptr;
    const void* sinkOwner = nullptr;
    std::function<void(const std::string&)> sink;
    bool replaying = false;
    std::vector<AdResult> outcomes;
    size_t next = 0;
};

State& state() {
    static State s;
    return s;
}

constexpr std::array<std::pair<AdResult, std::string_view>, 4> kNames{{{AdResult::Failed, "failed"},
                                                                       {AdResult::FailedNoInternet, "failed-no-internet"},
                                                                       {AdResult::Skipped, "skipped"},
                                                                       {AdResult::Finished, "finished"}}};

} // namespace

void listen(Listener* listener) { state().listener = listener; }

void settingsAnswer(const std::string& body) {
    if (Listener* l = state().listener) l->settingsAnswer(body);
}

void setSettingsSink(const void* owner, std::function<void(const std::string&)> sink) {
    state().sinkOwner = owner;
    state().sink = std::move(sink);
}

void clearSettingsSink(const void* owner) {
    // A late clear from a former owner is ignored, so a service that has since registered its own
    // sink keeps it.
    if (state().sinkOwner != owner) return;
    state().sinkOwner = nullptr;
    state().sink = nullptr;
}

bool deliverSettingsAnswer(const std::string& body) {
    if (!state().sink) return false;
    state().sink(body);
    return true;
}

void replayAdOutcomes(std::vector<AdResult> outcomes) {
    State& s = state();
    // Stays set after the last outcome is used, so a further ad gives a warning. With two recorded
    // outcomes, the third ad gets its natural result.
    s.replaying = true;
    s.outcomes = std::move(outcomes);
    s.next = 0;
}

AdResult adOutcome(std::string_view format, AdResult natural) {
    State& s = state();
    AdResult result = natural;
    if (s.replaying) {
        if (s.next < s.outcomes.size()) result = s.outcomes[s.next++];
        else sd::Log::warn("replay: an ad ended that the record does not have; it ends as the ads mode has it");
    }
    // The listener hears the result the game is given, which in a replay may differ from the
    // natural one.
    if (s.listener) s.listener->adOutcome(format, result);
    return result;
}

std::string_view adResultName(AdResult r) {
    for (const auto& [result, name] : kNames)
        if (result == r) return name;
    // A value outside the table reads as a failure, whereas adResultNamed() reports an unknown
    // name as no value.
    return "failed";
}

std::optional<AdResult> adResultNamed(std::string_view name) {
    for (const auto& [result, n] : kNames)
        if (n == name) return result;
    return std::nullopt;
}

} // namespace outside
