// Table texts to the runtime's value tree, with the asset named in faults, and
// the decimal text of table numbers.
#include "data/json_tree.h"

#include <cstddef>
#include <cstdint>

#include "framework/value_forms.h"
#include "host/core/error.h"

namespace data {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole numbers longer than this are not finite doubles (the largest has 309
// digits) and never get here; the bound only keeps a hostile exponent from
// asking for a huge text.
constexpr std::int64_t kMaxWholeDigits = 400;

}  // namespace

JsonValue ParseJson(std::string_view text, const std::string& what) {
    JsonValue root;
    std::string detail;
    if (!host::TryParseJsonValue(text, root, detail)) {
        throw host::GameError("\"" + what + "\" is not valid JSON: " + detail);
    }
    return root;
}

std::string NumberText(std::string_view written, double value) {
    // written = [-] int [. frac] [(e|E) [+|-] exp], as JSON has it. Its value
    // is digits x 10^exponent, with digits = int frac.
    std::size_t i = 0;
    const bool negative = i < written.size() && written[i] == '-';
    if (negative) ++i;
    std::string digits;
    std::int64_t exponent = 0;
    for (; i < written.size() && IsDigit(written[i]); ++i) digits.push_back(written[i]);
    if (i < written.size() && written[i] == '.') {
        for (++i; i < written.size() && IsDigit(written[i]); ++i, --exponent) digits.push_back(written[i]);
    }
    if (i < written.size() && (written[i] == 'e' || written[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < written.size() && (written[i] == '+' || written[i] == '-')) expNegative = written[i++] == '-';
        std::int64_t e = 0;
        for (; i < written.size() && IsDigit(written[i]); ++i) {
            if (e < 1000000) e = e * 10 + (written[i] - '0');  // saturates far beyond any double
        }
        exponent += expNegative ? -e : e;
    }
    if (i != written.size() || digits.empty()) return fw::PlainDoubleText(value);  // not JSON's form
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";  // zero, "-0" and "0e5" included
    digits.erase(0, first);
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent >= 0 && static_cast<std::int64_t>(digits.size()) + exponent <= kMaxWholeDigits) {
        std::string out = negative ? "-" : "";
        out += digits;
        out.append(static_cast<std::size_t>(exponent), '0');
        return out;
    }
    return fw::PlainDoubleText(value);
}

std::string TableText(const JsonValue& v) {
    if (v.IsNumber()) return NumberText(v.AsString(), v.AsNumber());
    return v.AsString();
}

}  // namespace data
