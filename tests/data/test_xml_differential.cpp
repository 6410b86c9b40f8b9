// The strict save reader against Debian's libxml2 over mutated saves: where
// libxml2 finds a text not well-formed, the reader refuses it too (the
// reader may refuse more: it wants one document element of the save's name,
// version 1.0, UTF-8 or ISO-8859-1). The one documented deviation - a
// character reference to a control character, which the save writer uses -
// is left out of the mutations. Without libxml2 (an optional test
// dependency) the test is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "data/file_operate.h"
#include "data_fixture.h"
#include "host/io/resources.h"
#include "host/io/storage.h"

#ifdef JB_HAVE_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

#ifdef JB_HAVE_LIBXML2
bool LibxmlWellFormed(const std::string& text) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "save.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) return false;
    xmlFreeDoc(doc);
    return true;
}
#endif

// Snippets a mutation inserts: markup, references, declarations and bytes
// that are not UTF-8.
const char* const kSnippets[] = {
    "<",
    ">",
    "&",
    ";",
    "\"",
    "'",
    "=",
    "/",
    "?",
    "!",
    "-",
    "]",
    " ",
    "\t",
    "\r\n",
    "x",
    "1",
    "&amp;",
    "&lt;",
    "&nbsp;",
    "&#65;",
    "&#x41;",
    "&#xD800;",
    "&#0;",
    "&#;",
    "]]>",
    "<!--",
    "-->",
    "--",
    "<![CDATA[",
    "<?pi x?>",
    "<?xml version=\"1.0\"?>",
    "<?XML?>",
    "<a>",
    "</a>",
    "<a/>",
    "<a b=\"1\" b=\"2\"/>",
    "<a b=1/>",
    "version=\"9\"",
    "encoding=\"utf8\"",
    "encoding=\"UTF-8\"",
    "standalone=\"maybe\"",
    "\xC3",
    "\xC3\xA9",
    "\xED\xA0\x80",
    "\xF4\x90\x80\x80",
    "\xC0\xAF",
    "\xEF\xBF\xBE",
    "\xE2\x82\xAC",
    "\x80",
    "\xFF",
    "\x01",
    "\x7F",
};

std::string Shipped(const char* name) {
    return host::ReadFile(host::Resources::Root() / name, host::read_limit::kTextAsset).value_or("");
}

std::string Mutate(std::string text, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 4) {
            case 0: {  // insert a snippet
                const char* s = kSnippets[rng() % (sizeof kSnippets / sizeof kSnippets[0])];
                text.insert(at, s);
                break;
            }
            case 1:  // change a byte
                if (at < text.size()) text[at] = static_cast<char>(rng() % 256);
                break;
            case 2:  // delete a run
                if (at < text.size()) text.erase(at, 1 + rng() % 8);
                break;
            default: {  // copy a run elsewhere
                if (text.empty()) break;
                const std::size_t from = rng() % text.size();
                const std::string run = text.substr(from, 1 + rng() % 12);
                text.insert(at, run);
                break;
            }
        }
    }
    return text;
}

TEST(XmlDifferential, WhereLibxml2FindsASaveNotWellFormedTheReaderRefusesItToo) {
#ifndef JB_HAVE_LIBXML2
    GTEST_SKIP() << "built without libxml2 (libxml2-dev)";
#else
    xmlInitParser();
    const std::vector<std::pair<std::string, std::string> > saves = {
        {"PlayerInfo", Shipped("PlayerInfo.xml")},
        {"GoodsInfo", Shipped("GoodsInfo.xml")},
        {"PlayerInfo", data_test::kPlayerTemplate},
        {"PlayerInfo",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<!-- kept -->\n<PlayerInfo>"
         "<P ID=\"1\"><PlayerGold>12</PlayerGold><PlayerMachineID>h\xE9 &amp; &lt;x&gt;</PlayerMachineID>"
         "<PlayerLevel><![CDATA[3]]></PlayerLevel></P></PlayerInfo>\n"},
    };
    std::mt19937 rng(20270102);
    int libxmlRefused = 0, alsoRefused = 0, onlyOurs = 0;
    for (const auto& [root, base] : saves) {
        ASSERT_FALSE(base.empty());
        ASSERT_TRUE(LibxmlWellFormed(base)) << root;
        ASSERT_EQ(data::FindSaveTextFault(base, root).value_or("<none>"), "<none>") << root;
        for (int i = 0; i < 6000; ++i) {
            const std::string text = Mutate(base, rng);
            const bool libxml = LibxmlWellFormed(text);
            const std::optional<std::string> ours = data::FindSaveTextFault(text, root);
            if (!libxml) {
                ++libxmlRefused;
                if (ours) {
                    ++alsoRefused;
                } else {
                    ADD_FAILURE() << "libxml2 refuses, the reader accepts:\n" << text;
                    if (HasFailure() && libxmlRefused - alsoRefused > 5) return;
                }
            } else if (ours) {
                ++onlyOurs;
            }
        }
    }
    std::printf("mutants libxml2 refused: %d (the reader too: %d); refused by the reader only: %d\n", libxmlRefused,
                alsoRefused, onlyOurs);
    EXPECT_GT(libxmlRefused, 5000);
#endif
}

}  // namespace
