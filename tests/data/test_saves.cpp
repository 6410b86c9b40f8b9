// Save files: creation from the templates, the strict read, XmlUpdate, and
// that no failure (bad file, failed write) loses or tears the previous save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/data_center.h"
#include "data/file_operate.h"
#include "data/xml_check.h"
#include "data_fixture.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/world.h"
#include "host/io/storage.h"

namespace {

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" in "aaa" gives 2.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// Zero or negative times give an empty string. The nesting tests use it to build matching runs of
// start and end tags.
std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

using data::FileOperate;
using data_test::DataFixture;
using host::LogLevel;

class SavesTest : public DataFixture {
protected:
    // Players are read before goods, and the tests compare log lines in that order. If the player
    // read raises, the goods read does not run.
    void Refresh() {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        FileOperate::GetGoodsInfo(GoodsFile(), "GoodsInfo");
    }
    // Writes only to the file. A test must read the save again before Player() can show the new
    // value.
    void Update(const std::string& id, const std::string& key, const std::string& value) {
        FileOperate::XmlUpdate(PlayerFile(), "PlayerInfo", id, key, value);
    }
    // Returns a reference into the shared static dictionary, so a test that needs the old values
    // after another read has to copy the record first.
    const data::PlayerInfo& Player(const std::string& id = "1") { return data::PlayerInfoDic::playerInfoDic.At(id); }
};

TEST_F(SavesTest, FirstRunCreatesBothFilesFromTheTemplatesAndSecondRunReads) {
    // The template's byte-order mark is not written.
    WriteAsset("PlayerInfo", std::string("\xEF\xBB\xBF") + data_test::kPlayerTemplate, ".xml");
    WriteAsset("GoodsInfo", data_test::kGoodsTemplate, ".xml");
    {
        host::ScopedLogCapture cap;
        Refresh();
        EXPECT_EQ(cap.sink.Texts(LogLevel::Info),
                  (std::vector<std::string>{"玩家信息路径:" + PlayerFile(), "创建玩家信息XML 完毕...",
                                            "创建物品信息XML 完毕..."}));
    }
    // The created save is the template text plus one final newline. Comparing whole files also
    // shows that the byte-order mark put in front of the player template was dropped.
    EXPECT_EQ(FileText(PlayerFile()), std::string(data_test::kPlayerTemplate) + "\n");
    EXPECT_EQ(FileText(GoodsFile()), std::string(data_test::kGoodsTemplate) + "\n");
    EXPECT_EQ(Player().PlayerGold, "100");
    EXPECT_EQ(Player().PlayerMachineID, "1");
    const auto& goods = data::GoodsInfoDic::goodsInfoDic;
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_EQ(goods.At("2").GoodsName, "Sledge");
    EXPECT_EQ(goods.At("2").GoodsClock, "TRUE");

    // Emptying the dictionaries makes sure that the values checked below come from the second read
    // and are not left over from the first.
    data::ClearAllHolders();
    host::ScopedLogCapture cap;
    Refresh();
    // The path line is logged on both runs. The absence of the two creation lines is what shows
    // that the existing files were read and not made again.
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info), (std::vector<std::string>{"玩家信息路径:" + PlayerFile()}));
    EXPECT_EQ(Player().PlayerLevel, "1");
    EXPECT_EQ(data::GoodsInfoDic::goodsInfoDic.size(), 2u);
}

TEST_F(SavesTest, MissingTemplateCreatesNothingAndLogsOnlyThePath) {
    // This marker entry shows whether the dictionary is touched: a refresh that finds neither save
    // nor template must leave the loaded records alone.
    data::PlayerInfoDic::playerInfoDic.TryAdd("kept", {});
    host::ScopedLogCapture cap;
    Refresh();
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info), (std::vector<std::string>{"玩家信息路径:" + PlayerFile()}));
    EXPECT_TRUE(cap.sink.Texts(LogLevel::Error).empty());
    EXPECT_FALSE(host::ReadFile(PlayerFile()).has_value());
    EXPECT_TRUE(data::PlayerInfoDic::playerInfoDic.Contains("kept"));
}

