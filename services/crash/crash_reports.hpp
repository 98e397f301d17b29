#pragma once
// CrashReports: the crash folder inside the data folder. check() makes sure reports can be
// written there (creating the folder, writing and removing a probe) and reads the reports that
// earlier runs left; setAside() moves a report into "sent/" once it has been queued, keeping
// only the last few there. Safe to run on a background thread: it touches no game state.
#include <string>
#include <vector>

enum class CrashFolderStatus { Writable, NoDataFolder, CannotCreate, NotWritable };

struct CrashReport {
    std::string file;       // file name inside the crash folder
    std::string signalName; // "SIGSEGV", ... or "unknown"
    int signalNumber = 0;
    std::string time;       // unix seconds, as written
    std::string session;    // the analytics session of the run that crashed
    std::string backtrace;
};

struct CrashFolderCheck {
    CrashFolderStatus status = CrashFolderStatus::NoDataFolder;
    std::string detail;
    std::vector<CrashReport> reports;
};

class CrashReports {
public:
    static constexpr size_t kMaxBacktrace = 2000; // characters sent with the analytics event
    static constexpr int kKeepSent = 10;

    static CrashFolderCheck check(const std::string& folder);
    static CrashReport parse(const std::string& file, const std::string& text);
    static bool setAside(const std::string& folder, const CrashReport& report);
    static const char* statusName(CrashFolderStatus status);
};
