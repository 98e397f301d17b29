/*
 * Brings crash reporting up without holding a frame on disk work. start gives the folder check to
 * a worker, update polls its future, and takeIn uses the result once: it installs the handlers,
 * then queues and sets aside the old reports. The component then disables itself.
 */
#include "services/crash/crash_reporter.hpp"

#include "engine/core/log.hpp"
#include "services/analytics/analytics_pipeline.hpp"
#include "services/crash/crash_handlers.hpp"
#include "services/varosh.hpp"

#include <chrono>
#include <filesystem>
#include <memory>

void CrashReporter::start() {
    m_folder = crashFolder;
    if (m_folder.empty())
        if (auto* pipeline = AnalyticsPipeline::active(); pipeline && !pipeline->dataDir().empty())
            m_folder = (std::filesystem::path(pipeline->dataDir()) / "crash").string();
    // Made now: the check is taken in during play, whose frames allocate nothing.
    m_startedLine = "crash reporting started (" + m_folder + ")";
    // The worker shares the promise and has its own copy of the folder, so it touches no member of
    // the component.
    auto done = std::make_shared<std::promise<CrashFolderCheck>>();
    m_check = done->get_future();
    m_checker = sd::startWorker("crash-check", [done, folder = m_folder] {
        try {
            done->set_value(CrashReports::check(folder));
        } catch (...) {
            // The exception travels in the future and is thrown again by get() in update.
            done->set_exception(std::current_exception());
        }
    });
}

void CrashReporter::update() {
    // A wait of zero only polls. The future is invalid before start and again after get(), so the
    // result is taken in once.
    if (!m_check.valid() || m_check.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    takeIn(m_check.get());
    setEnabled(false); // its work is done; no more frames needed
}

void CrashReporter::takeIn(CrashFolderCheck check) {
    // Stored before any early return, so status() answers even when no handler gets installed.
    m_status = check.status;
    if (check.status != CrashFolderStatus::Writable) {
        sd::Log::error(std::string("crash reporting not started: ") + CrashReports::statusName(check.status) +
                       (check.detail.empty() ? "" : " (" + check.detail + ")"));
        return;
    }
    if (!CrashHandlers::supported()) {
        sd::Log::info("crash reporting: not on this platform (no fatal signals reach the program)");
        return;
    }
    static const std::string noSession;
    auto* pipeline = AnalyticsPipeline::active();
    if (!CrashHandlers::install(m_folder, pipeline ? pipeline->sessionId() : noSession)) {
        sd::Log::error("crash reporting not started: crash folder path too long (" + m_folder + ")");
        return;
    }
    for (const auto& report : check.reports) {
        // Queued while the file is still in the folder: a run that ends between these two steps
        // finds the report again next time.
        queue(report);
        CrashReports::setAside(m_folder, report);
        sd::Log::warn("crash report from an earlier run queued: " + report.file + " (" + report.signalName + ")");
    }
    sd::Log::info(m_startedLine);
}

void CrashReporter::queue(const CrashReport& report) {
    // The fields come from CrashReports::parse, which caps the backtrace and names a missing
    // signal "unknown".
    Varosh::Analytics.SendEvent("crash_report", {
        {"signal", report.signalName},
        {"signal_number", int32_t(report.signalNumber)},
        {"crash_time", report.time},
        {"crashed_session", report.session},
        {"backtrace", report.backtrace},
        {"report", report.file},
    });
}