// One template that must be refused. The cases are built by position, so the order of the data
// members must match the order of the values in the list below.
struct BrokenTemplate {
    // Becomes part of the gtest test name, so it has to be unique within the list and made of
    // letters and digits.
    const char* name;
    // Without a printer gtest would show the raw bytes of the struct, which hold pointers that can
    // differ from run to run.
    friend void PrintTo(const BrokenTemplate& c, std::ostream* os) { *os << c.name; }
    const char* asset;  // "PlayerInfo" or "GoodsInfo"
    std::string text;
    const char* message;  // part of the error
};

class BrokenTemplateTest : public SavesTest, public ::testing::WithParamInterface<BrokenTemplate> {
protected:
    // Reads only the save whose template is broken, so an error can come from no other file. A
    // value of asset other than "PlayerInfo" selects the goods save.
    void Get() {
        if (std::string(GetParam().asset) == "PlayerInfo") {
            FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        } else {
            FileOperate::GetGoodsInfo(GoodsFile(), "GoodsInfo");
        }
    }
    // Must choose by the same test as Get(), or the checks would look at a file that the call did
    // not touch.
    std::string File() { return std::string(GetParam().asset) == "PlayerInfo" ? PlayerFile() : GoodsFile(); }
};

// A template that does not read as a save makes no file: one made from it
// would stay broken after the asset is fixed. The error names the template,
// the file not created and the fault.
TEST_P(BrokenTemplateTest, CreatesNoFileAndRaisesUntilTheAssetIsFixed) {
    const BrokenTemplate& c = GetParam();
    WriteAsset(c.asset, c.text, ".xml");
    host::ScopedLogCapture cap;
    try {
        Get();
        // Reached only if Get() raised nothing. FAIL() records the failure and returns from the
        // test body, so the later checks are skipped.
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("The save template \"" + std::string(c.asset) + "\" is not a valid save, so \"" + File() +
                           "\" was not created"),
                  std::string::npos)
            << msg;
        EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
    EXPECT_FALSE(host::ReadFile(File()).has_value());
    // The cases cover both kinds of save, so both creation messages are checked whichever template
    // is broken.
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建玩家信息XML 完毕..."));
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建物品信息XML 完毕..."));

    // The second Get() runs in the same process after the first one raised, so it also shows that
    // the failure is not remembered: replacing the asset is enough to recover.
    WriteTemplates();  // the asset is fixed
    Get();
    const char* good = std::string(c.asset) == "PlayerInfo" ? data_test::kPlayerTemplate : data_test::kGoodsTemplate;
    EXPECT_EQ(FileText(File()), std::string(good) + "\n");
}

// The Truncated case relies on the player template being longer than 80 characters. With a shorter
// one substr would return the whole text, and the case would no longer be broken. The message
// texts are matched as parts of the error, so they can leave out the file name and position.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTemplateTest,
    ::testing::Values(BrokenTemplate{"Truncated", "PlayerInfo", std::string(data_test::kPlayerTemplate).substr(0, 80),
                                     "not well-formed XML"},
                      BrokenTemplate{"WrongDocumentElement", "PlayerInfo", "<GoodsInfo><G ID=\"1\"/></GoodsInfo>",
                                     "the document element is \"GoodsInfo\", expected \"PlayerInfo\""},
                      BrokenTemplate{"CommentAmongRecords", "PlayerInfo",
                                     "<PlayerInfo><!-- r --><P ID=\"1\"/></PlayerInfo>",
                                     "a comment where records belong"},
                      BrokenTemplate{"TwoRecordsWithOneId", "GoodsInfo",
                                     "<GoodsInfo><G ID=\"1\"/><G ID=\"1\"/></GoodsInfo>",
                                     "two records with the ID \"1\""},
                      BrokenTemplate{"Empty", "GoodsInfo", "", "not well-formed XML"}),
    [](const ::testing::TestParamInfo<BrokenTemplate>& info) { return std::string(info.param.name); });

