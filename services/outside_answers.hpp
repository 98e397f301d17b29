#pragma once
// Answers that reach the game from outside it and that nothing in a run can work out again: a
// remote settings answer put in place, and how each shown ad ended. A recording run listens to
// them (the record keeps them by frame); a replay hands them back in their place: the settings
// answer at its frame, each ad's outcome in turn. docs/replay-format.md.
#include "services/varosh.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside {

using AdResult = AdsManager::VideoResult;

class Listener {
public:
    virtual ~Listener() = default;
    virtual void settingsAnswer(const std::string& body) = 0;
    virtual void adOutcome(std::string_view format, AdResult result) = 0;
};

// One listener per process (the recorder); null stops listening.
void listen(Listener* listener);

// The settings service: an answer it puts in place (main thread), before the update event.
void settingsAnswer(const std::string& body);
// The service that puts a replayed answer in place; `owner` takes it down again.
void setSettingsSink(const void* owner, std::function<void(const std::string&)> sink);
void clearSettingsSink(const void* owner);
// A replay: puts `body` in place as if it had just arrived. False when no service takes it.
bool deliverSettingsAnswer(const std::string& body);

// A replay's ad outcomes, in the order the record has them; from then on every ad ends with the
// next of them (an ad past the last ends as the ads mode has it, with a warning).
void replayAdOutcomes(std::vector<AdResult> outcomes);
// The ads service, as an ad's outcome reaches the game: the outcome the game is given.
AdResult adOutcome(std::string_view format, AdResult natural);

std::string_view adResultName(AdResult r);
std::optional<AdResult> adResultNamed(std::string_view name);

} // namespace outside
