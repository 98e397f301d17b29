/*
 * Turns a text script into pointer, pause and clock actions and feeds them to the engine at their
 * frames. parse() gives each line to a LineParser, which calls the same builder methods that code
 * can use directly, and these keep m_steps sorted by frame. Once attached, the script runs each
 * step just before its frame begins. m_next parts the steps already run from those waiting, while
 * m_held, m_tapDown and m_position carry the pointer's state from step to step.
 */
#include "app/pointer_script.hpp"

#include "engine/core/log.hpp"
#include "engine/core/number_text.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/ui_element.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The bound leaves room for the extra frame that a tap or a range adds for its release.
constexpr uint64_t kMaxFrame = uint64_t(1) << 40;
constexpr std::string_view kHeader = "pointer-script";

// A carriage return counts as blank, so files with Windows line ends parse alike. The result is a
// view into s, not a copy.
std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits on blanks, remembering where each word starts (a tap's name is the rest of its line).
struct Words {
    std::vector<std::string_view> words;
    std::vector<size_t> at;
    explicit Words(std::string_view line) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) {
                words.push_back(line.substr(start, i - start));
                at.push_back(start);
            }
        }
    }
    size_t size() const { return words.size(); }
    std::string_view operator[](size_t i) const { return words[i]; }
};

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Unsigned from_chars takes no sign, and the end test catches leftovers, so "-3", "+3" and "5x"
// are refused, as is frame 0.
bool parseFrame(std::string_view s, uint64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out >= 1 && out <= kMaxFrame;
}

bool parseNumber(std::string_view s, double& out, bool allowPlus) {
    if (allowPlus && !s.empty() && s[0] == '+') s.remove_prefix(1);
    // After one allowed plus is removed, this refuses a bare "+" and "++5"; with allowPlus false
    // it refuses "+5" as well.
    if (s.empty() || s[0] == '+') return false;
    auto [end, ec] = sd::floatFromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// One line's meaning, or the reason it has none.
struct LineParser {
    PointerScript& script;
    std::string_view line;
    Words w;
    std::string error;

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
    bool frame(size_t i, uint64_t& out) {
        if (i >= w.size()) return fail("a frame number is missing");
        if (!parseFrame(w[i], out)) return fail("frame " + quoted(w[i]) + " is not a whole number from 1");
        return true;
    }
    bool position(size_t i, sd::Vec2& out) {
        double x = 0, y = 0;
        if (i + 1 >= w.size()) return fail("a position needs X and Y");
        if (!parseNumber(w[i], x, false)) return fail("X " + quoted(w[i]) + " is not a number");
        if (!parseNumber(w[i + 1], y, false)) return fail("Y " + quoted(w[i + 1]) + " is not a number");
        out = {float(x), float(y)};
        return true;
    }
    bool noMore(size_t i) {
        if (i < w.size()) return fail("unexpected " + quoted(w[i]));
        return true;
    }

    // Needs at least one word, which PointerScript::parse() ensures by skipping empty lines. Each
    // branch checks its whole line before it adds a step.
    bool parse() {
        if (w[0] == "hold") return parseRange();
        if (w[0] != "at") return fail("unknown command " + quoted(w[0]) + " (a line starts with \"at\" or \"hold\")");
        uint64_t f = 0;
        if (!frame(1, f)) return false;
        if (w.size() < 3) return fail("a verb is missing after the frame");
        std::string_view verb = w[2];
        if (verb == "hold") {
            sd::Vec2 p;
            if (!position(3, p) || !noMore(5)) return false;
            script.holdAt(f, p);
        } else if (verb == "release") {
            if (!noMore(3)) return false;
            script.releaseAt(f);
        } else if (verb == "tap") {
            if (w.size() < 4) return fail("tap needs the name of a UI object");
            // Cut from the line, not from the words, so a name keeps its inner blanks: in "at 12
            // tap Start Button" w.at[3] is 10 and the name is "Start Button".
            script.tapAt(f, std::string(trim(line.substr(w.at[3]))));
        } else if (verb == "pause" || verb == "resume") {
            if (!noMore(3)) return false;
            verb == "pause" ? script.pauseAt(f) : script.resumeAt(f);
        } else if (verb == "clock") {
            double seconds = 0;
            if (w.size() < 4) return fail("clock needs a number of seconds such as +3600");
            // Within 1e12 seconds the milliseconds reach at most 1e15, which fits the integer that
            // llround() returns.
            if (!parseNumber(w[3], seconds, true) || std::fabs(seconds) > 1e12)
                return fail("clock seconds " + quoted(w[3]) + " are not a number such as +3600 or -60");
            if (!noMore(4)) return false;
            script.moveClockAt(f, seconds);
        } else {
            return fail("unknown verb " + quoted(verb) + " (hold, release, tap, pause, resume, clock)");
        }
        return true;
    }

    // hold X Y from F to G
    bool parseRange() {
        sd::Vec2 p;
        uint64_t from = 0, to = 0;
        if (!position(1, p)) return false;
        if (w.size() < 4 || w[3] != "from") return fail("expected \"hold X Y from F to G\"");
        if (!frame(4, from)) return false;
        if (w.size() < 6 || w[5] != "to") return fail("expected \"hold X Y from F to G\"");
        if (!frame(6, to) || !noMore(7)) return false;
        if (to < from) return fail("the range ends (" + std::to_string(to) + ") before it starts (" + std::to_string(from) + ")");
        // "hold 640 360 from 10 to 20" presses at frame 10 and releases at 21, so both ends are
        // held; equal ends hold for one frame.
        script.holdBetween(from, to, p);
        return true;
    }
};

} // namespace

