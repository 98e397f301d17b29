/*
 * Sends each log line to stderr, an optional file and any registered sinks, all from one shared
 * state behind one mutex. The console level decides for stderr and sinks, the file level for the
 * file alone. The file's size is counted as lines are written, and reaching the bound moves the
 * file aside and starts a new one.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <filesystem>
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
    std::string path;
    uintmax_t fileBytes = 0, maxBytes = 0;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
};
// Built on first use, so logging works even from the constructors of other static objects.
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
// The full file becomes the one old file (replacing the previous one) and a new file starts, so
// the log never holds more than twice its bound on disk.
void rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    // If the rename fails, the same file is reopened for appending and its count kept, so the next
    // line written to it tries again.
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file.open(s.path, ec ? std::ios::app : std::ios::trunc);
    s.fileBytes = ec ? s.fileBytes : 0;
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
        // The 4 stands for the two brackets, the space and the newline: "[info] hello" counts 4 +
        // 5 + 4 = 13 bytes.
        s.fileBytes += std::char_traits<char>::length(tag(level)) + line.size() + 4;
        if (s.fileBytes >= s.maxBytes) rotate(s);
    }
    if (level < s.level) return;
    // Sinks run with the mutex held, so a sink must not call back into the log: the mutex is not
    // recursive.
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

bool Log::wanted(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return level >= s.level || level >= s.fileLevel;
}

void Log::setLevel(LogLevel level) { std::lock_guard lock(state().mutex); state().level = level; }
LogLevel Log::level() { return state().level; }
void Log::setFileLevel(LogLevel level) { std::lock_guard lock(state().mutex); state().fileLevel = level; }

// Matches exact lower-case names; for an unknown name `out` keeps its value.
bool Log::parseLevel(std::string_view name, LogLevel& out) {
    static const std::pair<std::string_view, LogLevel> names[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto& [n, l] : names)
        if (n == name) { out = l; return true; }
    return false;
}

void Log::attachFile(const std::string& path, uintmax_t maxBytes) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.maxBytes = maxBytes > 0 ? maxBytes : 1;
    if (path.empty()) return;
    std::error_code ec;
    s.fileBytes = std::filesystem::file_size(path, ec);
    if (ec) s.fileBytes = 0;
    s.file.open(path, std::ios::app);
    // A file left full by an earlier run is moved aside before the first new line.
    if (s.fileBytes >= s.maxBytes) rotate(s);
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
    // The sink holds `this`, so the object must stay where it is until its destructor removes the
    // sink. Each line is copied, as the view may not outlive the call.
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
