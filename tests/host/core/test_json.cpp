// The runtime's JSON reader and writer held against nlohmann-json as the
// oracle: the reader must accept and refuse what the nlohmann-based reader it
// replaced did and give the same Value (types, number texts and doubles,
// member order, duplicate keys), over a table of hand cases and mutations of
// the shipped assets' JSON; the writer must give nlohmann's dump byte for
// byte (the settings file, the native reports and the save export were
// written so).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/value.h"
#include "host/testing/json_oracle.h"

namespace {

using host::Value;

using host::testing::JsonOracle;
using host::testing::JsonOracleResult;

// Where two Values differ ("" when they are the same): types, booleans,
// number doubles bit for bit, number and string texts, items, members in order.
std::string Difference(const Value& a, const Value& b, const std::string& path = "$") {
    if (a.type() != b.type()) return path + ": " + Value::TypeName(a.type()) + " against " + Value::TypeName(b.type());
    switch (a.type()) {
        case Value::Type::Null: return "";
        case Value::Type::Bool: return a.AsBool() == b.AsBool() ? "" : path + ": booleans differ";
        case Value::Type::Number: {
            const double x = a.AsNumber(), y = b.AsNumber();
            if (std::memcmp(&x, &y, sizeof x) != 0) return path + ": doubles differ";
            return a.AsString() == b.AsString() ? ""
                                                : path + ": \"" + a.AsString() + "\" against \"" + b.AsString() + "\"";
        }
        case Value::Type::String: return a.AsString() == b.AsString() ? "" : path + ": strings differ";
        case Value::Type::Array: {
            if (a.Items().size() != b.Items().size()) return path + ": item counts differ";
            for (std::size_t i = 0; i < a.Items().size(); ++i) {
                const std::string d = Difference(a.Items()[i], b.Items()[i], path + "[" + std::to_string(i) + "]");
                if (!d.empty()) return d;
            }
            return "";
        }
        case Value::Type::Object: {
            if (a.Members().size() != b.Members().size()) return path + ": member counts differ";
            for (std::size_t i = 0; i < a.Members().size(); ++i) {
                if (a.Members()[i].first != b.Members()[i].first) return path + ": keys or their order differ";
                const std::string d =
                    Difference(a.Members()[i].second, b.Members()[i].second, path + "." + a.Members()[i].first);
                if (!d.empty()) return d;
            }
            return "";
        }
    }
    return "";
}

// Compares our reader with the oracle on one text; a description of the
// first disagreement, or "".
std::string Disagreement(std::string_view text) {
    const JsonOracleResult want = JsonOracle(text);
    Value got;
    std::string detail;
    const bool ok = host::TryParseJsonValue(text, got, detail);
    if (ok != want.ok) return ok ? "accepted, the oracle refuses" : "refused (" + detail + "), the oracle accepts";
    if (!ok) {
        const bool depth = detail == "nested deeper than 64 levels";
        if (depth != want.depthFault) return "a different fault: " + detail;
        return "";
    }
    return Difference(got, want.value);
}

std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out.push_back(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        }
    }
    return out;
}

