/*
 * Refuses every screenshot with a logged error, since no pixels exist to save.
 */
#include "engine/core/log.hpp"
#include "engine/render/render_backend.hpp"

namespace sd {

bool NullBackend::saveScreenshot(const std::string& path) {
    Log::error("no screenshot " + path + ": this run draws nothing (no renderer)");
    return false;
}

} // namespace sd
