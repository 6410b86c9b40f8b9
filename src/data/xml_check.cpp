// One linear pass over the raw text: characters first (controls and UTF-8),
// then the XML declaration, then markup, where text, attribute values and
// references are checked and comments, CDATA sections, instructions and the
// document type declaration are skipped over.
#include "data/xml_check.h"

#include <cstdint>
#include <cstdio>

namespace data {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Looks at single bytes, so it only marks where a name ends. Bytes from 0x80 up pass, which keeps
// a multi-byte character whole inside the run; NameOrFail then decodes the run and judges it.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' || c == ':' || c == '-' ||
           c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Holds the state of one check. The scanning methods take the offset where a construct starts and
// return the offset just after it; on a fault they return the text's end, so the loops above them
// stop. latin1_ has to be settled by Declaration before characters are judged or decoded.
class Checker {
public:
    explicit Checker(std::string_view t) : t_(t) {}

    std::optional<std::string> Run() {
        // Without a byte-order mark, a zero byte among the first two gives the encoding away: "<"
        // is 3C 00 or 00 3C in UTF-16. The little-endian UTF-32 mark begins with FF FE as well,
        // and the big-endian one with a zero byte.
        if (Has(0, "\xFE\xFF") || Has(0, "\xFF\xFE") || (t_.size() >= 2 && (t_[0] == '\0' || t_[1] == '\0'))) {
            return "not UTF-8 (a UTF-16 or UTF-32 text); saves are written in UTF-8";
        }
        // The declaration first: it says whether the bytes are UTF-8.
        std::size_t start = Has(0, "\xEF\xBB\xBF") ? 3 : 0;
        // The blank or "?>" after "<?xml" keeps longer targets out: "<?xml-stylesheet" is left for
        // Markup as an ordinary instruction. "<?xml?>" does go in and is refused there for having
        // no version.
        if (Has(start, "<?xml") && (Has(start + 5, "?>") || (start + 5 < t_.size() && IsBlank(t_[start + 5])))) {
            start = Declaration(start);
            if (fault_) return fault_;
        }
        // Runs from byte 0 over the whole text before any markup is read, so a character fault is
        // reported ahead of a markup fault that stands earlier. CharAt relies on this pass: it
        // reads following bytes without a bounds test.
        for (std::size_t i = 0; i < t_.size();) {
            const auto c = static_cast<unsigned char>(t_[i]);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", c);
                return At("a control character (" + std::string(code) + ")", i);
            }
            if (c < 0x80 || latin1_) {
                ++i;
                continue;
            }
            const std::size_t n = Utf8Length(i);
            if (n == 0) return At("malformed UTF-8", i);
            // U+FFFE and U+FFFF are well-formed UTF-8, so Utf8Length lets them through and they
            // need a test of their own.
            if (Has(i, "\xEF\xBF\xBE") || Has(i, "\xEF\xBF\xBF")) return At("a character XML does not allow", i);
            i += n;
        }
        std::size_t i = start;
        // Each step moves i forward or records a fault, so the loop ends. The "]]>" case leaves i
        // where it is and relies on fault_ alone to stop.
        while (i < t_.size() && !fault_) {
            const char c = t_[i];
            if (c == '<') {
                i = Markup(i);
            } else if (c == '&') {
                i = Reference(i);
            } else if (c == ']' && Has(i, "]]>")) {
                Fail("\"]]>\" in text", i);
            } else {
                ++i;
            }
        }
        return fault_;
    }

private:
    // The bound on `at` matters because substr throws when it starts past the end. Near the end
    // substr is merely shorter, so the comparison is false and callers need no length test.
    bool Has(std::size_t at, std::string_view s) const { return at <= t_.size() && t_.substr(at, s.size()) == s; }

