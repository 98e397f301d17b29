#pragma once
// The diagnostic log: plain lines to stderr and, once a file is attached, to the log file. Each
// has its own level, so the file can keep more than the console shows; sinks get what the
// console would. The file stays under kLogFileBytes: past that it becomes PATH.1 (one old file
// kept). Tests capture lines to check that a fault was reported exactly once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
public:
    static void write(LogLevel level, std::string_view line);
    static void debug(std::string_view line) { write(LogLevel::Debug, line); }
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warn(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    // Whether a line at `level` goes anywhere: a line built only to be dropped need not be built.
    static bool wanted(LogLevel level);

    // The console's level (stderr).
    static void setLevel(LogLevel level);
    static LogLevel level();
    static void setFileLevel(LogLevel level);
    static bool parseLevel(std::string_view name, LogLevel& out);
    // Appends every line to this file as well (the data folder's log). Empty path detaches.
    // Once the file reaches maxBytes it is kept as PATH.1 (replacing the older one) and a fresh
    // file starts, so the log stays bounded across runs.
    static constexpr uintmax_t kLogFileBytes = 512 * 1024;
    static void attachFile(const std::string& path, uintmax_t maxBytes = kLogFileBytes);
    static void setStderr(bool on);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    // Extra receiver of every line at or above the console's level; returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

// Collects log lines while alive (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return m_lines; }
    // Lines that contain the fragment.
    int count(std::string_view fragment) const;
    void clear() { m_lines.clear(); }
private:
    std::vector<std::string> m_lines;
    int m_id;
};

} // namespace sd