TEST_F(SavesTest, ReadIgnoresWhatTheFormatAllows) {
    // Covers what the reader accepts: a declaration, comments and a document type outside the
    // document element, records with any element name, an unknown field, a repeated field, a
    // comment inside a field's text, and records without an ID or without fields.
    WriteFile(PlayerFile(),
              "<?xml version=\"1.0\"?>\n<!-- saved by the game -->\n<!DOCTYPE PlayerInfo>\n"
              "<PlayerInfo>\n"
              "  <Rec ID=\"1\"> <Junk>x</Junk> <PlayerGold>5</PlayerGold> <PlayerLevel>3</PlayerLevel>"
              "<PlayerGold>7</PlayerGold> <PlayerMachineID>  </PlayerMachineID>"
              "<PlayerObjectGroupID>1<!-- note -->2</PlayerObjectGroupID></Rec>\n"
              "  <Other><PlayerGold>9</PlayerGold></Other>\n"
              "  <X ID=\"2\"/>\n"
              "</PlayerInfo>\n<!-- end -->\n");
    FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
    const auto& d = data::PlayerInfoDic::playerInfoDic;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(Player().PlayerGold, "7");  // the last of two wins
    EXPECT_EQ(Player().PlayerLevel, "3");
    // A value made only of spaces is kept as it stands, neither trimmed nor treated as absent.
    EXPECT_EQ(Player().PlayerMachineID, "  ");
    // The comment splits the text into "1" and "2". The reader skips it and joins the pieces,
    // whereas a comment directly among fields or records is refused.
    EXPECT_EQ(Player().PlayerObjectGroupID, "12");
    EXPECT_EQ(Player().PlayerUpgradeNum, "");  // absent: empty
    EXPECT_EQ(d.At("").PlayerGold, "9");       // no ID: the empty key
    // The dictionary keeps the order of the file. A sorted container would put the empty key in
    // front of "1".
    EXPECT_EQ((std::vector<std::string>{d.begin()->first, std::next(d.begin())->first}),
              (std::vector<std::string>{"1", ""}));
}

// One malformed save and the part of the error it must cause. The reader is stricter than
// XmlUpdate, so updateRaises marks the faults that both refuse.
struct BadSave {
    const char* name;
    std::string text;
    const char* message;
    bool updateRaises;  // XmlUpdate refuses it too (not well-formed, wrong root)
    friend void PrintTo(const BadSave& c, std::ostream* os) { *os << c.name; }
};

class BadSaveTest : public SavesTest, public ::testing::WithParamInterface<BadSave> {};

