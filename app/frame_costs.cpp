/*
 * Gathers frame times in memory reserved up front and writes the file only on destruction, so no
 * disk work falls between begin() and end().
 */
#include "app/frame_costs.hpp"

#include "engine/core/log.hpp"

#include <cstdlib>
#include <fstream>

FrameCosts::FrameCosts() {
    if (const char* path = std::getenv("SPLASHDOWN_FRAME_COSTS"); path && *path) {
        m_on = true;
        m_path = path;
        m_ms.reserve(60 * 600);
    }
}

FrameCosts::~FrameCosts() {
    if (!m_on) return;
    std::ofstream out(m_path);
    for (float ms : m_ms) out << ms << '\n';
    if (!out) sd::Log::warn("frame costs: cannot write " + m_path);
}
