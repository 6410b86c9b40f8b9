// The native bridges: the simulated advertisement of the no-service bridge,
// the configuration asset choosing the bridge, the stand-in when the Java
// service is missing, the Java bridge's calls and conversions over the
// recording fake, and the entry component that publishes the platform.
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/catalogue.h"
#include "host/core/error.h"
#include "host/core/json.h"
#include "host/draw/camera.h"
#include "host/io/app.h"
#include "platform/platform_fixture.h"
#include "platform/web_bridge.h"

namespace {

using host::GameError;
using host::jni::FakeJavaBridge;
using host::jni::JavaArgs;
using platform::AdsType;
using platform::CallBackStatus;
using platform::PlatformConfig;
using platformtest::AdRecorder;
using platformtest::PlatformFixture;

// Records the reward reports it gets, then handles them as usual.
class ReportLog : public platform::PlatformComponent {
public:
    // The raw report texts in order of arrival, kept so that a test can check the message itself
    // and not only the callback it leads to.
    std::vector<std::string> reports;
    // The base handler must still run, because it passes the result on to the waiting callback.
    // Without it, the tests would see a report but no callback.
    void OnVideoAdReward(const std::string& data) override {
        reports.push_back(data);
        PlatformComponent::OnVideoAdReward(data);
    }
};

using SimulatedBridgeTest = PlatformFixture;

TEST_F(SimulatedBridgeTest, AdvertisementSucceedsHalfASecondOfGameTimeLater) {
    auto* pc = tw->CreateObject("Platform")->AddComponent<ReportLog>();
    // The base class is itself the simulated bridge. It is given the component so that its report
    // can find the way back.
    pc->SetPlatform(std::make_unique<platform::PlatformInterface>(pc));
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());
    // The two steps stop just before and just after the half second: 0.45 is too early, and 0.45 +
    // 0.1 = 0.55 is past it. The margin keeps the test independent of where the frames fall.
    tw.Advance(0.45);
    EXPECT_TRUE(pc->reports.empty());
    tw.Advance(0.1);
    // The leading 4 is the kind of advertisement, and it is also the number the callback receives
    // below.
    EXPECT_EQ(pc->reports, std::vector<std::string>{"4#1#Video###"});
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0], std::make_pair(4, CallBackStatus::CALL_SUCCESS));

    // Game time: a paused game (time scale 0) never sees the advertisement end.
    pc->ShowVideo(rec.CallBack());
    // Time stops only after the request, so the advertisement is already under way when the 120
    // frames pass without any game time.
    tw->SetTimeScale(0);
    tw.Step(120);
    EXPECT_EQ(rec.calls.size(), 1u);
    tw->SetTimeScale(1);
    // 0.6 seconds is more than the whole delay, so it is enough even if no game time had counted
    // before the pause.
    tw.Advance(0.6);
    EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(SimulatedBridgeTest, NoReportOnceThePlatformComponentIsGone) {
    auto* pc = tw->CreateObject("Platform")->AddComponent<ReportLog>();
    AdRecorder rec;
    pc->ShowVideo(rec.CallBack());  // configured default: simulated
    // Destroys the whole object while the advertisement is still running. The next line moves well
    // past its end, so a late report would have shown itself.
    tw->Destroy(&pc->Object());
    tw.Advance(1.0);
    EXPECT_TRUE(rec.calls.empty());
    // The missing receiver must not cause an error line either.
    EXPECT_TRUE(tw.Errors().empty());
}

TEST_F(SimulatedBridgeTest, DefaultsOfTheNoServiceBridges) {
    // Made without a component, since the operations checked below only return values.
    platform::PlatformInterface base;
    platform::IOSComponet ios;
    platform::WebComponet web;
    // The list needs one common pointer type for its elements, hence the casts to the base class.
    for (platform::PlatformInterface* b :
         {&base, static_cast<platform::PlatformInterface*>(&ios), static_cast<platform::PlatformInterface*>(&web)}) {
        EXPECT_FALSE(b->IsIphoneX());
        EXPECT_FALSE(b->IsVisitor());
        EXPECT_FALSE(b->JoinQQGroup("k"));
        EXPECT_TRUE(b->CheckAd(4, "Video"));
        EXPECT_EQ(b->GetChannel(), "");
        // The caller's own default comes back, where the other text queries answer with an empty
        // string.
        EXPECT_EQ(b->GetAbTestKeyValue("k", "dflt"), "dflt");
        EXPECT_EQ(b->GetVersionCode(), 0);
        EXPECT_EQ(b->GetIDFVAndUA(), "");
        EXPECT_EQ(b->CustomMethodByString("e", "p"), "");
        EXPECT_EQ(b->GetAlbumPath(), "");
    }
}

