#include "services/core/play_stats.hpp"

#include "services/core/services_store.hpp"

#include <algorithm>
#include <limits>

void PlayStats::RecordANewPlay() {
    int64_t next = std::min<int64_t>(int64_t(playsRecorded()) + 1, std::numeric_limits<int32_t>::max());
    m_store->setInt(kKey, next);
}

int32_t PlayStats::playsRecorded() const {
    // A hand-edited or damaged count never goes below zero or past the 32-bit range.
    int64_t n = m_store->getInt(kKey, 0);
    return int32_t(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max()));
}
