#pragma once
// The store tool: reads and edits the preferences store of a data folder from the command line,
// for players' support and for checks from outside the game. Usage is checked in full before the
// store is opened, so a mistyped command never touches the file. Exit codes: 0 done, 1 the key
// is absent or the store cannot be used, 2 bad usage (the usage text goes to err).
#include <iosfwd>
#include <string>
#include <vector>

namespace sd {

// The usage text, naming the program as `command` (what the player types before `store`).
std::string storeToolUsage(const std::string& command);

class PrefsStore;

// Every key, one line each, as `store dump` prints them.
void dumpStore(const PrefsStore& store, std::ostream& out);

// args: the words after `store` (a leading "store" is accepted too); dataDir: the folder of the
// store; command: the program's name for the usage text.
int runStoreTool(const std::vector<std::string>& args, const std::string& dataDir, const std::string& command,
                 std::ostream& out, std::ostream& err);

} // namespace sd
