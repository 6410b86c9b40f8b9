// The platform component: advertisement requests and the reports that
// complete them, custom-method callbacks, malformed reports, the pause /
// resume rule and the log lines, over the recording fake Java bridge.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/core/error.h"
#include "host/io/app.h"
#include "platform/platform_fixture.h"

namespace {

using host::GameError;
using host::jni::JavaValue;
using platform::AdCallBack;
using platform::AdsType;
using platform::CallBackStatus;
using platformtest::AdRecorder;
using platformtest::PlatformFixture;

using PlatformComponentTest = PlatformFixture;

// A panel-like component that owns an ad callback.
class Requester : public host::Component {
public:
    int calls = 0;
    void OnAd(const int&, const CallBackStatus&) { ++calls; }
};

// A pending callback is stored under "AD_" plus the placement name. A report is split at '#' into
// type, status and placement, so "4#1#Video" gives type 4, status 1 (CALL_SUCCESS) and the key
// "AD_Video". The callback receives the type and the status, and its entry is gone afterwards.
TEST_F(PlatformComponentTest, RewardReportCallsTheVideoCallbackOnceAndForgetsIt) {
    auto* pc = MakePlatform();
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());
    ASSERT_EQ(fake->CallsTo("showAd").size(), 1u);
    EXPECT_EQ(fake->CallsTo("showAd")[0].args, (host::jni::JavaArgs{4, "Video", 0, 0}));
    EXPECT_EQ(pc->TestPlaceId, "Video");
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 1u);

    Report("OnVideoAdReward", "4#1#Video");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], std::make_pair(4, CallBackStatus::CALL_SUCCESS));
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 0u);

    // The entry was erased by the first report, so a repeated delivery cannot pay the reward
    // twice. It is not treated as an error either.
    Report("OnVideoAdReward", "4#1#Video");
    EXPECT_EQ(rec.calls.size(), 1u) << "a second report finds no callback";
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(PlatformComponentTest, ShownAndClickedReportsLeaveTheRequestPending) {
    auto* pc = MakePlatform();
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());
    // Status 8 is CALL_AD_SHOW and 9 is CALL_AD_CLICK. Both are stages of an advertisement still
    // running, so consuming the callback here would lose the result that follows. The trailing
    // "###" adds three empty fields, which this report accepts as well as the short form.
    Report("OnVideoAdReward", "4#8#Video###");
    Report("OnVideoAdReward", "4#9#Video###");
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 1u);
    // Status 15, CALL_CLOSE, ends the request: the callback runs with that status and would be the
    // requester's sign that no reward was earned.
    Report("OnVideoAdReward", "4#15#Video###");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].second, CallBackStatus::CALL_CLOSE);
}

TEST_F(PlatformComponentTest, ALaterRequestReplacesThePendingCallback) {
    auto* pc = MakePlatform();
    AdRecorder first, second;
    pc->ShowVideo(first.CallBack());
    // Both requests use the key "AD_Video" and the map holds one entry per key, so the second
    // overwrites the first. The replaced callback is dropped without being told.
    pc->ShowVideo(second.CallBack());
    Report("OnVideoAdReward", "4#1#Video");
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(PlatformComponentTest, ACallbackMayRequestTheSamePlacementAgain) {
    // The callback is taken out before it runs, so the request it makes keeps
    // its own new callback.
    auto* pc = MakePlatform();
    AdRecorder again;
    int firstCalls = 0;
    pc->ShowVideo(AdCallBack::Of([&](int, CallBackStatus) {
        ++firstCalls;
        pc->ShowVideo(again.CallBack());
    }));
    // The first report removes the stored callback, then runs it, and that call stores the one of
    // "again" under the same key. Were the entry erased after the call instead, the new callback
    // would be erased with it and the count below would be 0.
    Report("OnVideoAdReward", "4#1#Video");
    EXPECT_EQ(firstCalls, 1);
    ASSERT_EQ(pc->CallBacks().count("AD_Video"), 1u);
    // This report answers the nested request: firstCalls stays at 1 and "again" gets its single
    // call.
    Report("OnVideoAdReward", "4#1#Video");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(again.calls.size(), 1u);
}

TEST_F(PlatformComponentTest, ARequestBeforeTheFirstFrameKeepsItsCallback) {
    auto* pc = MakePlatform();
    // Guards the premise. If the component had already started, the rest would say nothing about
    // early requests.
    ASSERT_FALSE(pc->Started());
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 1u);
    Report("OnVideoAdReward", "4#1#Video");
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(PlatformComponentTest, ACallbackOfAComponentGoneMeanwhileIsDropped) {
    auto* pc = MakePlatform();
    host::SceneObject* panel = tw->CreateObject("Panel");
    auto* requester = panel->AddComponent<Requester>();
    // Bind ties the callback to the component it is a member of, unlike the plain lambdas given to
    // Of, so the platform component can tell that its target is gone.
    pc->ShowVideo(AdCallBack::Bind<&Requester::OnAd>(requester));
    tw->Destroy(panel);
    // One frame lets the destruction finish, so the report arrives when the requester no longer
    // exists.
    tw.Step();
    Report("OnVideoAdReward", "4#1#Video");
    // The entry is taken out although nothing can be called, so a dead callback does not linger
    // under the key.
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 0u);
    EXPECT_TRUE(tw.Errors().empty()) << "dropped quietly, not called on a dead object";
}

