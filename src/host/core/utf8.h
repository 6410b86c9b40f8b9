// UTF-8 for text handling: decoding one code point at a time, never failing,
// and encoding one code point onto a string.
// Malformed input is decoded, replaced and stepped over: every maximal
// invalid subpart (a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate, a value above U+10FFFF) gives one U+FFFD and
// decoding goes on after it, so text is never cut short by a bad byte.
//
//   for (std::size_t i = 0; i < s.size();) {
//       const host::utf8::Decoded d = host::utf8::Next(s, i);
//       Use(d.codepoint);
//       i += d.length;  // always >= 1
//   }
// Decoding allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t codepoint = kReplacement;
    std::uint32_t length = 1;  // bytes consumed, at least 1
    bool valid = false;
};

// The code point starting at byte `pos` (pos < s.size()).
constexpr Decoded Next(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    std::uint32_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return {};  // continuation byte, C0/C1 (overlong) or F5..FF: never valid
    }
    std::uint32_t len = 1;
    for (std::uint32_t k = 0; k < need; ++k) {
        if (pos + len >= s.size()) return {kReplacement, len, false};
        const unsigned char b = byte(pos + len);
        const unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
        if (b < min || b > max) return {kReplacement, len, false};
        cp = (cp << 6) | (b & 0x3F);
        ++len;
    }
    return {cp, len, true};
}

// Appends the UTF-8 bytes of code point `cp` (at most U+10FFFF, no surrogate).
inline void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace host::utf8
