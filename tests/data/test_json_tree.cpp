// The decimal text of table numbers: whole numbers as their digits, others
// as the shortest plain text that reads back to the same double.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/json_tree.h"

namespace {

// A number member is stored as its decimal text however it was written, so an
// integer field or key written 3.0 reads as the integer 3.
TEST(JsonTree, NumbersAreTheirDecimalTextHoweverWritten) {
    const struct {
        const char* written;
        std::string stored;
    } cases[] = {
        {"5", "5"},
        {"3.0", "3"},
        {"1e3", "1000"},
        {"1E+3", "1000"},
        {"0.5e1", "5"},
        {"-0", "0"},
        {"-0.0", "0"},
        {"0e7", "0"},
        {"-3.000", "-3"},
        {"1.50", "1.5"},
        {"-2.25", "-2.25"},
        {"0.1", "0.1"},
        {"1e-7", "0.0000001"},
        {"1.5e-7", "0.00000015"},
        {"-5e-1", "-0.5"},
        {"1e-400", "0"},
        {"0.30000000000000000001", "0.3"},
        {"12345678901234567890", "12345678901234567890"},
        {"12345678901234567890.0", "12345678901234567890"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"1.5e20", "150000000000000000000"},
        {"-9007199254740993", "-9007199254740993"},
        {"1e300", "1" + std::string(300, '0')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(data::NumberText(c.written, std::strtod(c.written, nullptr)), c.stored) << c.written;
    }
}

TEST(JsonTree, TableTextOfAParsedRowKeepsStringsAndNormalisesNumbers) {
    const data::JsonValue row = data::ParseJson(R"({"a": " 3.0 ", "b": 3.0, "c": 1e3, "d": -0})", "T");
    EXPECT_EQ(data::TableText(*row.Find("a")), " 3.0 ");
    EXPECT_EQ(data::TableText(*row.Find("b")), "3");
    EXPECT_EQ(data::TableText(*row.Find("c")), "1000");
    EXPECT_EQ(data::TableText(*row.Find("d")), "0");
}

}  // namespace
