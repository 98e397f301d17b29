#pragma once
// CrashReporter: the component that starts crash reporting at its first frame. The check of the
// crash folder runs in the background; when it is writable the fatal-signal handlers are
// installed and each report left by an earlier run is queued as the analytics event
// "crash_report" and set aside; otherwise one error line names the status. The folder is
// `crashFolder`, or "crash" inside the analytics pipeline's data folder when that is empty.
#include "engine/core/component.hpp"
#include "engine/platform/worker_thread.hpp"
#include "services/crash/crash_reports.hpp"

#include <future>
#include <optional>
#include <string>

class CrashReporter : public sd::Behaviour<CrashReporter> {
public:
    std::string crashFolder;

    CrashReporter() = default;
    CrashReporter(const CrashReporter& other) : sd::Behaviour<CrashReporter>(other), crashFolder(other.crashFolder) {}

    void start() override;
    void update() override;

    // Empty until the background check has been taken in.
    std::optional<CrashFolderStatus> status() const { return m_status; }

private:
    void takeIn(CrashFolderCheck check);
    static void queue(const CrashReport& report);

    std::string m_folder;
    std::string m_startedLine;
    std::future<CrashFolderCheck> m_check;
    sd::WorkerThread m_checker; // joined when the reporter goes, so the check never outlives it
    std::optional<CrashFolderStatus> m_status;
};
