// splashdown: the game, its headless runner and its store tool.
#include "app/app_identity.hpp"
#include "app/icon.hpp"
#include "app/options.hpp"
#include "app/program.hpp"
#include "app/replay.hpp"
#include "app/simulator.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/store_tool.hpp"

#include <exception>
#include <iostream>
#include <string_view>

// Picks one mode and returns its exit code: 2 for a refused command line, 1 for a startup failure.
int main(int argc, char** argv) {
    // Tested before parseOptions(), which would refuse the word as an unknown option; the
    // simulator reads its own arguments.
    if (argc > 1 && std::string_view(argv[1]) == "simulate")
        return sim::runSimulate({argv + 2, argv + argc}, std::cout, std::cerr);
    Options options;
    if (auto error = parseOptions({argv + 1, argv + argc}, options)) {
        std::cerr << "splashdown: " << *error << "\n\n" << kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "splashdown " << SPLASHDOWN_VERSION << "\n";
        return 0;
    }
    // Handled before any Program exists, so drawing the icon needs no boot.
    if (options.iconSize > 0) return writeIcon(options.iconSize, options.iconFile) ? 0 : 1;
    try {
        // Comes ahead of the other modes, so --replay wins over a window or --headless.
        if (!options.replay.empty()) return runReplay(options, std::cout, std::cerr);
        if (options.storeCommand)
            return sd::runStoreTool(options.storeArgs, resolveDataDir(options.dataDir), app_identity::kCommand, std::cout,
                                   std::cerr);
#ifdef __EMSCRIPTEN__
        // Lives as long as the page: the browser calls its frames after main() has returned.
        auto* program = new Program(options);
        program->boot();
        return program->runBrowser();
#else
        // Destroyed as main() returns, after the run has given its exit code; a StartupError from
        // here or from the run ends in the catch below.
        Program program(options);
        program.boot();
        return options.headless ? program.runHeadless() : program.runWindowed();
#endif
    } catch (const StartupError& e) {
        std::cerr << "splashdown: " << e.what() << "\n";
        return 1;
    }
}