std::string Nested(int depth, const char* open, const char* close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += "1";
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Every accept/refuse rule, number form and string form the callers see.
const std::vector<std::string>& HandCases() {
    static const std::vector<std::string> cases = {
        // Structure and blanks.
        "", " ", "{}", "[]", " \t\r\n[ 1 , 2 ] \n", "{\"a\":1,}", "[1,]", "[,1]", "[1 2]", "{\"a\" 1}", "{\"a\":}",
        "{a:1}", "{'a':1}", "{\"a\":1", "[1", "[", "{", "]", "}", "[1]]", "[1] x", "1 2", "{\"a\":1}{}", "\f[]", "[]\v",
        "\x0b"
        "1",
        std::string("[\"a\0\"]", 6), std::string("[1]\0", 4), std::string("\0", 1), std::string("[1]\0xyz", 7),
        std::string("[1]\0\0", 5), std::string("[1,\0]", 5), std::string("1\0", 2), std::string("tr\0ue", 5),
        std::string("\xef\xbb\xbf\0", 4),
        // Comments are not JSON.
        "/*c*/{}", "{}//c", "[1,/*c*/2]", "# c\n{}",
        // Literals.
        "true", "false", "null", "tru", "truex", "nul", "nulll", "True", "NULL", "[true,false,null]", "NaN", "Infinity",
        "-Infinity", "undefined",
        // Numbers: integers, big integers, -0, fractions, exponents, faults.
        "0", "-0", "7", "-7", "01", "-01", "00", "+1", "-", "--1", "1.", ".5", "-.5", "1.e5", "1e", "1e+", "1e-", "1E5",
        "1e+05", "1e-5", "2E-3", "0e0", "-0e0", "-0.0", "0.0", "1.50", "100", "1e2", "0.1", "3.14159265358979323846",
        "9007199254740993", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
        "-9223372036854775809", "18446744073709551615", "18446744073709551616", "-18446744073709551616",
        "123456789012345678901234567890", "1e400", "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308",
        "1.7976931348623157e308", "1.7976931348623159e308", "123456789012345.678", "0.30000000000000004", "1e22",
        "1e23", "8.988465674311579e307", "[1.5e+3,-2E-2,0.000001]", "1x", "1.5.5", "0x10", "1_000", "١",
        // Strings: escapes, surrogates, control characters, UTF-8.
        "\"\"", "\"abc\"", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\u0041\\u00e9\\u20AC\"", "\"\\u0000\"",
        "\"\\ud83d\\ude00\"", "\"\\uD83D\\uDE00\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\\ud83dx\"",
        "\"\\ud83d\\\"\"", "\"\\ud83d\\ud83d\"", "\"\\u12G4\"", "\"\\u12\"", "\"\\x41\"", "\"\\a\"", "\"\\'\"", "\"\\",
        "\"abc", "\"\x01\"", "\"\x1f\"", "\"\t\"", "\"\n\"", "\"\x7f\"", "\"\xc3\xa9\"", "\"\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"", "\"\xc0\xaf\"", "\"\xc1\xbf\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"",
        "\"\xed\x9f\xbf\"", "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xe2\x82\"",
        "\"\xe2\x82", "\"\x80\"", "\"\xbf\"", "\"\xff\"", "\"\xfe\"", "\"\xc3\"", "\"\xf0\x9f\x98\"", "\xc3\xa9",
        "[\"\xc3\xa9\",\"\\u00e9\"]",
        // A byte order mark at the start only.
        "\xef\xbb\xbf{}", "\xef\xbb\xbf", "\xef\xbb{}", "\xef{}", " \xef\xbb\xbf{}", "\xef\xbb\xbf\xef\xbb\xbf{}",
        // Objects: order, duplicate keys, nesting.
        "{\"b\":1,\"a\":2}", "{\"a\":1,\"a\":2}", "{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":[1],\"a\":{\"x\":null}}",
        "{\"\":0,\"\\u0061\":1,\"a\":2}", "{\"a\":{\"a\":{\"a\":1}}}", "[[],[[]],{}]",
        "{\"k\":\"v\",\"n\":[1,{\"m\":true}]}", Nested(64, "[", "]"), Nested(65, "[", "]"), Nested(200, "[", "]") + "x",
        Nested(63, "{\"a\":", "}"), Nested(64, "{\"a\":", "}"), Nested(65, "{\"a\":", "}"), std::string(100000, '['),
        "[" + Nested(70, "[", "]") + ",", "[1," + Nested(70, "{\"k\":", "}")};
    return cases;
}

TEST(JsonReader, HandCasesAgreeWithTheOracle) {
    for (const std::string& text : HandCases()) {
        EXPECT_EQ(Disagreement(text), "") << "text: " << Printable(text);
    }
}

// What a refusal says: the byte of the fault counted from 1 (the size + 1 when
// the text ends too soon), as the replaced reader counted, and why.
TEST(JsonReader, AFaultNamesItsByteAndCause) {
    struct Case {
        std::string text;
        std::string detail;
    };
    const Case cases[] = {
        {"[1,]", "at byte 4: ']' where a value should be"},
        {"{\"a\":1,}", "at byte 8: '}' where a key in quotes should be"},
        {"", "at byte 1: the text ends where a value should follow"},
        {"[1", "at byte 3: the text ends where ',' or ']' should follow"},
        {"01", "at byte 2: '1' where the end of the text should be"},
        {"tru", "at byte 4: the text ends where \"true\" should follow"},
        {"\"a\x01\"", "at byte 3: a control character in a string (escape it)"},
        {"\"\xe2\x82\"", "at byte 4: malformed UTF-8 in a string"},
        {"\"\xff\"", "at byte 2: malformed UTF-8 in a string"},
        {"[\x80]", "at byte 2: byte 0x80 where a value should be"},
        {"[1e400]", "at byte 6: a number beyond a double's range"},
        {Nested(65, "[", "]"), "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        Value v;
        std::string detail;
        EXPECT_FALSE(host::TryParseJsonValue(c.text, v, detail)) << Printable(c.text);
        EXPECT_EQ(detail, c.detail) << Printable(c.text);
        const JsonOracleResult want = JsonOracle(c.text);
        if (!want.depthFault) {
            EXPECT_EQ("at byte " + std::to_string(want.errorAt), detail.substr(0, detail.find(':')))
                << Printable(c.text);
        }
    }
    try {
        host::ParseJsonValue("[1,]");
        ADD_FAILURE() << "no error raised";
    } catch (const host::GameError& e) {
        EXPECT_STREQ(e.what(), "not valid JSON: at byte 4: ']' where a value should be");
    }
}

// The number forms callers read: integers exact with their canonical text,
// every other number with the text as written and the nearest double.
TEST(JsonReader, NumbersKeepTheirTextAndNearestDouble) {
    struct Case {
        const char* text;
        const char* keptText;
        double value;
    };
    const Case cases[] = {
        {"-0", "0", 0.0},
        {"-0.0", "-0.0", -0.0},
        {"1E5", "1E5", 1e5},
        {"1.50", "1.50", 1.5},
        {"18446744073709551615", "18446744073709551615", 18446744073709551615.0},
        {"18446744073709551616", "18446744073709551616", 18446744073709551616.0},
        {"-9223372036854775809", "-9223372036854775809", -9223372036854775809.0},
        {"9007199254740993", "9007199254740993", 9007199254740992.0},
        {"0.1", "0.1", 0.1},
    };
    for (const Case& c : cases) {
        const Value v = host::ParseJsonValue(c.text);
        ASSERT_TRUE(v.IsNumber()) << c.text;
        EXPECT_EQ(v.AsString(), c.keptText);
        EXPECT_EQ(v.AsNumber(), c.value) << c.text;
        EXPECT_EQ(std::signbit(v.AsNumber()), std::signbit(c.value)) << c.text;
    }
}

std::vector<std::string> AssetJsonTexts() { return host::testing::JsonFilesUnder(JB_TEST_ASSETS); }

// One random edit of a valid text: a byte changed, dropped, doubled or put in
// (mostly bytes that matter to JSON), a span cut out or repeated, or the text
// cut short.
std::string Mutate(std::string text, std::mt19937& rng) {
    static const char kRaw[] = "{}[],:\"\\0123456789-+.eE tfnu/\x00\x01\x1f\x7f\x80\xbf\xc3\xed\xef\xf0\xff";
    static const std::string kBytes(kRaw, sizeof kRaw - 1);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::size_t edits = 1 + pick(3);
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at = pick(text.size());
        switch (pick(6)) {
            case 0: text[at] = kBytes[pick(kBytes.size())]; break;
            case 1: text.erase(at, 1); break;
            case 2: text.insert(at, 1, kBytes[pick(kBytes.size())]); break;
            case 3: text.insert(at, 1, text[at]); break;
            case 4: text.erase(at, 1 + pick(16)); break;
            default: {
                const std::size_t len = 1 + pick(std::min<std::size_t>(32, text.size() - at));
                text.insert(at, text.substr(at, len));
            }
        }
    }
    if (pick(20) == 0) text.resize(pick(text.size() + 1));
    return text;
}

TEST(JsonReader, MutatedAssetsAgreeWithTheOracle) {
    const std::vector<std::string> assets = AssetJsonTexts();
    ASSERT_GT(assets.size(), 10u);
    for (const std::string& text : assets) ASSERT_EQ(Disagreement(text), "") << Printable(text);
    std::mt19937 rng(20270103);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string& base = assets[static_cast<std::size_t>(i) % assets.size()];
        const std::string text = Mutate(base, rng);
        const std::string d = Disagreement(text);
        ASSERT_EQ(d, "") << "mutant " << i << ": " << Printable(text);
        (JsonOracle(text).ok ? accepted : refused)++;
    }
    // Both verdicts were exercised, not just one.
    std::printf("mutants accepted %d, refused %d\n", accepted, refused);
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 1000);
}

