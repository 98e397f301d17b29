#pragma once
// CrashHandlers: the process-wide handlers of the fatal signals (SIGSEGV, SIGABRT, SIGFPE,
// SIGILL, SIGBUS). On such a signal the handler writes one report file (signal, time, process,
// session, backtrace) into the crash folder with async-signal-safe calls only, then hands the
// signal on to the handler that was there before, so the process still ends with that signal.
// Everything the handler needs is prepared at install time, and it runs on a stack of its own
// so that a stack overflow is reported too.
#include <string>

class CrashHandlers {
public:
    // Installs (or re-points) the handlers; false when the folder's path is too long to keep.
    static bool install(const std::string& folder, const std::string& sessionId);
    static void uninstall();
    static bool installed();
    // False in the browser: a page gets no fatal signals (a trap ends the module instead).
    static bool supported();
    static const char* signalName(int signal);
    // The report's file name prefix; reports are "crash-<unix time>-<pid>.txt".
    static constexpr const char* kPrefix = "crash-";
    static constexpr const char* kSuffix = ".txt";
};