using PlatformConfigTest = PlatformFixture;

// Cases that need a fresh world each (one asset root per world).
TEST(PlatformConfigCases, TheAssetChoosesTheBridge) {
    // `className` is optional so that "not given" stays distinct from a given name. `error` means
    // that loading writes exactly one error line; it does not raise.
    struct Case {
        const char* name;
        const char* asset;  // null: no asset
        const char* platform;
        PlatformConfig::Bridge bridge;
        std::optional<std::string> className;
        bool error;
    } cases[] = {
        {"absent, desktop", nullptr, host::app::kPlatformDesktop, PlatformConfig::Bridge::Simulated, {}, false},
        {"absent, phone", nullptr, host::app::kPlatformAndroid, PlatformConfig::Bridge::Java, {}, false},
        {"absent, iPhone", nullptr, host::app::kPlatformIPhone, PlatformConfig::Bridge::Ios, {}, false},
        {"absent, browser", nullptr, host::app::kPlatformWeb, PlatformConfig::Bridge::Web, {}, false},
        {"empty object", "{}", host::app::kPlatformDesktop, PlatformConfig::Bridge::Simulated, {}, false},
        {"java with class", R"({"bridge": "java", "className": "a.b.Svc"})", host::app::kPlatformDesktop,
         PlatformConfig::Bridge::Java, std::string("a.b.Svc"), false},
        {"simulated on a phone",
         R"({"bridge": "simulated"})",
         host::app::kPlatformAndroid,
         PlatformConfig::Bridge::Simulated,
         {},
         false},
        {"not JSON", "{bridge", host::app::kPlatformDesktop, PlatformConfig::Bridge::Simulated, {}, true},
        {"unknown bridge",
         R"({"bridge": "jvm"})",
         host::app::kPlatformDesktop,
         PlatformConfig::Bridge::Simulated,
         {},
         true},
        {"unknown key",
         R"({"bridge": "java", "klass": "x"})",
         host::app::kPlatformDesktop,
         PlatformConfig::Bridge::Simulated,
         {},
         true},
        {"empty class",
         R"({"className": ""})",
         host::app::kPlatformDesktop,
         PlatformConfig::Bridge::Simulated,
         {},
         true},
    };
    // With a bad asset nothing of it is used: the "unknown key" row names a valid java bridge and
    // still expects Simulated, the default for the desktop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These cases do not run in the fixture, so the platform statics have to be reset by hand
        // for each row.
        PlatformFixture::ResetStatics();
        host::testing::TestWorld world;
        world.UseTempAssets();
        // The asset has to be written after the temporary root is set and before Load reads it. A
        // null asset leaves the file out, which is different from the "{}" row.
        if (c.asset != nullptr) world.Asset("PlatformConfig.json", c.asset);
        // Set before Load, because the running platform decides the bridge when no asset names
        // one.
        host::app::SetPlatform(c.platform);
        const PlatformConfig config = PlatformConfig::Load();
        EXPECT_EQ(config.bridge, c.bridge);
        EXPECT_EQ(config.className, c.className);
        EXPECT_EQ(world.Errors().size(), c.error ? 1u : 0u);
    }
}

// Also shows when the bridge is made: not with the component, but on the first operation that
// needs it.
TEST_F(PlatformConfigTest, JavaBridgeUsesTheConfiguredServiceClass) {
    // Written before the component is used, since the configuration has to be in place when the
    // bridge is made.
    tw.Asset("PlatformConfig.json", R"({"bridge": "java", "className": "com.example.Service"})");
    host::jni::ScopedBridge installed(fake);
    // With false no bridge is set by hand. MakePlatform clears the recorded calls before it
    // returns, so the construction checked below must come from Vibrate.
    auto* pc = MakePlatform(false);
    pc->Vibrate(30);
    // The configured name is stored in a static, which is why the fixture resets it before and
    // after each test.
    EXPECT_EQ(platform::PlatformComponentBase::mClassName(), "com.example.Service");
    // The first Vibrate leaves two records: the construction of the service object, then the call
    // itself.
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[0].kind, FakeJavaBridge::Kind::New);
    EXPECT_EQ(fake->calls[0].className, "com/example/Service");
    EXPECT_EQ(fake->calls[1].method, "vibrate");
    EXPECT_EQ(fake->calls[1].args, (JavaArgs{30}));
    pc->Vibrate(31);
    // "<init>" is the name JNI gives to constructors. After two operations there must still be
    // only one.
    EXPECT_EQ(fake->CallsTo("<init>").size(), 1u) << "the bridge is made once and kept";
}