// Our writer against nlohmann's dump of the same text (keys sorted, its
// escapes, its number forms), on one line and indented as the files are.
TEST(JsonWriter, WritesWhatTheOracleDumps) {
    std::vector<std::string> texts = AssetJsonTexts();
    const std::string hand[] = {
        "{}",
        "[]",
        "{\"b\":[],\"a\":{},\"c\":[{}]}",
        "{\"a\":1,\"b\":2,\"a\":3}",
        "[0,-0,-0.0,0.0,1.0,1.5,100,1e2,1E5]",
        "[0.1,0.0001,0.00001,1e15,1e14,123456789012345.6,1e16,1e21,1e22,1e100,1e-7,1.5e-300,5e-324]",
        "[1.7976931348623157e308,2.2250738585072014e-308,0.30000000000000004,3.141592653589793,-2.5e-5]",
        "[9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809]",
        "[123456789012345678901234567890,1e308,-1e-320]",
        "\"\\u0000\\u0001\\u001f\\u007f \\\" \\\\ / \\b\\f\\n\\r\\t \\u00e9 \\ud83d\\ude00\"",
        "{\"\\u00e9\":1,\"z\":2,\"A\":3,\"\":4,\"\\ud83d\\ude00\":5}",
        "[true,false,null,\"x\"]"};
    for (const std::string& t : hand) texts.push_back(t);
    for (const std::string& text : texts) {
        const Value ours = host::ParseJsonValue(text);
        const nlohmann::json theirs = nlohmann::json::parse(text);
        for (const int indent : {-1, 1, 2}) {
            EXPECT_EQ(host::json::Write(ours, indent),
                      theirs.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace))
                << "indent " << indent << ": " << Printable(text);
        }
    }
}