// A save that breaks the format raises naming the file, and is never replaced.
TEST_P(BadSaveTest, ReadRaisesAndKeepsTheFile) {
    const BadSave& c = GetParam();
    // The templates are present on purpose: if the reader treated a bad save as missing, it could
    // create a new one over it, and the comparison of the file text would show that.
    WriteTemplates();
    WriteFile(PlayerFile(), c.text);
    try {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find(PlayerFile()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileText(PlayerFile()), c.text);
    // When the flag is false the test makes no claim about XmlUpdate. Those texts are well-formed
    // XML with the right document element and break only the stricter rules for records and
    // fields.
    if (c.updateRaises) {
        EXPECT_THROW(Update("1", "PlayerGold", "1"), host::GameError);
        EXPECT_EQ(FileText(PlayerFile()), c.text);
    }
}

// DeepNesting has to stay below the 2 MiB size limit, or it would be refused before its depth is
// looked at. Each level takes 7 bytes, 3 for the start tag and 4 for the end tag, so 200000 levels
// make about 1.4 million bytes, while the limit is 2097152.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSaveTest,
    ::testing::Values(
        BadSave{"Empty", "", "not well-formed", true},
        BadSave{"Truncated", "<PlayerInfo><P ID=\"1\"><PlayerGold>1</Pla", "not well-formed", true},
        BadSave{"WrongRoot", "<GoodsInfo><P ID=\"1\"/></GoodsInfo>", "expected \"PlayerInfo\"", true},
        BadSave{"TwoRoots", "<PlayerInfo/><PlayerInfo/>", "more than one document element", true},
        BadSave{"TextOutside", "<PlayerInfo/>junk", "text outside", true},
        BadSave{"CommentAmongRecords", "<PlayerInfo><!-- c --><P ID=\"1\"/></PlayerInfo>",
                "a comment where records belong", false},
        BadSave{"CommentAmongFields", "<PlayerInfo><P ID=\"1\"><!-- c --></P></PlayerInfo>",
                "a comment where fields belong", false},
        BadSave{"ProcessingInstruction", "<PlayerInfo><?x y?></PlayerInfo>", "a processing instruction", false},
        BadSave{"Cdata", "<PlayerInfo><P ID=\"1\"><![CDATA[1]]></P></PlayerInfo>", "a CDATA section", false},
        BadSave{"TextAmongRecords", "<PlayerInfo> 1 <P ID=\"1\"/></PlayerInfo>", "text where records belong", false},
        BadSave{"DuplicateId", "<PlayerInfo><P ID=\"1\"/><Q ID=\"1\"/></PlayerInfo>", "two records with the ID \"1\"",
                false},
        // Not well-formed, although the XML library alone would let it pass.
        BadSave{"CdataOutside", "<![CDATA[]]><PlayerInfo/>", "a CDATA section outside", true},
        BadSave{"LateDeclaration", "<PlayerInfo/><?xml version=\"1.0\"?>", "declaration not at the start", true},
        BadSave{"DoctypeAfterRoot", "<PlayerInfo/><!DOCTYPE PlayerInfo>", "document type declaration", true},
        BadSave{"TwoIdAttributes", "<PlayerInfo><P ID=\"1\" ID=\"2\"><PlayerGold>1</PlayerGold></P></PlayerInfo>",
                "two attributes \"ID\"", true},
        // Not well-formed, although the XML library alone let it pass.
        BadSave{"BareAmpersand", "<PlayerInfo><P ID=\"1\"><PlayerGold>1 & 2</PlayerGold></P></PlayerInfo>",
                "not well-formed XML: a bare & at byte 36", true},
        BadSave{"UnknownEntity", "<PlayerInfo><P ID=\"1\"><PlayerGold>&nbsp;</PlayerGold></P></PlayerInfo>",
                "not well-formed XML: an unknown entity \"&nbsp;\"", true},
        BadSave{"ControlCharacter", "<PlayerInfo><P ID=\"1\"><PlayerGold>1\x02</PlayerGold></P></PlayerInfo>",
                "not well-formed XML: a control character (0x02)", true},
        BadSave{"LessThanInAttribute", "<PlayerInfo><P ID=\"<1\"><PlayerGold>1</PlayerGold></P></PlayerInfo>",
                "not well-formed XML: a < in an attribute value", true},
        BadSave{"CdataEndInText", "<PlayerInfo><P ID=\"1\"><PlayerGold>1]]>2</PlayerGold></P></PlayerInfo>",
                "not well-formed XML: \"]]>\" in text", true},
        BadSave{"DoubleDashInComment", "<!-- saved -- by hand --><PlayerInfo><P ID=\"1\"/></PlayerInfo>",
                "not well-formed XML: \"--\" inside a comment", true},
        // Deep nesting inside a field once overflowed the stack of the reader.
        BadSave{"DeepNesting",
                "<PlayerInfo><P ID=\"1\"><PlayerGold>" + Repeat("<a>", 200000) + "1" + Repeat("</a>", 200000) +
                    "</PlayerGold></P></PlayerInfo>",
                "nested deeper than 64 levels", true}),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

TEST_F(SavesTest, UpdateChangesOnlyTheNamedElementsOfTheFirstMatchingRecord) {
    WriteFile(PlayerFile(),
              "<PlayerInfo>"
              "<P ID=\"1\"><PlayerLevel>2</PlayerLevel><PlayerGold>10</PlayerGold><PlayerGold>11</PlayerGold>"
              "<PlayerUpgradeNum>4</PlayerUpgradeNum></P>"
              "<P ID=\"1\"><PlayerGold>20</PlayerGold></P>"
              "<P ID=\"2\"><PlayerGold>30</PlayerGold></P>"
              "</PlayerInfo>");
    host::ScopedLogCapture cap;
    // The value holds markup characters, so the update has to escape them. Written as they are,
    // they would leave a file that no longer parses.
    Update("1", "PlayerGold", "<&>99");
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info), (std::vector<std::string>{"XML 已更新"}));
    // The file holds two records with ID 1 (the strict reader refuses it), so
    // look at its text.
    const std::string text = FileText(PlayerFile());
    // Both PlayerGold elements of the first record get the new value, hence two matches. The
    // second record with ID 1 keeps its 20, which shows that the update stops at the first
    // matching record.
    EXPECT_EQ(Count(text, "<PlayerGold>&lt;&amp;&gt;99</PlayerGold>"), 2) << text;
    EXPECT_NE(text.find("<PlayerGold>20</PlayerGold>"), std::string::npos) << text;
    EXPECT_NE(text.find("<PlayerGold>30</PlayerGold>"), std::string::npos) << text;
    EXPECT_NE(text.find("<PlayerLevel>2</PlayerLevel>"), std::string::npos) << text;
}

