#pragma once
// Program: everything between main() and the game. Finds the data folder, attaches the log
// file, creates the engine with its systems, starts the publisher services and registers the
// levels. The headless loop and the window loop both drive the same Program, and so do tests.
#include "app/options.hpp"

#include <memory>
#include <stdexcept>
#include <string>

namespace sd {
class Engine;
class RenderBackend;
class Window;
} // namespace sd
class FrameCosts;

// A fault that stops the program at start (a missing asset, an unusable data folder).
struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Program {
public:
    explicit Program(Options options);
    ~Program();
    Program(const Program&) = delete;

    void boot();                // throws StartupError
    int runHeadless();          // runs --frames frames (or the account's plays); returns the exit code
    int runWindowed();
    // One pass of the window loop (events, then a paced frame unless paused); false when no
    // frame ran. Needs the window, so only after a windowed boot.
    bool windowStep(FrameCosts* costs = nullptr);
    int runBrowser();           // the page drives frames; returns at once (browser build only)
    sd::Engine& engine();
    sd::Window* window(); // null headless
    const Options& options() const { return m_options; }
    const std::string& dataDir() const { return m_dataDir; }
    std::string assetsDir() const;
    // One frame of the loop both runners share.
    void frame(double seconds);
    // --record: the end state written now, the record closed; false when nothing is recorded.
    bool finishRecording();

private:
    std::unique_ptr<sd::RenderBackend> openWindow();
    void addRenderer(std::unique_ptr<sd::RenderBackend> backend);
    struct ServiceFiles;
    ServiceFiles readServiceFiles() const; // throws StartupError
    void startPublisherServices(ServiceFiles files);
    void writeScreenshot();
    void reportFirstFrame();
    struct Parts;
    Options m_options;
    std::string m_dataDir;
    std::unique_ptr<Parts> m_parts;
};

// The data folder: --data-dir, or the platform's preferences folder. Created when missing.
std::string resolveDataDir(const std::string& requested);