// A subclass's hook runs before the bridge is made and may change the class.
class RenamingPlatform : public platform::PlatformComponent {
public:
    // Writes the static that the bridge takes its class name from, so the name set here wins over
    // the one in the asset.
    void ChangingClassName() override { mClassName() = "com.example.Renamed"; }
};

TEST_F(PlatformConfigTest, ChangingClassNameRunsBeforeTheBridgeIsMade) {
    tw.Asset("PlatformConfig.json", R"({"bridge": "java", "className": "com.example.Service"})");
    host::jni::ScopedBridge installed(fake);
    auto* pc = tw->CreateObject("Platform")->AddComponent<RenamingPlatform>();
    // Any first operation will do, as it is what causes the bridge to be made. The first record is
    // then the construction, with the renamed class.
    pc->HideLogo();
    EXPECT_EQ(fake->calls.at(0).className, "com/example/Renamed");
}

TEST(PlatformConfigCases, MissingJavaServiceAnswersEveryAdWithLoadFailed) {
    // Two ways for the service to be missing: no bridge is installed, or one is installed that
    // does not know the class. Both must look the same to the game.
    struct Case {
        const char* name;
        bool installBridge;  // false: no JVM at all
    } cases[] = {{"no JVM", false}, {"no such class", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformFixture::ResetStatics();
        host::testing::TestWorld world;
        world.UseTempAssets();
        world.Asset("PlatformConfig.json", R"({"bridge": "java", "className": "com.example.Gone"})");
        auto bridge = std::make_shared<FakeJavaBridge>();
        bridge->SetMissingClass("com.example.Gone");
        // Null means that no bridge is installed. The fake is created in both rows but takes part
        // only in the second.
        host::jni::ScopedBridge installed(c.installBridge ? bridge : nullptr);
        auto* pc = world->CreateObject("Platform")->AddComponent<platform::PlatformComponent>();
        AdRecorder rec;
        pc->ShowVideo(rec.CallBack());
        // Asks for the same advertisement before the first answer is out, so this callback takes
        // the place of the earlier one and just one answer is expected.
        pc->ShowVideo(rec.CallBack());  // asked again: still no second error line
        EXPECT_FALSE(pc->CheckAd(4, "Video"));
        EXPECT_EQ(world.Errors().size(), 1u);
        EXPECT_TRUE(rec.calls.empty()) << "answered in the next frame, not inside the request";
        // One frame is enough for the failure to arrive: the data is 4 and the status
        // CALL_LOADFALIED.
        world.Step();
        ASSERT_EQ(rec.calls.size(), 1u) << "the first callback was replaced by the second";
        EXPECT_EQ(rec.calls[0], std::make_pair(4, CallBackStatus::CALL_LOADFALIED));
        // Twice the half second of the simulated advertisement, so a success from that bridge
        // would have arrived by now.
        world.Advance(1.0);
        EXPECT_EQ(rec.calls.size(), 1u) << "never a simulated success";
    }
}

using FakeJavaTest = PlatformFixture;

TEST_F(FakeJavaTest, ExitGamePassesOneIntegerZeroAndIdfvCallsNothing) {
    // The bridge is passed in, so nothing needs to be installed for this test.
    platform::JniComponent jni(platformtest::kService, fake);
    ASSERT_EQ(fake->calls.size(), 1u);  // the service instance
    fake->calls.clear();
    jni.ExitGame();
    ASSERT_EQ(fake->calls.size(), 1u);
    // An instance of the service is created, yet its operations are static calls on the class.
    EXPECT_EQ(fake->calls[0].kind, FakeJavaBridge::Kind::Static);
    EXPECT_EQ(fake->calls[0].className, "test/Service");
    EXPECT_EQ(fake->calls[0].method, "exitGame");
    EXPECT_EQ(fake->calls[0].args, (JavaArgs{0}));
    // The argument must be a plain int, because the type is part of the signature by which JNI
    // finds exitGame.
    EXPECT_EQ(fake->calls[0].args[0].Type(), host::jni::JavaType::Int);
    fake->calls.clear();
    // This and the three operations after it have no Java counterpart, so the record must stay
    // empty.
    EXPECT_EQ(jni.GetIDFVAndUA(), "");
    jni.CheckVersion();
    jni.SubmitScore(1, 2);
    jni.OpenLeaderboards();
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(FakeJavaTest, AnAnswerMayCallTheBridgeAgain) {
    // Its record stays valid while the bridge's call list grows.
    fake->SetAnswer(platformtest::kService, "getChannel", [this](const FakeJavaBridge::Record& call) {
        // Each new object adds a record to the fake's list while the answer still holds a
        // reference to its own one. That reference is read only after the loop, once the list has
        // grown.
        for (int i = 0; i < 64; ++i) fake->NewObject("java.util.HashMap");
        return host::jni::JavaValue(call.className + "." + call.method);
    });
    platform::JniComponent jni(platformtest::kService, fake);
    EXPECT_EQ(jni.GetChannel(), "test/Service.getChannel");
}

TEST_F(FakeJavaTest, AJavaErrorReachesTheCaller) {
    platform::JniComponent jni(platformtest::kService, fake);
    // Set after the component exists, so the failure belongs to the call and not to the
    // construction.
    fake->SetFailure(platformtest::kService, "showAd", "java.lang.IllegalStateException: not ready");
    EXPECT_THROW(jni.ShowAd(4, "Video", 0, 0), GameError);
    fake->SetMissingClass("test.Missing");
    // The service object is created in the constructor, so a missing class already raises there,
    // as does a null bridge on the next line.
    EXPECT_THROW(platform::JniComponent("test.Missing", fake), GameError);
    EXPECT_THROW(platform::JniComponent(platformtest::kService, nullptr), GameError) << "no bridge installed";
}

TEST_F(FakeJavaTest, HashMapLeavesOutWhatCannotBeConverted) {
    // The static conversions take no bridge argument and use the installed one.
    host::jni::ScopedBridge installed(fake);
    const std::map<std::string, std::any> values{
        {"a", 1}, {"b", true}, {"c", std::vector<std::string>{"x"}}, {"d", std::string("t")}, {"e", 2.5f}};
    host::jni::JavaObject map = platform::JniComponent::ToJavaHashMap(values);
    EXPECT_EQ(map.handle()->className, "java/util/HashMap");
    std::vector<std::string> putKeys;
    // The C++ map is sorted by key, so the put calls follow that order: a, b, d, e. The vector
    // under "c" causes no put at all.
    for (const auto& call : fake->CallsTo("put")) {
        EXPECT_EQ(call.target, FakeJavaBridge::IdOf(map));
        putKeys.push_back(call.args.at(0).AsString());
    }
    EXPECT_EQ(putKeys, (std::vector<std::string>{"a", "b", "d", "e"}));
    const auto infos = tw.Infos();
    ASSERT_EQ(infos.size(), 1u);
    // The type as the C++ implementation names it (the program has no demangler).
    EXPECT_EQ(infos[0], std::string("不支持加入") + typeid(std::vector<std::string>).name() + "类型,此kv对被丢弃");

    // Booleans travel as Integer 1 / 0; integers, floats as their boxes.
    const auto boxes = fake->CallsTo("valueOf");
    // Three of the five values are boxed: a, b and e. The string under "d" is passed without
    // valueOf, and "c" is dropped.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].className, "java/lang/Integer");
    EXPECT_EQ(boxes[1].className, "java/lang/Integer");
    EXPECT_EQ(boxes[1].args, (JavaArgs{1}));
    EXPECT_EQ(boxes[2].className, "java/lang/Float");
    EXPECT_THROW(platform::JniComponent::ToJavaObject(std::any()), GameError);
}

TEST_F(FakeJavaTest, JsonFromJavaMustBeAnObject) {
    host::jni::ScopedBridge installed(fake);
    // The content given here does not matter: the conversion reads the text from toString, and the
    // loop sets that answer anew for each case.
    host::jni::JavaObject obj = fake->NewObject("org.json.JSONObject", {"{}"});
    // One object and three texts to refuse: an array, something that is not JSON, and a string,
    // which is valid JSON but not an object.
    const char* texts[] = {"{\"a\":1}", "[1]", "nope", "\"text\""};
    for (const char* text : texts) {
        fake->SetAnswer("org.json.JSONObject", "toString",
                        [text](const FakeJavaBridge::Record&) { return host::jni::JavaValue(text); });
        // The first character tells the good case from the bad ones, so a new text that starts
        // with a brace must also hold a member "a" with the value 1.
        if (text[0] == '{') {
            const host::Value parsed = platform::JniComponent::jsonObjectFromJava(obj);
            // Stops the test if the member is missing, since the next line follows the pointer.
            ASSERT_NE(parsed.Find("a"), nullptr);
            EXPECT_EQ(host::json::AsInteger(*parsed.Find("a")), 1);
        } else {
            EXPECT_THROW(platform::JniComponent::jsonObjectFromJava(obj), GameError) << text;
        }
    }
}

using GameEntryTest = PlatformFixture;

TEST_F(GameEntryTest, PublishesThePlatformAndTheCameraOnce) {
    // The scene text names its components by type, so both have to be registered before
    // Instantiate can create them.
    host::Catalogue::Register<platform::GameEntry>("GameEntry");
    host::Catalogue::Register<platform::PlatformComponent>("PlatformComponent");
    // Created before the entry, so that there is a camera to find when the entry publishes it.
    auto* cam = tw->CreateObject("Main Camera")->AddComponent<host::Camera>();
    // As the start scene builds it: the entry's creation hook runs before its
    // child's, and finds it by path.
    host::SceneObject* root = tw.Instantiate(R"({"name": "GameEntry", "components": [{"type": "GameEntry"}],
        "children": [{"name": "Platform", "components": [{"type": "PlatformComponent"}]}]})");
    auto* entry = root->GetComponent<platform::GameEntry>();
    auto* pc = root->FindChild("Platform")->GetComponent<platform::PlatformComponent>();
    EXPECT_EQ(platform::GameEntry::mInstance(), entry);
    EXPECT_EQ(&platform::GameEntry::Platform(), pc);
    EXPECT_EQ(platform::GameEntry::UICamera(), cam);
    EXPECT_TRUE(root->KeepOnLoad());

    // Still on directly after creation: the entry turns it off in its first frame, not in its
    // creation hook.
    EXPECT_TRUE(host::app::MultiTouchEnabled());
    tw.Step();
    EXPECT_FALSE(host::app::MultiTouchEnabled()) << "switched off on the first frame";

    host::SceneObject* second = tw->CreateObject("GameEntry");
    second->AddComponent<platform::GameEntry>();
    // The object is only marked at this point and goes away with the next frame, so it can still
    // be examined here.
    EXPECT_TRUE(second->DestroyPending()) << "a second entry destroys its own object";
    // A weak reference, taken while the object still exists. Afterwards the raw pointer may no
    // longer be used to ask whether it is gone.
    host::ObjectRef secondRef(second);
    tw.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(platform::GameEntry::mInstance(), entry);

    // The entry pauses the audio together with the application and lets it go on afterwards.
    tw->NotifyAppPause(true);
    EXPECT_TRUE(host::app::AudioPaused());
    tw->NotifyAppPause(false);
    EXPECT_FALSE(host::app::AudioPaused());

    tw->Destroy(root);
    tw.Step();
    EXPECT_EQ(platform::GameEntry::PlatformOrNull(), nullptr) << "weak: gone with its object";
    // The two accessors differ in this state: PlatformOrNull returns null, while Platform raises.
    EXPECT_THROW(platform::GameEntry::Platform(), host::GameError);
}

TEST_F(GameEntryTest, NoPlatformObjectIsAnErrorLine) {
    // The object has no child named "Platform", so the lookup by path fails. This is logged once
    // and does not raise.
    tw->CreateObject("GameEntry")->AddComponent<platform::GameEntry>();
    EXPECT_EQ(platform::GameEntry::PlatformOrNull(), nullptr);
    EXPECT_EQ(tw.Errors(), std::vector<std::string>{"no PlatformComponent at \"GameEntry/Platform\""});
}

// A caller of a missing platform gets the general error, never a null to
// call through.
TEST_F(GameEntryTest, PlatformWithoutAPublishedComponentRaises) {
    try {
        // Raises inside Platform(), before ShowBanner is reached. There is not even an entry yet
        // at this point.
        platform::GameEntry::Platform().ShowBanner();
        FAIL() << "no error";
    } catch (const host::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("GameEntry/Platform"), std::string::npos) << e.what();
    }
    // Now there is an entry but no platform below it, and the result has to be the same error.
    tw->CreateObject("GameEntry")->AddComponent<platform::GameEntry>();
    EXPECT_THROW(platform::GameEntry::Platform(), host::GameError) << "the entry has no platform object";
}

TEST_F(GameEntryTest, OnlineTimeWrapsPastItsLimit) {
    auto* entry = tw->CreateObject("GameEntry")->AddComponent<platform::GameEntry>();
    // The limit itself is still a valid value. With 2 the counter runs 1, 2 and then, as 3 would
    // be past the limit, starts again at 0.
    entry->maxOLTime = 2;
    const float expected[] = {1, 2, 0, 1};
    for (float e : expected) {
        entry->TimeRepeat();
        EXPECT_EQ(entry->currentOLTime, e);
    }
}

}  // namespace
