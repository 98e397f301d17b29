#pragma once
// readFileText: a whole file's bytes, or nothing when it cannot be read (missing, unreadable,
// a read error part way). Callers say what the missing file means for them.
#include <optional>
#include <string>

namespace sd {

std::optional<std::string> readFileText(const std::string& path);

} // namespace sd