TEST_F(SavesTest, UpdateThenReadYieldsTheNewValueAndEverythingElseUnchanged) {
    WriteTemplates();
    Refresh();
    // A copy, not a reference: the refresh below reloads the dictionary, and a reference could end
    // up being compared with itself.
    const data::PlayerInfo before = Player();
    Update("1", "PlayerGold", "12345");
    Refresh();
    EXPECT_EQ(Player().PlayerGold, "12345");
    EXPECT_EQ(Player().PlayerLevel, before.PlayerLevel);
    EXPECT_EQ(Player().PlayerMachineID, before.PlayerMachineID);
    EXPECT_EQ(Player().PlayerObjectGroupID, before.PlayerObjectGroupID);
    EXPECT_EQ(Player().PlayerUpgradeNum, before.PlayerUpgradeNum);
    // An empty value empties the element.
    Update("1", "PlayerGold", "");
    Refresh();
    EXPECT_EQ(Player().PlayerGold, "");
}

TEST_F(SavesTest, UpdateWithoutAMatchStillSavesAndLogs) {
    WriteTemplates();
    Refresh();
    host::ScopedLogCapture cap;
    // The first call names an ID that is not in the save, the second an element that the record
    // lacks. Neither raises, so the success line tells that the file was saved, not that a value
    // changed.
    Update("9", "PlayerGold", "1");
    Update("1", "NoSuchElement", "1");
    EXPECT_EQ(cap.sink.Texts(LogLevel::Info), (std::vector<std::string>{"XML 已更新", "XML 已更新"}));
    Refresh();
    EXPECT_EQ(Player().PlayerGold, "100");
}

// Everything the game writes reads back through the strict reader: every
// ASCII character (control characters are written as character references),
// markup characters and non-ASCII text, in a save made from a template.
TEST_F(SavesTest, EveryValueTheGameWritesReadsBackThroughTheStrictReader) {
    WriteTemplates();
    Refresh();
    std::string value;
    // Starts at 1 because XML cannot represent the NUL character, not even as a reference. The
    // counter is an int because a signed char could not reach 128 to end the loop.
    for (int c = 1; c < 128; ++c) value.push_back(static_cast<char>(c));
    // Adds sequences that are easy to damage: markup lookalikes, a literal "&amp;" that must come
    // back as five characters, and UTF-8 characters of two, three and four bytes. The carriage
    // returns matter because an XML parser turns a raw CR or CR LF into LF, so they survive only
    // as character references.
    value += " ]]> -- &amp; <!-- \xC3\xA4\xE2\x82\xAC\xF0\x9F\x8D\x8E \r\n\r";
    for (const char* key : {"PlayerMachineID", "PlayerGold"}) Update("1", key, value);
    const std::string text = FileText(PlayerFile());
    EXPECT_EQ(data::FindXmlFault(text).value_or("<none>"), "<none>") << text;
    Refresh();
    EXPECT_EQ(Player().PlayerMachineID, value);
    EXPECT_EQ(Player().PlayerGold, value);
    EXPECT_EQ(Player().PlayerLevel, "1");
}