TEST_F(PlatformComponentTest, BannerAndInterstitialLeaveTheirSharedCallbacksPending) {
    auto* pc = MakePlatform();
    pc->ShowBanner();
    pc->ShowInterstitial();
    const auto ads = fake->CallsTo("showAd");
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].args, (host::jni::JavaArgs{2, "Banner", 0, 0}));
    EXPECT_EQ(ads[1].args, (host::jni::JavaArgs{3, "Interstitial", 0, 0}));
    EXPECT_EQ(pc->CallBacks().count("AD_Banner"), 1u);
    EXPECT_EQ(pc->CallBacks().count("AD_Interstitial"), 1u);
    // The two requests pass no callback of their own, yet something is stored for each. The stored
    // callbacks must differ, which catches one being filed under both keys.
    EXPECT_FALSE(pc->CallBacks().at("AD_Banner") == pc->CallBacks().at("AD_Interstitial"));
    // Status 1 completes a banner request as it does a video's, so the entry goes.
    Report("OnVideoAdReward", "2#1#Banner###");
    EXPECT_EQ(pc->CallBacks().count("AD_Banner"), 0u);
}

TEST_F(PlatformComponentTest, CloseAndShowLogTheirLinesAndForwardTheType) {
    // Plain lines holding exactly the text (no OrbDebug tag), at the normal level.
    auto* pc = MakePlatform();
    pc->CloseAd(AdsType::AT_Banner_Bottom);
    // The whole list of info lines is compared, so an extra or tagged line fails as well as a
    // changed one. The colon in the text is the full-width character.
    EXPECT_EQ(tw.Infos(), std::vector<std::string>{"CloseAd###  type：AT_Banner_Bottom"});
    ASSERT_EQ(fake->CallsTo("closeAd").size(), 1u);
    // The bridge gets the number of the type, 2 for AT_Banner_Bottom, and no placement.
    EXPECT_EQ(fake->CallsTo("closeAd")[0].args, (host::jni::JavaArgs{2}));

    // Emptied before the next request, because the comparison below expects a single line.
    tw.log().Clear();
    pc->ShowAd(AdsType::AT_RewardVideo, "Video", std::nullopt, 0, 0);
    EXPECT_EQ(tw.Infos(), std::vector<std::string>{"type：AT_RewardVideoplaceId：Video"});
    EXPECT_TRUE(pc->CallBacks().empty()) << "no callback, nothing stored";
    tw.log().Clear();
    // 55 is not a named type. The log falls back to its digits, and the request still goes to the
    // bridge with its number and both trailing arguments unchanged, without a warning.
    pc->ShowAd(static_cast<AdsType>(55), "Odd", std::nullopt, 1, 2);
    EXPECT_EQ(tw.Infos(), std::vector<std::string>{"type：55placeId：Odd"});
    EXPECT_EQ(fake->CallsTo("showAd").back().args, (host::jni::JavaArgs{55, "Odd", 1, 2}));
    EXPECT_TRUE(tw.Warnings().empty());
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(PlatformComponentTest, CrossPromotionIconsFollowShowAndClose) {
    auto* pc = MakePlatform();
    host::SceneObject* icon = tw->CreateObject("Icon");
    host::SceneObject* icons = tw->CreateObject("Icons");
    // Both icons start hidden, so an active one below can only have been switched on by its own
    // request.
    icon->SetActive(false);
    icons->SetActive(false);
    pc->m_IconImage = icon;
    pc->m_IconsImage = icons;
    pc->ShowAd(AdsType::Cross_Icon, "Icon", std::nullopt, 0, 0);
    EXPECT_TRUE(icon->ActiveSelf());
    // Showing Cross_Icon must leave the other object alone: the two types drive separate
    // references.
    EXPECT_FALSE(icons->ActiveSelf());
    pc->ShowAd(AdsType::Cross_Icons, "Icons", std::nullopt, 0, 0);
    EXPECT_TRUE(icons->ActiveSelf());
    pc->CloseAd(AdsType::Cross_Icon);
    EXPECT_FALSE(icon->ActiveSelf());
    pc->CloseAd(AdsType::Cross_Icons);
    EXPECT_FALSE(icons->ActiveSelf());
    pc->m_IconImage.reset();
    pc->ShowAd(AdsType::Cross_Icon, "Icon", std::nullopt, 0, 0);  // absent icon: just the request
    // Two requests above and this one make three. Closing goes through closeAd and does not count
    // here.
    EXPECT_EQ(fake->CallsTo("showAd").size(), 3u);
}

TEST_F(PlatformComponentTest, MalformedReportsRaiseAndChangeNothing) {
    auto* pc = MakePlatform();
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());
    int custom = 0;
    // Registered under the very name that several bad reports contain, so a reader that accepted a
    // wrong shape would find this callback and raise the counter.
    pc->AddCustomCallBack("cb", platform::TextCallBack::Of([&](const std::string&) { ++custom; }));

    // The rows break one rule each. OnVideoAdReward needs at least three fields, with a number for
    // type and for status that fits an int, which 99999999999 does not. AdStatusListen needs six:
    // "4#1#Video#a#b" has five. A custom report must be a JSON object whose callBackName is
    // present and is neither null, an array nor an object.
    struct Case {
        const char* operation;
        const char* text;
    } cases[] = {
        {"OnVideoAdReward", ""},
        {"OnVideoAdReward", "4#1"},
        {"OnVideoAdReward", "x#1#Video"},
        {"OnVideoAdReward", "4#ok#Video"},
        {"OnVideoAdReward", "4#99999999999#Video"},
        {"AdStatusListen", "4#1#Video#a#b"},
        {"AdStatusListen", "4#x#Video#a#b#c"},
        {"DoCustomCallBack", "not json"},
        {"DoCustomCallBack", "[\"cb\"]"},
        {"DoCustomCallBack", "{\"name\":\"cb\"}"},
        {"PlatformCallBack", "{\"callBackName\":null}"},
        {"DoCustomCallBack", "{\"callBackName\":[\"cb\"]}"},
        {"DoCustomCallBack", "{\"callBackName\":{\"cb\":1}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.text);
        // Cleared per case, so that the count of one error belongs to this report alone.
        tw.log().Clear();
        Report(c.operation, c.text);
        EXPECT_EQ(tw.Errors().size(), 1u) << "the runtime logs the error";
    }
    // A bad report must fail before it touches either map: nothing was called and both callbacks
    // are still waiting for a proper report.
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(custom, 0);
    EXPECT_EQ(pc->CallBacks().count("AD_Video"), 1u);
    EXPECT_EQ(pc->CustomCallBacks().count("cb"), 1u);

    // A name nested far deeper than any stack: an error line, no crash.
    const std::size_t depth = 200000;
    tw.log().Clear();
    // 200000 nested arrays would exhaust the stack of a reader that recurses once per level. The
    // report has to be refused with a single error, leaving "cb" registered.
    Report("DoCustomCallBack", "{\"callBackName\":" + std::string(depth, '[') + std::string(depth, ']') + "}");
    EXPECT_EQ(tw.Errors().size(), 1u);
    EXPECT_EQ(pc->CustomCallBacks().count("cb"), 1u);

    // Called directly, the method throws to its caller. Through Report the same kind of error was
    // caught and logged, which is why the loop above could continue.
    EXPECT_THROW(pc->OnVideoAdReward("4"), GameError);
    // Three empty trailing fields still count as fields, so this text has the six that
    // AdStatusListen requires.
    EXPECT_NO_THROW(pc->AdStatusListen("4#1#Video###"));
    EXPECT_NO_THROW(pc->LoginData("anything"));
}

TEST_F(PlatformComponentTest, CustomCallbackIsTakenRemovedThenCalledWithTheReport) {
    auto* pc = MakePlatform();
    std::vector<std::string> got;
    // The name "onShare" stays on this side as the key of the stored callback. The bridge call
    // carries just the event name and its parameters, as the arguments below show, so the native
    // side must learn the name in some other way and repeat it in its report.
    pc->CustomMethodByCallBack("share", "{\"a\":1}", "onShare",
                               platform::TextCallBack::Of([&](const std::string& d) { got.push_back(d); }));
    EXPECT_TRUE(tw.log().Contains(host::LogLevel::Info, "[Orb] CustomMethod eventName :share param: {\"a\":1} \n \n"));
    ASSERT_EQ(fake->CallsTo("customMethod").size(), 1u);
    EXPECT_EQ(fake->CallsTo("customMethod")[0].args, (host::jni::JavaArgs{"share", "{\"a\":1}"}));

    const std::string report = "{\"callBackName\":\"onShare\",\"ok\":true}";
    Report("PlatformCallBack", report);
    // The callback gets the complete report text, not a field of it, so it has to parse what it
    // needs itself.
    EXPECT_EQ(got, std::vector<std::string>{report});
    EXPECT_TRUE(tw.log().Contains(host::LogLevel::Info,
                                  "[Orb] DoCustomCallBack callBackName onShare data  " + report + " \n \n"));
    EXPECT_TRUE(pc->CustomCallBacks().empty());
    // PlatformCallBack and DoCustomCallBack look in the same map. The first report removed
    // "onShare", so the same text through the other entry point finds nothing.
    Report("DoCustomCallBack", report);
    EXPECT_EQ(got.size(), 1u);

    // A later registration under the same name replaces the earlier one.
    int first = 0, second = 0;
    pc->AddCustomCallBack("n", platform::TextCallBack::Of([&](const std::string&) { ++first; }));
    pc->AddCustomCallBack("n", platform::TextCallBack::Of([&](const std::string&) { ++second; }));
    Report("DoCustomCallBack", "{\"callBackName\":\"n\"}");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // A callback that registers again under its own name keeps the new one.
    int again = 0;
    // The outer callback must be out of the map before it runs. Otherwise registering "r" again
    // would replace the callable that is executing, or the removal afterwards would take the new
    // one away.
    pc->AddCustomCallBack("r", platform::TextCallBack::Of([&](const std::string&) {
                              pc->AddCustomCallBack("r",
                                                    platform::TextCallBack::Of([&](const std::string&) { ++again; }));
                          }));
    Report("DoCustomCallBack", "{\"callBackName\":\"r\"}");
    ASSERT_EQ(pc->CustomCallBacks().count("r"), 1u);
    Report("DoCustomCallBack", "{\"callBackName\":\"r\"}");
    EXPECT_EQ(again, 1);
}

// The event parameters as the native side has always received them: keys in
// byte order, only JSON's own escapes, invalid UTF-8 as U+FFFD (nlohmann-json
// wrote them so before the runtime had its own writer).
TEST_F(PlatformComponentTest, EventParametersAreWrittenAsBeforeByteForByte) {
    auto* pc = MakePlatform();
    // The first row is plain text. The second needs escapes and sorts by byte value, "B" (0x42)
    // before "a" (0x61) before "b". The third is valid UTF-8 in a key and in values. The fourth
    // holds a sequence cut short, a lone continuation byte, an overlong form and a sequence cut by
    // the end of the string.
    const std::map<std::string, std::string> params[] = {
        {{"level", "12"}},
        {{"b", "q\"uote"}, {"a", "back\\slash/"}, {"B", "tab\tnew\nline\x01\x1f\x7f"}},
        {{"fruit", "\xe8\xa5\xbf\xe7\x93\x9c \xf0\x9f\x8d\x89"}, {"\xc3\xa9", "key out of ASCII"}},
        {{"bad", "cut \xe2\x82 lone \x80 overlong \xc0\xaf end \xf0\x9f"}}};
    for (const auto& p : params) pc->SendEvent("e", p);
    const auto counts = fake->CallsTo("onEventCount");
    ASSERT_EQ(counts.size(), std::size(params));
    for (std::size_t i = 0; i < counts.size(); ++i) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, v] : params[i]) o[k] = v;
        EXPECT_EQ(counts[i].args,
                  (host::jni::JavaArgs{"e", o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}));
    }
}

