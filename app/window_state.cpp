/*
 * Keeps the window's place and full-screen flag under five JSON keys that load and save must spell
 * alike.
 */
#include "app/window_state.hpp"

#include "engine/core/log.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace window_state {

void load(const std::string& dataDir, sd::Window::Config& config) {
    fs::path path = fs::path(dataDir) / kFile;
    std::ifstream in(path);
    if (!in) return;
    // Parsing without exceptions turns broken text into a discarded value, which is no object and
    // so fails each check below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    auto whole = [&j](const char* key, int lo, int hi, int& out) {
        if (!j.is_object() || !j.contains(key) || !j[key].is_number_integer()) return false;
        // Compared at 64 bits before narrowing: an x of 100001 is refused, not clamped.
        long long v = j[key].get<long long>();
        if (v < lo || v > hi) return false;
        out = int(v);
        return true;
    };
    // Filled apart from config, so a good x beside a bad width changes nothing for the caller.
    sd::Window::Place place;
    bool ok = whole("x", -100000, 100000, place.x) && whole("y", -100000, 100000, place.y) &&
              whole("width", 1, 100000, place.width) && whole("height", 1, 100000, place.height) &&
              j.contains("fullscreen") && j["fullscreen"].is_boolean();
    if (!ok) {
        sd::Log::warn("window: " + path.string() + " is damaged; the window opens at its default place");
        return;
    }
    config.place = place;
    config.fullscreen = j["fullscreen"].get<bool>();
}

bool save(const std::string& dataDir, const sd::Window::Place& place, bool fullscreen) {
    fs::path path = fs::path(dataDir) / kFile;
    fs::path temp = path;
    temp += ".tmp";
    nlohmann::json j = {{"x", place.x}, {"y", place.y}, {"width", place.width}, {"height", place.height},
                        {"fullscreen", fullscreen}};
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump() << "\n";
        if (!out.flush()) {
            sd::Log::warn("window: the window's place cannot be kept in " + temp.string());
            return false;
        }
    }
    // The block above closed the stream, and the old file is replaced only once the new text is
    // flushed.
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        sd::Log::warn("window: the window's place cannot be kept in " + path.string() + ": " + ec.message());
        // Reuses ec, so it must follow the log line that reads the rename's error.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace window_state
