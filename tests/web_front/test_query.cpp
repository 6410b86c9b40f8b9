// The page's query string: the keys it knows, URL decoding, and bad values,
// each of which keeps its default with one error line.
#include "web_front/query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using web_front::PageOptions;
using web_front::ParseQuery;

// Each test hands ParseQuery a query string and checks both the options it returns and the error
// lines it puts in the vector passed with it. The two are checked together because a refused value
// and an absent key give the same options and differ only in the errors.
TEST(PageQuery, AnEmptyQueryGivesTheDefaults) {
    std::vector<std::string> errors;
    const PageOptions o = ParseQuery("", errors);
    EXPECT_FALSE(o.autoplay);
    EXPECT_EQ(o.levels, 0);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_FALSE(o.mute);
    EXPECT_FALSE(o.verbose);
    EXPECT_TRUE(errors.empty());
}

TEST(PageQuery, EveryKeyIsRead) {
    std::vector<std::string> errors;
    const PageOptions o =
        ParseQuery("autoplay=1&levels=3&seed=18446744073709551615&speed=0.5&mute=1&verbose=1", errors);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.levels, 3);
    // This is 2^64 - 1, the largest 64-bit unsigned value; parsing it through a signed integer or
    // a double would not give it back.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.speed, 0.5);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(errors.empty());
}

TEST(PageQuery, UnknownKeysEmptyPairsAndUrlEncodingAreHandled) {
    std::vector<std::string> errors;
    // Of these pairs only the speed is an error: "levels=all" is accepted and gives 0, and the
    // unknown "flag" passes without a value.
    const PageOptions o = ParseQuery("&utm=x&&%73peed=%32+&levels=all&seed=7&seed=9&flag", errors);
    // "%73peed=%32+" is "speed=2 ": a trailing space is not a number.
    EXPECT_EQ(o.speed, 1.0);
    EXPECT_EQ(o.levels, 0);
    EXPECT_EQ(o.seed, 9u) << "the last value of a repeated key";
    EXPECT_EQ(errors.size(), 1u);
    // "%41" is "A" and "+" a space, while "%4" lacks its second hex digit and is kept as written.
    EXPECT_EQ(web_front::UrlDecode("a%41+b%4"), "aA b%4");
    EXPECT_EQ(web_front::UrlDecode("%zz%"), "%zz%");
}

TEST(PageQuery, BadValuesKeepTheDefaultWithOneErrorLineEach) {
    // Several rows sit just past a limit: 0.09 and 64.5 for the speed, 100001 for the levels, 2^64
    // for the seed. "levels=0" is refused although 0 is the default.
    struct Case {
        const char* query;
    } cases[] = {
        {"speed=0"},
        {"speed=0.09"},
        {"speed=64.5"},
        {"speed=nan"},
        {"speed=inf"},
        {"speed=1e999"},
        {"speed="},
        {"speed=0x10"},
        {"speed=%201"},
        {"speed=2abc"},
        {"levels=0"},
        {"levels=-1"},
        {"levels=100001"},
        {"levels=some"},
        {"levels=1.5"},
        {"seed=-1"},
        {"seed=18446744073709551616"},
        {"seed=1e3"},
        {"seed="},
        {"autoplay=yes"},
        {"mute=2"},
        {"verbose=on"},
        {"autoplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> errors;
        const PageOptions o = ParseQuery(c.query, errors);
        // A default-constructed object is the reference, so the table needs no change when a
        // default does.
        const PageOptions d;
        EXPECT_EQ(o.speed, d.speed);
        EXPECT_EQ(o.levels, d.levels);
        EXPECT_EQ(o.seed, d.seed);
        EXPECT_EQ(o.autoplay, d.autoplay);
        EXPECT_EQ(o.mute, d.mute);
        EXPECT_EQ(o.verbose, d.verbose);
        // Fatal, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("using the default"), std::string::npos) << errors[0];
    }
}

TEST(PageQuery, ALeadingQuestionMarkIsSkipped) {
    std::vector<std::string> errors;
    EXPECT_TRUE(ParseQuery("?autoplay=1", errors).autoplay);
    EXPECT_TRUE(errors.empty());
}

TEST(PageQuery, TheLimitsOfTheRangesAreAccepted) {
    std::vector<std::string> errors;
    EXPECT_EQ(ParseQuery("speed=0.1", errors).speed, 0.1);
    EXPECT_EQ(ParseQuery("speed=64", errors).speed, 64.0);
    EXPECT_EQ(ParseQuery("levels=100000", errors).levels, 100000);
    EXPECT_EQ(ParseQuery("seed=0", errors).seed, 0u);
    EXPECT_TRUE(errors.empty());
}

TEST(PageQuery, AnErrorLineShowsNoControlCharactersOfTheValue) {
    std::vector<std::string> errors;
    // The value decodes to a line feed and an escape character; printed raw, the first would split
    // the error line and the second could steer a terminal.
    ParseQuery("speed=%0A%1b[31m", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    EXPECT_EQ(errors[0].find('\x1b'), std::string::npos);
}

}  // namespace
