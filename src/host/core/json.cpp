// The JSON writer (see json.h): one pass over the Value into one string.
#include "host/core/json.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/core/utf8.h"

namespace host::json {

namespace {

// A canonical whole number: an optional '-', then "0" or digits without a
// leading zero (the reader writes integers so; "-0" reads as "0").
bool IsWholeText(std::string_view t) {
    // Empty text and a lone "-" both leave i at the end and are refused on the next line.
    std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    if (t[i] == '0' && t.size() > i + 1) return false;
    // Only "-0" gets this far with a zero after the sign, since "-01" was refused above.
    if (t[i] == '0' && i == 1) return false;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    return true;
}

// Whether a canonical whole number fits 64 bits: signed when negative,
// unsigned otherwise.
bool FitsWord(std::string_view t) {
    // Reads t[0] unchecked, so the text must have passed IsWholeText first.
    const bool negative = t[0] == '-';
    const std::string_view digits = negative ? t.substr(1) : t;
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    // Without leading zeros, fewer digits means a smaller number, and digits of equal length
    // compare as text in numeric order: "18446744073709551616" has the limit's 20 digits but sorts
    // after it, so it does not fit.
    if (digits.size() != limit.size()) return digits.size() < limit.size();
    return digits <= limit;
}

// The shortest decimal digits that read back to `value` (> 0, finite) and the
// decimal exponent of their last digit: value = digits * 10^exponent.
void ShortestDigits(double value, std::string& digits, int& exponent) {
    char buf[40];
    // Tries one significant digit, then more, until the text reads back as the same double; 17
    // digits are enough for any double. 0.1 stops at once with "1e-01".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
        // snprintf and strtod share the process locale's point, so the text
        // reads back as it was written whatever that point is.
        if (precision == 17 || std::strtod(buf, nullptr) == value) break;
    }
    digits.clear();
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        // Keeping digits only drops the point, whichever character the locale uses for it.
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    const int e = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // printf's exponent belongs to the first digit, this one to the last: 1200 prints as
    // "1.2e+03", giving digits "12" and exponent 3 - 2 + 1 = 2.
    exponent = e - static_cast<int>(digits.size()) + 1;
}

void AppendIndent(std::string& out, int indent, int depth) {
    // A negative indent means compact output on one line; an indent of 0 still breaks lines.
    if (indent < 0) return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
}

void AppendNumber(std::string& out, const Value& v) {
    const std::string& text = v.AsString();
    // Whole numbers are copied as text because a double would lose digits above 2^53. Fractions,
    // exponents, "-0" and integers too long for 64 bits go through DoubleText.
    if (IsWholeText(text) && FitsWord(text)) {
        out += text;
    } else {
        out += DoubleText(v.AsNumber());
    }
}

void AppendValue(std::string& out, const Value& v, int indent, int depth) {
    switch (v.type()) {
        case Value::Type::Null: out += "null"; return;
        case Value::Type::Bool: out += v.AsBool() ? "true" : "false"; return;
        case Value::Type::Number: AppendNumber(out, v); return;
        case Value::Type::String: AppendString(out, v.AsString()); return;
        case Value::Type::Array: {
            const auto& items = v.Items();
            if (items.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i > 0) out.push_back(',');
                AppendIndent(out, indent, depth + 1);
                AppendValue(out, items[i], indent, depth + 1);
            }
            AppendIndent(out, indent, depth);
            out.push_back(']');
            return;
        }
        case Value::Type::Object: {
            const auto& members = v.Members();
            if (members.empty()) {
                out += "{}";
                return;
            }
            // Byte order of the keys; of members sharing a key, the last one.
            std::vector<std::size_t> order(members.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
            // The sort must be stable: members sharing a key keep their original order, so the
            // last of each equal run is the one that counts. With b:1, a:2, b:3 the order is 1, 0,
            // 2; the first b is skipped below and a:2, b:3 are written.
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return members[a].first < members[b].first; });
            out.push_back('{');
            // Testing k > 0 instead would write a leading comma whenever the first sorted member
            // is a skipped duplicate.
            bool first = true;
            for (std::size_t k = 0; k < order.size(); ++k) {
                if (k + 1 < order.size() && members[order[k + 1]].first == members[order[k]].first) continue;
                if (!first) out.push_back(',');
                first = false;
                const auto& [key, value] = members[order[k]];
                AppendIndent(out, indent, depth + 1);
                AppendString(out, key);
                out += indent < 0 ? ":" : ": ";
                AppendValue(out, value, indent, depth + 1);
            }
            AppendIndent(out, indent, depth);
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

std::string DoubleText(double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) return "null";
    std::string out;
    // signbit also sees the sign of negative zero, which comes out as "-0.0".
    if (std::signbit(value)) out.push_back('-');
    if (value == 0) return out + "0.0";
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    const int k = static_cast<int>(digits.size());
    // For 12.34 the digits are "1234" and the exponent -2, so n = 4 - 2 = 2; for 0.001234 n = 4 -
    // 6 = -2, meaning two zeros after the point.
    const int n = k + exponent;  // where the point goes, counted from the first digit
    // The lower bound is exclusive and the upper inclusive: 0.0001 (n = -3) and 1e14 (n = 15) are
    // written plainly, while 0.00001 becomes "1e-05" and 1e15 becomes "1e+15".
    constexpr int kMinPoint = -4, kMaxPoint = 15;
    if (k <= n && n <= kMaxPoint) {  // 1200.0
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= kMaxPoint) {  // 12.34
        out.append(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n), std::string::npos);
    } else if (kMinPoint < n && n <= 0) {  // 0.001234
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {  // 1.234e+20, 1e-05
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1, std::string::npos);
        }
        const int e = n - 1;
        out.push_back('e');
        out.push_back(e < 0 ? '-' : '+');
        const int a = e < 0 ? -e : e;
        // The exponent has at least two digits, as printf writes it.
        if (a < 10) out.push_back('0');
        out += std::to_string(a);
    }
    return out;
}

void AppendString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // The plain run up to the next byte that needs care.
        std::size_t j = i;
        while (j < text.size()) {
            const auto c = static_cast<unsigned char>(text[j]);
            // Stops at control characters, quote, backslash and any non-ASCII byte; everything
            // else is copied in one append.
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++j;
        }
        out.append(text.data() + i, j - i);
        i = j;
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const utf8::Decoded d = utf8::Next(text, i);
            if (d.valid) {
                out.append(text.data() + i, d.length);
            } else {
                // An invalid sequence is replaced by U+FFFD, so bad input still gives valid UTF-8
                // output.
                out += "\xEF\xBF\xBD";
            }
            i += d.length;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
        ++i;
    }
    out.push_back('"');
}

// Adds to whatever `out` already holds, without clearing it.
void Append(std::string& out, const Value& value, int indent) { AppendValue(out, value, indent, 0); }

std::string Write(const Value& value, int indent) {
    std::string out;
    Append(out, value, indent);
    return out;
}

// Goes by the number's text, not its value: "1.0" and "1e3" give nothing although they are whole.
std::optional<std::int64_t> AsInteger(const Value& value) {
    if (!value.IsNumber()) return std::nullopt;
    const std::string& text = value.AsString();
    if (!IsWholeText(text)) return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise be
    // taken for a failure here.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The range is signed: 9223372036854775808 is refused here, although the writer prints it
    // exactly.
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

}  // namespace host::json
