// The settings store: persistence, unreadable files, failed writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/io/storage.h"
#include "host/testing/test_world.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own data folder. The store, the folder override and the injected faults are
// shared by the whole process, so both ends of a test reset them.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::data_dir::SetOverride(dir);
        // Forgets what an earlier test loaded. The file is read at the first access after this,
        // which is why tests can still put one in place.
        host::prefs::Reload();
    }
    void TearDown() override {
        // Faults go first so none reaches a later test; the override goes before the reload so
        // that the store lets go of this folder.
        host::storage_faults::Reset();
        host::data_dir::SetOverride(std::nullopt);
        host::prefs::Reload();
    }
    fs::path File() const { return dir / "settings.json"; }
    std::string FileText() const { return host::ReadFile(File()).value_or("<none>"); }
    host::testing::TempDir tmp{"jb-prefs"};
    // Initialised from tmp, so it has to stay declared after it.
    fs::path dir = tmp.path();
};

TEST_F(PrefsTest, ValuesPersistAcrossReloadsAndEveryChangeIsWritten) {
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 0);
    EXPECT_EQ(host::prefs::GetInt("ShowId", 7), 7);
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    EXPECT_FALSE(fs::exists(File())) << "reading must not create the file";

    host::prefs::SetInt("ShowId", 1);
    // The smallest 32-bit integer, written as a difference because 2147483648 on its own does not
    // fit an int.
    host::prefs::SetInt("Low", -2147483647 - 1);
    // Looked up with no flush or reload in between, since SetInt itself writes the file.
    EXPECT_NE(FileText().find("\"ShowId\": 1"), std::string::npos) << FileText();

    // Drops the values in memory, so the answers below come from the file.
    host::prefs::Reload();
    EXPECT_TRUE(host::prefs::HasKey("ShowId"));
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    EXPECT_EQ(host::prefs::GetInt("Low"), -2147483647 - 1);

    host::prefs::DeleteKey("ShowId");
    host::prefs::Reload();
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    EXPECT_TRUE(host::prefs::HasKey("Low"));

    host::prefs::DeleteAll();
    host::prefs::Reload();
    EXPECT_FALSE(host::prefs::HasKey("Low"));
}

// Texts that are not an object of 32-bit integers count as unreadable.
class UnreadablePrefsTest : public PrefsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadablePrefsTest, OneErrorLineTreatedEmptyAndKeptUntilASet) {
    const std::string bad = GetParam();
    host::WriteFileAtomic(File(), bad);
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId", 5), 5);
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    host::prefs::DeleteKey("ShowId");  // nothing to delete: no write
    // Three calls touched the store but the file is reported once, when it is loaded.
    ASSERT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
    EXPECT_NE(cap.sink.Texts(host::LogLevel::Error)[0].find("settings.json"), std::string::npos);
    EXPECT_EQ(FileText(), bad);

    host::prefs::SetInt("ShowId", 3);
    host::prefs::Reload();
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 3);
    // Still the one line from before: the file written by SetInt loads without complaint.
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
}

// Some texts are no JSON object at all; others are objects whose value is a string, a fraction, or
// 2147483648, one more than a 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Texts, UnreadablePrefsTest,
                         ::testing::Values("{\"ShowId\": 1", "[1, 2]", "", "{\"ShowId\": \"1\"}",
                                           "{\"ShowId\": 2147483648}", "{\"ShowId\": 1.5}"));

// A value the store cannot read costs neither the others nor itself.
TEST_F(PrefsTest, MembersThatAreNotIntegersAreKeptThroughAWrite) {
    // ShowId is the only member the store can read; Big is 2 to the power 32 and Low is one below
    // the 32-bit minimum.
    const nlohmann::json original = nlohmann::json::parse(R"({
        "Volume": 0.5, "ShowId": 2, "Name": "juice", "Muted": true, "Nothing": null,
        "Big": 4294967296, "Low": -2147483649, "List": [1, {"a": "b"}], "Nested": {"x": [0.25]}
    })");
    host::WriteFileAtomic(File(), original.dump());
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 2);
    EXPECT_FALSE(host::prefs::HasKey("Volume"));
    // An unreadable member counts as absent, so the caller's default comes back rather than a
    // clipped number.
    EXPECT_EQ(host::prefs::GetInt("Big", -1), -1);
    const std::vector<std::string> errors = cap.sink.Texts(host::LogLevel::Error);
    // Eight members are unreadable, yet one line reports them together.
    ASSERT_EQ(errors.size(), 1u);
    for (const char* key : {"\"Volume\"", "\"Big\"", "\"List\"", "settings.json"}) {
        EXPECT_NE(errors[0].find(key), std::string::npos) << errors[0];
    }

    host::prefs::SetInt("Music", 1);
    nlohmann::json expected = original;
    expected["Music"] = 1;
    // Compared as parsed values, so layout does not matter here; the exact bytes have their own
    // test below.
    EXPECT_EQ(nlohmann::json::parse(FileText()), expected) << FileText();
    host::prefs::SetInt("ShowId", 3);
    expected["ShowId"] = 3;
    EXPECT_EQ(nlohmann::json::parse(FileText()), expected) << FileText();
    // No warning means the file was not moved aside: a valid object is rewritten with its odd
    // members kept.
    EXPECT_TRUE(cap.sink.Texts(host::LogLevel::Warning).empty());
}

