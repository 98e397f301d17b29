#include "engine/core/app_pause_rule.hpp"

#include "engine/core/engine.hpp"

namespace sd {

void AppPauseRule::set(Reason reason, bool holds, Engine& engine) {
    if (holds) m_reasons |= uint8_t(reason);
    else m_reasons &= uint8_t(~uint8_t(reason));
    engine.setAppPaused(paused()); // a no-op when nothing changes
}

} // namespace sd
