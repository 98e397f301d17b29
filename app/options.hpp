#pragma once
// The program's command line. Every option is documented in kUsage (and the README).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    int frames = -1;            // stop after N frames (-1: until quit; headless default below)
    uint64_t seed = 1;
    std::string dataDir;        // empty: the platform's preferences folder
    int scene = 0;              // first scene's build index
    std::string logLevel = "warning";
    std::string inputScript;    // --input FILE
    std::string screenshot;     // --screenshot FILE
    bool offline = false;
    std::string settingsFile;   // --settings FILE
    std::string settingsUrl;    // --settings-url URL
    std::string ads = "fill";   // --ads fill|none|skip|fail
    std::string lang;           // --lang CODE
    std::string analyticsOut;   // --analytics-out FILE
    bool autoplay = false;      // --autoplay
    int plays = 3;              // --plays N (headless account)
    std::string controlScheme = "free"; // --control-scheme free|air|auto-spin
    std::string record;                 // --record FILE (docs/replay-format.md)
    std::string replay;                 // --replay FILE
    bool fixedStep = false;             // --fixed-step: 1/60 s frames in a window too
    bool storeCommand = false;          // `store ...` sub-command
    std::vector<std::string> storeArgs; // its words after `store`
    int iconSize = 0;                   // `icon SIZE FILE`: draws the program's icon and ends
    std::string iconFile;
    // Not on the command line: tests keep their own platform doubles.
    bool systemPlatform = true;
    bool analyticsQueue = true; // the simulator's players keep no analytics queue
};

extern const char* const kUsage;

// Parses argv; on a bad argument returns the message to print.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& out);