std::optional<PointerScript> PointerScript::parse(std::string_view text, std::string& error) {
    PointerScript script;
    int number = 0;
    size_t pos = 0;
    bool sawHeader = false;
    // The test includes the end so that an empty text still gets one pass and fails for its
    // missing header.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // A # cuts the line wherever it stands, so a tap's name cannot contain one. Without a #
        // find() gives npos, and substr() keeps the whole line.
        std::string_view line = trim(raw.substr(0, raw.find('#')));
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line = trim(line.substr(3)); // a BOM
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(number) + ": " + message;
            return std::nullopt;
        };
        // The header must be the very first line: a blank or comment line before it is refused.
        if (!sawHeader) {
            Words w(line);
            if (w.size() != 2 || w[0] != kHeader)
                return fail("a pointer script starts with the line \"pointer-script " + std::to_string(kVersion) + "\"");
            if (w[1] != std::to_string(kVersion))
                return fail("version " + quoted(w[1]) + " is not supported (this build reads version " +
                            std::to_string(kVersion) + ")");
            sawHeader = true;
            continue;
        }
        if (line.empty()) continue;
        // add() stamps this number on each step for the warnings of tap(); the zero set after the
        // loop marks steps added from code.
        script.m_parsingLine = number;
        LineParser p{script, line, Words(line), {}};
        if (!p.parse()) return fail(p.error);
    }
    script.m_parsingLine = 0;
    error.clear();
    return script;
}

std::optional<PointerScript> PointerScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the pointer script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto script = parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}

void PointerScript::add(Step step) {
    step.line = m_parsingLine;
    // Equal frames keep the order of adding; steps of earlier frames never move behind.
    auto at = std::upper_bound(m_steps.begin() + std::ptrdiff_t(m_next), m_steps.end(), step.frame,
                               [](uint64_t f, const Step& s) { return f < s.frame; });
    // The search starts at m_next, so steps already run stay in place. With 10, 20, 20 waiting, a
    // new 20 goes last, and a new 5 goes first and runs at the next feed.
    m_steps.insert(at, std::move(step));
}

PointerScript& PointerScript::holdAt(uint64_t frame, sd::Vec2 position) {
    add({frame, Kind::Down, position});
    return *this;
}

PointerScript& PointerScript::releaseAt(uint64_t frame) {
    add({frame, Kind::Up});
    return *this;
}

PointerScript& PointerScript::holdBetween(uint64_t from, uint64_t to, sd::Vec2 position) {
    add({from, Kind::Down, position});
    // max() turns a reversed range given from code into a hold of one frame: from 10 to 5 releases
    // at 11.
    add({std::max(from, to) + 1, Kind::Up});
    return *this;
}

