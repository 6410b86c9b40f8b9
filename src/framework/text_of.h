// The text of a value of any type, for messages and formatted texts. Rule for
// callers: "none" (nullptr, a null C string, an empty optional) is the empty
// text; other types need one of the forms listed at TextOf.
#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/value_forms.h"

namespace fw {

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept HasMemberToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};

// Found by argument-dependent lookup, e.g. ToString(EventCode).
template <class T>
concept HasFreeToString = requires(const T& v) {
    { ToString(v) } -> std::convertible_to<std::string>;
};

// A C string pointer, which may be null (arrays are not: they go as texts).
template <class T>
concept IsCharPointer = std::is_same_v < std::remove_cv_t<T>,
const char* > || std::is_same_v<std::remove_cv_t<T>, char*>;

}  // namespace detail

// Appends the text of `v`:
//   nullptr, a null C string, an empty optional    nothing
//   C strings, std::string, std::string_view       the characters
//   char                                           the character
//   bool                                           "true" / "false"
//   integers                                       decimal
//   float, double                                  shortest text that reads back, '.' point
//   an optional with a value                       the text of the value
//   a type with ToString() or ToString(v) by ADL   its result (enumerations too)
//   other enumerations                             the decimal of the value
template <class T>
void AppendText(std::string& out, const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
        (void)v;
    } else if constexpr (detail::IsCharPointer<T>) {
        if (v != nullptr) out.append(v);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        const std::string_view s = v;
        out.append(s.data(), s.size());
    } else if constexpr (std::is_same_v<D, bool>) {
        out.append(v ? "true" : "false");
    } else if constexpr (std::is_same_v<D, char>) {
        out.push_back(v);
    } else if constexpr (detail::IsOptional<D>::value) {
        if (v.has_value()) AppendText(out, *v);
    } else if constexpr (detail::HasMemberToString<D>) {
        out.append(std::string(v.ToString()));
    } else if constexpr (detail::HasFreeToString<D>) {
        out.append(std::string(ToString(v)));
    } else if constexpr (std::is_enum_v<D>) {
        out.append(std::to_string(static_cast<std::underlying_type_t<D>>(v)));
    } else if constexpr (std::is_same_v<D, float>) {
        out.append(FloatToText(v));
    } else if constexpr (std::is_floating_point_v<D>) {
        out.append(DoubleToText(static_cast<double>(v)));
    } else if constexpr (std::is_integral_v<D>) {
        out.append(std::to_string(v));
    } else {
        static_assert(sizeof(D) == 0, "no text form for this type: give it ToString()");
    }
}

template <class T>
std::string TextOf(const T& v) {
    std::string out;
    AppendText(out, v);
    return out;
}

}  // namespace fw
