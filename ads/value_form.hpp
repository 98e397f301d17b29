#pragma once
// The forms that network account values must have, written as a small subset of regular
// expressions: literal characters, escapes ("\."), bracket classes with ranges ("[0-9a-f]"),
// groups, and the counts "{n}" and "*". A hand-made matcher, because compiling the same forms
// with std::regex took a noticeable share of start-up.
#include <string_view>

// True when the whole of `value` has the form.
bool matchesForm(std::string_view value, std::string_view form);
