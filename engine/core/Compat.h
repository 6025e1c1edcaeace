// Fills in the C++20 library pieces that an older standard library lacks (the one of the
// WebAssembly toolchain, libc++ 13): <coroutine>, std::bit_cast and floating-point
// std::to_chars / std::from_chars. Where the library has them, this header only includes them.
// Include it instead of <coroutine>, and wherever std::bit_cast or floating-point to_chars /
// from_chars are used.
#pragma once

#include <charconv>
#include <cstring>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <bit>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

namespace engine::compat {
// Shortest text that reads back as exactly `value` (as a float when `isFloat`), in the form
// std::to_chars(first, last, value) gives: fixed or scientific, whichever is shorter (fixed on a
// tie). Built everywhere, so it is tested against the real std::to_chars.
std::to_chars_result FloatToChars(char* first, char* last, double value, bool isFloat);
// std::from_chars(first, last, value) for the general format: no leading blanks or '+'.
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value, bool isFloat);
}  // namespace engine::compat

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
namespace std {
inline to_chars_result to_chars(char* first, char* last, double value) {
    return engine::compat::FloatToChars(first, last, value, false);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return engine::compat::FloatToChars(first, last, value, true);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return engine::compat::FloatFromChars(first, last, value, false);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    double d = value;
    from_chars_result r = engine::compat::FloatFromChars(first, last, d, true);
    if (r.ec == errc()) value = static_cast<float>(d);
    return r;
}
}  // namespace std
#endif
