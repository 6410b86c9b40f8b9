// UTF-8 decoding: valid sequences, and malformed ones replaced by U+FFFD per
// maximal invalid subpart without losing the text that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/utf8.h"

namespace {

// Walks the text as a caller would, moving on by the length each step reports, so a wrong length
// shows up as lost or doubled characters.
std::vector<char32_t> DecodeAll(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const host::utf8::Decoded d = host::utf8::Next(s, i);
        // A length of 0 would leave i where it is, so even a malformed byte has to use up at least
        // one.
        EXPECT_GE(d.length, 1u);
        out.push_back(d.valid ? d.codepoint : host::utf8::kReplacement);
        i += d.length;
    }
    return out;
}

constexpr char32_t R = host::utf8::kReplacement;

TEST(Utf8, DecodesEverySequenceLength) {
    EXPECT_EQ(DecodeAll("A"), (std::vector<char32_t>{0x41}));
    EXPECT_EQ(DecodeAll("\xC3\xA9"), (std::vector<char32_t>{0xE9}));
    // The lead byte gives 2 and the others 0x02 and 0x2C: 0x2000 + 0x80 + 0x2C = 0x20AC.
    EXPECT_EQ(DecodeAll("\xE2\x82\xAC"), (std::vector<char32_t>{0x20AC}));
    EXPECT_EQ(DecodeAll("\xF0\x9F\x98\x80"), (std::vector<char32_t>{0x1F600}));
    EXPECT_EQ(DecodeAll("\xF4\x8F\xBF\xBF"), (std::vector<char32_t>{0x10FFFF}));
    EXPECT_EQ(DecodeAll("\xE4\xB8\xAD!"), (std::vector<char32_t>{0x4E2D, '!'}));
}

// E2 82 is a proper start of a sequence and becomes one replacement. E0 may not be followed by 80,
// so E0 80 AF becomes three. The literal before "A" is split because the hex escape would take the
// A as another digit.
TEST(Utf8, MalformedBytesBecomeOneReplacementPerMaximalInvalidSubpart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<char32_t> expected;
    } cases[] = {
        {"stray continuation", "\x80", {R}},
        {"truncated at the end", "\xE2\x82", {R}},
        {"truncated before ASCII",
         "\xE2\x82"
         "A",
         {R, 'A'}},
        {"truncated four-byte", "\xF0\x9F\x98", {R}},
        {"overlong two-byte", "\xC0\xAF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never-valid lead", "\xF5\xFF\xFE", {R, R, R}},
        {"valid after invalid", "\xFF\xC3\xA9", {R, 0xE9}},
        {"NUL is a character", std::string("a\0b", 3), {'a', 0, 'b'}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.expected) << c.name;
}

// The code point alone cannot tell a decoded U+FFFD from a failure, so callers need the flag.
TEST(Utf8, ReplacementsAreMarkedInvalidWhileARealU_FFFDIsValid) {
    EXPECT_FALSE(host::utf8::Next("\x80", 0).valid);
    const host::utf8::Decoded real = host::utf8::Next("\xEF\xBF\xBD", 0);
    EXPECT_TRUE(real.valid);
    EXPECT_EQ(real.codepoint, R);
    EXPECT_EQ(real.length, 3u);
}

}  // namespace