// The file as it was written before the runtime had its own JSON writer
// (nlohmann-json's dump with two spaces): keys in byte order, members kept
// from the file in that writer's number and string forms.
TEST_F(PrefsTest, TheFileIsWrittenAsBeforeByteForByte) {
    // The texts cover key order, number forms, string escapes, nesting and a repeated key.
    const char* files[] = {
        "{}",
        R"({"b": 1, "a": 2, "B": 3, "_": 4, "\u00e9": 5})",
        R"({"Volume": 0.5, "Small": 1.25e-7, "Whole": 100.0, "Huge": 1e300, "Exp": 1E5, "Neg": -0.0, "Big": 4294967296,
            "Low": -2147483649, "Huger": 18446744073709551615, "Beyond": 123456789012345678901234567890})",
        R"({"Text": "q\"b\\s\/\b\f\n\r\t\u0001\u007f \u00e9 \ud83c\udf49", "Empty": "", "None": null, "On": true})",
        R"({"List": [], "Obj": {}, "Deep": [1, [2, {"z": 1, "a": [true, null]}], {"k": "v"}], "ShowId": 9})",
        R"({"Dup": 1, "Dup": "two", "x": [0.1, 2.5e-3]})"};
    for (const char* text : files) {
        SCOPED_TRACE(text);
        // Memory still holds the previous text's values; without this, SetInt would not start from
        // the file written next.
        host::prefs::Reload();
        host::WriteFileAtomic(File(), text);
        host::ScopedLogCapture cap;
        host::prefs::SetInt("Music", 1);
        // The library supplies the expected form itself: 1E5 comes out as 100000.0, and of the two
        // Dup members the later one stays.
        nlohmann::json expected = nlohmann::json::parse(text);
        expected["Music"] = 1;
        EXPECT_EQ(FileText(), expected.dump(2) + "\n");
    }
}

TEST_F(PrefsTest, SettingAKeyWhoseValueWasNotAnIntegerReplacesIt) {
    host::WriteFileAtomic(File(), R"({"ShowId": "7", "Volume": 0.5})");
    host::ScopedLogCapture cap;
    // The old "7" is text, not a number, and is overwritten in place, while Volume stays as it
    // was.
    host::prefs::SetInt("ShowId", 4);
    host::prefs::Reload();
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 4);
    EXPECT_EQ(nlohmann::json::parse(FileText()), nlohmann::json::parse(R"({"ShowId": 4, "Volume": 0.5})"));
}

// The files "settings.json.broken-*" beside the settings file, by name.
std::vector<fs::path> MovedAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("settings.json.broken-", 0) == 0) out.push_back(e.path());
    }
    // Directory order is unspecified, so the paths are sorted to give a stable result.
    std::sort(out.begin(), out.end());
    return out;
}

// Texts that are no JSON object: nothing in them can be read, and nothing
// is written over them.
class UnparsablePrefsTest : public PrefsTest, public ::testing::WithParamInterface<std::string> {};

// A read only reports the file; the first write renames it, so its content survives beside the new
// settings.
TEST_P(UnparsablePrefsTest, TheNextWriteMovesTheFileAsideFirst) {
    const std::string bad = GetParam();
    host::WriteFileAtomic(File(), bad);
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 0);
    EXPECT_TRUE(MovedAside(dir).empty()) << "reading moves nothing";

    host::prefs::SetInt("ShowId", 1);
    const std::vector<fs::path> aside = MovedAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    // Compared byte for byte, which matters for the case that is not valid UTF-8.
    EXPECT_EQ(host::ReadFile(aside[0]), std::optional<std::string>(bad));
    const std::vector<std::string> warnings = cap.sink.Texts(host::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
    host::prefs::Reload();
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
}

