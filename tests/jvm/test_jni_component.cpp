// The platform's Java bridge against our Java service class in a real JVM:
// the Java method names and argument types of every operation, the Java
// collection and JSON conversions (a character outside the BMP included),
// and an advertisement report sent from a Java thread reaching the callback
// on the main thread at the start of the next frame.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "host/core/error.h"
#include "host/core/json.h"
#include "host/core/value.h"
#include "host/jni/java_bridge.h"
#include "host/testing/test_world.h"
#include "jvm/jvm_env.h"
#include "platform/game_entry.h"
#include "platform/jni_component.h"
#include "platform/platform_component.h"

namespace {

using host::GameError;
using host::jni::JavaObject;
using host::jni::JavaType;
using jvmtest::kService;
using platform::JniComponent;

// One character in four UTF-8 bytes. Java stores it as a surrogate pair of two 16-bit units, and
// JNI's modified UTF-8 would spell it in six bytes, so a string conversion that mixes up the
// encodings changes the text and fails the comparisons below.
const std::string kOrange = "\xF0\x9F\x8D\x8A";      // U+1F34A, outside the BMP
const std::string kWatermelon = "\xF0\x9F\x8D\x89";  // U+1F349

// The world and the installed bridge of each test. The static conversions such as ToJavaHashMap
// take no bridge argument, so they depend on `installed`.
class JniComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Java class keeps its static state from one test to the next. This replaces the
        // report target that the report test sets to "Platform", so that no other test runs with
        // it.
        jvmtest::Bridge()->CallStatic(kService, "setReport", JavaType::Void, {"", 1});
        // Drops whatever has been recorded so far, so the first TakeCalls in a test returns that
        // test's own calls alone.
        jvmtest::TakeCalls();
    }
    host::testing::TestWorld tw;
    // Declared after the world, so it is destroyed first: the bridge is uninstalled while the
    // world still exists.
    host::jni::ScopedBridge installed{jvmtest::Bridge()};
};

