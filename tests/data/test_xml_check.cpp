// The strict well-formedness check of save texts: the faults it finds, with
// their offsets, and the well-formed texts it lets through.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/xml_check.h"

namespace {

// Runs data::FindXmlFault over short texts and compares its result with the exact message
// expected, or with no fault at all. The faulty texts are parameters of XmlFaultTest, one named
// test per fault, while the well-formed ones share a single loop. Many of the accepted texts sit
// right beside a refused one, so the two lists together mark where a rule begins and should be
// changed together.
struct Fault {
    const char* name;
    // A std::string, so that it can hold NUL bytes. Such texts need an explicit length, 9 for the
    // Nul case and 10 for Utf16, or the constructor would stop at the first NUL.
    std::string text;
    std::string fault;  // the whole message, offset included
    friend void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }
};

class XmlFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(XmlFaultTest, IsFoundAtItsOffset) {
    const Fault& c = GetParam();
    // The placeholder turns a missed fault into a readable mismatch instead of a read from an
    // empty optional.
    EXPECT_EQ(data::FindXmlFault(c.text).value_or("<none>"), c.fault);
}

// Offsets count bytes from 0, not characters: in Latin1Byte the two-byte character takes 4 and 5
// and the blank 6, so the lone E9 is at 7. An unterminated construct is reported where it starts,
// so the open comment after <R> is at 3. A wrong version, encoding or standalone value is reported
// at 0, the start of the declaration, but a misplaced part at its own position, such as 37 for the
// encoding after standalone. The UTF-16 message has no offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlFaultTest,
    ::testing::Values(
        Fault{"BareAmpersand", "<R>a & b</R>", "a bare & at byte 5"},
        Fault{"AmpersandWithoutSemicolon", "<R>&amp</R>", "a bare & at byte 3"},
        Fault{"UnknownEntity", "<R>&nbsp;</R>", "an unknown entity \"&nbsp;\" at byte 3"},
        Fault{"UnknownEntityInAttribute", "<R a=\"&x;\"/>", "an unknown entity \"&x;\" at byte 6"},
        Fault{"ReferenceToNul", "<R>&#0;</R>", "a character reference to no character at byte 3"},
        Fault{"ReferenceToSurrogate", "<R>&#xD800;</R>", "a character reference to no character at byte 3"},
        Fault{"ReferenceBeyondUnicode", "<R>&#99999999999;</R>", "a character reference to no character at byte 3"},
        Fault{"ReferenceWithoutDigits", "<R>&#x;</R>", "a malformed character reference at byte 3"},
        Fault{"ControlCharacter", std::string("<R>a\x01</R>"), "a control character (0x01) at byte 4"},
        Fault{"ControlCharacterInAttribute", "<R a=\"\x1f\"/>", "a control character (0x1F) at byte 6"},
        Fault{"Nul", std::string("<R>a\0</R>", 9), "a control character (0x00) at byte 4"},
        Fault{"LessThanInAttribute", "<R a=\"x<y\"/>", "a < in an attribute value at byte 7"},
        Fault{"CdataEndInText", "<R>a]]>b</R>", "\"]]>\" in text at byte 4"},
        Fault{"DoubleDashInComment", "<R><!-- a -- b --></R>", "\"--\" inside a comment at byte 10"},
        Fault{"CommentEndingInDash", "<R><!-- a ---></R>", "\"--\" inside a comment at byte 10"},
        Fault{"UnterminatedComment", "<R><!-- a", "an unterminated comment at byte 3"},
        Fault{"UnterminatedCdata", "<R><![CDATA[a", "an unterminated CDATA section at byte 3"},
        Fault{"UnterminatedInstruction", "<?xml version=\"1.0\"", "an unterminated processing instruction at byte 0"},
        Fault{"UnterminatedAttribute", "<R a=\"1/>", "an unterminated attribute value at byte 3"},
        Fault{"UnquotedAttribute", "<R a=1/>", "an attribute value without quotes at byte 5"},
        Fault{"AttributesWithoutBlank", "<R a=\"1\"b=\"2\"/>", "a malformed start tag at byte 8"},
        Fault{"BareLessThan", "<R>a < b</R>", "a bare < in text at byte 5"},
        Fault{"Latin1Byte", "<R>h\xC3\xA9 \xE9</R>", "malformed UTF-8 at byte 7"},
        Fault{"TruncatedSequence", "<R>\xE2\x82</R>", "malformed UTF-8 at byte 3"},
        Fault{"OverlongSlash", "<R>\xC0\xAF</R>", "malformed UTF-8 at byte 3"},
        Fault{"OverlongThreeBytes", "<R>\xE0\x80\xAF</R>", "malformed UTF-8 at byte 3"},
        Fault{"Surrogate", "<R>\xED\xA0\x80</R>", "malformed UTF-8 at byte 3"},
        Fault{"BeyondUnicode", "<R>\xF4\x90\x80\x80</R>", "malformed UTF-8 at byte 3"},
        Fault{"StrayContinuation", "<R a=\"\x80\"/>", "malformed UTF-8 at byte 6"},
        Fault{"NonCharacter", "<R>\xEF\xBF\xBF</R>", "a character XML does not allow at byte 3"},
        Fault{"VersionNine", "<?xml version=\"9\"?><R/>", "XML version \"9\" (saves are XML 1.0) at byte 0"},
        Fault{"VersionMissing", "<?xml encoding=\"utf-8\"?><R/>", "an XML declaration without a version at byte 0"},
        Fault{"EncodingMisspelt", "<?xml version=\"1.0\" encoding=\"utf8-\"?><R/>",
              "encoding \"utf8-\" (saves are UTF-8, or ISO-8859-1) at byte 0"},
        Fault{"EncodingNamedWrong", "<?xml version='1.0' encoding='ISO-8859-15'?><R/>",
              "encoding \"ISO-8859-15\" (saves are UTF-8, or ISO-8859-1) at byte 0"},
        Fault{"StandaloneMaybe", "<?xml version=\"1.0\" standalone=\"maybe\"?><R/>",
              "standalone \"maybe\" (yes or no) at byte 0"},
        Fault{"EncodingAfterStandalone", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"utf-8\"?><R/>",
              "a malformed XML declaration at byte 37"},
        Fault{"DeclarationJunk", "<?xml version=\"1.0\" x?><R/>", "a malformed XML declaration at byte 20"},
        Fault{"DeclarationNotAtTheStart", "\n<?xml version=\"1.0\"?><R/>",
              "an XML declaration not at the start at byte 1"},
        Fault{"SecondDeclaration", "<?xml version=\"1.0\"?><R/><?XML version=\"1.0\"?>",
              "an XML declaration not at the start at byte 25"},
        Fault{"NameStartingWithADigit", "<1R/>", "a malformed name at byte 1"},
        Fault{"AttributeNameWithATimesSign", "<R a\xC3\x97=\"1\"/>", "a malformed name at byte 3"},
        Fault{"Latin1NameWithATimesSign", "<?xml version=\"1.0\" encoding=\"latin1\"?><R \xD7=\"1\"/>",
              "a malformed name at byte 42"},
        Fault{"EndTagNameStartingWithADot", "<R></.R>", "a malformed name at byte 5"},
        Fault{"Utf16", std::string("\xFF\xFE<\0R\0/\0>\0", 10),
              "not UTF-8 (a UTF-16 or UTF-32 text); saves are written in UTF-8"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

TEST(XmlCheck, WellFormedTextsPass) {
    // Several entries are near misses of the faults above. The reference &#1; passes although the
    // raw byte 01 does not, and "]]" or "]>" alone is not "]]>". F4 8F BF BF is U+10FFFF, the last
    // code point, while F4 90 80 80 lies beyond it. A lone E9 passes because the declaration names
    // iso-8859-1. In the DOCTYPE, the "]>" inside a comment or a quoted value does not end it.
    // Empty text and two top-level elements pass too, so a single root is not demanded.
    const std::string texts[] = {
        "",
        "\xEF\xBB\xBF<R/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<R a='1' b = \"x&amp;y&lt;&gt;&quot;&apos;>\">\t\r\n</R>",
        "<R>&#1;&#x1F;&#13;&#x10FFFF;&#233;</R>",
        "<R>a]]b > c ]> d</R>",
        "<R><!----><!-- a - b --><![CDATA[ & < ]] -- ]]><?pi & < ?></R>",
        "<!DOCTYPE R [ <!ELEMENT R ANY> <!-- ]> ' --> <!ATTLIST R a CDATA \"]>\"> ]>\n<R/>",
        "<R>h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\x8E \xEF\xBF\xBD \xF4\x8F\xBF\xBF</R>",
        "<?xml version='1.0'?><R/>",
        "\xEF\xBB\xBF<?xml version = \"1.0\" encoding = 'UTF-8' standalone = 'no' ?>\n<R/>",
        "<?xml version=\"1.0\" standalone=\"yes\"?><R/><?xml-stylesheet href=\"a\"?>",
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><R>h\xE9 \xFF</R>",  // Latin-1 bytes where declared
        "<R></R ><a:b c.d-e_f=\"\"/>",
        "<\xC3\xA9l\xC3\xA9ment \xE4\xB8\xAD\xC2\xB7=\"1\"/>",
    };
    // The text is printed on failure because the loop gives the entries no names.
    for (const std::string& t : texts) EXPECT_EQ(data::FindXmlFault(t).value_or("<none>"), "<none>") << t;
}

}  // namespace
