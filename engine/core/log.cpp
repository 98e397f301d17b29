#include "engine/core/log.hpp"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace sd {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    LogLevel fileLevel = LogLevel::Info;
    bool toStderr = true;
    std::ofstream file;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* tag(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
    }
}
} // namespace

void Log::write(LogLevel level, std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.level && level < s.fileLevel) return;
    if (s.toStderr && level >= s.level) std::fprintf(stderr, "[%s] %.*s\n", tag(level), int(line.size()), line.data());
    if (s.file.is_open() && level >= s.fileLevel) {
        s.file << '[' << tag(level) << "] " << line << '\n';
        s.file.flush();
    }
    if (level < s.level) return;
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

void Log::setLevel(LogLevel level) { std::lock_guard lock(state().mutex); state().level = level; }
LogLevel Log::level() { return state().level; }
void Log::setFileLevel(LogLevel level) { std::lock_guard lock(state().mutex); state().fileLevel = level; }

bool Log::parseLevel(std::string_view name, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [n, l] : names)
        if (n == name) { out = l; return true; }
    return false;
}

void Log::attachFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::setStderr(bool on) { std::lock_guard lock(state().mutex); state().toStderr = on; }

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    m_id = Log::addSink([this](LogLevel, std::string_view line) { m_lines.emplace_back(line); });
}
LogCapture::~LogCapture() { Log::removeSink(m_id); }
int LogCapture::count(std::string_view fragment) const {
    int n = 0;
    for (auto& l : m_lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace sd