TEST_F(JniComponentTest, EveryOperationCallsItsJavaMethodWithItsArguments) {
    // The count lives in Java and carries over from earlier tests, so the check below compares it
    // with this starting value and not with a fixed number.
    const int before = jvmtest::Bridge()->CallStatic(kService, "instanceCount", JavaType::Int).AsInt();
    JniComponent jni(kService);
    EXPECT_FALSE(jni.mAndroidObject.IsNull());
    EXPECT_EQ(jvmtest::Bridge()->CallStatic(kService, "instanceCount", JavaType::Int).AsInt(), before + 1);

    // One row per operation. `recorded` has the form name(types):arguments, so InitSdk(3) gives
    // "initSdk(int):3". The types are part of the check because JNI looks a method up by its exact
    // signature.
    struct Case {
        const char* op;
        std::function<std::string(JniComponent&)> call;  // the result as text ("" for none)
        std::string recorded;                            // what Java recorded ("" for no call)
        std::string result;
    } cases[] = {
        {"InitSdk",
         [](JniComponent& j) {
             j.InitSdk(3);
             return std::string();
         },
         "initSdk(int):3", ""},
        {"HideLogo",
         [](JniComponent& j) {
             j.HideLogo();
             return std::string();
         },
         "hideLogo()", ""},
        {"Vibrate",
         [](JniComponent& j) {
             j.Vibrate(20);
             return std::string();
         },
         "vibrate(int):20", ""},
        {"CheckVersion",
         [](JniComponent& j) {
             // An operation that does not reach Java at all: the expected record is empty.
             // SubmitScore, OpenLeaderboards and GetIDFVAndUA below follow the same rule.
             j.CheckVersion();
             return std::string();
         },
         "", ""},
        {"IsIphoneX", [](JniComponent& j) { return std::string(j.IsIphoneX() ? "true" : "false"); }, "isIphoneX()",
         "true"},
        {"GetChannel", [](JniComponent& j) { return j.GetChannel(); }, "getChannel()", "channel-" + kOrange},
        {"Login",
         [](JniComponent& j) {
             // The Java name differs from the C++ one here, as it does for Event (onEvent) and
             // CopyToClipboard (copyTextToClipboard), while OnCheckHotfix and OnLoginOut keep
             // their capital. The names are matched at run time, so a wrong one still compiles.
             j.Login(2);
             return std::string();
         },
         "onLogin(int):2", ""},
        {"IsVisitor", [](JniComponent& j) { return std::string(j.IsVisitor() ? "true" : "false"); }, "isVisitor()",
         "true"},
        {"ShowAd",
         [](JniComponent& j) {
             // The three integers differ, so arguments passed in the wrong order would show in the
             // recorded text.
             j.ShowAd(4, "Video", 7, 8);
             return std::string();
         },
         "showAd(int,String,int,int):4,Video,7,8", ""},
        {"CheckAd", [](JniComponent& j) { return std::string(j.CheckAd(4, "Video") ? "true" : "false"); },
         "checkAd(int,String):4,Video", "true"},
        {"CloseAd",
         [](JniComponent& j) {
             j.CloseAd(2);
             return std::string();
         },
         "closeAd(int):2", ""},
        {"SubmitScore",
         [](JniComponent& j) {
             j.SubmitScore(1, 100);
             return std::string();
         },
         "", ""},
        {"OpenLeaderboards",
         [](JniComponent& j) {
             j.OpenLeaderboards();
             return std::string();
         },
         "", ""},
        {"ToShare",
         [](JniComponent& j) {
             j.ToShare("t", "c", "u");
             return std::string();
         },
         "toShare(String,String,String):t,c,u", ""},
        {"GetAbTestKeyValue", [](JniComponent& j) { return j.GetAbTestKeyValue("k", "d"); },
         "getAbTestKeyValue(String,String):k,d", "value-of-k"},
        {"OnEventCount",
         [](JniComponent& j) {
             j.OnEventCount("e", "{}");
             return std::string();
         },
         "onEventCount(String,String):e,{}", ""},
        {"Event(id)",
         [](JniComponent& j) {
             // Java has three onEvent overloads, taking one string, two strings, or a string and a
             // HashMap. This row and the next two check that each C++ overload reaches its own
             // one.
             j.Event("id");
             return std::string();
         },
         "onEvent(String):id", ""},
        {"Event(id, label)",
         [](JniComponent& j) {
             j.Event("id", "lab");
             return std::string();
         },
         "onEvent(String,String):id,lab", ""},
        {"Event(id, attributes)",
         [](JniComponent& j) {
             // Naming the map type picks the attributes overload. Each entry is recorded as
             // key=value:type, so "a" mapped to "1" appears as "a=1:String".
             j.Event("id", std::map<std::string, std::string>{{"a", "1"}, {"b", kWatermelon}});
             return std::string();
         },
         "onEvent(String,HashMap):id,a=1:String;b=" + kWatermelon + ":String", ""},
        {"Rate",
         [](JniComponent& j) {
             j.Rate(5);
             return std::string();
         },
         "rate(int):5", ""},
        {"JoinQQGroup", [](JniComponent& j) { return std::string(j.JoinQQGroup("key") ? "true" : "false"); },
         "joinQQGroup(String):key", "true"},
        {"CopyToClipboard",
         [](JniComponent& j) {
             j.CopyToClipboard(kOrange);
             return std::string();
         },
         "copyTextToClipboard(String):" + kOrange, ""},
        {"DownloadApp",
         [](JniComponent& j) {
             j.DownloadApp("u");
             return std::string();
         },
         "downloadApp(String):u", ""},
        {"OnCheckHotfix",
         [](JniComponent& j) {
             j.OnCheckHotfix();
             return std::string();
         },
         "OnCheckHotfix()", ""},
        {"GetVersionCode", [](JniComponent& j) { return std::to_string(j.GetVersionCode()); }, "getVersionCode()",
         "42"},
        {"ExitGame",
         [](JniComponent& j) {
             // The C++ operation takes no argument, but the Java method takes an int and is passed
             // 0.
             j.ExitGame();
             return std::string();
         },
         "exitGame(int):0", ""},
        {"OnLoginOut",
         [](JniComponent& j) {
             j.OnLoginOut();
             return std::string();
         },
         "OnLoginOut()", ""},
        {"GetIDFVAndUA", [](JniComponent& j) { return j.GetIDFVAndUA(); }, "", ""},
        {"CustomMethod",
         [](JniComponent& j) {
             j.CustomMethod("ev", "p");
             return std::string();
         },
         "customMethod(String,String):ev,p", ""},
        {"CustomMethodByString", [](JniComponent& j) { return j.CustomMethodByString("ev", kOrange); },
         "customMethodByString(String,String):ev," + kOrange, "answer:" + kOrange},
        {"GetAlbumPath", [](JniComponent& j) { return j.GetAlbumPath(); }, "getAlbumPath()", "/album/\xF0\x9F\x93\xB7"},
    };
    // The operation has to run before its calls are taken. TakeCalls also empties the record, so
    // each row sees only what its own operation did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        EXPECT_EQ(c.call(jni), c.result);
        EXPECT_EQ(jvmtest::TakeCalls(), c.recorded);
    }
    // One of the rows above also writes a tagged log line. With no stack trace, the message is
    // still followed by both line breaks.
    EXPECT_TRUE(tw.log().Contains(host::LogLevel::Info, "[Orb] 一键加qq群 \n \n"));
}