// Strings that cannot come from the reader: every way UTF-8 goes wrong gets
// one U+FFFD per maximal invalid subpart, as the reports were written.
TEST(JsonWriter, ReplacesInvalidUtf8AsTheOracleDoes) {
    const std::string texts[] = {"\xff",
                                 "a\x80z",
                                 "\xc3",
                                 "\xc3(",
                                 "\xe2\x82",
                                 "\xe2\x82\xac",
                                 "\xe0\x80\xaf",
                                 "\xed\xa0\x80",
                                 "\xf0\x9f\x98",
                                 "\xf0\x9f\x98 ",
                                 "\xf4\x90\x80",
                                 "\xc0\xaf\xc1",
                                 "\xfe\xff",
                                 "ok\xf0\x9f\x98\x80",
                                 "\x80\x80\xc3\xa9"};
    for (const std::string& t : texts) {
        std::string ours;
        host::json::AppendString(ours, t);
        EXPECT_EQ(ours, nlohmann::json(t).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            << Printable(t);
    }
}

// Numbers as files hold them (up to 15 significant digits, any exponent).
// The oracle's digit search at times ends on a longer neighbour ("4e23" as
// "3.9999999999999997e+23", "0.6399339" as "0.6399339000000001"); ours is
// the shortest text that reads back, and where the two differ both read back
// to the same double, so a file written either way reads the same.
TEST(JsonWriter, DecimalNumbersAsTheOracleWritesThemOrShorter) {
    const char* exact[] = {"0.5",
                           "1.25",
                           "0.1",
                           "100.0",
                           "1e-05",
                           "1e+20",
                           "3.14",
                           "-2.5",
                           "1234.5678",
                           "0.0001",
                           "-0.0",
                           "1.0",
                           "123456789012345.0",
                           "1e+15",
                           "0.30000000000000004",
                           "5e-324"};
    for (const char* text : exact) {
        EXPECT_EQ(host::json::DoubleText(std::strtod(text, nullptr)), text);
        EXPECT_EQ(nlohmann::json(std::strtod(text, nullptr)).dump(), text);
    }
    std::mt19937_64 rng(7);
    int differ = 0;
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 15);
        std::uint64_t mantissa = rng() % 1000000000000000ull;
        for (int k = digits; k < 15; ++k) mantissa /= 10;
        const int exponent = static_cast<int>(rng() % 60) - 35;
        const std::string text = (rng() % 2 ? "-" : "") + std::to_string(mantissa) + "e" + std::to_string(exponent);
        const double d = std::strtod(text.c_str(), nullptr);
        const std::string ours = host::json::DoubleText(d);
        const std::string theirs = nlohmann::json(d).dump();
        if (ours == theirs) continue;
        ++differ;
        ASSERT_EQ(std::strtod(ours.c_str(), nullptr), d) << text;
        ASSERT_EQ(std::strtod(theirs.c_str(), nullptr), d) << text;
        ASSERT_LT(ours.size(), theirs.size()) << text;
        ASSERT_EQ(ours.find('e') == std::string::npos, theirs.find('e') == std::string::npos) << text;
    }
    std::printf("short decimals written otherwise than the oracle: %d of 20000\n", differ);
    EXPECT_EQ(host::json::DoubleText(std::nan("")), "null");
    EXPECT_EQ(host::json::DoubleText(-HUGE_VAL), "null");
}

