/*
 * Turns the command line into an Options value, or into the message that says why it cannot. The
 * first word picks the grammar: store and icon take their own words and return at once, and
 * anything else goes through the option loop. The index i is shared by that loop and the lambdas
 * that fetch values, so reading a value also moves the loop past it. The first error ends parsing,
 * with the options read before it already stored.
 */
#include "app/options.hpp"

#include <charconv>

// The extern declaration in the header gives this constant external linkage; on its own a const at
// namespace scope would be private to this file.
const char* const kUsage = R"(Usage: splashdown [options]
       splashdown simulate ... (docs/simulator.md)
       splashdown store dump | get KEY | set KEY int|float|string VALUE | delete KEY  [--data-dir DIR]
       splashdown icon SIZE FILE.png   (the program's icon, SIZE pixels square)

Options:
  --headless             run without a window or audio device (fixed 1/60 s frames)
  --frames N             stop after N frames
  --seed S               seed of the random source (default 1)
  --data-dir DIR         folder of the saved progress, logs and caches
  --scene INDEX          first scene (0 title, 1 game, 9 the engine demo)
  --log-level LEVEL      debug | info | warning | error | off
  --input FILE           drive the pointer from a pointer script (docs/pointer-script.md)
  --screenshot FILE      write a PNG of the last frame (works headless)
  --offline              behave as if there were no internet connection
  --settings FILE        use another local settings asset
  --settings-url URL     fetch remote settings from URL
  --ads MODE             fill | none | skip | fail | mediate (simulated ad outcomes;
                         mediate loads with the configured delay and fill rate)
  --lang CODE            language of the texts (en, fr, es, de, pt-BR)
  --analytics-out FILE   also write every analytics event as one JSON line
  --autoplay             let the autopilot play
  --plays N              plays of the headless account (default 3)
  --control-scheme S     free | air | auto-spin
  --record FILE          save the run's seed, settings, store and every outside input by frame
  --replay FILE          play a recorded run again headless and check it ends the same
  --version              the version
  --fixed-step           a window (or the page) steps fixed 1/60 s frames, as headless runs do
  --help                 this text

Keys: hold the space bar (or a gamepad's A button or trigger) to turn; F11 switches full screen.
)";

namespace {
// from_chars stops at the first character it cannot use, so the end is compared too: "12x" is
// refused, as are an empty word, a leading plus and a number too big for long long.
bool toInt(const std::string& s, long long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

std::optional<std::string> parseOptions(const std::vector<std::string>& args, Options& o) {
    size_t i = 0;
    if (!args.empty() && args[0] == "store") {
        o.storeCommand = true;
        for (i = 1; i < args.size(); ++i) {
            // A --data-dir in last place has no value to take and is passed on with the store's
            // own words.
            if (args[i] == "--data-dir" && i + 1 < args.size()) o.dataDir = args[++i];
            else o.storeArgs.push_back(args[i]);
        }
        return std::nullopt;
    }
    if (!args.empty() && args[0] == "icon") {
        long long size = 0;
        // The count is tested first, because args[1] may not exist otherwise. Both 8 and 4096 are
        // accepted.
        if (args.size() != 3 || !toInt(args[1], size) || size < 8 || size > 4096)
            return std::string("icon needs a size from 8 to 4096 and a PNG file");
        // main() takes a size above 0 as the request for an icon.
        o.iconSize = int(size);
        o.iconFile = args[2];
        return std::nullopt;
    }
    auto value = [&](const std::string& name) -> std::optional<std::string> {
        if (i + 1 >= args.size()) return std::nullopt;
        (void)name;
        // With "--frames 10" at index 0 this moves i to 1, and the loop's own step then goes to 2.
        // The word is taken as it is, even when it starts with dashes.
        return args[++i];
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto need = [&](std::string& dst) -> std::optional<std::string> {
            auto v = value(a);
            if (!v) return a + " needs a value";
            dst = *v;
            return std::nullopt;
        };
        // Deduces the type of dst, so one lambda serves both the int fields and the 64-bit seed. A
        // missing, malformed or out-of-range value gives the same message and leaves dst as it
        // was.
        auto needInt = [&](long long lo, long long hi, auto& dst) -> std::optional<std::string> {
            auto v = value(a);
            long long n = 0;
            if (!v || !toInt(*v, n) || n < lo || n > hi) return a + " needs a whole number";
            dst = static_cast<std::remove_reference_t<decltype(dst)>>(n);
            return std::nullopt;
        };
        std::optional<std::string> err;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--offline") o.offline = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--frames") err = needInt(0, 1LL << 40, o.frames);
        else if (a == "--seed") err = needInt(0, (1LL << 62), o.seed);
        else if (a == "--scene") err = needInt(0, 1000, o.scene);
        else if (a == "--plays") err = needInt(0, 100000, o.plays);
        else if (a == "--data-dir") err = need(o.dataDir);
        else if (a == "--log-level") err = need(o.logLevel);
        else if (a == "--input") err = need(o.inputScript);
        else if (a == "--screenshot") err = need(o.screenshot);
        else if (a == "--settings") err = need(o.settingsFile);
        else if (a == "--settings-url") err = need(o.settingsUrl);
        else if (a == "--lang") err = need(o.lang);
        else if (a == "--analytics-out") err = need(o.analyticsOut);
        else if (a == "--record") err = need(o.record);
        else if (a == "--replay") err = need(o.replay);
        else if (a == "--ads") {
            // The word is stored before it is checked, and the check is skipped after an error so
            // that "needs a value" is not overwritten.
            err = need(o.ads);
            if (!err && o.ads != "fill" && o.ads != "none" && o.ads != "skip" && o.ads != "fail" && o.ads != "mediate")
                err = "--ads must be fill, none, skip, fail or mediate";
        } else if (a == "--control-scheme") {
            err = need(o.controlScheme);
            if (!err && o.controlScheme != "free" && o.controlScheme != "air" && o.controlScheme != "auto-spin")
                err = "--control-scheme must be free, air or auto-spin";
        } else err = "unknown option " + a;
        if (err) return err;
    }
    return std::nullopt;
}