PointerScript& PointerScript::tapAt(uint64_t frame, std::string objectName) {
    add({frame, Kind::Tap, {}, std::move(objectName)});
    add({frame + 1, Kind::TapUp});
    return *this;
}

PointerScript& PointerScript::pauseAt(uint64_t frame) {
    add({frame, Kind::Pause});
    return *this;
}

PointerScript& PointerScript::resumeAt(uint64_t frame) {
    add({frame, Kind::Resume});
    return *this;
}

PointerScript& PointerScript::moveClockAt(uint64_t frame, double seconds) {
    Step s{frame, Kind::Clock};
    s.clockMillis = std::llround(seconds * 1000.0);
    add(std::move(s));
    return *this;
}

uint64_t PointerScript::lastFrame() const { return m_steps.empty() ? 0 : m_steps.back().frame; }

PointerScript& PointerScript::attach(sd::Engine& engine, PointerScript script) {
    auto* s = engine.addSystem<PointerScript>(std::move(script));
    // No endFrame() has run for this script yet, so the steps of the coming frame are fed here;
    // otherwise they would reach beginFrame() late.
    s->feedThrough(engine, engine.frameCount() + 1);
    return *s;
}

void PointerScript::beginFrame(sd::Engine& engine) {
    // Only a script that skipped attach() gets here with steps of this frame still unfed.
    if (finished() || m_steps[m_next].frame > engine.frameCount()) return;
    if (!m_warnedLate) {
        sd::Log::warn("pointer script: steps of frame " + std::to_string(m_steps[m_next].frame) +
                      " came too late for it and act from the next frame");
        m_warnedLate = true;
    }
    feedThrough(engine, engine.frameCount());
}

// Runs the steps of frame 10 at the end of frame 9, because input fed once a frame has begun acts
// only from the next one.
void PointerScript::endFrame(sd::Engine& engine) { feedThrough(engine, engine.frameCount() + 1); }

void PointerScript::feedThrough(sd::Engine& engine, uint64_t frame) {
    while (m_next < m_steps.size() && m_steps[m_next].frame <= frame) run(engine, m_steps[m_next++]);
}

void PointerScript::run(sd::Engine& engine, const Step& step) {
    sd::Input& input = engine.input();
    switch (step.kind) {
    case Kind::Down:
        m_position = step.position;
        // A hold step on a held pointer becomes a move, so two holds in a row make a drag without
        // a second press.
        if (m_held) {
            input.pointerMove(m_position);
        } else {
            input.pointerDown(m_position);
            m_held = true;
        }
        break;
    case Kind::Up:
        // An Up step has no position of its own, so the release uses the last one; with nothing
        // held, nothing is sent.
        if (m_held) input.pointerUp(m_position);
        m_held = false;
        break;
    case Kind::Tap: tap(engine, step); break;
    case Kind::TapUp:
        // Set only when tap() found its object, so a tap that was skipped sends no release.
        if (m_tapDown) input.pointerUp(m_position);
        m_tapDown = false;
        m_held = false;
        break;
    case Kind::Pause: engine.setAppPaused(true); break;
    case Kind::Resume: engine.setAppPaused(false); break;
    case Kind::Clock: sd::Platform::clock().addOffsetMillis(step.clockMillis); break;
    }
}

void PointerScript::tap(sd::Engine& engine, const Step& step) {
    auto where = [&step] {
        return step.line ? "pointer script line " + std::to_string(step.line) : std::string("pointer script");
    };
    // The name is looked up when the step runs, so a name that matches nothing costs a warning and
    // the script goes on.
    sd::SceneObject* target = engine.find(step.name);
    if (!target) {
        sd::Log::warn(where() + ": no active object named \"" + step.name + "\" to tap at frame " + std::to_string(step.frame));
        return;
    }
    std::optional<sd::Rect> rect = sd::uiScreenRect(*target);
    if (!rect) {
        sd::Log::warn(where() + ": \"" + step.name + "\" has no UI rectangle; no tap at frame " +
                      std::to_string(step.frame));
        return;
    }
    // Kept for the TapUp step a frame later, which releases at m_position.
    m_position = rect->centre();
    engine.input().pointerDown(m_position);
    m_tapDown = true;
    m_held = true;
}
