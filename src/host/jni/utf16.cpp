// UTF-8 <-> UTF-16 conversion; see utf16.h.
#include "host/jni/utf16.h"

#include <cstdint>

#include "host/core/utf8.h"

namespace host::jni {

namespace {
// Converts text both ways one code point at a time, keeping no state between calls. Toward UTF-16,
// a decoder moves a shared index through the bytes and an appender writes one or two units; toward
// UTF-8, the loop joins surrogate pairs itself.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // U+1F600 leaves 0xF600 here: the top ten bits give 0xD83D, the low ten 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Decodes one code point at `i` and advances past it; a malformed sequence
// yields U+FFFD and advances by one byte (or past the valid prefix).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // Plain char may be signed, so bytes from 0x80 up would fail the range tests without the cast.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 1; n < len; ++n, ++k) {
        if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
            // k is at least i + 1, so the caller's loop always ends. E2 82 41 gives one U+FFFD,
            // then 'A'.
            i = k;  // skip the valid prefix, resume at the offending byte
            return kReplacement;
        }
        cp = (cp << 6) | (byte(k) & 0x3F);
    }
    i = k;
    // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) AppendUtf16(out, NextCodePoint(utf8, i));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
                utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
                // Skips the low half, which would otherwise be replaced as unpaired.
                ++i;
            } else {
                utf8::Append(out, kReplacement);
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            utf8::Append(out, kReplacement);
        } else {
            utf8::Append(out, u);
        }
    }
    return out;
}

}  // namespace host::jni
