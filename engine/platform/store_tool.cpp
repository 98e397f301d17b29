/*
 * Runs one command against a preferences store and turns the outcome into an exit code. The words
 * go through parse, which fills a Command or returns an error text, and run then carries that
 * Command out on the opened store. Both get and dump print through printLine, so a key looks the
 * same in either. A set or delete counts as done only when the flush that follows it succeeds.
 */
#include "engine/platform/store_tool.hpp"

#include "engine/core/number_text.hpp"
#include "engine/platform/prefs_store.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

namespace sd {

std::string storeToolUsage(const std::string& command) {
    return "usage: " + command + R"( store dump | get KEY | set KEY int|float|string VALUE | delete KEY  [--data-dir DIR]
  dump                              every key, one line each: KEY<TAB>TYPE<TAB>VALUE, sorted by key
  get KEY                           the key's line as dump prints it (exit 1 when absent)
  set KEY int|float|string VALUE    store VALUE under KEY, replacing its value and type
  delete KEY                        remove KEY (exit 1 when absent)
Tabs, newlines, carriage returns and backslashes in keys and values print as \t \n \r \\.
)";
}

namespace {

struct Command {
    std::string verb, key;
    std::optional<PrefsStore::Value> value;
};

// The whole text must be consumed: "12abc" stops at the a and is refused, and so is 2147483648,
// which does not fit 32 bits. An unknown type name also gives nothing.
std::optional<PrefsStore::Value> parseValue(const std::string& type, const std::string& text) {
    const char* end = text.data() + text.size();
    if (type == "int") {
        int32_t v = 0;
        auto [p, ec] = std::from_chars(text.data(), end, v);
        if (ec != std::errc() || p != end) return std::nullopt;
        return v;
    }
    if (type == "float") {
        float v = 0;
        auto [p, ec] = sd::floatFromChars(text.data(), end, v);
        // Text that reads as infinity or NaN is refused along with malformed numbers.
        if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
        return v;
    }
    if (type == "string") return text;
    return std::nullopt;
}

// Returns the error to print, or nothing when the command is well formed.
std::optional<std::string> parse(const std::vector<std::string>& args, Command& cmd) {
    if (args.empty()) return "no command given";
    cmd.verb = args[0];
    // The count includes the verb itself, hence the minus one in the message below; 0 marks an
    // unknown verb.
    size_t wanted = cmd.verb == "dump" ? 1 : cmd.verb == "set" ? 4 : (cmd.verb == "get" || cmd.verb == "delete") ? 2 : 0;
    if (wanted == 0) return "unknown command '" + cmd.verb + "'";
    if (args.size() != wanted) return "'" + cmd.verb + "' takes " + std::to_string(wanted - 1) + " argument(s)";
    if (wanted >= 2) cmd.key = args[1];
    if (cmd.verb == "set") {
        cmd.value = parseValue(args[2], args[3]);
        // A bad value and a bad type name both end here, so the message lists the types.
        if (!cmd.value) return "'" + args[3] + "' is not a valid " + args[2] + " (types: int, float, string)";
    }
    return std::nullopt;
}

// Keeps each entry on one line with its tabs as separators only. The backslash is escaped too, so
// a real tab (\t) differs from a backslash followed by t (\\t).
void printEscaped(std::ostream& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '\\': out << "\\\\"; break;
        case '\t': out << "\\t"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        default: out << c;
        }
    }
}

void printLine(std::ostream& out, const std::string& key, const PrefsStore::Value& value) {
    printEscaped(out, key);
    if (auto* i = std::get_if<int32_t>(&value)) {
        out << "\tint\t" << *i;
    } else if (auto* f = std::get_if<float>(&value)) {
        char buf[32];
        auto [p, ec] = sd::floatToChars(buf, buf + sizeof buf, *f); // shortest text that reads back exactly
        out << "\tfloat\t" << std::string_view(buf, size_t(p - buf));
    } else {
        out << "\tstring\t";
        printEscaped(out, std::get<std::string>(value));
    }
    out << '\n';
}

int run(const Command& cmd, PrefsStore& store, std::ostream& out, std::ostream& err) {
    if (cmd.verb == "dump") {
        dumpStore(store, out);
        return 0;
    }
    // Only set may name an absent key. For get, this check is also what makes dereferencing the
    // lookup below valid.
    if (cmd.verb != "set" && !store.hasKey(cmd.key)) {
        err << "store: no key '" << cmd.key << "'\n";
        return 1;
    }
    if (cmd.verb == "get") {
        printLine(out, cmd.key, *store.get(cmd.key));
        return 0;
    }
    // Past this branch the verb is set, for which parse has always filled the value. The stored
    // alternative picks the setter, so the key takes the type named on the command line.
    if (cmd.verb == "delete") store.deleteKey(cmd.key);
    else if (auto* i = std::get_if<int32_t>(&*cmd.value)) store.setInt(cmd.key, *i);
    else if (auto* f = std::get_if<float>(&*cmd.value)) store.setFloat(cmd.key, *f);
    else store.setString(cmd.key, std::get<std::string>(*cmd.value));
    // The store object dies with this run, so a change still pending in memory must be reported as
    // a failure.
    if (!store.flush()) {
        err << "store: the change could not be written to " << store.path() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

void dumpStore(const PrefsStore& store, std::ostream& out) {
    // Each key comes from the store's list of present keys, so its lookup holds a value.
    for (const std::string& key : store.keys()) printLine(out, key, *store.get(key));
}

int runStoreTool(const std::vector<std::string>& args, const std::string& dataDir, const std::string& command,
                 std::ostream& out, std::ostream& err) {
    // Drops one leading "store" at most; a second one would be read as the verb and refused.
    std::vector<std::string> words(args.begin() + (!args.empty() && args[0] == "store" ? 1 : 0), args.end());
    // Must come before parse, which knows no help verb and would answer with exit code 2.
    if (!words.empty() && (words[0] == "help" || words[0] == "--help")) {
        out << storeToolUsage(command);
        return 0;
    }
    Command cmd;
    if (auto error = parse(words, cmd)) {
        err << "store: " << *error << "\n" << storeToolUsage(command);
        return 2;
    }
    PrefsStore store(dataDir);
    // A store living in memory would accept a set and lose it on exit, so the tool stops here
    // instead.
    if (!store.persistent()) {
        err << "store: the store in " << (dataDir.empty() ? "no data folder" : dataDir)
            << " cannot be used (see the line above)\n";
        return 1;
    }
    return run(cmd, store, out, err);
}

} // namespace sd
