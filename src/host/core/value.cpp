// Values and the strict JSON reader that makes them from text: objects keep
// file order, numbers keep the text they were written with.
#include "host/core/value.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "host/core/error.h"
#include "host/core/utf8.h"

namespace host {

Value Value::MakeBool(bool b) {
    Value v;
    v.type_ = Type::Bool;
    v.bool_ = b;
    return v;
}
Value Value::MakeNumber(double d, std::string text) {
    Value v;
    v.type_ = Type::Number;
    v.number_ = d;
    v.text_ = std::move(text);
    return v;
}
Value Value::MakeString(std::string s) {
    Value v;
    v.type_ = Type::String;
    v.text_ = std::move(s);
    return v;
}
Value Value::MakeArray(std::vector<Value> items) {
    Value v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}
Value Value::MakeObject(std::vector<std::pair<std::string, Value>> members) {
    Value v;
    v.type_ = Type::Object;
    v.members_ = std::move(members);
    return v;
}

const Value* Value::Find(std::string_view key) const {
    for (const auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}
Value* Value::Find(std::string_view key) {
    for (auto& [k, v] : members_) {
        if (k == key) return &v;
    }
    return nullptr;
}

const char* Value::TypeName(Type t) {
    switch (t) {
        case Type::Null: return "null";
        case Type::Bool: return "a boolean";
        case Type::Number: return "a number";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "?";
}

namespace {
constexpr int kMaxJsonDepth = 64;

// The reader's lists of items and members being gathered, one per depth.
struct Scratch {
    std::vector<Value> items[kMaxJsonDepth + 1];
    std::vector<std::pair<std::string, Value>> members[kMaxJsonDepth + 1];
    void Clear() {
        for (auto& list : items) list.clear();
        for (auto& list : members) list.clear();
    }
};
Scratch& ScratchLists() {
    static thread_local Scratch scratch;
    return scratch;
}
}  // namespace

// The strict JSON reader: RFC 8259 text only (no comments, trailing commas,
// leading zeros, bare control characters in strings, malformed UTF-8, lone
// surrogates or numbers beyond a double's range), one UTF-8 byte order mark
// allowed at the start, and a NUL byte after the value ending the text. It
// reads the text in place and builds the Value as it goes; nesting is bounded
// so a hostile file cannot exhaust the stack (values free their children
// recursively too).
class JsonReader {
public:
    explicit JsonReader(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool Read(Value& out) {
        if (end_ - p_ >= 1 && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
                static_cast<unsigned char>(p_[2]) != 0xBF) {
                return Fail(p_, "a byte order mark must be EF BB BF");
            }
            p_ += 3;
        }
        SkipBlanks();
        if (!ReadValue(out, 0)) return false;
        SkipBlanks();
        // A NUL byte after the value ends the text, as it did for the reader
        // before this one: a file padded with zeros after its text still reads.
        if (p_ != end_ && *p_ != '\0') return Unexpected("the end of the text");
        return true;
    }

    std::string error;

private:
    static constexpr int kMaxDepth = kMaxJsonDepth;

    // "at byte N" counts bytes from 1: N is the byte where the fault was
    // found, the size + 1 when the text ended too soon.
    bool Fail(const char* at, const std::string& reason) {
        error = "at byte " + std::to_string(at - begin_ + 1) + ": " + reason;
        return false;
    }
    bool Unexpected(const char* expected) {
        if (p_ == end_) return Fail(p_, std::string("the text ends where ") + expected + " should follow");
        const auto c = static_cast<unsigned char>(*p_);
        std::string seen;
        if (c >= 0x20 && c < 0x7F) {
            seen = std::string("'") + static_cast<char>(c) + "'";
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            seen = std::string("byte 0x") + kHex[c >> 4] + kHex[c & 0xF];
        }
        return Fail(p_, seen + " where " + expected + " should be");
    }

    void SkipBlanks() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // One value into `out` (a null Value).
    bool ReadValue(Value& out, int depth) {
        if (p_ == end_) return Unexpected("a value");
        switch (*p_) {
            case '{': return ReadObject(out, depth + 1);
            case '[': return ReadArray(out, depth + 1);
            case '"': out.type_ = Value::Type::String; return ReadString(out.text_);
            case 't': out.bool_ = true; return ReadWord("true", "\"true\"", Value::Type::Bool, out);
            case 'f': return ReadWord("false", "\"false\"", Value::Type::Bool, out);
            case 'n': return ReadWord("null", "\"null\"", Value::Type::Null, out);
            default:
                if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return ReadNumber(out);
                return Unexpected("a value");
        }
    }

    bool ReadWord(std::string_view word, const char* quoted, Value::Type type, Value& out) {
        if (static_cast<std::size_t>(end_ - p_) >= word.size() && std::string_view(p_, word.size()) == word) {
            p_ += word.size();
            out.type_ = type;
            return true;
        }
        for (const char c : word) {
            if (p_ == end_ || *p_ != c) break;
            ++p_;
        }
        return Unexpected(quoted);
    }

    bool Deeper(int depth) {
        if (depth <= kMaxDepth) return true;
        error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }

    // Items and members are gathered in a list kept per depth and moved into
    // the value once complete: one allocation of the right size per array or
    // object, and the lists' room is reused from one container to the next.
    bool ReadArray(Value& out, int depth) {
        if (!Deeper(depth)) return false;
        ++p_;  // '['
        out.type_ = Value::Type::Array;
        SkipBlanks();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        std::vector<Value>& items = scratch_->items[static_cast<std::size_t>(depth)];
        const std::size_t first = items.size();
        for (;;) {
            items.emplace_back();
            if (!ReadValue(items.back(), depth)) return false;
            SkipBlanks();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                SkipBlanks();
                continue;
            }
            if (p_ != end_ && *p_ == ']') {
                ++p_;
                break;
            }
            return Unexpected("',' or ']'");
        }
        out.items_.reserve(items.size() - first);
        for (std::size_t i = first; i < items.size(); ++i) out.items_.push_back(std::move(items[i]));
        items.resize(first);
        return true;
    }

    bool ReadObject(Value& out, int depth) {
        if (!Deeper(depth)) return false;
        ++p_;  // '{'
        out.type_ = Value::Type::Object;
        SkipBlanks();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::vector<std::pair<std::string, Value>>& members = scratch_->members[static_cast<std::size_t>(depth)];
        const std::size_t first = members.size();
        for (;;) {
            if (p_ == end_ || *p_ != '"') return Unexpected("a key in quotes");
            members.emplace_back();
            auto& member = members.back();
            if (!ReadString(member.first)) return false;
            SkipBlanks();
            if (p_ == end_ || *p_ != ':') return Unexpected("':'");
            ++p_;
            SkipBlanks();
            if (!ReadValue(member.second, depth)) return false;
            // A key given twice keeps its first place and takes the last value.
            for (std::size_t i = first; i + 1 < members.size(); ++i) {
                if (members[i].first == member.first) {
                    members[i].second = std::move(member.second);
                    members.pop_back();
                    break;
                }
            }
            SkipBlanks();
            if (p_ != end_ && *p_ == ',') {
                ++p_;
                SkipBlanks();
                continue;
            }
            if (p_ != end_ && *p_ == '}') {
                ++p_;
                break;
            }
            return Unexpected("',' or '}'");
        }
        out.members_.reserve(members.size() - first);
        for (std::size_t i = first; i < members.size(); ++i) out.members_.push_back(std::move(members[i]));
        members.resize(first);
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Four hex digits after "\u" (p_ on the first); -1 after a fault.
    long ReadHex4() {
        long v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = p_ == end_ ? -1 : HexDigit(*p_);
            if (d < 0) {
                Unexpected("a hex digit of a \\u escape");
                return -1;
            }
            v = v * 16 + d;
            ++p_;
        }
        return v;
    }

    // A string (p_ on its opening quote) into `out`, replacing what it held.
    bool ReadString(std::string& out) {
        ++p_;
        // The common case, a run of plain ASCII up to the closing quote, is
        // copied in one piece.
        const char* run = p_;
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++p_;
        }
        out.assign(run, static_cast<std::size_t>(p_ - run));
        for (;;) {
            if (p_ == end_) return Fail(p_, "the text ends inside a string");
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return Fail(p_, "a control character in a string (escape it)");
            if (c >= 0x80) {
                const std::string_view rest(p_, static_cast<std::size_t>(end_ - p_));
                const utf8::Decoded d = utf8::Next(rest, 0);
                if (!d.valid) {
                    const char* at = c >= 0xC2 && c <= 0xF4 ? p_ + d.length : p_;
                    return Fail(at, "malformed UTF-8 in a string");
                }
                out.append(p_, d.length);
                p_ += d.length;
            } else if (c == '\\') {
                ++p_;
                if (!ReadEscape(out)) return false;
            } else {
                run = p_;
                while (p_ != end_) {
                    const auto b = static_cast<unsigned char>(*p_);
                    if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
                    ++p_;
                }
                out.append(run, static_cast<std::size_t>(p_ - run));
            }
        }
    }

    // One escape (p_ after the backslash).
    bool ReadEscape(std::string& out) {
        if (p_ == end_) return Fail(p_, "the text ends inside a string");
        const char e = *p_;
        switch (e) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                ++p_;
                const long hi = ReadHex4();
                if (hi < 0) return false;
                std::uint32_t cp = static_cast<std::uint32_t>(hi);
                if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail(p_ - 1, "a low surrogate \\u escape without a high one");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                        return Fail(p_ == end_ ? p_ : p_ + (p_[0] == '\\' ? 1 : 0),
                                    "a high surrogate \\u escape without a low one");
                    }
                    p_ += 2;
                    const long lo = ReadHex4();
                    if (lo < 0) return false;
                    if (lo < 0xDC00 || lo > 0xDFFF) {
                        return Fail(p_ - 1, "a high surrogate \\u escape without a low one");
                    }
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(lo) - 0xDC00);
                }
                utf8::Append(out, cp);
                return true;
            }
            default: return Fail(p_, "an unknown escape in a string");
        }
        ++p_;
        return true;
    }

    static bool IsDigit(const char* p, const char* end) { return p != end && *p >= '0' && *p <= '9'; }

    // A number: integers (no point, no exponent) that fit 64 bits become
    // their exact value with their canonical text ("-0" is "0"); any other
    // number keeps its text as written and takes the nearest double.
    bool ReadNumber(Value& out) {
        const char* start = p_;
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (!IsDigit(p_, end_)) return Unexpected("a digit");
        std::uint64_t mantissa = 0;
        int digits = 0;   // significant digits in `mantissa`, leading zeros left out
        int dropped = 0;  // integer digits past the 19 the mantissa holds
        if (*p_ == '0') {
            ++p_;
        } else {
            while (IsDigit(p_, end_)) {
                if (digits < 19) {
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - '0');
                    ++digits;
                } else {
                    ++dropped;  // too many digits for the fast path
                }
                ++p_;
            }
        }
        const char* intEnd = p_;
        bool isFloat = false;
        int fracDigits = 0;
        if (p_ != end_ && *p_ == '.') {
            isFloat = true;
            ++p_;
            if (!IsDigit(p_, end_)) return Unexpected("a digit after the point");
            while (IsDigit(p_, end_)) {
                if (digits < 19 && dropped == 0) {
                    if (mantissa != 0 || *p_ != '0') ++digits;
                    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p_ - '0');
                    ++fracDigits;
                } else {
                    ++dropped;  // too many digits for the fast path
                }
                ++p_;
            }
        }
        int exp10 = 0;
        bool expBig = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            isFloat = true;
            ++p_;
            bool expNegative = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
                expNegative = *p_ == '-';
                ++p_;
            }
            if (!IsDigit(p_, end_)) return Unexpected("a digit of the exponent");
            while (IsDigit(p_, end_)) {
                if (exp10 < 100000) {
                    exp10 = exp10 * 10 + (*p_ - '0');
                } else {
                    expBig = true;
                }
                ++p_;
            }
            if (expNegative) exp10 = -exp10;
        }
        const std::string_view text(start, static_cast<std::size_t>(p_ - start));
        if (!isFloat) {
            const std::string_view intText(start, static_cast<std::size_t>(intEnd - start));
            if (WholeNumber(intText, negative, out)) return true;
        } else if (dropped == 0 && !expBig && digits <= 15) {
            // Exact: a mantissa below 2^53 times or over an exact power of ten
            // is one correctly rounded operation.
            const int e = exp10 - fracDigits;
            static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (e >= -22 && e <= 22) {
                double d = static_cast<double>(mantissa);
                d = e < 0 ? d / kPow10[-e] : d * kPow10[e];
                if (negative) d = -d;
                SetNumber(out, d, text);
                return true;
            }
        }
        const double d = ConvertText(text);
        if (!std::isfinite(d)) return Fail(p_ - 1, "a number beyond a double's range");
        SetNumber(out, d, text);
        return true;
    }

    static void SetNumber(Value& out, double d, std::string_view text) {
        out.type_ = Value::Type::Number;
        out.number_ = d;
        out.text_.assign(text.data(), text.size());
    }

    // An integer text: its exact value when it fits 64 bits (signed when
    // negative, unsigned otherwise), with the canonical text.
    static bool WholeNumber(std::string_view t, bool negative, Value& out) {
        const std::string_view digits = negative ? t.substr(1) : t;
        if (digits.size() > 20) return false;
        std::uint64_t v = 0;
        for (const char c : digits) {
            const auto d = static_cast<std::uint64_t>(c - '0');
            if (v > (UINT64_MAX - d) / 10) return false;
            v = v * 10 + d;
        }
        if (!negative) {
            SetNumber(out, static_cast<double>(v), digits);
            return true;
        }
        if (v == 0) {
            SetNumber(out, 0.0, "0");
            return true;
        }
        if (v > static_cast<std::uint64_t>(INT64_MAX) + 1) return false;
        const std::int64_t s =
            v == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(v);
        SetNumber(out, static_cast<double>(s), t);
        return true;
    }

    // The nearest double of a checked number text, whatever the process
    // locale's decimal point is.
    static double ConvertText(std::string_view text) {
        const std::lconv* lc = std::localeconv();
        const std::string_view point =
            lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != '\0' ? lc->decimal_point : ".";
        std::string buf;
        buf.reserve(text.size() + point.size());
        for (const char c : text) {
            if (c == '.') {
                buf.append(point.data(), point.size());
            } else {
                buf.push_back(c);
            }
        }
        return std::strtod(buf.c_str(), nullptr);
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    Scratch* scratch_ = &ScratchLists();
};

bool TryParseJsonValue(std::string_view text, Value& out, std::string& detail) {
    JsonReader r(text);
    Value v;
    if (!r.Read(v)) {
        detail = r.error;
        ScratchLists().Clear();  // what the fault left half gathered
        return false;
    }
    out = std::move(v);
    return true;
}

Value ParseJsonValue(std::string_view text) {
    Value v;
    std::string detail;
    if (!TryParseJsonValue(text, v, detail)) throw GameError("not valid JSON: " + detail);
    return v;
}

bool ToFloat(const Value& v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.AsNumber();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace host
