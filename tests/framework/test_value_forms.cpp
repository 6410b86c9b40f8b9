// Value forms: accepted syntax, format versus overflow errors, lists,
// colours, wrap-around arithmetic, and independence of the process locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "framework/value_forms.h"
#include "host/core/error.h"

namespace {

// Pins down how text becomes integers, floats, booleans, lists and colours, and how numbers become
// text again. Parsers separate text of the wrong form from a number out of range, and much of the
// code runs tables of inputs through one helper that turns a thrown error into a value of this
// enum. Other tests read the message itself, because it has to quote the text and name the source,
// list or entry at fault. The rest covers checked access, wrap-around arithmetic and independence
// of the locale.
enum class Outcome { Ok, Format, Overflow };

// Runs the parser and folds success and the two error kinds into one value, so that a table can
// state the expected outcome beside the text. Any other exception passes through and fails the
// test.
template <class F>
Outcome Classify(F&& parse) {
    try {
        parse();
        return Outcome::Ok;
    } catch (const fw::OverflowError&) {
        return Outcome::Overflow;
    } catch (const fw::FormatError&) {
        return Outcome::Format;
    }
}

TEST(ValueForms, Integers) {
    struct Case {
        const char* text;
        Outcome outcome;
        // Compared for Ok cases alone; the zeros beside the failing texts have no meaning.
        std::int32_t value;
    };
    // The range ends are tested from both sides: 2147483647 and -2147483648 are accepted, and one
    // step further overflows. Blanks around the number are allowed, but not between sign and
    // digits.
    const Case cases[] = {
        {"0", Outcome::Ok, 0},
        {"42", Outcome::Ok, 42},
        {"-42", Outcome::Ok, -42},
        {"+7", Outcome::Ok, 7},
        {"007", Outcome::Ok, 7},
        {" 12\t", Outcome::Ok, 12},
        {"2147483647", Outcome::Ok, 2147483647},
        {"-2147483648", Outcome::Ok, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", Outcome::Overflow, 0},
        {"-2147483649", Outcome::Overflow, 0},
        {"99999999999999999999999", Outcome::Overflow, 0},
        {"", Outcome::Format, 0},
        {"  ", Outcome::Format, 0},
        {"-", Outcome::Format, 0},
        {"- 5", Outcome::Format, 0},
        {"1.0", Outcome::Format, 0},
        {"1e3", Outcome::Format, 0},
        {"0x10", Outcome::Format, 0},
        {"1,000", Outcome::Format, 0},
        {"12a", Outcome::Format, 0},
        {"99999999999x", Outcome::Format, 0},  // the form is checked before the range
        {"++1", Outcome::Format, 0},
    };
    for (const Case& c : cases) {
        // Adds the text under test to a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(c.text);
        std::int32_t got = 0;
        EXPECT_EQ(Classify([&] { got = fw::ParseInt(c.text); }), c.outcome);
        if (c.outcome == Outcome::Ok) {
            EXPECT_EQ(got, c.value);
        }
    }
}

TEST(ValueForms, Decimals) {
    struct Case {
        const char* text;
        Outcome outcome;
        float value;
    };
    // Too large and too small are treated differently: 1e39 overflows, while 1e-60 quietly becomes
    // 0. The words inf and nan and hexadecimal forms are refused, although the C library's strtof
    // would accept them.
    const Case cases[] = {
        {"1.5", Outcome::Ok, 1.5f},
        {"-0.25", Outcome::Ok, -0.25f},
        {"+3", Outcome::Ok, 3.f},
        {".5", Outcome::Ok, 0.5f},
        {"5.", Outcome::Ok, 5.f},
        {" 2.5 ", Outcome::Ok, 2.5f},
        {"1e3", Outcome::Ok, 1000.f},
        {"1.5E-2", Outcome::Ok, 0.015f},
        {"0.1", Outcome::Ok, 0.1f},
        {"1e-60", Outcome::Ok, 0.f},  // too small rounds towards zero
        {"3.4028235e38", Outcome::Ok, std::numeric_limits<float>::max()},
        {"1e39", Outcome::Overflow, 0},
        {"-1e39", Outcome::Overflow, 0},
        {"", Outcome::Format, 0},
        {".", Outcome::Format, 0},
        {"1,5", Outcome::Format, 0},
        {"1e", Outcome::Format, 0},
        {"e3", Outcome::Format, 0},
        {"inf", Outcome::Format, 0},
        {"nan", Outcome::Format, 0},
        {"0x1p3", Outcome::Format, 0},
        {"1.2.3", Outcome::Format, 0},
        {"- 1", Outcome::Format, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that the row expecting 0 passes only if the parser really returned it.
        float got = -1;
        EXPECT_EQ(Classify([&] { got = fw::ParseFloat(c.text); }), c.outcome);
        if (c.outcome == Outcome::Ok) {
            EXPECT_EQ(got, c.value);
        }
    }
}

TEST(ValueForms, ErrorsAreGameErrorsQuotingTheText) {
    try {
        fw::ParseInt("12a");
        FAIL();
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("\"12a\""), std::string::npos) << e.what();
    }
    try {
        fw::ParseFloat("1e39");
        FAIL();
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("\"1e39\""), std::string::npos) << e.what();
    }
}

TEST(ValueForms, Booleans) {
    EXPECT_TRUE(fw::ParseBool("true"));
    EXPECT_TRUE(fw::ParseBool("TRUE"));
    // Case does not matter and outer blanks are ignored, but words other than true and false, and
    // digits, are format errors.
    EXPECT_FALSE(fw::ParseBool(" False "));
    EXPECT_THROW(fw::ParseBool("yes"), fw::FormatError);
    EXPECT_THROW(fw::ParseBool("1"), fw::FormatError);
}

TEST(ValueForms, CommaListsSplitAtEveryCommaAndTrimNothing) {
    using V = std::vector<std::string>;
    // Empty text is one empty entry, not an empty list. The number of entries is the number of
    // commas plus one, so "1,,2" gives three.
    EXPECT_EQ(fw::SplitCommas(""), V{""});
    EXPECT_EQ(fw::SplitCommas("a"), V{"a"});
    EXPECT_EQ(fw::SplitCommas("1,,2"), (V{"1", "", "2"}));
    // Blanks stay in the entries here; the number parsers accept them around a value.
    EXPECT_EQ(fw::SplitCommas(" a, b ,"), (V{" a", " b ", ""}));
    EXPECT_EQ(fw::ParseIntList("3,1,2"), (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_EQ(fw::ParseFloatList("0.5,2"), (std::vector<float>{0.5f, 2.f}));
    EXPECT_THROW(fw::ParseIntList("1,,2"), fw::FormatError);  // the empty entry
    // Follows from the split: empty text yields one empty entry, and that is not a number.
    EXPECT_THROW(fw::ParseFloatList(""), fw::FormatError);
}

TEST(ValueForms, Colours) {
    // A channel is an integer from 0 to 255 divided by 255, so 51 becomes 0.2.
    EXPECT_EQ(fw::ParseColour("255,0,51,255"), (fw::Colour{1.f, 0.f, 51.f / 255.f, 1.f}));
    EXPECT_EQ(Classify([] { fw::ParseColour("1,2,3"); }), Outcome::Format);
    EXPECT_EQ(Classify([] { fw::ParseColour("1,2,3,4,5"); }), Outcome::Format);
    EXPECT_EQ(Classify([] { fw::ParseColour("1,2,x,4"); }), Outcome::Format);
    // The form is right but the channel is out of range, so 256 and -1 count as overflow, just
    // like a number too large for 32 bits.
    EXPECT_EQ(Classify([] { fw::ParseColour("1,2,256,4"); }), Outcome::Overflow);
    EXPECT_EQ(Classify([] { fw::ParseColour("-1,2,3,4"); }), Outcome::Overflow);
    EXPECT_EQ(Classify([] { fw::ParseColour("1,2,3,99999999999"); }), Outcome::Overflow);
}

TEST(ValueForms, ColourOfAnIntegerListTakesItsFirstFourEntries) {
    EXPECT_EQ(fw::ColourOf({255, 0, 51, 255}, "CupWaterColor"), (fw::Colour{1.f, 0.f, 51.f / 255.f, 1.f}));
    // Entries after the fourth are not checked at all: -9 would be refused as a channel but is
    // ignored here.
    EXPECT_EQ(fw::ColourOf({255, 0, 51, 255, 7, -9}, "CupWaterColor"), (fw::Colour{1.f, 0.f, 51.f / 255.f, 1.f}));
}

TEST(ValueForms, ColourOfAShortOrOutOfRangeListRaisesNamingTheList) {
    // Covers an empty list, a list one entry short, a channel above 255 and a channel below 0.
    const std::vector<std::vector<std::int32_t>> bad = {{}, {1, 2, 3}, {1, 2, 256, 4}, {-1, 2, 3, 4}};
    for (const auto& list : bad) {
        try {
            fw::ColourOf(list, "ObjFlowColor");
            ADD_FAILURE() << "no error for " << list.size() << " entries";
        } catch (const host::GameError& e) {
            EXPECT_NE(std::string(e.what()).find("ObjFlowColor"), std::string::npos) << e.what();
        }
    }
}

TEST(ValueForms, CheckedAccessReadsAnEntryOrRaisesNamingTheArray) {
    std::vector<float> gear = {0.5f, 1.f};
    EXPECT_EQ(fw::At(gear, 1, "GeaValue"), 1.f);
    // On a vector that is not const the result is a reference, so the assignment writes into the
    // vector.
    fw::At(gear, 0, "GeaValue") = 2.f;
    EXPECT_EQ(gear[0], 2.f);
    // With two entries, 2 is the first index past the end. The signed 64-bit type lets -1 arrive
    // as a negative number and appear as such in the message.
    for (const std::int64_t index : {std::int64_t{2}, std::int64_t{-1}}) {
        try {
            (void)fw::At(static_cast<const std::vector<float>&>(gear), index, "GeaValue");
            ADD_FAILURE() << "no error for index " << index;
        } catch (const host::GameError& e) {
            EXPECT_EQ(std::string(e.what()), "GeaValue has no entry " + std::to_string(index) + ": it has 2 entries");
        }
    }
}

TEST(ValueForms, AFaultStartsWithTheSourceItIsGiven) {
    const std::string source = "Table \"CupInfo\", row \"c1\", field \"CupPassCapacity\"";
    try {
        fw::ParseInt("1x", source);
        FAIL() << "no error";
    } catch (const fw::FormatError& e) {
        EXPECT_EQ(std::string(e.what()), source + ": not a decimal integer: \"1x\"");
    }
    EXPECT_EQ(Classify([&] { fw::ParseInt("99999999999", source); }), Outcome::Overflow);
    EXPECT_EQ(Classify([&] { fw::ParseFloat("1e39", source); }), Outcome::Overflow);
    EXPECT_EQ(Classify([&] { fw::ParseBool("yes", source); }), Outcome::Format);
    // The unary plus turns the lambdas into plain function pointers. Without it they would have
    // three different types, and the braced list could not be deduced.
    for (auto parse :
         {+[](const std::string& s) { fw::ParseFloat("x", s); }, +[](const std::string& s) { fw::ParseBool("x", s); },
          +[](const std::string& s) { fw::ParseColour("x", s); }}) {
        try {
            parse(source);
            ADD_FAILURE() << "no error";
        } catch (const host::GameError& e) {
            // A search limited to position 0 succeeds only if the message begins with the source,
            // so this is a test for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(source + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(ValueForms, AListFaultNamesTheEntryAndKeepsItsKind) {
    try {
        fw::ParseIntList("1,,2", "GearInfo");
        FAIL() << "no error";
    } catch (const fw::FormatError& e) {
        // Entries are counted from 1 in the message: the empty text between the two commas is
        // entry 2.
        EXPECT_EQ(std::string(e.what()), "GearInfo: not a decimal integer: \"\" (entry 2 of \"1,,2\")");
    }
    // Adding the entry to the message must not change the kind of error, so an overflow inside a
    // list stays an overflow.
    EXPECT_EQ(Classify([] { fw::ParseFloatList("0.5,1e39"); }), Outcome::Overflow);
    EXPECT_EQ(Classify([] { fw::ParseIntList("1,99999999999"); }), Outcome::Overflow);
}

TEST(ValueForms, WrapAroundArithmetic) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Signed overflow is not allowed in a constant expression, so these lines compile only if the
    // functions wrap without it.
    static_assert(fw::WrapAdd(kMax, 1) == kMin);
    static_assert(fw::WrapSub(kMin, 1) == kMax);
    // The product is 2^32, whose low 32 bits are zero. Below, twice the maximum is 2^32 - 2, which
    // reads as -2.
    static_assert(fw::WrapMul(65536, 65536) == 0);
    static_assert(fw::WrapMul(kMax, 2) == -2);
    static_assert(fw::WrapMul(-3, 7) == -21);
    static_assert(fw::WrapAdd(100, 5000) == 5100);
}

TEST(ValueForms, PlainDoubleTextIsShortestWithoutAnExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {1000.0, "1000"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {1e-7, "0.0000001"},
        {1.5e20, "150000000000000000000"},
        {123.456, "123.456"},
        {1.0 / 3, "0.3333333333333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fw::PlainDoubleText(c.value), c.text);
        // Reading the text back must give the same double, so shortening may not lose precision.
        // Negative zero passes because it compares equal to 0.
        EXPECT_EQ(std::strtod(fw::PlainDoubleText(c.value).c_str(), nullptr), c.value) << c.text;
    }
    // Two characters for "0.", 323 zeros and the digit 5 make 2 + 323 + 1 = 326.
    EXPECT_EQ(fw::PlainDoubleText(5e-324).size(), 326u) << "0. and 323 zeros before the 5";
}

TEST(ValueForms, FloatTextIsShortestAndReadsBack) {
    EXPECT_EQ(fw::FloatToText(0.1f), "0.1");
    EXPECT_EQ(fw::FloatToText(1.5f), "1.5");
    EXPECT_EQ(fw::FloatToText(100.f), "100");
    EXPECT_EQ(fw::FloatToText(1.5e10f), "15000000000");
    EXPECT_EQ(fw::FloatToText(-2e-5f), "-0.00002");
    // Unlike PlainDoubleText, this function does use an exponent for very small and very large
    // values.
    EXPECT_EQ(fw::FloatToText(1e-6f), "1e-06");
    EXPECT_EQ(fw::FloatToText(3.4e38f), "3.4e+38");
    EXPECT_EQ(fw::DoubleToText(0.1), "0.1");
    // The values include one that needs many digits, one that float rounds to 16777216 and one
    // below the normal float range.
    for (float f : {0.3f, 1.0f / 3.0f, 16777217.f, 3.4e38f, 1e-40f}) {
        EXPECT_EQ(fw::ParseFloat(fw::FloatToText(f)), f) << fw::FloatToText(f);
    }
}

TEST(ValueForms, ParsingAndWritingIgnoreTheProcessLocale) {
    JB_REQUIRE_COMMA_LOCALE(locale);
    EXPECT_EQ(fw::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(fw::ParseFloat("2.5e1"), 25.f);
    // Even where the comma is the decimal sign of the process, it is refused in a number, since it
    // separates list entries.
    EXPECT_THROW(fw::ParseFloat("1,5"), fw::FormatError);
    EXPECT_EQ(fw::FloatToText(0.25f), "0.25");
    EXPECT_EQ(fw::DoubleToText(-1.75), "-1.75");
    EXPECT_EQ(fw::PlainDoubleText(1.5e-7), "0.00000015");
}

}  // namespace
