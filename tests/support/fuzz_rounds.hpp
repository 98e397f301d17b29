#pragma once
// The rounds and seed of a bounded fuzz run; SPLASHDOWN_FUZZ_ROUNDS and SPLASHDOWN_FUZZ_SEED run
// it longer or elsewhere (a failure names its round, which reruns with the same two).
#include <cstdlib>

namespace fuzz {

inline int rounds(int bounded) {
    const char* v = std::getenv("SPLASHDOWN_FUZZ_ROUNDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : bounded;
}

inline unsigned seed(unsigned bounded) {
    const char* v = std::getenv("SPLASHDOWN_FUZZ_SEED");
    return v ? unsigned(std::strtoul(v, nullptr, 10)) : bounded;
}

} // namespace fuzz
