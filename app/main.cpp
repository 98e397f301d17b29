#include "engine/core/core.hpp"

int main() {
    sd::Engine engine;
    return 0;
}
