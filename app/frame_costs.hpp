#pragma once
// FrameCosts: the game's own cost of each windowed frame (update and draw, not the wait for the
// next one), for the browser benchmark's desktop side. Only on when SPLASHDOWN_FRAME_COSTS names
// a file; written there one value in ms a line when the run ends. Room for ten minutes of frames
// is taken at start, so measuring allocates nothing.
#include <chrono>
#include <string>
#include <vector>

class FrameCosts {
public:
    FrameCosts();
    ~FrameCosts();
    FrameCosts(const FrameCosts&) = delete;
    FrameCosts& operator=(const FrameCosts&) = delete;

    void begin() {
        if (m_on) m_start = std::chrono::steady_clock::now();
    }
    void end() {
        if (m_on && m_ms.size() < m_ms.capacity())
            m_ms.push_back(std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - m_start).count());
    }

private:
    bool m_on = false;
    std::string m_path;
    std::vector<float> m_ms;
    std::chrono::steady_clock::time_point m_start;
};
