// The JNI bridge against a real JVM: boxed values both ways, UTF-16 strings,
// method lookup by argument types, Java exceptions and missing classes or
// methods turned into GameError, and objects handed out and used again.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "host/core/error.h"
#include "host/jni/java_bridge.h"
#include "jvm/jvm_env.h"

namespace {

using host::GameError;
using host::jni::JavaArgs;
using host::jni::JavaObject;
using host::jni::JavaType;
using host::jni::JavaValue;
using jvmtest::kService;

// Runs `fn`, expects GameError, returns its message.
template <class F>
std::string ErrorOf(F&& fn) {
    try {
        fn();
    } catch (const GameError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no GameError";
    return {};
}

TEST(JniBridge, BoxedScalarsRoundTrip) {
    auto bridge = jvmtest::Bridge();
    EXPECT_EQ(
        bridge->CallStatic(kService, "addLong", JavaType::Long, {std::int64_t{1} << 40, std::int64_t{-1}}).AsLong(),
        (std::int64_t{1} << 40) - 1);
    EXPECT_EQ(bridge->CallStatic(kService, "halfFloat", JavaType::Float, {3.0f}).AsFloat(), 1.5f);
    EXPECT_EQ(bridge->CallStatic(kService, "twiceDouble", JavaType::Double, {0.25}).AsDouble(), 0.5);
    EXPECT_FALSE(bridge->CallStatic(kService, "not", JavaType::Boolean, {true}).AsBool());
    EXPECT_EQ(bridge->CallStatic(kService, "getVersionCode", JavaType::Int).AsInt(), 42);
    jvmtest::TakeCalls();
}

struct TextCase {
    const char* name;
    std::string in;
    std::string out;  // what comes back from Java
    int javaUnits;    // UTF-16 code units Java sees
};

// A stable printed form: CTest's test names include it.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class JniBridgeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(JniBridgeText, SurvivesTheRoundTrip) {
    auto bridge = jvmtest::Bridge();
    const TextCase& c = GetParam();
    EXPECT_EQ(bridge->CallStatic(kService, "echo", JavaType::String, {c.in}).AsString(), c.out);
    EXPECT_EQ(bridge->CallStatic(kService, "codeUnits", JavaType::Int, {c.in}).AsInt(), c.javaUnits);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JniBridgeText,
    ::testing::Values(TextCase{"Empty", "", "", 0}, TextCase{"Ascii", "Video", "Video", 5},
                      TextCase{"Chinese", "一键加qq群", "一键加qq群", 6},
                      // Outside the BMP: one surrogate pair in Java (modified UTF-8 would garble it).
                      TextCase{"NonBmp", "\xF0\x9F\x8D\x8A juice", "\xF0\x9F\x8D\x8A juice", 8},
                      TextCase{"EmbeddedNul", std::string("a\0b", 3), std::string("a\0b", 3), 3},
                      TextCase{"MalformedUtf8",
                               "a\xFF"
                               "b",
                               "a\xEF\xBF\xBD"
                               "b",
                               3}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(JniBridge, NullAndBrokenStringResults) {
    EXPECT_EQ(jvmtest::Bridge()->CallStatic(kService, "nothing", JavaType::String).AsString(), "");
    // An unpaired surrogate from Java becomes U+FFFD, never invalid UTF-8.
    EXPECT_EQ(jvmtest::Bridge()->CallStatic(kService, "loneSurrogate", JavaType::String).AsString(),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_TRUE(jvmtest::Bridge()->CallStatic(kService, "nothing", JavaType::Object).AsObject().IsNull());
}

TEST(JniBridge, JavaExceptionBecomesGameErrorWithItsMessage) {
    auto bridge = jvmtest::Bridge();
    const std::string msg =
        ErrorOf([&] { bridge->CallStatic(kService, "fail", JavaType::Void, {"boom \xF0\x9F\x92\xA5"}); });
    EXPECT_NE(msg.find("java.lang.IllegalArgumentException: boom \xF0\x9F\x92\xA5"), std::string::npos) << msg;
    // The bridge is usable afterwards (the exception was cleared).
    EXPECT_EQ(bridge->CallStatic(kService, "echo", JavaType::String, {"ok"}).AsString(), "ok");
}

TEST(JniBridge, MissingClassMethodOrSignatureRaises) {
    auto bridge = jvmtest::Bridge();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* expected;
    } cases[] = {
        {"static call on a missing class", [&] { bridge->CallStatic("jbtest.Missing", "showAd", JavaType::Void); },
         "jbtest/Missing"},
        {"new of a missing class", [&] { bridge->NewObject("jbtest.Missing"); }, "jbtest/Missing"},
        {"missing method", [&] { bridge->CallStatic(kService, "noSuchMethod", JavaType::Void); },
         "has no public static method noSuchMethod()"},
        {"other parameter types", [&] { bridge->CallStatic(kService, "exitGame", JavaType::Void, {"0"}); },
         "has no public static method exitGame(java.lang.String)"},
        {"long where int is declared",
         [&] { bridge->CallStatic(kService, "exitGame", JavaType::Void, {std::int64_t{0}}); }, "exitGame(long)"},
        {"other result type", [&] { bridge->CallStatic(kService, "getVersionCode", JavaType::String); },
         "returns int, not String"},
        {"instance method called as static", [&] { bridge->CallStatic("java.util.ArrayList", "size", JavaType::Int); },
         "has no public static method size()"},
        {"missing constructor", [&] { bridge->NewObject(kService, {1}); }, "has no public constructor"},
    };
    for (const Case& c : cases) {
        const std::string msg = ErrorOf(c.call);
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.what << ": " << msg;
    }
    EXPECT_EQ(jvmtest::TakeCalls(), "") << "nothing reached the service";
}

TEST(JniBridge, ObjectsAreCreatedPassedAndCalled) {
    auto bridge = jvmtest::Bridge();
    const int before = bridge->CallStatic(kService, "instanceCount", JavaType::Int).AsInt();
    JavaObject service = bridge->NewObject(kService);
    ASSERT_FALSE(service.IsNull());
    EXPECT_EQ(bridge->CallStatic(kService, "instanceCount", JavaType::Int).AsInt(), before + 1);

    // An Object result can be called and passed back; overloads are found by
    // the runtime class of the argument (ArrayList fits Object and List).
    JavaObject list = bridge->CallStatic(kService, "makeList", JavaType::Object).AsObject();
    EXPECT_EQ(bridge->Call(list, "size", JavaType::Int).AsInt(), 1);
    bridge->Call(list, "add", JavaType::Void, {"y"});  // boolean add(Object): result dropped
    EXPECT_EQ(bridge->CallStatic(kService, "describeList", JavaType::String, {list}).AsString(),
              "java.util.ArrayList:x|y");
    EXPECT_EQ(bridge->CallStatic(kService, "classOf", JavaType::String, {JavaObject()}).AsString(), "null");
    // Of several overloads that fit, the most specific one is called.
    JavaObject map = bridge->NewObject("java.util.HashMap");
    EXPECT_EQ(bridge->CallStatic(kService, "pick", JavaType::String, {map}).AsString(), "AbstractMap");
    EXPECT_EQ(bridge->CallStatic(kService, "pick", JavaType::String, {list}).AsString(), "Object");
    EXPECT_EQ(bridge->CallStatic(kService, "pick", JavaType::String, {"s"}).AsString(), "String");
    EXPECT_EQ(bridge->Call(list, "get", JavaType::String, {0}).AsString(), "x");
    EXPECT_NE(ErrorOf([&] { bridge->Call(JavaObject(), "size", JavaType::Int); }).find("null object"),
              std::string::npos);
}

TEST(JniBridge, ManyCallsKeepNoLocalReferences) {
    // The main thread never returns to Java, so a local reference leaked per
    // call would pile up for ever. -Xcheck:jni prints a warning on stdout
    // once a thread holds more local references than planned.
    auto bridge = jvmtest::Bridge();
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 2000; ++i) {
        JavaObject map = bridge->NewObject("java.util.HashMap");
        bridge->Call(map, "put", JavaType::Void, {"k", "v"});
        ASSERT_EQ(bridge->CallStatic(kService, "echo", JavaType::String, {"x"}).AsString(), "x");
        ASSERT_FALSE(bridge->CallStatic(kService, "makeList", JavaType::Object).AsObject().IsNull());
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("JNI local refs"), std::string::npos) << out.substr(0, 2000);
}

}  // namespace
