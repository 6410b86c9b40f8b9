// The Java bridge's text conversion. Any bytes as UTF-8, and the same bytes
// read as UTF-16 code units. Properties: well-formed UTF-8 survives the round
// trip to UTF-16 and back unchanged; any UTF-8 converts to well-formed UTF-16
// and back to well-formed UTF-8 that is then a fixed point; well-formed UTF-16
// survives the trip through UTF-8; every malformed part becomes U+FFFD.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/jni/utf16.h"

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
        const std::uint8_t b0 = b(i);
        std::size_t len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool IsUtf16(std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// `s` with every unpaired surrogate replaced by U+FFFD.
std::u16string Repaired(std::u16string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(s[++i]);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using host::jni::Utf16ToUtf8;
    using host::jni::Utf8ToUtf16;
    const std::string_view utf8(reinterpret_cast<const char*>(bytes), size);
    const std::u16string wide = Utf8ToUtf16(utf8);
    if (!IsUtf16(wide)) std::abort();
    const std::string narrow = Utf16ToUtf8(wide);
    if (!IsUtf8(narrow)) std::abort();
    if (IsUtf8(utf8) && narrow != utf8) std::abort();
    if (!IsUtf8(utf8) && narrow.find("\xEF\xBF\xBD") == std::string::npos) std::abort();  // no U+FFFD for a fault
    if (Utf8ToUtf16(narrow) != wide) std::abort();
    // A text never grows in code units (one UTF-16 unit per byte at most).
    if (wide.size() > utf8.size()) std::abort();

    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    const std::string fromUnits = Utf16ToUtf8(units);
    if (!IsUtf8(fromUnits)) std::abort();
    if (Utf8ToUtf16(fromUnits) != Repaired(units)) std::abort();
    return 0;
}
