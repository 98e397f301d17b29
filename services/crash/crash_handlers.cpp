/*
 * Writes a crash report from inside a fatal-signal handler, then lets the signal take its former
 * course. install copies the folder and session into fixed buffers, provides a separate stack and
 * saves the previous actions; onFatalSignal works from that global state alone. The report is put
 * together by hand in local arrays, because the heap or stdio may be in a broken state when the
 * signal arrives.
 */
#include "services/crash/crash_handlers.hpp"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define SPLASHDOWN_HAS_BACKTRACE 1
#endif
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The index in this list is also the index in g_previous.
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct sigaction g_previous[kSignalCount];
stack_t g_previousStack;
alignas(16) char g_stack[64 * 1024];
char g_folder[1024];
char g_session[128];
// sig_atomic_t is the type that a handler may read and write without tearing.
volatile sig_atomic_t g_handling = 0;
bool g_installed = false;

size_t length(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

void put(int fd, const char* s) {
    size_t n = length(s);
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        // Zero ends the loop as well as an error, so the handler cannot spin on a file that takes
        // nothing.
        if (w <= 0) return;
        s += w;
        n -= size_t(w);
    }
}

// Writes v in decimal ending just before `end`; returns where the digits start.
char* decimal(char* end, unsigned long long v) {
    *--end = '\0';
    // Digits are made from the last to the first: 305 stores 5, 0, 3. The do loop runs once even
    // for 0, which gives "0".
    do { *--end = char('0' + v % 10); v /= 10; } while (v);
    return end;
}

// Moves `at` along so that calls can be chained, and cuts the text at `limit`, where the
// terminator still fits.
void append(char*& at, const char* limit, const char* s) {
    while (*s && at < limit) *at++ = *s++;
    *at = '\0';
}

void writeReport(int signal) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char timeText[24], pidText[24], signalText[8];
    const char* timeDigits = decimal(timeText + sizeof timeText, (unsigned long long)now.tv_sec);
    const char* pidDigits = decimal(pidText + sizeof pidText, (unsigned long long)getpid());
    const char* signalDigits = decimal(signalText + sizeof signalText, (unsigned long long)signal);

    // The 96 spare bytes cover the slash, the prefix, two numbers of up to 20 digits, the dash and
    // the suffix: 1 + 6 + 20 + 1 + 20 + 4 = 52.
    char path[sizeof g_folder + 96];
    char* at = path;
    const char* limit = path + sizeof path - 1;
    append(at, limit, g_folder);
    append(at, limit, "/");
    append(at, limit, CrashHandlers::kPrefix);
    append(at, limit, timeDigits);
    append(at, limit, "-");
    append(at, limit, pidDigits);
    append(at, limit, CrashHandlers::kSuffix);

    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    put(fd, "splashdown crash report\nsignal: ");
    put(fd, signalDigits);
    put(fd, " ");
    put(fd, CrashHandlers::signalName(signal));
    put(fd, "\ntime: ");
    put(fd, timeDigits);
    put(fd, "\npid: ");
    put(fd, pidDigits);
    put(fd, "\nsession: ");
    put(fd, g_session);
    // Has to stay the last section: CrashReports::parse takes all that follows this line as the
    // backtrace.
    put(fd, "\nbacktrace:\n");
#ifdef SPLASHDOWN_HAS_BACKTRACE
    void* frames[64];
    int depth = backtrace(frames, 64);
    // Writes straight to the descriptor, where backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, depth, fd);
#endif
    fsync(fd);
    close(fd);
}

int slot(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return i;
    return -1;
}

void onFatalSignal(int signal, siginfo_t*, void*) {
    // A second fatal signal during the report, even one raised by writeReport itself, skips the
    // report and goes straight to the handover.
    if (!g_handling) {
        g_handling = 1;
        writeReport(signal);
    }
    // Hand over to the previous handler (the default ends the process once this one returns).
    int i = slot(signal);
    struct sigaction next {};
    // An earlier SIG_IGN is replaced by the default action, so that the process still ends.
    if (i >= 0 && g_previous[i].sa_handler != SIG_IGN) next = g_previous[i];
    else next.sa_handler = SIG_DFL;
    sigaction(signal, &next, nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and reaches the
    // action just set once the handler returns.
    raise(signal);
}

} // namespace

const char* CrashHandlers::signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
    default: return "unknown";
    }
}

bool CrashHandlers::install(const std::string& folder, const std::string& sessionId) {
    // The terminator needs a byte too, so 1023 characters is the longest path.
    if (folder.size() >= sizeof g_folder) return false;
    std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
    size_t sessionLength = std::min(sessionId.size(), sizeof g_session - 1);
    std::memcpy(g_session, sessionId.data(), sessionLength);
    g_session[sessionLength] = '\0';
    // A repeated call only renews the folder and session. Registering again would save
    // onFatalSignal as its own predecessor, and the handover would come back to it.
    if (g_installed) return true;
#ifdef __EMSCRIPTEN__
    // A page gets no fatal signals: a trap ends the module, and the page itself reports it.
    return false;
#endif

#ifdef SPLASHDOWN_HAS_BACKTRACE
    // The first backtrace loads its unwinder, which may allocate: never let that happen in the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
#endif

    stack_t stack{};
    stack.ss_sp = g_stack;
    stack.ss_size = sizeof g_stack;
    // An alternate stack belongs to the calling thread, so uninstall should run on the thread that
    // ran install.
    sigaltstack(&stack, &g_previousStack);

    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
    g_handling = 0;
    g_installed = true;
    return true;
}

void CrashHandlers::uninstall() {
    // Without an install there are no saved actions to put back.
    if (!g_installed) return;
    // The handlers go before the stack they run on.
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaltstack(&g_previousStack, nullptr);
    g_installed = false;
}

bool CrashHandlers::installed() { return g_installed; }

bool CrashHandlers::supported() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}
