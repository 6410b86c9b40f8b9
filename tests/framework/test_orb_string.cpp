// OrbString.Format: placeholders, alignment, number formats, doubled braces,
// the errors, the array form, and nested calls from an argument's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "comma_locale.h"
#include "framework/event_code.h"
#include "framework/orb_string.h"

namespace {

using fw::OrbString;

// One fixed argument list for the table: {0}..{7}.
std::string Fmt(const char* format) {
    // Three of the arguments are negative integers of different widths (int, 8 bits, 64 bits),
    // because hexadecimal output depends on the width. With eight arguments, {8} is the first
    // index out of range.
    return OrbString::Format(format, 42, -7, std::string("abc"), 2.5f, 0.1, std::int8_t{-1}, true, std::int64_t{-1});
}

struct FormatCase {
    const char* format;
    const char* text;
};

TEST(OrbString, FormatsItems) {
    // Width is a minimum: "{2,2}" leaves "abc" whole, and a negative width pads on the right. D
    // counts digits without the sign, so -7 with D3 gives "-007". X shows the argument's own
    // width: -1 is "FF" from 8 bits and sixteen F from 64. The number format is applied before the
    // padding, so "{0,6:D4}" makes "0042" and then adds two spaces.
    const FormatCase cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"{0}", "42"},
        {"a{0}b{1}c", "a42b-7c"},
        {"{2}{2}", "abcabc"},
        {"{3} {4}", "2.5 0.1"},
        {"{6}", "true"},
        {"{0,5}|", "   42|"},
        {"{0,-5}|", "42   |"},
        {"{1,4}", "  -7"},
        {"{2,2}", "abc"},
        {"{0:D5}", "00042"},
        {"{1:D3}", "-007"},
        {"{0:d}", "42"},
        {"{0:X}", "2A"},
        {"{0:x4}", "002a"},
        {"{1:X}", "FFFFFFF9"},
        {"{5:X}", "FF"},
        {"{7:X}", "FFFFFFFFFFFFFFFF"},
        {"{3:F}", "2.50"},
        {"{4:F3}", "0.100"},
        {"{0:F1}", "42.0"},
        {"{1:f0}", "-7"},
        {"{3:G}", "2.5"},
        {"{0,6:D4}", "  0042"},
        {"{0,-6:X}|", "2A    |"},
        {"{{0}}", "{0}"},
        {"}}{{", "}{"},
        {"{{{0}}}", "{42}"},
    };
    for (const FormatCase& c : cases) {
        // The format is streamed into the failure message, since the line number is the same for
        // every case.
        EXPECT_EQ(Fmt(c.format), c.text) << c.format;
    }
}

TEST(OrbString, MalformedItemsAreFormatErrors) {
    // Besides broken syntax the list has well-formed items that don't suit their argument: D on a
    // text, X on a float, F on a bool. The last entry has twenty digits, more than a 64-bit
    // integer holds, so reading the index must cope with overflow.
    const char* const bad[] = {
        "{",     "}",     "a}b",   "{x}",         "{0",       "{0,}",   "{0,-}",
        "{ 0}",  "{0 }",  "{-1}",  "{0:Q}",       "{0:D100}", "{0:Dx}", "{0:G2}",
        "{2:D}", "{3:X}", "{6:F}", "{0,1000001}", "{0:{}",    "{8}",    "{99999999999999999999}",
    };
    for (const char* format : bad) {
        EXPECT_THROW(Fmt(format), fw::FormatError) << format;
    }
    try {
        // One argument means that only index 0 exists. The test catches by hand because it also
        // checks that the message quotes the format, and FAIL() is reached if nothing is thrown.
        OrbString::Format("{1}", 5);
        FAIL();
    } catch (const fw::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("\"{1}\""), std::string::npos) << e.what();
    }
}

