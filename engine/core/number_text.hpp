#pragma once
// Floating-point text in the C locale with std::from_chars/to_chars semantics. The browser
// build's libc++ has those only for integers, so there the conversions go through strtod and
// snprintf with the same rules: no leading space or '+', no hex, shortest text that reads back.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace sd {

#if defined(__cpp_lib_to_chars)

template <class F> std::from_chars_result floatFromChars(const char* first, const char* last, F& value) {
    return std::from_chars(first, last, value);
}
template <class F> std::to_chars_result floatToChars(char* first, char* last, F value) {
    return std::to_chars(first, last, value);
}

#else

template <class F> std::from_chars_result floatFromChars(const char* first, const char* last, F& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || *p == ' ' || *p == '\t' || *p == '\n' || *p == '+') return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // strtod would read "0x1p3" as hex; from_chars stops after the "0".
    if (size_t zero = size_t(p - first); zero + 1 < text.size() && text[zero] == '0' &&
                                         (text[zero + 1] == 'x' || text[zero + 1] == 'X'))
        text.resize(zero + 1);
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    if (F(parsed) - F(parsed) != F(0) && parsed - parsed == 0.0) return {stop, std::errc::result_out_of_range};
    value = F(parsed);
    return {stop, std::errc()};
}

template <class F> std::to_chars_result floatToChars(char* first, char* last, F value) {
    char buf[40];
    int n = 0;
    for (int precision = 1; precision <= 17; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, double(value));
        if (F(std::strtod(buf, nullptr)) == value) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, std::errc()};
}

#endif

} // namespace sd
