/*
 * Matches a text against a small pattern language by backtracking. matchesForm starts sequence,
 * which takes the form atom by atom, reads the count behind each and hands both to repeat; repeat
 * calls once for a single occurrence. What remains to be matched travels along as a Next callback,
 * so a choice stands only if all that follows it matches too. The calls nest deeper as the matched
 * text gets longer.
 */
#include "ads/value_form.hpp"

#include <functional>

namespace {

using Next = std::function<bool(size_t)>;

struct Matcher {
    std::string_view form, text;

    // Just past the atom that starts at i: a character, an escape, a class or a group.
    size_t atomEnd(size_t i) const {
        if (form[i] == '\\') return i + 2;
        if (form[i] == '[') {
            size_t j = i + 1;
            while (j < form.size() && form[j] != ']') j += form[j] == '\\' ? 2 : 1;
            return j + 1;
        }
        if (form[i] == '(') {
            int depth = 0;
            size_t j = i;
            do {
                if (form[j] == '\\') {
                    j += 2;
                    continue;
                }
                depth += form[j] == '(' ? 1 : form[j] == ')' ? -1 : 0;
                ++j;
            } while (depth > 0 && j < form.size());
            return j;
        }
        return i + 1;
    }

    bool accepts(size_t atom, char c) const {
        if (form[atom] == '\\') return form[atom + 1] == c;
        if (form[atom] != '[') return form[atom] == c;
        for (size_t j = atom + 1; j < form.size() && form[j] != ']';) {
            if (form[j] == '\\') ++j;
            char lo = form[j], hi = lo;
            // A '-' makes a range only when something other than ']' follows; in "[a-z-]" the last
            // '-' stands for itself.
            if (j + 2 < form.size() && form[j + 1] == '-' && form[j + 2] != ']') {
                hi = form[j + 2];
                j += 3;
            } else {
                ++j;
            }
            if (c >= lo && c <= hi) return true;
        }
        return false;
    }

    // Matches form[i, end) from text position s, then asks `next` about what follows.
    bool sequence(size_t i, size_t end, size_t s, const Next& next) const {
        if (i >= end) return next(s);
        size_t atom = i, atomStop = atomEnd(i), rest = atomStop;
        long least = 1, most = 1;
        if (rest < end && form[rest] == '*') {
            least = 0;
            // Negative means no upper limit.
            most = -1;
            ++rest;
        } else if (rest < end && form[rest] == '{') {
            size_t close = form.find('}', rest);
            least = most = 0;
            // Digits build up from the left: "{24}" gives 2, then 2 * 10 + 4 = 24, for both least
            // and most.
            for (size_t d = rest + 1; d < close; ++d) least = most = most * 10 + (form[d] - '0');
            rest = close + 1;
        }
        return repeat(atom, atomStop, least, most, 0, s, [&](size_t t) { return sequence(rest, end, t, next); });
    }

    bool once(size_t atom, size_t atomStop, size_t s, const Next& next) const {
        if (form[atom] == '(') return sequence(atom + 1, atomStop - 1, s, next);
        return s < text.size() && accepts(atom, text[s]) && next(s + 1);
    }

    // Greedy: one more repetition first, fewer on backtracking.
    bool repeat(size_t atom, size_t atomStop, long least, long most, long done, size_t s, const Next& next) const {
        if ((most < 0 || done < most) &&
            once(atom, atomStop, s, [&](size_t t) {
                // A repetition that consumed nothing would loop for ever.
                return (t != s || done < least) && repeat(atom, atomStop, least, most, done + 1, t, next);
            }))
            return true;
        // Reached when no further repetition leads to a full match: for "[0-9]{7}" on six digits,
        // done is 6 here and the count fails.
        return done >= least && next(s);
    }
};

} // namespace

bool matchesForm(std::string_view value, std::string_view form) {
    Matcher m{form, value};
    // Being at the end of the text is the last condition: "[0-9]{7}" on eight digits stops at 7
    // and is refused.
    return m.sequence(0, form.size(), 0, [&](size_t end) { return end == value.size(); });
}
