#pragma once
// The gold burst behind the dive text shows as strongly as the text itself while the text reads a
// perfect entry (it starts with the language's perfect-dive words), and not at all otherwise, so
// the burst comes and fades with the words Player writes there.
#include "engine/core/core.hpp"
#include "engine/ui/ui_text.hpp"

#include <string>

inline float perfectBurstStrength(const sd::UIText* dive, const std::string& perfectWords) {
    bool perfect = dive && dive->object().activeInHierarchy() && dive->text().rfind(perfectWords, 0) == 0;
    return perfect ? dive->color().a : 0.0f;
}
