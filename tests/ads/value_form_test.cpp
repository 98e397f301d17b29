/*
 * Holds matchesForm to the verdicts of std::regex_match over every pairing of the listed forms and
 * values, then tries it on a thousand-letter text where careless backtracking would be costly.
 */
#include "ads/value_form.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// std::regex is the reference: every form the network list uses, against values that pass,
// fail by one character, or are too short or too long.
TEST(ValueForm, AgreesWithRegularExpressionsOnTheFormsInUse) {
    // The empty form is listed too: as the whole value must match, it accepts only the empty
    // value.
    const char* forms[] = {
        "[0-9a-f]{24}",
        R"(\["[a-z]{2}[0-9a-f]{18}", "[a-z]{2}[0-9a-f]{18}"\])",
        "[A-Za-z0-9_-]{4}",
        "[a-z-]{3}[0-9]{2}~[0-9]{3}",
        "[A-Z]{3}-[0-9A-F]{4}",
        R"([a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)*\.[A-Z][A-Za-z0-9_]*)",
        "",
    };
    // Many values are near misses. The hexadecimal ones have 24, 23 and 25 digits, then 24 with
    // one capital; the two bracketed lists differ only in the space after the comma.
    const char* values[] = {
        "",
        "0123456789abcdef01234567",
        "0123456789abcdef0123456",
        "0123456789abcdef012345678",
        "0123456789abcdeF01234567",
        R"(["ab0123456789abcdef01", "cd0123456789abcdef01"])",
        R"(["ab0123456789abcdef01","cd0123456789abcdef01"])",
        "aZ_-",
        "aZ_",
        "aZ.-",
        "ab-12~345",
        "abc12~345",
        "a-b12345",
        "OGY-09AF",
        "OGY-09af",
        "com.example.ads.Adapter",
        "com.Adapter",
        "Adapter",
        "com.example.",
        "com..example.Adapter",
        "com.example_2.v3.Adapter_X",
        "com.example.adapter",
    };
    for (const char* form : forms) {
        std::regex reference(form);
        for (const char* value : values)
            EXPECT_EQ(matchesForm(value, form), std::regex_match(value, reference))
                << "value \"" << value << "\" against " << form;
    }
}

TEST(ValueForm, ALongValueDoesNotBacktrackForEver) {
    // Without a dot the form can't match, however many letters its first star gives back.
    // Appending ".B" supplies the capitalised last part and makes it match.
    std::string value(1000, 'a');
    EXPECT_FALSE(matchesForm(value, R"([a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)*\.[A-Z][A-Za-z0-9_]*)"));
    EXPECT_TRUE(matchesForm(value + ".B", R"([a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)*\.[A-Z][A-Za-z0-9_]*)"));
}