// A number or boolean names a callback by the text the writer gives it.
TEST_F(PlatformComponentTest, ACallbackNamedByANumberTakesItsWrittenText) {
    auto* pc = MakePlatform();
    // The callback is registered under the normalised spelling, not the one in the report: "1e2"
    // is read as a floating-point number and written back as "100.0", while "-0" is read as an
    // integer and becomes "0".
    const struct {
        const char* value;
        const char* name;
    } cases[] = {{"7", "7"}, {"-0", "0"}, {"1.50", "1.5"}, {"1e2", "100.0"}, {"true", "true"}, {"2E-5", "2e-05"}};
    for (const auto& c : cases) {
        int called = 0;
        pc->AddCustomCallBack(c.name, platform::TextCallBack::Of([&](const std::string&) { ++called; }));
        // The value goes in without quotes, so the report really holds a number or a boolean.
        Report("DoCustomCallBack", std::string("{\"callBackName\":") + c.value + "}");
        EXPECT_EQ(called, 1) << c.value;
        // Ties the expected names to the library's output, so a wrong entry in the table shows up
        // as such.
        EXPECT_EQ(nlohmann::json::parse(c.value).dump(), c.name);
    }
}

TEST_F(PlatformComponentTest, CustomMethodByStringLogsAroundTheCall) {
    auto* pc = MakePlatform();
    fake->SetAnswer(platformtest::kService, "customMethodByString",
                    [](const host::jni::FakeJavaBridge::Record&) { return JavaValue("ret"); });
    EXPECT_EQ(pc->CustomMethodByString("ev", "p"), "ret");
    const auto infos = tw.Infos();
    const std::vector<std::string> want{"[Orb] CustomMethodByString call eventName:ev paramJoson: p \n \n",
                                        "[Orb] CustomMethodByString retString ret \n \n"};
    // Exactly two lines in this order: the first quotes the arguments, the second the text that
    // came back.
    EXPECT_EQ(infos, want);
}

