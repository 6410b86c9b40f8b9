// The status text: every key of the page's contract, valid JSON whatever the
// last sync error held.
#include "web_front/status.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using web_front::JsonString;
using web_front::StatusJson;
using web_front::WebStatus;

// Checks the status text by building it from a hand-filled WebStatus and reading it back with a
// JSON parser, so the comparison is on values and not on spelling. The string escaping is also
// compared byte by byte through JsonString. A default WebStatus with one or two bad fields then
// shows that neither broken text nor non-finite numbers make the text unparsable.
TEST(PageStatus, TheTextHasEveryKeyOfThePageContract) {
    WebStatus s;
    s.frames = 120;
    s.gameTime = 2.0;
    s.gold = 35;
    s.level = 2;
    s.shownLevel = 3;
    s.screen = "run";
    s.cupFill = 0.75;
    s.crushes = 4;
    s.levelsWon = 1;
    s.autoplayDone = true;
    s.errors = 0;
    s.saveWrites = 5;
    s.syncRequests = 2;
    s.syncFailures = 1;
    s.lastSyncError = "quota";
    const nlohmann::json j = nlohmann::json::parse(StatusJson(s));
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["gameTime"], 2.0);
    EXPECT_EQ(j["paused"], false);
    EXPECT_EQ(j["gold"], 35);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["shownLevel"], 3);
    EXPECT_EQ(j["screen"], "run");
    EXPECT_EQ(j["cupFill"], 0.75);
    EXPECT_EQ(j["crushes"], 4);
    EXPECT_EQ(j["levelsWon"], 1);
    EXPECT_EQ(j["autoplayDone"], true);
    EXPECT_EQ(j["errors"], 0);
    EXPECT_EQ(j["saveWrites"], 5);
    EXPECT_EQ(j["syncRequests"], 2);
    EXPECT_EQ(j["syncFailures"], 1);
    EXPECT_EQ(j["lastSyncError"], "quota");
}

TEST(PageStatus, TextsAreEscapedAndBrokenUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
    EXPECT_EQ(JsonString("\xe2\x82\xac"), "\"\xe2\x82\xac\"");
    EXPECT_EQ(JsonString("\xff"), "\"\xef\xbf\xbd\"");
    // A euro sign cut off after two of its three bytes gives two replacement characters, one for
    // each byte and not one for the sequence.
    EXPECT_EQ(JsonString("\xe2\x82"), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
    EXPECT_EQ(JsonString("\xed\xa0\x80"), "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"") << "a surrogate";
    WebStatus s;
    // The byte c3 opens a two-byte sequence, but the bracket after it is no continuation byte. The
    // quotes and the tab need escaping in the same text.
    s.lastSyncError = "bad \xc3( \"text\"\t";
    EXPECT_TRUE(nlohmann::json::accept(StatusJson(s)));
}

TEST(PageStatus, NonFiniteNumbersAreWrittenAsZero) {
    WebStatus s;
    // JSON has no spelling for infinity or NaN, so writing them as they are would make the whole
    // text unparsable.
    s.gameTime = std::numeric_limits<double>::infinity();
    s.cupFill = std::numeric_limits<double>::quiet_NaN();
    const nlohmann::json j = nlohmann::json::parse(StatusJson(s));
    EXPECT_EQ(j["gameTime"], 0);
    EXPECT_EQ(j["cupFill"], 0);
}

}  // namespace
