// The offline-earnings check: the time away is counted from the stamp "LAST_OPEN" (local
// wall-clock milliseconds since 1 January of year 1). The stamp moves on only at the first check
// and when a showing of the popup ends (paid, or hidden unpaid), so short absences add up until
// together they pass the threshold.
#include "gameplay/player.hpp"

#include "engine/platform/platform.hpp"
#include "progression/offline_earnings_screen.hpp"
#include "progression/saved_keys.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace {

constexpr int64_t kYearOneToEpochMillis = 62135596800000;

// The stamp as a number; 0 (no stamp) for anything that is not plain decimal digits.
int64_t parseStamp(const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        sd::Log::warn("LAST_OPEN holds \"" + text + "\", not a time stamp; counted as none and rewritten");
        return 0;
    }
    return value;
}

int64_t saturatingDifference(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return a > b ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

} // namespace

void Player::checkLastOpenTime() {
    auto* popup = offlineEarnings ? offlineEarnings->getComponent<OfflineEarningsScreen>() : nullptr;
    // A showing not yet paid holds the newer stamp.
    bool pending = popup && !popup->pendingStamp().empty();
    int64_t last = parseStamp(pending ? popup->pendingStamp() : SavedKeys::LAST_OPEN.get());
    int64_t now = sd::Platform::clock().localMillis() + kYearOneToEpochMillis;
    if (last != 0) {
        int64_t elapsed = saturatingDifference(now, last) / 1000;
        if (elapsed <= int64_t(timeForOfflineScreen) * 60) return;
        if (popup) {
            // The stamp is stored with the payment, in one transaction: a game killed before
            // the collection offers the absence again instead of losing it.
            popup->showFor(elapsed, std::to_string(now));
            return;
        }
        sd::Log::warn("checkLastOpenTime: no offline-earnings popup in this scene");
    }
    SavedKeys::LAST_OPEN.set(std::to_string(now));
    SavedKeys::flush();
}