TEST(OrbString, AbsentFormatOrArguments) {
    // Turns a call into the text of its error. "<no error>" marks a call that went through, and an
    // exception of another type is not caught and fails the test.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const host::GameError& e) {
            return std::string(e.what());
        }
        return std::string("<no error>");
    };
    // Typed null pointers steer overload choice: this one selects the array form, while `noFormat`
    // is a null text that can be a format or an argument.
    const OrbString::Args* noArgs = nullptr;
    const char* noFormat = nullptr;
    EXPECT_EQ(message([&] { OrbString::Format(nullptr, noArgs); }), "Format is invalid.");
    EXPECT_EQ(message([&] { OrbString::Format(noFormat, 1, 2); }), "Format is invalid.");
    EXPECT_EQ(message([&] { OrbString::Format("{0}", noArgs); }), "Args is invalid.");
    // nullptr alone stands for the absent array, as a typed none does not.
    EXPECT_EQ(message([&] { OrbString::Format("{0}", nullptr); }), "Args is invalid.");
    // With both missing the format is reported, so it is checked before the arguments.
    EXPECT_EQ(message([&] { OrbString::Format(nullptr, nullptr); }), "Format is invalid.");
    EXPECT_EQ(OrbString::Format("<{0}>", noFormat), "<>");
    // Two nullptrs are two ordinary arguments, each printed as nothing. Only a single nullptr is
    // taken as the missing array.
    EXPECT_EQ(OrbString::Format("<{0}{1}>", nullptr, nullptr), "<>");
    // The next call is not disturbed by the refused ones.
    EXPECT_EQ(OrbString::Format("{0}", 1), "1");
}

TEST(OrbString, ArrayForm) {
    const OrbString::Args args{1, std::string("b"), 2.5, 'c'};
    EXPECT_EQ(OrbString::Format("{0}{1}{2:F1}{3}", args), "1b2.5c");
    // Arguments own their texts: the temporaries above are gone.
    OrbString::Args many;
    for (int i = 0; i < 12; ++i) many.emplace_back(std::to_string(i));
    // Twelve entries make index 11 valid, so a two-digit index is read as one number. This call
    // also uses the pointer form and a std::string format.
    EXPECT_EQ(OrbString::Format(std::string("{11}-{0}"), &many), "11-0");
    // An empty array is not an absent one: it is accepted as long as the format has no
    // placeholder.
    EXPECT_EQ(OrbString::Format("none", OrbString::Args{}), "none");
}

// Its ToString calls Format while an outer Format is still being built, so the inner call must not
// overwrite the text collected so far.
struct Nested {
    std::string ToString() const { return OrbString::Format("inner {0}", 5); }
};
struct Custom {};
// A free function next to Custom in the same namespace, where argument-dependent lookup finds it.
// Types without a ToString member can be formatted this way.
std::string ToString(const Custom&) { return "custom"; }

TEST(OrbString, ArgumentsOfAnyTypeAndNestedCallsKeepTheOuterText) {
    // Text stands on both sides of the nested item, so losing either the part already written or
    // the rest would show.
    EXPECT_EQ(OrbString::Format("a {0} b {1}", Nested{}, 7), "a inner 5 b 7");
    EXPECT_EQ(OrbString::Format("{0}|{1}|{2}", Custom{}, Nested{}, Custom{}), "custom|inner 5|custom");
    const OrbString::Args args{Nested{}, 8};
    EXPECT_EQ(OrbString::Format("{1}:{0}", args), "8:inner 5");
    // An empty optional prints as nothing, like nullptr, and a filled one prints its value.
    EXPECT_EQ(OrbString::Format("[{0}][{1}][{2}]", nullptr, std::optional<int>{}, std::optional<int>{3}), "[][][3]");
    EXPECT_EQ(OrbString::Format("{0}", fw::EventCode::ShowGear), "ShowGear");
    const char* nullText = nullptr;
    EXPECT_EQ(OrbString::Format("<{0}>", nullText), "<>");
}

TEST(OrbString, LongResultsGrowPastTheBuilderCapacity) {
    const std::string big(3000, 'x');
    // The result is 6000 characters long, and comparing the whole text checks that nothing is lost
    // or repeated as it grows.
    EXPECT_EQ(OrbString::Format("{0}{0}", big), big + big);
    EXPECT_EQ(OrbString::Format("{0,2000}", 1).size(), 2000u);
}

TEST(OrbString, NumbersDoNotFollowTheProcessLocale) {
    JB_REQUIRE_COMMA_LOCALE(locale);
    // All three numbers keep a decimal point: the plain 1.5, the 1.50 made by F2, and the 0.25
    // from a float.
    EXPECT_EQ(OrbString::Format("{0} {0:F2} {1}", 1.5, 0.25f), "1.5 1.50 0.25");
}

}  // namespace
