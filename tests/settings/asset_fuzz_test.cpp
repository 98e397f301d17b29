// The settings asset against seeded mutations of the shipped file: flipped and cut bytes, values
// replaced by numbers beyond a double or an int, wrong types, deep nesting. Each is either taken
// as complete settings or refused with one line naming the file; nothing else escapes.
#include "settings_fixture.hpp"
#include "support/fuzz_rounds.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using nlohmann::json;
using namespace settings_test;

namespace {

const char* const kTokens[] = {"1e400", "-1e400", "1e-400", "1e308", "-2147483649", "2147483648", "9223372036854775808",
                               "-0", "0.5", "null", "true", "\"7\"", "[]", "{}", "[1e400]", "\"\\ud800\"", "NaN"};

// Every scalar value's position in the text, as [begin, end).
std::vector<std::pair<size_t, size_t>> scalars(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ':') continue;
        size_t b = text.find_first_not_of(" \n\t", i + 1);
        if (b == std::string::npos || text[b] == '{' || text[b] == '[') continue;
        size_t e = text.find_first_of(",}\n", b);
        out.push_back({b, e == std::string::npos ? text.size() : e});
    }
    return out;
}

std::string mutate(const std::string& shipped, std::mt19937& rng) {
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    std::string text = shipped;
    static const auto places = scalars(shipped);
    switch (pick(5)) {
    case 0: // a value replaced by a hard token
    case 1: {
        auto [b, e] = places[pick(places.size())];
        text.replace(b, e - b, kTokens[pick(std::size(kTokens))]);
        break;
    }
    case 2: // flipped bytes
        for (size_t n = 1 + pick(4); n > 0; --n) text[pick(text.size())] ^= char(1 + pick(127));
        break;
    case 3: // cut short
        text.resize(pick(text.size()));
        break;
    default: { // a value replaced by a deep nesting
        auto [b, e] = places[pick(places.size())];
        size_t depth = 1 + pick(20000);
        text.replace(b, e - b, std::string(depth, '[') + std::string(depth, ']'));
        break;
    }
    }
    return text;
}

} // namespace

TEST(SettingsAssetFuzz, EveryMutationIsTakenWholeOrRefusedWithOneLineNamingTheFile) {
    const std::string shipped = readFile(shippedSettingsPath());
    ASSERT_FALSE(scalars(shipped).empty());
    const int rounds = fuzz::rounds(300);
    std::mt19937 rng(fuzz::seed(1224));
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string text = mutate(shipped, rng);
        try {
            auto asset = ProjectGameSettingsScriptable::parse(text, "fuzzed.json");
            EXPECT_TRUE(asset->gameSettings.complete()) << text;
        } catch (const SettingsAssetError& e) {
            ++refused;
            std::string message = e.what();
            EXPECT_NE(message.find("\"fuzzed.json\""), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what() << "\n" << text.substr(0, 400);
        }
    }
    EXPECT_GT(refused, 0) << "the mutations never damaged the asset";
}
