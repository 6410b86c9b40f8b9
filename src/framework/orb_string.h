// Numbered-placeholder formatting into one reused text builder per thread.
// Rule for callers: every argument is turned into its text (or kept as its
// number) before the builder is touched, so a Format call made from inside an
// argument's text conversion leaves the outer call's text whole.
//
// Format items: {index[,alignment][:format]} with no blanks inside the braces
// except within the format. "{{" and "}}" stand for "{" and "}".
//   alignment  a width up to 1000000; positive pads on the left (right-aligned),
//              negative pads on the right (left-aligned), with blanks
//   format     numbers only (integers, float, double):
//                (empty), G, g  the default text
//                D<n>, d<n>     integers: at least n digits, zero-padded after the sign
//                X<n>, x<n>     integers: hexadecimal, upper / lower case, at least n
//                               digits; a negative value as the two's complement of its type
//                F<n>, f<n>     fixed point with n decimals (2 when n is left out)
//              n is 0 to 99. Any other format, or a format on an argument that
//              is not a number, is a format error.
// A malformed item, a lone "{" or "}", or an index without an argument raises
// FormatError quoting the format text. An absent format raises
// host::GameError("Format is invalid."); an absent argument array
// host::GameError("Args is invalid."). Arguments are turned into text as
// TextOf does (text_of.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/text_of.h"

namespace fw {

namespace detail {

// One argument as the formatter sees it: a number, or a text it does not own.
struct FormatArg {
    enum class Kind : std::uint8_t { Text, Signed, Unsigned, Float, Double };
    Kind kind = Kind::Text;
    int bits = 0;  // width of an integer argument's type, for hexadecimal
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string_view text;
};

template <class T>
FormatArg MakeFormatArg(const T& v, std::string& storage) {
    using D = std::decay_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<D, float>) {
        a.kind = FormatArg::Kind::Float;
        a.d = v;
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(v);
    } else if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && !std::is_same_v<D, char>) {
        a.bits = static_cast<int>(sizeof(D) * 8);
        if constexpr (std::is_signed_v<D>) {
            a.kind = FormatArg::Kind::Signed;
            a.i = v;
        } else {
            a.kind = FormatArg::Kind::Unsigned;
            a.u = v;
        }
    } else if constexpr (std::is_convertible_v<const T&, std::string_view> && !IsCharPointer<T> &&
                         !std::is_same_v<D, std::nullptr_t>) {
        a.text = v;
    } else {
        AppendText(storage, v);
        a.text = storage;
    }
    return a;
}

// Formats into the calling thread's builder and returns a copy of its text.
std::string FormatArgs(std::string_view format, const FormatArg* args, std::size_t count);

}  // namespace detail

class OrbString {
public:
    static constexpr std::size_t StringBuilderCapacity = 1024;

    // The format text, which may be absent (a null C string or nullptr).
    class FormatText {
    public:
        FormatText(std::nullptr_t) {}
        FormatText(const char* s) : present_(s != nullptr), text_(s != nullptr ? s : "") {}
        FormatText(std::string_view s) : present_(true), text_(s) {}
        FormatText(const std::string& s) : present_(true), text_(s) {}
        bool present() const { return present_; }
        std::string_view text() const { return text_; }

    private:
        bool present_ = false;
        std::string_view text_;
    };

    // An argument of the array form; it owns its text.
    class Arg {
    public:
        template <class T>
        requires(!std::is_same_v<std::decay_t<T>, Arg>) Arg(const T& v) {
            const detail::FormatArg a = detail::MakeFormatArg(v, text_);
            kind_ = a.kind, bits_ = a.bits, i_ = a.i, u_ = a.u, d_ = a.d;
            if (a.kind == detail::FormatArg::Kind::Text && a.text.data() != text_.data()) text_.assign(a.text);
        }
        detail::FormatArg View() const {
            detail::FormatArg a;
            a.kind = kind_, a.bits = bits_, a.i = i_, a.u = u_, a.d = d_;
            a.text = text_;
            return a;
        }

    private:
        detail::FormatArg::Kind kind_ = detail::FormatArg::Kind::Text;
        int bits_ = 0;
        std::int64_t i_ = 0;
        std::uint64_t u_ = 0;
        double d_ = 0;
        std::string text_;
    };
    using Args = std::vector<Arg>;
    template <class T>
    static constexpr bool IsArgsPointer =
        std::is_pointer_v<T>&& std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, Args>;

    // One to any number of arguments (a pointer to Args, or nullptr as the
    // only argument, goes to the array form; pass a none value of a type,
    // e.g. a null const char*, for a single empty argument).
    template <class... A>
    requires(sizeof...(A) >= 1 && !(IsArgsPointer<A> || ...) &&
             !(sizeof...(A) == 1 && (std::is_same_v<A, std::nullptr_t> && ...))) static std::string
        Format(FormatText format, const A&... args) {
        CheckFormat(format);
        std::array<std::string, sizeof...(A)> storage;
        std::size_t k = 0;
        // Braced initialisation runs the conversions in order, all before the builder is used.
        const std::array<detail::FormatArg, sizeof...(A)> views{detail::MakeFormatArg(args, storage[k++])...};
        return detail::FormatArgs(format.text(), views.data(), views.size());
    }

    // The array form; `args` may be absent (nullptr).
    static std::string Format(FormatText format, const Args* args);
    static std::string Format(FormatText format, const Args& args) { return Format(format, &args); }
    // An absent argument array: "Args is invalid." (after the format check).
    static std::string Format(FormatText format, std::nullptr_t) {
        return Format(format, static_cast<const Args*>(nullptr));
    }

private:
    static void CheckFormat(const FormatText& format);
};

}  // namespace fw