    // The length of the well-formed UTF-8 sequence at `at` (a byte of 0x80 or
    // above), or 0: no overlong forms, no surrogates, nothing past U+10FFFF.
    std::size_t Utf8Length(std::size_t at) const {
        // Past the end this yields 0, which is no valid continuation byte, so a sequence cut off
        // by the end of the text fails like any other malformed one.
        const auto b = [&](std::size_t k) { return at + k < t_.size() ? static_cast<unsigned char>(t_[at + k]) : 0u; };
        const unsigned lead = b(0);
        std::size_t n = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
        // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF. The
        // narrowed second byte catches the rest: E0 9F BF would be U+07FF in three bytes, ED A0 80
        // the surrogate U+D800, F4 90 80 80 U+110000.
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            if (lead == 0xE0) lo = 0xA0;
            if (lead == 0xED) hi = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            if (lead == 0xF0) lo = 0x90;
            if (lead == 0xF4) hi = 0x8F;
        } else {
            return 0;
        }
        if (b(1) < lo || b(1) > hi) return 0;
        for (std::size_t k = 2; k < n; ++k) {
            if (b(k) < 0x80 || b(k) > 0xBF) return 0;
        }
        return n;
    }

    // The character at `at` (UTF-8, or a byte where the text is Latin-1) and
    // its length; the text's characters were checked already.
    char32_t CharAt(std::size_t at, std::size_t& length) const {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t_[at + k]); };
        const unsigned lead = b(0);
        if (lead < 0x80 || latin1_) {
            length = 1;
            return lead;
        }
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
        // 4. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is U+00E9.
        length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (b(k) & 0x3F);
        return cp;
    }
    // XML 1.0's name characters (fifth edition).
    static bool NameStart(char32_t c) {
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
               (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
               (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
               (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
               (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
    }
    static bool NameRest(char32_t c) {
        return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
               (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
    }
    // The name in [from, to) is an XML name; else a fault at its first byte.
    bool NameOrFail(std::size_t from, std::size_t to) {
        // Steps by whole characters, with a stricter rule for the first one: "a3" passes, while
        // "3a" and "-a" fail because digits and "-" may only follow.
        for (std::size_t i = from; i < to;) {
            std::size_t n = 1;
            const char32_t c = CharAt(i, n);
            if (!(i == from ? NameStart(c) : NameRest(c))) {
                Fail("a malformed name", from);
                return false;
            }
            i += n;
        }
        return true;
    }

    // After the XML declaration at `at`: version 1.0, an encoding (if any)
    // the reader decodes - UTF-8, or ISO-8859-1 (also named latin1), which
    // older saves may name and which is read as such - spelt right in any
    // case, a standalone flag (if any) of yes or no, in that order.
    std::size_t Declaration(std::size_t at) {
        const std::size_t end = t_.find("?>", at);
        if (end == std::string_view::npos) return Fail("an unterminated processing instruction", at);
        std::size_t i = at + 5;
        std::string value;
        // Reports whether at least one blank was there. Callers test the result where a separator
        // is required and ignore it where blanks are optional.
        const auto blanks = [&] {
            const std::size_t from = i;
            while (i < end && IsBlank(t_[i])) ++i;
            return i > from;
        };
        // name = "value" (or 'value'); false when the text is not that.
        const auto pseudo = [&](std::string_view name) {
            // Once the name has matched, each failure puts i back to where the attempt began, and
            // `value` changes only on success. The closing quote must come before `end`, so a
            // value cannot run on past the declaration.
            const std::size_t from = i;
            if (!Has(i, name)) return false;
            i += name.size();
            blanks();
            if (i >= end || t_[i] != '=') return (i = from), false;
            ++i;
            blanks();
            if (i >= end || (t_[i] != '"' && t_[i] != '\'')) return (i = from), false;
            const std::size_t close = t_.find(t_[i], i + 1);
            if (close == std::string_view::npos || close >= end) return (i = from), false;
            value = std::string(t_.substr(i + 1, close - i - 1));
            i = close + 1;
            return true;
        };
        if (!blanks() || !pseudo("version")) return Fail("an XML declaration without a version", at);
        if (value != "1.0") return Fail("XML version \"" + value + "\" (saves are XML 1.0)", at);
        std::size_t before = i;
        // blanks() moves i even when no encoding follows, and pseudo only returns to the spot
        // after those blanks. Going back to `before` lets the next part find its own separator: in
        // version="1.0" standalone="yes" the same blank is tried for encoding, then used for
        // standalone.
        if (blanks() && pseudo("encoding")) {
            std::string lower;
            for (char c : value) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            latin1_ = lower == "iso-8859-1" || lower == "latin1";
            if (lower != "utf-8" && !latin1_) {
                return Fail("encoding \"" + value + "\" (saves are UTF-8, or ISO-8859-1)", at);
            }
            before = i;
        } else {
            i = before;
        }
        if (blanks() && pseudo("standalone")) {
            if (value != "yes" && value != "no") return Fail("standalone \"" + value + "\" (yes or no)", at);
        } else {
            i = before;
        }
        blanks();
        // Anything left over ends here, including parts in the wrong order: an encoding after
        // standalone is never tried again, so i stops at its first letter.
        if (i != end) return Fail("a malformed XML declaration", i);
        return end + 2;
    }
    static std::string At(const std::string& what, std::size_t at) { return what + " at byte " + std::to_string(at); }
    // The first fault wins; later calls leave it alone. Returning the text's end lets a scanner
    // write "return Fail(...)" and hand its caller an offset that finishes the scan.
    std::size_t Fail(const std::string& what, std::size_t at) {
        if (!fault_) fault_ = At(what, at);
        return t_.size();
    }

    // After the markup that starts at `at`.
    std::size_t Markup(std::size_t at) {
        if (Has(at, "<!--")) {
            // The search starts behind the opening, so the dashes of "<!-->" do not close it. The
            // first "--" must belong to "-->", which also refuses "<!-- a --->": its first two
            // dashes are followed by a third.
            const std::size_t dashes = t_.find("--", at + 4);
            if (dashes == std::string_view::npos) return Fail("an unterminated comment", at);
            if (!Has(dashes, "-->")) return Fail("\"--\" inside a comment", dashes);
            return dashes + 3;
        }
        if (Has(at, "<![CDATA[")) {
            const std::size_t end = t_.find("]]>", at + 9);
            if (end == std::string_view::npos) return Fail("an unterminated CDATA section", at);
            return end + 3;
        }
        if (Has(at, "<?")) {
            // The target "xml", in any case, is the declaration's own, and
            // that stands only at the very start.
            std::size_t name = at + 2;
            while (name < t_.size() && IsNameChar(t_[name])) ++name;
            // Setting bit 0x20 lowers an ASCII letter, so "XML" and "Xml" match too. The length
            // test comes first, which spares longer targets and keeps the three reads inside the
            // text.
            if (name - at - 2 == 3 && (t_[at + 2] | 0x20) == 'x' && (t_[at + 3] | 0x20) == 'm' &&
                (t_[at + 4] | 0x20) == 'l') {
                return Fail("an XML declaration not at the start", at);
            }
            if (!NameOrFail(at + 2, name)) return t_.size();
            const std::size_t end = t_.find("?>", at + 2);
            if (end == std::string_view::npos) return Fail("an unterminated processing instruction", at);
            return end + 2;
        }
        if (Has(at, "<!DOCTYPE")) return Doctype(at);
        // Must follow the comment, CDATA and DOCTYPE tests, since those begin with "<!" too.
        if (Has(at, "<!")) return Fail("a declaration that is not XML", at);
        // Checks only the form of the end tag. No stack of open elements is kept, so a name that
        // does not match its start tag passes here.
        if (Has(at, "</")) {
            std::size_t i = at + 2;
            while (i < t_.size() && IsNameChar(t_[i])) ++i;
            if (i == at + 2) return Fail("an end tag without a name", at);
            if (!NameOrFail(at + 2, i)) return t_.size();
            while (i < t_.size() && IsBlank(t_[i])) ++i;
            if (i >= t_.size() || t_[i] != '>') return Fail("an unterminated end tag", at);
            return i + 1;
        }
        return StartTag(at);
    }

    // Reached when no other kind of "<" fits. Each turn of the loop either finds the tag's end or
    // reads one complete attribute.
    std::size_t StartTag(std::size_t at) {
        std::size_t i = at + 1;
        while (i < t_.size() && IsNameChar(t_[i])) ++i;
        // "a < b" is caught here. "a <3" is not, because a digit counts as a name byte; NameOrFail
        // refuses it next.
        if (i == at + 1) return Fail("a bare < in text", at);
        if (!NameOrFail(at + 1, i)) return t_.size();
        for (;;) {
            const std::size_t before = i;
            while (i < t_.size() && IsBlank(t_[i])) ++i;
            if (i >= t_.size()) return Fail("an unterminated start tag", at);
            if (t_[i] == '>') return i + 1;
            if (Has(i, "/>")) return i + 2;
            // In a="1"b="2" nothing lies between the closing quote and b, so i has not moved and
            // the tag is refused.
            if (i == before) return Fail("a malformed start tag", i);  // attributes are separated by blanks
            const std::size_t name = i;
            while (i < t_.size() && IsNameChar(t_[i])) ++i;
            if (i == name) return Fail("a malformed start tag", i);
            if (!NameOrFail(name, i)) return t_.size();
            while (i < t_.size() && IsBlank(t_[i])) ++i;
            if (i >= t_.size() || t_[i] != '=') return Fail("an attribute without a value", name);
            ++i;
            while (i < t_.size() && IsBlank(t_[i])) ++i;
            if (i >= t_.size() || (t_[i] != '"' && t_[i] != '\'')) return Fail("an attribute value without quotes", i);
            const char quote = t_[i++];
            // Only the opening quote's own kind ends the value, so "it's" is fine inside double
            // quotes. A bad reference sets fault_ and moves i to the end, hence the test of fault_
            // after the loop.
            while (i < t_.size() && t_[i] != quote && !fault_) {
                if (t_[i] == '<') return Fail("a < in an attribute value", i);
                i = t_[i] == '&' ? Reference(i) : i + 1;
            }
            if (fault_) return t_.size();
            if (i >= t_.size()) return Fail("an unterminated attribute value", name);
            ++i;
        }
    }

    // <!DOCTYPE ...>, with quoted strings and an internal subset in brackets
    // (whose comments and instructions may hold any character).
    std::size_t Doctype(std::size_t at) {
        std::size_t i = at + 9;
        int depth = 0;
        while (i < t_.size()) {
            const char c = t_[i];
            // A quoted string is jumped as a whole, so a bracket or ">" inside it does not count.
            // With no closing quote the loop breaks to the fault at the bottom.
            if (c == '"' || c == '\'') {
                const std::size_t end = t_.find(c, i + 1);
                if (end == std::string_view::npos) break;
                i = end + 1;
            } else if (depth > 0 && (Has(i, "<!--") || Has(i, "<?"))) {
                i = Markup(i);
                if (fault_) return t_.size();
            } else if (c == '[') {
                ++depth, ++i;
            } else if (c == ']') {
                --depth, ++i;
            } else if (c == '>' && depth <= 0) {
                // A ">" inside the brackets only ends an inner declaration. In <!DOCTYPE a
                // [<!ELEMENT a ANY>]> the first is passed at depth 1 and the last ends the
                // construct at depth 0.
                return i + 1;
            } else {
                ++i;
            }
        }
        return Fail("an unterminated document type declaration", at);
    }

    // After the reference that starts at `at` (an '&').
    std::size_t Reference(std::size_t at) {
        std::size_t i = at + 1;
        if (i < t_.size() && t_[i] == '#') {
            // Only a lower-case x marks hexadecimal. "&#X41;" is read as decimal, finds no digit
            // and is malformed.
            const bool hex = i + 1 < t_.size() && t_[i + 1] == 'x';
            i += hex ? 2 : 1;
            const std::size_t digits = i;
            std::uint32_t code = 0;
            for (; i < t_.size() && (hex ? IsHex(t_[i]) : IsDigit(t_[i])); ++i) {
                const char d = t_[i];
                const std::uint32_t v = IsDigit(d) ? static_cast<std::uint32_t>(d - '0')
                                                   : static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
                // Once past 0x10FFFF the value stays put while the remaining digits are still
                // consumed, so a long number cannot wrap round to a valid code. The largest
                // result, 0x10FFFF * 16 + 15, fits in 32 bits. For "&#x41;" code goes 4, then 4 *
                // 16 + 1 = 65.
                if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + v;
            }
            if (i == digits || i >= t_.size() || t_[i] != ';') return Fail("a malformed character reference", at);
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF ||
                code > 0x10FFFF) {
                return Fail("a character reference to no character", at);
            }
            return i + 1;
        }
        while (i < t_.size() && IsNameChar(t_[i])) ++i;
        // Covers "&;", "& " and a name with no semicolon, such as "&amp" at the end of the text.
        if (i == at + 1 || i >= t_.size() || t_[i] != ';') return Fail("a bare &", at);
        const std::string_view name = t_.substr(at + 1, i - at - 1);
        // XML's five predefined entities. Doctype skips entity declarations without recording
        // them, so a name declared there is refused as well.
        if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot") {
            return Fail("an unknown entity \"&" + std::string(name) + ";\"", at);
        }
        return i + 1;
    }

    // A view, not a copy: the caller's text has to outlive the checker.
    std::string_view t_;
    std::optional<std::string> fault_;
    bool latin1_ = false;  // declared ISO-8859-1: every byte is a character
};

}  // namespace

// The checker lives only for this call, and the result owns its string, so nothing refers to
// `text` afterwards.
std::optional<std::string> FindXmlFault(std::string_view text) { return Checker(text).Run(); }

}  // namespace data