TEST_F(PlatformComponentTest, FirstPauseNotificationShowsNothingLaterResumesShowAnInterstitial) {
    auto* pc = MakePlatform();
    // The very first notification is consumed whatever its value, and after that a resume shows an
    // interstitial. So false gives 0, true 0, false 1, true 1, false 2.
    struct Step {
        bool paused;
        std::size_t interstitials;  // shown so far
    } steps[] = {{false, 0}, {true, 0}, {false, 1}, {true, 1}, {false, 2}};
    for (const Step& s : steps) {
        tw->NotifyAppPause(s.paused);
        // The audio follows the flag at each step, including the first one, which has no effect on
        // advertisements.
        EXPECT_EQ(host::app::AudioPaused(), s.paused);
        EXPECT_EQ(fake->CallsTo("showAd").size(), s.interstitials);
    }
    EXPECT_EQ(fake->CallsTo("showAd")[0].args, (host::jni::JavaArgs{3, "Interstitial", 0, 0}));

    // A pause as the very first notification is swallowed the same way.
    tw->Destroy(&pc->Object());
    tw.Step();
    // The fake bridge outlives the component, so its record must be emptied before counting anew.
    fake->calls.clear();
    MakePlatform();
    tw->NotifyAppPause(true);
    tw->NotifyAppPause(false);
    EXPECT_EQ(fake->CallsTo("showAd").size(), 1u);
}