// The templates the game ships, created as saves and updated, pass the strict
// reader.
TEST_F(SavesTest, TheShippedTemplatesPassTheStrictReader) {
    // $JUICEBELT_ASSETS (CTest sets it), else the assets/ beside this source.
    const char* env = std::getenv("JUICEBELT_ASSETS");
    const auto shipped = env != nullptr && *env != '\0'
                             ? std::filesystem::path(env)
                             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
    for (const char* name : {"PlayerInfo", "GoodsInfo"}) {
        const std::optional<std::string> text = host::ReadFile((shipped / (std::string(name) + ".xml")).string());
        // Must be an ASSERT: the lines below dereference the optional, which is undefined
        // behaviour when it is empty.
        ASSERT_TRUE(text.has_value()) << name;
        EXPECT_EQ(data::FindXmlFault(*text).value_or("<none>"), "<none>") << name;
        // The shipped text is copied into the fixture's assets, so the creation and the update
        // below work on test files and leave the shipped ones unchanged.
        WriteAsset(name, *text, ".xml");
    }
    Refresh();
    EXPECT_TRUE(data::PlayerInfoDic::playerInfoDic.Contains("1"));
    EXPECT_FALSE(data::GoodsInfoDic::goodsInfoDic.empty());
    Update("1", "PlayerGold", "250");
    Refresh();
    EXPECT_EQ(Player().PlayerGold, "250");
}

// A refused save during the data center's refresh is one error line naming
// the file and the fault; the file stays as it was.
TEST_F(SavesTest, ARefusedSaveIsOneErrorLineNamingTheFileAndTheFault) {
    // The other tables and the templates are all in place, so the damaged player save is the only
    // source for the single error expected below.
    WriteAllTables();
    WriteTemplates();
    // The error gives a byte offset counted from zero. "<PlayerInfo>" takes 12 bytes, the record's
    // start tag 10 and "<PlayerGold>" 12, so the digit 1 is at 34, the space at 35 and the bare &
    // at 36. Changing the text before the & changes the number expected below.
    const std::string bad = "<PlayerInfo><P ID=\"1\"><PlayerGold>1 & 2</PlayerGold></P></PlayerInfo>";
    WriteFile(PlayerFile(), bad);
    host::World world;
    host::ScopedLogCapture cap;
    // Adding the component runs the refresh, so the log capture must already be active. The error
    // reaches the log and is not thrown out of this call.
    world.CreateObject("DataCenter")->AddComponent<data::DataCenter>();
    const std::vector<std::string> errors = cap.sink.Texts(LogLevel::Error);
    // Stops the test unless there is exactly one line, which also protects the access to
    // errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Save file \"" + PlayerFile() + "\": not well-formed XML: a bare & at byte 36"),
              std::string::npos)
        << errors[0];
    // After the failed refresh the data center is not available as the instance, so other code
    // cannot pick up one that is half loaded.
    EXPECT_EQ(data::DataCenter::InstanceOrNull(), nullptr);
    EXPECT_EQ(FileText(PlayerFile()), bad);
}

TEST_F(SavesTest, NestingUpToTheLimitReads) {
    // 64 levels: document, record, field and 60 more inside the field with its text.
    WriteFile(PlayerFile(), "<PlayerInfo><P ID=\"1\"><PlayerGold>" + Repeat("<a>", 60) + "7" + Repeat("</a>", 60) +
                                "</PlayerGold></P></PlayerInfo>");
    FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
    // The 7 sits 60 elements below the field, so a field's value includes the text of the elements
    // nested in it.
    EXPECT_EQ(Player().PlayerGold, "7");
}

