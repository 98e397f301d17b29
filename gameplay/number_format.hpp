#pragma once
// Number formats of the play's texts, written into a caller's buffer so a frame allocates
// nothing: "n2" (two decimals, thousands grouped with ","), "f0" (whole number) and "F" (two
// decimals, no grouping). Rounding is half away from zero. A value that rounds to zero never
// shows a minus sign.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace numfmt {

// The value scaled by 10^decimals and rounded half away from zero.
inline int64_t scaledRound(double value, int decimals) {
    double scale = decimals == 2 ? 100.0 : 1.0;
    return static_cast<int64_t>(std::llround(value * scale));
}

inline void appendGrouped(std::string& out, uint64_t whole, bool group) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(whole));
    for (int i = 0; i < n; ++i) {
        if (group && i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
}

inline void format(std::string& out, double value, int decimals, bool group) {
    out.clear();
    int64_t scaled = scaledRound(value, decimals);
    if (scaled < 0) out.push_back('-');
    uint64_t mag = scaled < 0 ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    uint64_t unit = decimals == 2 ? 100 : 1;
    appendGrouped(out, mag / unit, group);
    if (decimals == 2) {
        uint64_t frac = mag % unit;
        out.push_back('.');
        out.push_back(char('0' + frac / 10));
        out.push_back(char('0' + frac % 10));
    }
}

inline void n2(std::string& out, double value) { format(out, value, 2, true); }
inline void f0(std::string& out, double value) { format(out, value, 0, false); }
inline void F(std::string& out, double value) { format(out, value, 2, false); }

// Altitudes as shown: truncated toward zero, in decimal, then the suffix. A damaged record or a
// runaway craft stays inside the int range (NaN shows as 0) instead of an undefined conversion.
inline int truncated(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(double(value)), -2147483648.0, 2147483647.0));
}
inline void intWithSuffix(std::string& out, int value, const char* suffix) {
    out.clear();
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%d", value);
    out.append(buf, size_t(n));
    out.append(suffix);
}

} // namespace numfmt