// Any double: the text is the shortest that reads back to it. Where 17 digits
// are needed the oracle may end on another last digit that reads back too
// (its digit search is not always the nearest); both texts give the double.
TEST(JsonWriter, AnyDoubleReadsBackFromItsText) {
    std::mt19937_64 rng(11);
    int differ = 0, tried = 0;
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (i % 2 == 0) d = std::ldexp(static_cast<double>(bits % 10000000), static_cast<int>(bits % 64) - 32);
        if (!std::isfinite(d)) continue;
        ++tried;
        const std::string ours = host::json::DoubleText(d);
        const std::string theirs = nlohmann::json(d).dump();
        ASSERT_EQ(std::strtod(ours.c_str(), nullptr), d) << ours;
        if (ours != theirs) {
            ++differ;
            ASSERT_EQ(std::strtod(theirs.c_str(), nullptr), d);
            EXPECT_LE(ours.size(), theirs.size()) << ours << " against " << theirs;
        }
    }
    std::printf("doubles written otherwise than the oracle: %d of %d\n", differ, tried);
}

TEST(JsonWriter, IntegersAreTheNumbersReadWithoutPointOrExponent) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> integer;
    };
    const Case cases[] = {{"0", 0},
                          {"-0", 0},
                          {"42", 42},
                          {"-9223372036854775808", INT64_MIN},
                          {"9223372036854775807", INT64_MAX},
                          {"9223372036854775808", std::nullopt},
                          {"1.0", std::nullopt},
                          {"1e2", std::nullopt},
                          {"\"1\"", std::nullopt},
                          {"true", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(host::json::AsInteger(host::ParseJsonValue(c.text)), c.integer) << c.text;
}

}  // namespace
