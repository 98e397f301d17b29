#pragma once
// callGuarded: runs a callback handed in by the game; whatever it throws is logged as an error
// and stops there, so a faulty handler never unwinds into the services or the frame loop.
#include "engine/core/log.hpp"

#include <exception>
#include <string>
#include <utility>

template <class F, class... Args>
void callGuarded(const char* what, F&& callback, Args&&... args) {
    try {
        std::forward<F>(callback)(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        sd::Log::error(std::string("services: ") + what + " threw: " + e.what());
    } catch (...) {
        sd::Log::error(std::string("services: ") + what + " threw");
    }
}
