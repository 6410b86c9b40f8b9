// The format-item parser and the number formats of OrbString.
#include "framework/orb_string.h"

#include <clocale>
#include <cstdio>

#include "host/core/error.h"

namespace fw {

namespace {

// Turns a format text and a list of argument views into a finished string. The array form of
// Format checks its inputs, takes a view of each argument and hands them to FormatArgs, which
// scans the text from left to right. For each item AppendFormatted writes the value and FormatArgs
// then pads it. Output gathers in one builder per thread that FormatArgs clears on entry, so a
// partial text left behind by an exception does no harm to the next call.
constexpr std::size_t kMaxWidth = 1000000;

// The lambda runs once per thread, on first use, so the reserve is paid once. Later calls get the
// same string with its old content, which the caller must clear.
std::string& Builder() {
    thread_local std::string builder = [] {
        std::string s;
        s.reserve(OrbString::StringBuilderCapacity);
        return s;
    }();
    return builder;
}

[[noreturn]] void Malformed(std::string_view format) {
    throw FormatError("malformed format item in " + Quoted(format));
}

// Digits come out lowest first, so they are collected in `buf` and copied backwards. The do-while
// gives zero one digit even when minDigits is 0. Example: 255 in base 16 with minDigits 4 fills
// two places, gets two zeros in front and reads "00ff".
void AppendUnsigned(std::string& out, std::uint64_t v, unsigned base, bool upper, int minDigits) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[64];
    int n = 0;
    do {
        buf[n++] = digits[v % base];
        v /= base;
    } while (v != 0);
    for (int k = n; k < minDigits; ++k) out.push_back('0');
    while (n > 0) out.push_back(buf[--n]);
}

void AppendFixed(std::string& out, double v, int decimals) {
    // Large enough for the longest double: a sign, 309 integer digits, the point and the 99
    // decimals that the style parser allows.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // The C library writes the locale's decimal point; ours is always '.'.
    const std::lconv* lc = std::localeconv();
    const std::string_view point = (lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0')
                                       ? std::string_view(lc->decimal_point)
                                       : std::string_view(".");
    std::string_view text(buf);
    // Text without the locale's point, such as "inf" or a number with no decimals, is copied
    // unchanged.
    const std::size_t at = point == "." ? std::string_view::npos : text.find(point);
    if (at == std::string_view::npos) {
        out.append(text.data(), text.size());
    } else {
        out.append(text.substr(0, at));
        out.push_back('.');
        out.append(text.substr(at + point.size()));
    }
}

// Appends one argument under the format `style` (already split from the item).
void AppendFormatted(std::string& out, const detail::FormatArg& a, std::string_view style, std::string_view format) {
    using Kind = detail::FormatArg::Kind;
    const bool isInteger = a.kind == Kind::Signed || a.kind == Kind::Unsigned;
    const bool isNumber = isInteger || a.kind == Kind::Float || a.kind == Kind::Double;
    if (!style.empty() && !isNumber) Malformed(format);

    char letter = style.empty() ? 'G' : style[0];
    // -1 means no digits were given, which keeps "F" (two decimals) apart from "F0" (none).
    int precision = -1;
    if (style.size() > 1) {
        // One letter and at most two digits, so the precision cannot pass 99; the buffer in
        // AppendFixed relies on this.
        if (style.size() > 3) Malformed(format);
        precision = 0;
        for (char c : style.substr(1)) {
            if (c < '0' || c > '9') Malformed(format);
            precision = precision * 10 + (c - '0');
        }
    }
    const bool negative = a.kind == Kind::Signed && a.i < 0;
    // Negating in unsigned arithmetic also works for the lowest int64, whose magnitude 2^63 does
    // not fit a signed value.
    const std::uint64_t magnitude = a.kind == Kind::Unsigned ? a.u
                                    : negative               ? 0 - static_cast<std::uint64_t>(a.i)
                                                             : static_cast<std::uint64_t>(a.i);
    switch (letter) {
        case 'G':
        case 'g':
            if (precision >= 0) Malformed(format);
            if (a.kind == Kind::Text) {
                out.append(a.text.data(), a.text.size());
            } else if (isInteger) {
                if (negative) out.push_back('-');
                AppendUnsigned(out, magnitude, 10, false, 1);
            } else if (a.kind == Kind::Float) {
                // The view holds the float widened to double; narrowing it back restores the exact
                // float, so its own short text is written and not the longer digits of the double.
                out.append(FloatToText(static_cast<float>(a.d)));
            } else {
                out.append(DoubleToText(a.d));
            }
            return;
        case 'D':
        case 'd':
            if (!isInteger) Malformed(format);
            if (negative) out.push_back('-');
            AppendUnsigned(out, magnitude, 10, false, precision < 0 ? 1 : precision);
            return;
        case 'X':
        case 'x': {
            if (!isInteger) Malformed(format);
            std::uint64_t bitsValue = a.kind == Kind::Unsigned ? a.u : static_cast<std::uint64_t>(a.i);
            // Drops the sign extension from widening to 64 bits: an int32 of -1 gives FFFFFFFF,
            // not sixteen F's. A 64-bit type skips the mask because shifting by 64 is undefined.
            if (a.bits < 64) bitsValue &= (std::uint64_t{1} << a.bits) - 1;
            AppendUnsigned(out, bitsValue, 16, letter == 'X', precision < 0 ? 1 : precision);
            return;
        }
        case 'F':
        case 'f': {
            // Integers pass through double here, so magnitudes above 2^53 may be rounded.
            const double v = a.kind == Kind::Signed     ? static_cast<double>(a.i)
                             : a.kind == Kind::Unsigned ? static_cast<double>(a.u)
                                                        : a.d;
            AppendFixed(out, v, precision < 0 ? 2 : precision);
            return;
        }
        default: Malformed(format);
    }
}

}  // namespace

namespace detail {

std::string FormatArgs(std::string_view format, const FormatArg* args, std::size_t count) {
    std::string& out = Builder();
    out.clear();
    const std::size_t n = format.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out.push_back('}');
                i += 2;
                continue;
            }
            Malformed(format);
        }
        if (c != '{') {
            // Copy the run of plain characters at once.
            std::size_t j = i + 1;
            while (j < n && format[j] != '{' && format[j] != '}') ++j;
            out.append(format.substr(i, j - i));
            i = j;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out.push_back('{');
            i += 2;
            continue;
        }
        // A format item.
        ++i;
        std::size_t index = 0;
        const std::size_t indexStart = i;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            // Growth stops once the index reaches the limit, so a long run of digits cannot wrap
            // round to a small, valid index.
            if (index < kMaxWidth) index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            ++i;
        }
        if (i == indexStart) Malformed(format);
        const std::string_view indexText = format.substr(indexStart, i - indexStart);
        bool leftAlign = false;
        std::size_t width = 0;
        if (i < n && format[i] == ',') {
            ++i;
            if (i < n && format[i] == '-') leftAlign = true, ++i;
            const std::size_t widthStart = i;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                // The test is <= so that a digit after exactly 1000000 still pushes the width over
                // the limit and is rejected; with < the width would stick at the limit and be
                // accepted.
                if (width <= kMaxWidth) width = width * 10 + static_cast<std::size_t>(format[i] - '0');
                ++i;
            }
            // A comma needs at least one digit after it, so "{0,}" and "{0,-}" are malformed.
            if (i == widthStart || width > kMaxWidth) Malformed(format);
        }
        std::string_view style;
        if (i < n && format[i] == ':') {
            ++i;
            const std::size_t styleStart = i;
            while (i < n && format[i] != '}' && format[i] != '{') ++i;
            // The scan also stops at "{", which the next check then rejects. "{0:}" leaves the
            // style empty and acts like "{0}".
            style = format.substr(styleStart, i - styleStart);
        }
        if (i >= n || format[i] != '}') Malformed(format);
        ++i;
        // Checked after the closing brace, so a syntax error is reported before a missing
        // argument.
        if (index >= count) {
            throw FormatError("format item {" + std::string(indexText) + "} has no argument (" + std::to_string(count) +
                              " given) in " + Quoted(format));
        }
        // Width is measured in bytes of output, so a multi-byte UTF-8 character counts more than
        // once. With 42, "{0,5}" inserts three blanks before the value and "{0,-5}" appends them
        // after it.
        const std::size_t itemStart = out.size();
        AppendFormatted(out, args[index], style, format);
        const std::size_t written = out.size() - itemStart;
        if (written < width) {
            if (leftAlign) {
                out.append(width - written, ' ');
            } else {
                out.insert(itemStart, width - written, ' ');
            }
        }
    }
    // `out` is a reference, so this copies and the builder keeps its storage for the next call.
    return out;
}

}  // namespace detail

void OrbString::CheckFormat(const FormatText& format) {
    if (!format.present()) throw host::GameError("Format is invalid.");
}

// An empty array is accepted: plain text passes through, while a well-formed item fails for lack
// of an argument.
std::string OrbString::Format(FormatText format, const Args* args) {
    CheckFormat(format);
    if (args == nullptr) throw host::GameError("Args is invalid.");
    // Views into the arguments' own texts; small arrays stay on the stack.
    constexpr std::size_t kInline = 8;
    std::array<detail::FormatArg, kInline> inlineViews;
    std::vector<detail::FormatArg> heapViews;
    detail::FormatArg* views = inlineViews.data();
    // Up to eight arguments use the inline array; a ninth moves all views to the vector, sized
    // before its pointer is taken.
    if (args->size() > kInline) {
        heapViews.resize(args->size());
        views = heapViews.data();
    }
    for (std::size_t k = 0; k < args->size(); ++k) views[k] = (*args)[k].View();
    return detail::FormatArgs(format.text(), views, args->size());
}

}  // namespace fw