TEST_F(JniComponentTest, MissingServiceClassRaises) {
    // A try block and not EXPECT_THROW, because the message is checked too. It has to name the
    // class in the slash form that JNI uses, although the constructor was given dots.
    try {
        JniComponent jni("jbtest.NoSuchService");
        FAIL() << "no error";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("jbtest/NoSuchService"), std::string::npos) << e.what();
    }
}

TEST_F(JniComponentTest, HashMapsListsAndJsonObjectsConvert) {
    auto bridge = jvmtest::Bridge();
    // Java itself describes the object it received. Reading the values back through C++ could hide
    // a mistake made the same way in both directions.
    auto describe = [&](const char* method, const JavaObject& o) {
        return bridge->CallStatic(kService, method, JavaType::String, {o}).AsString();
    };

    // The type held in each std::any decides the Java box: int gives Integer, std::int64_t Long,
    // float Float and double Double. A bool becomes Integer 1, not a Boolean.
    const std::map<std::string, std::any> values{
        {"i", 5},
        {"l", std::int64_t{7}},
        {"f", 1.5f},
        {"d", 2.5},
        {"s", kOrange},
        {"b", true},
        {"list", std::vector<std::string>{"a"}},  // not convertible: logged and left out
    };
    EXPECT_EQ(describe("describeMap", JniComponent::ToJavaHashMap(values)),
              "b=1:Integer;d=2.5:Double;f=1.5:Float;i=5:Integer;l=7:Long;s=" + kOrange + ":String");
    // Six of the seven entries convert, so exactly one line is expected, for "list". One bad entry
    // does not stop the rest of the map.
    const auto infos = tw.Infos();
    ASSERT_EQ(infos.size(), 1u);
    // The type as the C++ implementation names it (the program has no demangler).
    EXPECT_EQ(infos[0], std::string("不支持加入") + typeid(std::vector<std::string>).name() + "类型,此kv对被丢弃");

    // The overload for string maps keeps each value a String: "3" is not turned into a number.
    EXPECT_EQ(describe("describeMap",
                       JniComponent::ToJavaHashMap(std::map<std::string, std::string>{{"k", kWatermelon}, {"n", "3"}})),
              "k=" + kWatermelon + ":String;n=3:String");
    // The empty last element must survive, which is why the expected text ends with a bar and
    // nothing after it.
    EXPECT_EQ(describe("describeList", JniComponent::ToJavaList({"a", kOrange, ""})),
              "java.util.ArrayList:a|" + kOrange + "|");

    // JSON out to org.json and back (compared as nlohmann values: members in any order).
    const auto toValue = [](const nlohmann::json& j) { return host::ParseJsonValue(j.dump()); };
    // Both helpers go through JSON text, so the two value types can be compared without relying on
    // the order of members.
    const auto toJson = [](const host::Value& v) { return nlohmann::json::parse(host::json::Write(v)); };
    const nlohmann::json original = {{"fruit", kWatermelon}, {"count", 3}, {"nested", {{"ok", true}}}};
    JavaObject json = JniComponent::AndroidJavaJsonObject(toValue(original));
    EXPECT_EQ(bridge->CallStatic(kService, "classOf", JavaType::String, {json}).AsString(), "org.json.JSONObject");
    EXPECT_EQ(toJson(JniComponent::jsonObjectFromJava(json)), original);
    // This object is built in Java, so reading it is tested on JSON that our own writer did not
    // produce.
    JavaObject made = bridge->CallStatic(kService, "makeJson", JavaType::Object).AsObject();
    EXPECT_EQ(toJson(JniComponent::jsonObjectFromJava(made)), (nlohmann::json{{"fruit", kWatermelon}, {"count", 3}}));

    // An ArrayList is a valid Java object, but its text form "[a]" is not a JSON object, so the
    // conversion raises. The next line checks the other direction, where an array is refused as
    // well.
    EXPECT_THROW(JniComponent::jsonObjectFromJava(JniComponent::ToJavaList({"a"})), GameError);
    EXPECT_THROW(JniComponent::AndroidJavaJsonObject(toValue(nlohmann::json::array({1}))), GameError);
    // An empty std::any raises here, whereas ToJavaHashMap logs an entry it cannot convert and
    // goes on.
    EXPECT_THROW(JniComponent::ToJavaObject(std::any()), GameError);
}

