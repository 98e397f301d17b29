#pragma once
// A JSON-lines file (the analytics out file), one parsed value a line. A line that is not JSON
// throws, so a torn or malformed line fails the test that reads it.
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

inline std::vector<nlohmann::json> readJsonLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}