// Besides cut-off and non-object texts, there is a complete object followed by one brace too many,
// which must not pass as readable.
INSTANTIATE_TEST_SUITE_P(Texts, UnparsablePrefsTest,
                         ::testing::Values("{\"ShowId\": 2", "[1, 2]", "", "\xff\xfe{}", "2", "{\"ShowId\": 2}}"));

// The three moves follow each other closely, so a name that depended on the time alone could
// repeat.
TEST_F(PrefsTest, FilesMovedAsideNeverReplaceEachOther) {
    for (const char* bad : {"first {", "second {", "third {"}) {
        host::WriteFileAtomic(File(), bad);
        host::prefs::Reload();
        host::ScopedLogCapture quiet;
        // DeleteAll is a write as well, so it moves the unreadable file aside even though no key
        // could be loaded.
        host::prefs::DeleteAll();
    }
    std::vector<std::string> texts;
    for (const fs::path& p : MovedAside(dir)) texts.push_back(host::ReadFile(p).value_or("?"));
    std::sort(texts.begin(), texts.end());
    // Contents are compared and names are not, so the test does not depend on how the suffix is
    // formed.
    EXPECT_EQ(texts, (std::vector<std::string>{"first {", "second {", "third {"}));
}

TEST_F(PrefsTest, ASettingsFileAboveTheLimitIsNotReadAndIsMovedAside) {
    // The padding alone is as long as the limit, so the file is over it, and being valid JSON it
    // can be refused only for its size.
    const std::string big = "{\"ShowId\": 2, \"Pad\": \"" + std::string(host::read_limit::kSettings, 'x') + "\"}";
    host::WriteFileAtomic(File(), big);
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 0);
    ASSERT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
    EXPECT_NE(cap.sink.Texts(host::LogLevel::Error)[0].find("larger than the limit of 1 MiB"), std::string::npos);
    host::prefs::SetInt("ShowId", 1);
    ASSERT_EQ(MovedAside(dir).size(), 1u);
    // The size is passed along so that this read is not held to a smaller limit.
    EXPECT_EQ(host::ReadFile(MovedAside(dir)[0], big.size()), std::optional<std::string>(big));
}

TEST_F(PrefsTest, ASettingsFileThatIsAFifoDoesNotBlock) {
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    host::ScopedLogCapture cap;
    EXPECT_EQ(host::prefs::GetInt("ShowId", 5), 5);
    EXPECT_EQ(cap.sink.Texts(host::LogLevel::Error).size(), 1u);
    host::prefs::SetInt("ShowId", 1);
    EXPECT_EQ(MovedAside(dir).size(), 1u);
    // The FIFO was moved away rather than written into, and an ordinary file took its name.
    EXPECT_TRUE(fs::is_regular_file(File()));
}

TEST_F(PrefsTest, FailedWriteRaisesAndLeavesMemoryAndFileAsBefore) {
    host::prefs::SetInt("ShowId", 1);
    const std::string before = FileText();
    // Set after the first SetInt, which has to succeed. Failing the rename stops the new text just
    // before it would replace the old file.
    host::storage_faults::FailAt(host::storage_faults::Step::Rename, 1);
    EXPECT_THROW(host::prefs::SetInt("ShowId", 2), host::GameError);
    // Memory must go back too, otherwise the program would go on with a 2 that is gone after a
    // reload.
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 1);
    EXPECT_EQ(FileText(), before);
}

// No Reload is called: the store has to notice by itself that the folder changed, in both
// directions.
TEST_F(PrefsTest, FollowsTheDataDirectory) {
    host::prefs::SetInt("ShowId", 4);
    const fs::path other = dir / "other";
    host::data_dir::SetOverride(other);
    EXPECT_FALSE(host::prefs::HasKey("ShowId"));
    // The test does not create this folder, so the write must work without it being prepared.
    host::prefs::SetInt("ShowId", 9);
    host::data_dir::SetOverride(dir);
    // 4 rather than 9 shows that the two folders keep separate values.
    EXPECT_EQ(host::prefs::GetInt("ShowId"), 4);
}

}  // namespace
