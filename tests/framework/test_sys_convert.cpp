// Amount texts with units: both tables, the edges of the 64-bit range, the
// errors, and independence of the process locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "comma_locale.h"
#include "framework/sys_convert.h"
#include "framework/value_forms.h"

namespace {

using fw::SysConvert;

// Checks amount texts in both directions: one table pairs numbers with the text NumToStr must
// give, and tables inside the tests pair texts with the number or the kind of error StrToNum must
// give. The two directions are not exact inverses, because a shown amount is rounded to two
// decimals.
struct ShownAmount {
    std::int64_t num;
    const char* text;
};
// The digits follow single precision: 1.005 as a float lies just below 1.005, so 1005 shows as 1k.
// The unit is chosen before rounding, so 999999 gives 1000k and not 1m. Negative amounts are
// written out without a unit.
const ShownAmount kShown[] = {
    {0, "0"},
    {999, "999"},
    {-5000, "-5000"},
    {1000, "1k"},
    {1005, "1k"},
    {1015, "1.01k"},
    {1234, "1.23k"},
    {1500, "1.5k"},
    {1999, "2k"},
    {123456, "123.46k"},
    {999995, "999.99k"},
    {999999, "1000k"},
    {1000000, "1m"},
    {1234567, "1.23m"},
    {999999999, "1000m"},
    {1234567890, "1.23b"},
    {2147483647, "2.15b"},
    // Beyond the table: the 64-bit edges never reach an undefined conversion.
    {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    {std::numeric_limits<std::int64_t>::max(), "9223371776b"},
    {1010, "1.01k"},
    {1100, "1.1k"},
};

TEST(SysConvert, NumToStr) {
    for (const ShownAmount& c : kShown) {
        EXPECT_EQ(SysConvert::NumToStr(c.num), c.text) << c.num;
    }
}

TEST(SysConvert, StrToNum) {
    struct Case {
        const char* text;
        std::int64_t num;
    };
    // 2.15b reads as 2150000128 because floats of that size lie 256 apart.
    const Case cases[] = {
        {"999", 999},          {"1k", 1000},
        {"1.23k", 1230},       {"123.46k", 123460},
        {"999.99k", 999990},   {"1.23m", 1230000},
        {"1000m", 1000000000}, {"2.15b", 2150000128},
        {"120", 120},          {"-5000", -5000},
        {"-1.5k", -1500},      {"1k2k", 1000},
        {"9.2b", 9200000000},  {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysConvert::StrToNum(c.text), c.num) << c.text;
    }
}

TEST(SysConvert, ShownAmountsReadBackWithoutErrors) {
    // Reading back need not return n: 999999 is shown as 1000k, which reads as 1000000.
    for (std::int64_t n : {0LL, 1LL, 999LL, 1000LL, 65535LL, 999999LL, 1000000LL, 123456789LL, 2147483647LL}) {
        EXPECT_NO_THROW(SysConvert::StrToNum(SysConvert::NumToStr(n))) << n;
    }
}

TEST(SysConvert, StrToNumErrors) {
    struct Case {
        const char* text;
        bool overflow;
    };
    // Without a unit the text must be a 32-bit integer, so 2147483648 overflows although 9.2b is
    // accepted; 9.3e9b means 9.3e18, past the 64-bit maximum of about 9.22e18.
    const Case cases[] = {
        {"", false},     {"abc", false},       {"1K", false},   {"k", false},     {"1.5", false},   {"1,5k", false},
        {"infk", false}, {"2147483648", true}, {"1e30b", true}, {"-1e30b", true}, {"9.3e9b", true}, {"1e39k", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            SysConvert::StrToNum(c.text);
            ADD_FAILURE() << "no error";
        } catch (const fw::OverflowError& e) {
            EXPECT_TRUE(c.overflow) << e.what();
        } catch (const fw::FormatError& e) {
            EXPECT_FALSE(c.overflow) << e.what();
        }
    }
}

TEST(SysConvert, TextsDoNotFollowTheProcessLocale) {
    JB_REQUIRE_COMMA_LOCALE(locale);
    EXPECT_EQ(SysConvert::NumToStr(1234), "1.23k");
    EXPECT_EQ(SysConvert::StrToNum("1.23k"), 1230);
}

}  // namespace
