// What the WebAssembly build's older C++ library (Emscripten's libc++ 13) lacks, made from what it
// has, and the one system answer that differs there: whether a descriptor is a terminal.
// The build for WebAssembly includes this header in every file (-include); natively nothing of it
// but is_terminal is compiled, which is ::isatty itself.
#pragma once

#include <unistd.h>

#include <charconv>
#include <version>

#if defined(__EMSCRIPTEN__)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>
#endif

// Whether the descriptor is a terminal. Under node every standard descriptor of a WebAssembly
// program is a terminal device, redirected or not, and the program has no terminal of its own to
// draw on: it is always taken as redirected there.
inline bool is_terminal(int fd) {
#if defined(__EMSCRIPTEN__)
    (void)fd;
    return false;
#else
    return ::isatty(fd) != 0;
#endif
}

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION)
namespace portable_detail {

// Floating-point from_chars in the general format, through strtod, which rounds correctly: the
// same value, the same end of the number and the same errors for the forms that from_chars
// reads (no sign '+', no leading blanks, no hexadecimal).
template <class T, class Convert>
std::from_chars_result from_chars_through(const char* first, const char* last, T& value,
                                          Convert convert) {
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == '+' || *digits == ' ' || *digits == '\t' || *digits == '\n' ||
        *digits == '\r' || *digits == '\f' || *digits == '\v') {
        return {first, std::errc::invalid_argument};
    }
    // "0x1p3" reads as 0 followed by other text, as from_chars reads it.
    const bool hex =
        last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string text(first, hex ? digits + 1 : last);
    char* end = nullptr;
    errno = 0;
    const T v = convert(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = v;
    return {ptr, std::errc()};
}

}  // namespace portable_detail

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

#if _LIBCPP_VERSION < 14000
// Floating-point to_chars with a precision is defined as printf's conversion in the C locale,
// and this C library's printf converts exactly (and has no other decimal point than '.').
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    const char* spec = format == chars_format::fixed        ? "%.*f"
                       : format == chars_format::scientific ? "%.*e"
                       : format == chars_format::hex        ? "%.*a"
                                                            : "%.*g";
    const int n =
        std::snprintf(first, static_cast<std::size_t>(last - first), spec, precision, value);
    if (n < 0 || n >= last - first) return {last, errc::value_too_large};
    return {first + n, errc()};
}
#endif

#if _LIBCPP_VERSION < 20000
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return portable_detail::from_chars_through(first, last, value, std::strtof);
}

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return portable_detail::from_chars_through(first, last, value, std::strtod);
}
#endif

}  // namespace std
#endif
