/*
 * Reads back what the signal handler left on disk. check makes the folder, proves that it can be
 * written and returns the parsed reports in order of file name; setAside later moves a handled one
 * into "sent" and trims that folder. File names and line labels must match those that
 * crash_handlers.cpp writes, so the two change together.
 */
#include "services/crash/crash_reports.hpp"

#include "services/crash/crash_handlers.hpp"

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxReportBytes = 64 * 1024;

bool isReport(const fs::directory_entry& entry) {
    std::string name = entry.path().filename().string();
    std::string prefix = CrashHandlers::kPrefix, suffix = CrashHandlers::kSuffix;
    // The name must be longer than prefix and suffix together: "crash-.txt" has just those 10
    // characters and is refused, "crash-5-7.txt" passes.
    return entry.is_regular_file() && name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string readStart(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(kMaxReportBytes, '\0');
    // A file shorter than the buffer ends the read early, and gcount tells how much came: 900
    // bytes leave a text of 900. A longer file is cut at the limit.
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    return text;
}

bool probeWrite(const fs::path& folder, std::string& detail) {
    fs::path probe = folder / ".write-probe";
    {
        // The inner block closes the probe before it is removed.
        std::ofstream out(probe, std::ios::trunc);
        out << "probe";
        // Without the flush the bytes could still sit in the buffer, and a full disk would not
        // show in the test below.
        out.flush();
        if (!out) {
            detail = "cannot write in " + folder.string();
            return false;
        }
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

} // namespace

const char* CrashReports::statusName(CrashFolderStatus status) {
    switch (status) {
    case CrashFolderStatus::Writable: return "crash folder writable";
    case CrashFolderStatus::NoDataFolder: return "no data folder";
    case CrashFolderStatus::CannotCreate: return "crash folder cannot be created";
    case CrashFolderStatus::NotWritable: return "crash folder not writable";
    }
    return "unknown";
}

CrashFolderCheck CrashReports::check(const std::string& folder) {
    CrashFolderCheck result;
    if (folder.empty()) return result;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A folder that already exists is no error.
    if (ec || !fs::is_directory(folder, ec)) {
        result.status = CrashFolderStatus::CannotCreate;
        result.detail = folder + (ec ? ": " + ec.message() : ": not a folder");
        return result;
    }
    if (!probeWrite(folder, result.detail)) {
        result.status = CrashFolderStatus::NotWritable;
        return result;
    }
    result.status = CrashFolderStatus::Writable;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (isReport(entry)) result.reports.push_back(parse(entry.path().filename().string(), readStart(entry.path())));
    // Directory order is unspecified. Names begin with the Unix time, so as long as the times have
    // equally many digits, text order puts the oldest first.
    std::sort(result.reports.begin(), result.reports.end(),
              [](const CrashReport& a, const CrashReport& b) { return a.file < b.file; });
    return result;
}

CrashReport CrashReports::parse(const std::string& file, const std::string& text) {
    CrashReport report;
    report.file = file;
    report.signalName = "unknown";
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // rfind from position 0 tests only the start of the line. "signal: 11 SIGSEGV" loses its
        // 8-character label and yields 11 and "SIGSEGV".
        if (line.rfind("signal: ", 0) == 0) {
            std::istringstream fields(line.substr(8));
            fields >> report.signalNumber >> report.signalName;
            if (report.signalName.empty()) report.signalName = "unknown";
        } else if (line.rfind("time: ", 0) == 0) {
            report.time = line.substr(6);
        } else if (line.rfind("session: ", 0) == 0) {
            report.session = line.substr(9);
        } else if (line == "backtrace:") {
            // Takes the rest of the stream in one go, so a backtrace line that looks like a field
            // is not read as one.
            std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            report.backtrace = rest.substr(0, kMaxBacktrace);
            break;
        }
    }
    return report;
}

bool CrashReports::setAside(const std::string& folder, const CrashReport& report) {
    std::error_code ec;
    fs::path sent = fs::path(folder) / "sent";
    fs::create_directories(sent, ec);
    // rename sets ec afresh, so a "sent" folder that could not be made shows up here as a failed
    // move.
    fs::rename(fs::path(folder) / report.file, sent / report.file, ec);
    if (ec) {
        // Never send the same report twice: if it cannot move, it goes.
        fs::remove(fs::path(folder) / report.file, ec);
        return false;
    }
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(sent, ec))
        if (entry.is_regular_file()) kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    // Removes the first names, the oldest, until kKeepSent are left: if that were 10, 12 files
    // would lose indexes 0 and 1. Adding on the left avoids size() - kKeepSent, which would wrap
    // around when fewer files are there.
    for (size_t i = 0; i + kKeepSent < kept.size(); ++i) fs::remove(kept[i], ec);
    return true;
}