// A component that receives the report message and notes the thread.
TEST_F(JniComponentTest, ReportFromAJavaThreadArrivesOnTheMainThreadAtTheNextFrame) {
    platform::GameEntry::ResetForTests();
    host::SceneObject* obj = tw->CreateObject("Platform");
    auto* pc = obj->AddComponent<platform::PlatformComponent>();
    // The bridge is set directly, so the component has no need to choose one from its
    // configuration.
    pc->SetPlatform(std::make_unique<JniComponent>(kService, jvmtest::Bridge(), pc));
    // Must come before ShowAd, which triggers the report. The name has to match the object created
    // above, since messages are addressed to an object by name.
    jvmtest::Bridge()->CallStatic(kService, "setReport", JavaType::Void, {"Platform", 1});

    // Plain fields without a lock, which is enough as long as the callback runs on the main
    // thread, the very thing this test checks.
    struct Seen {
        int calls = 0;
        int data = 0;
        platform::CallBackStatus status{};
        std::thread::id thread;
    } seen;
    const std::string placement = "Video" + kOrange;
    pc->ShowAd(platform::AdsType::AT_RewardVideo, placement,
               platform::AdCallBack::Of([&](int data, platform::CallBackStatus s) {
                   ++seen.calls, seen.data = data, seen.status = s, seen.thread = std::this_thread::get_id();
               }),
               0, 0);
    // AT_RewardVideo travels to Java as the integer 4, and the same 4 comes back as the callback's
    // data.
    EXPECT_EQ(jvmtest::TakeCalls(), "showAd(int,String,int,int):4," + placement + ",0,0");
    // Waits until the Java thread has sent its report. Without it, the pending count below would
    // depend on timing.
    jvmtest::Bridge()->CallStatic(kService, "joinReports", JavaType::Void);

    EXPECT_EQ(host::messages::Pending(), 1u);
    EXPECT_EQ(seen.calls, 0) << "queued, not called on the Java thread";
    // Starts the next frame, which delivers the queued message on this thread.
    tw.Step();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.data, 4);
    EXPECT_EQ(seen.status, platform::CallBackStatus::CALL_SUCCESS);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    // The callback is removed once it has been answered. It refers to the local `seen`, so it must
    // not stay behind in the component.
    EXPECT_TRUE(pc->CallBacks().empty());
    EXPECT_TRUE(tw.Errors().empty());
}

}  // namespace