TEST_F(PlatformComponentTest, AbTestValueFallsBackToTheDefaultWhenTheBridgeFails) {
    auto* pc = MakePlatform();
    // The answer "B" differs from the default "A", so the result tells which of the two was used.
    fake->SetAnswer(platformtest::kService, "getAbTestKeyValue",
                    [](const host::jni::FakeJavaBridge::Record&) { return JavaValue("B"); });
    EXPECT_EQ(pc->GetAbTestKeyValue("k", "A"), "B");
    fake->SetFailure(platformtest::kService, "getAbTestKeyValue", "service gone");
    EXPECT_EQ(pc->GetAbTestKeyValue("k", "A"), "A");
    // The failure is swallowed but leaves its message in the log, at the info level.
    EXPECT_TRUE(tw.log().Contains(host::LogLevel::Info, "[Orb] service gone \n \n"));
    // Every other failure reaches the caller.
    fake->SetFailure(platformtest::kService, "getChannel", "service gone");
    EXPECT_THROW(pc->GetChannel(), GameError);
}

TEST_F(PlatformComponentTest, EventsAndLoginForwardTheirArguments) {
    auto* pc = MakePlatform();
    // Given as b, a and sent as a, b: the map's order decides the JSON.
    pc->SendEvent("e1", std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}});
    // An empty map is sent as an empty string, not as "{}", and so matches the overload without
    // parameters.
    pc->SendEvent("e2", std::map<std::string, std::string>{});
    pc->SendEvent("e3");
    const auto counts = fake->CallsTo("onEventCount");
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].args, (host::jni::JavaArgs{"e1", "{\"a\":\"1\",\"b\":\"2\"}"}));
    EXPECT_EQ(counts[1].args, (host::jni::JavaArgs{"e2", ""}));
    EXPECT_EQ(counts[2].args, (host::jni::JavaArgs{"e3", ""}));

    // Event builds a Java HashMap, fills it with one put per pair and passes the object itself,
    // where SendEvent passes JSON text.
    pc->Event("id", "key", "value");
    const auto events = fake->CallsTo("onEvent");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].args.size(), 2u);
    EXPECT_EQ(events[0].args[1].AsObject().handle()->className, "java/util/HashMap");
    const auto puts = fake->CallsTo("put");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].args, (host::jni::JavaArgs{"key", "value"}));

    AdRecorder first, second;
    pc->Login(first.CallBack(), 1);
    // Both calls reach the bridge, but the key "Login" keeps its first callback. This is the
    // opposite of advertisement requests, where the later one wins.
    pc->Login(second.CallBack(), 2);
    EXPECT_EQ(fake->CallsTo("onLogin").size(), 2u);
    ASSERT_EQ(pc->CallBacks().count("Login"), 1u);
    // Calling the stored entry directly shows whose it is without relying on a login report.
    pc->CallBacks().at("Login")(0, CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(first.calls.size(), 1u) << "the first login callback stays";
    EXPECT_TRUE(second.calls.empty());
}

