// Reads a floating-point number the way std::from_chars does: no leading space or '+', C locale.
// Where the standard library lacks floating from_chars (the browser build's libc++), strtod reads
// it, with what from_chars would refuse (space, '+', hexadecimal) refused first.
#pragma once
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {

// The end of the number read from [first, last) into `out`, or nullptr when none is there.
inline const char* ReadDouble(const char* first, const char* last, double& out) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() ? end : nullptr;
#else
    if (first == last || *first == ' ' || *first == '\t' || *first == '\n' || *first == '\r' || *first == '+')
        return nullptr;
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return nullptr;
    std::string text(first, last);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return nullptr;
    out = v;
    return first + (end - text.c_str());
#endif
}

}  // namespace engine
