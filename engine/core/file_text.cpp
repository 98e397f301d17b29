/*
 * Copies a whole file into memory in binary mode, so line endings stay unchanged; an empty file
 * gives an empty string.
 */
#include "engine/core/file_text.hpp"

#include <fstream>
#include <sstream>

namespace sd {

std::optional<std::string> readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

} // namespace sd