// The numbers travel to and from the native side and the names appear in the
// request log lines, so both are part of the contract.
TEST(PlatformEnums, ValuesAndNames) {
    // Each table also holds values without a name, 11 and 0 for types and 16 for statuses, which
    // must come out as their digits.
    const struct {
        int value;
        const char* name;
    } ads[] =
        {
            {1, "AT_Banner_Top"},
            {2, "AT_Banner_Bottom"},
            {3, "AT_Interstitial"},
            {4, "AT_RewardVideo"},
            {5, "AT_Native"},
            {6, "AT_FullScreenVideo"},
            {7, "AT_SplashAd"},
            {8, "AT_NativeBanner"},
            {9, "AT_Banner_Native_Top"},
            {10, "AT_Interstitial_Graphic"},
            {100, "Cross_Card"},
            {101, "Cross_Folder"},
            {102, "Cross_Icon"},
            {103, "Cross_Icons"},
            {11, "11"},
            {0, "0"},
        },
      statuses[] = {
          {1, "CALL_SUCCESS"},  {2, "CALL_FALIED"},     {3, "CALL_SURE"},   {4, "CALL_CANCEL"},
          {5, "CALL_GO"},       {6, "CALL_LOADFALIED"}, {7, "CALL_ERROR"},  {8, "CALL_AD_SHOW"},
          {9, "CALL_AD_CLICK"}, {10, "CALL_AD_LOADED"}, {11, "CALL_START"}, {12, "CALL_UPDATE"},
          {13, "CALL_INVALID"}, {14, "CALL_SKIPPED"},   {15, "CALL_CLOSE"}, {16, "16"},
      };
    for (const auto& a : ads) EXPECT_EQ(platform::ToString(static_cast<AdsType>(a.value)), a.name);
    for (const auto& c : statuses) EXPECT_EQ(platform::ToString(static_cast<CallBackStatus>(c.value)), c.name);
}

TEST(PlatformIsIpad, ReadsTheDeviceModel) {
    host::testing::TestWorld tw;
    auto& pc = *tw->CreateObject("Platform")->AddComponent<platform::PlatformComponent>();
    // Surrounding blanks and letter case do not matter, and three letters decide: "ipa" is enough,
    // "iPh" differs in the third, and "ip" and the empty model are too short.
    const struct {
        const char* model;
        bool ipad;
    } cases[] = {{"iPad8,1", true}, {"  IPAD Pro \n", true}, {"ipa", true}, {"iPhone12,1", false},
                 {"iPh", false},    {"desktop", false},      {"ip", false}, {"", false}};
    for (const auto& c : cases) {
        // The same component gives changing answers as the model changes, so the result must not
        // be cached.
        host::app::SetDeviceModel(c.model);
        EXPECT_EQ(pc.IsIpad(), c.ipad) << '"' << c.model << '"';
    }
}

}  // namespace