// An update writes UTF-8; a declaration naming another encoding used to be
// kept, so each later read decoded the bytes as that encoding and every
// update doubled the damage to non-ASCII values.
TEST_F(SavesTest, UpdateOfASaveDeclaredInAnotherEncodingKeepsItsValues) {
    WriteFile(PlayerFile(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<PlayerInfo><P ID=\"1\">"
              "<PlayerMachineID>h\xE9</PlayerMachineID><PlayerGold>1</PlayerGold></P></PlayerInfo>");
    FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
    // The single byte E9 is é in ISO-8859-1, and the loaded value holds it in UTF-8 as C3 A9. This
    // shows that the declared encoding is used for reading.
    ASSERT_EQ(Player().PlayerMachineID, "h\xC3\xA9");
    // Two rounds, because damage appears when an updated file is read again. If the old
    // declaration were kept, C3 A9 would be decoded as two characters and come back as the four
    // bytes C3 83 C2 A9.
    for (const char* gold : {"2", "3"}) {
        Update("1", "PlayerGold", gold);
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        EXPECT_EQ(Player().PlayerGold, gold);
        EXPECT_EQ(Player().PlayerMachineID, "h\xC3\xA9");
    }
    EXPECT_NE(FileText(PlayerFile()).find("encoding=\"utf-8\""), std::string::npos) << FileText(PlayerFile());
    // A declaration that already names UTF-8 is written back as it was.
    WriteFile(PlayerFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PlayerInfo/>");
    // The document has no records, so nothing matches, but the file is still rewritten. That is
    // enough to check what happens to the declaration.
    Update("1", "PlayerGold", "4");
    // The upper-case spelling matters: a declaration that had been replaced would read "utf-8", as
    // in the check above.
    EXPECT_NE(FileText(PlayerFile()).find("encoding=\"UTF-8\""), std::string::npos) << FileText(PlayerFile());
}

// A save whose presence cannot be checked is not taken for missing: the
// template would have replaced it.
TEST_F(SavesTest, SaveThatCannotBeCheckedIsNeitherCreatedNorUpdated) {
    // With a template available, a reader that mistook the failed check for a missing file would
    // go on to create the save, so the test can tell the two apart.
    WriteTemplates();
    std::filesystem::create_symlink("PlayerInfo.xml", PlayerFile());  // a loop: stat fails with ELOOP
    host::ScopedLogCapture cap;
    try {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find(PlayerFile() + "\": cannot be checked"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Update("1", "PlayerGold", "1"), host::GameError);
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建玩家信息XML 完毕..."));
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "XML 已更新"));
    // The file cannot be read through the loop, so the link itself is examined. Renaming a new
    // save onto this path would have replaced the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(PlayerFile()));
    EXPECT_EQ(std::filesystem::read_symlink(PlayerFile()), "PlayerInfo.xml");
}

TEST_F(SavesTest, SaveAboveTheSizeLimitIsRefusedAndKept) {
    WriteTemplates();
    // Spaces after the document element are allowed, so size is the only fault here. The file
    // exceeds the limit by exactly the length of the template.
    const std::string big = std::string(data_test::kPlayerTemplate) + std::string(host::read_limit::kSave, ' ');
    WriteFile(PlayerFile(), big);
    try {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find(PlayerFile() + "\": cannot be read: larger than the limit of 2 MiB"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(Update("1", "PlayerGold", "1"), host::GameError);
    // The file's own size is passed as the limit, so that the test can read back what the save
    // limit refuses.
    EXPECT_EQ(host::ReadFile(PlayerFile(), big.size()), std::optional<std::string>(big));
}

TEST_F(SavesTest, SaveThatIsAFifoIsRefusedWithoutBlocking) {
    WriteTemplates();
    // Opening a FIFO for reading normally waits until a writer opens it. There is no writer here,
    // so code that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(PlayerFile().c_str(), 0600), 0);
    try {
        FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be read: not a regular file"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Update("1", "PlayerGold", "1"), host::GameError);
}

TEST_F(SavesTest, UpdateOfAMissingFileLogsAnErrorAndWritesNothing) {
    host::ScopedLogCapture cap;
    // Unlike GetPlayerInfo, an update does not create a missing save. It logs one error and
    // returns normally, so a caller learns of it only through the log.
    EXPECT_NO_THROW(Update("1", "PlayerGold", "1"));
    EXPECT_EQ(cap.sink.Texts(LogLevel::Error), (std::vector<std::string>{"路径: " + PlayerFile() + " XML文件不存在"}));
    EXPECT_TRUE(cap.sink.Texts(LogLevel::Info).empty());
    EXPECT_FALSE(host::ReadFile(PlayerFile()).has_value());
}

// One step of saving that is made to fail, with the text the error must contain for it.
struct WriteFault {
    const char* name;
    // Tests are named by `name`; printing it keeps CTest's names stable.
    friend void PrintTo(const WriteFault& c, std::ostream* os) { *os << c.name; }
    host::storage_faults::Step step;
    const char* cause;
};

class SaveWriteFaultTest : public SavesTest, public ::testing::WithParamInterface<WriteFault> {};

// A failed save raises naming the file and the cause, logs no success, and
// leaves the previous save whole.
TEST_P(SaveWriteFaultTest, FailedUpdateKeepsThePreviousSave) {
    const WriteFault& c = GetParam();
    WriteTemplates();
    Refresh();
    const std::string before = FileText(PlayerFile());
    // Armed only after the setup, because Refresh() itself creates both saves and would run into
    // the fault first.
    host::storage_faults::FailAt(c.step, 1);
    host::ScopedLogCapture cap;
    try {
        Update("1", "PlayerGold", "999");
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find(PlayerFile()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
    }
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "XML 已更新"));
    // Compares the whole text, so a save that was emptied or only partly written fails here as
    // well.
    EXPECT_EQ(FileText(PlayerFile()), before);
    int entries = 0;  // besides the data directory's lock file
    for (const auto& e : std::filesystem::directory_iterator(dataDir_)) {
        // Adds 1 for each entry that is not the lock file, since the comparison yields 0 or 1.
        entries += e.path().filename() != host::data_dir::kLockFileName;
    }
    // The two entries are the player and the goods save that Refresh() created. A third would be a
    // temporary file that the failed update did not remove.
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

TEST_P(SaveWriteFaultTest, FailedCreationRaisesAndLogsNoCreation) {
    const WriteFault& c = GetParam();
    WriteTemplates();
    host::storage_faults::FailAt(c.step, 1);
    host::ScopedLogCapture cap;
    // Calls the player read directly, so the injected fault hits the creation of that save and no
    // goods file is involved.
    EXPECT_THROW(FileOperate::GetPlayerInfo(PlayerFile(), "PlayerInfo"), host::GameError);
    EXPECT_FALSE(cap.sink.Contains(LogLevel::Info, "创建玩家信息XML 完毕..."));
    // The final name must not exist at all: a partial file there would be taken for an existing
    // save on the next read and refused.
    EXPECT_FALSE(host::ReadFile(PlayerFile()).has_value());
    // The next refresh creates it.
    Refresh();
    // The second attempt succeeds without the fault being cleared here, so an injected fault is
    // used up once it has fired.
    EXPECT_EQ(Player().PlayerGold, "100");
}

using Step = host::storage_faults::Step;
// The steps are those of a save written to a temporary file, flushed and then renamed over the old
// one. The rename comes last, so a failure at any of the four leaves the previous file under its
// name.
INSTANTIATE_TEST_SUITE_P(Steps, SaveWriteFaultTest,
                         ::testing::Values(WriteFault{"Open", Step::Open, "creating the temporary file failed"},
                                           WriteFault{"Write", Step::Write, "write failed"},
                                           WriteFault{"Fsync", Step::Fsync, "fsync failed"},
                                           WriteFault{"Rename", Step::Rename, "rename failed"}),
                         [](const ::testing::TestParamInfo<WriteFault>& info) { return std::string(info.param.name); });

}  // namespace
