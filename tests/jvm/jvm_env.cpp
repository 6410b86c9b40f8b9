// Creates the test process's JVM once; see jvm_env.h.
#include "jvm/jvm_env.h"

#include <gtest/gtest.h>

#include <string>

#include "host/jni/jni_bridge.h"

namespace jvmtest {

namespace {
// Starts the JVM from a global gtest environment and keeps it, with one bridge over it, for the
// whole run. SetUp fills these two variables and the accessors below only read them, so they are
// of use only once the environment is set up.
JavaVM* g_vm = nullptr;
std::shared_ptr<host::jni::JavaBridge> g_bridge;

class JvmEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // The option holds a pointer into this string, so it has to live until the JVM is created.
        std::string classPath = std::string("-Djava.class.path=") + JB_TEST_CLASS_PATH;
        JavaVMOption options[3];
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_6;
        args.nOptions = 3;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&g_vm, reinterpret_cast<void**>(&env), &args), JNI_OK) << "no JVM";
        // Bound before any test runs, since Java cannot call a native method that has no
        // implementation yet.
        host::jni::RegisterReportMethod(env, kService, "report");
        g_bridge = host::jni::MakeJniBridge(g_vm);
    }
    void TearDown() override {
        // The JVM stays: destroying it waits for every Java thread, and a
        // process can never make a second one.
        host::jni::Uninstall();
        g_bridge.reset();
    }
};

// Runs during static initialisation, ahead of the test run; gtest takes ownership of the
// environment.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);
}  // namespace

JavaVM* Vm() { return g_vm; }

JNIEnv* Env() {
    void* env = nullptr;
    // The result belongs to the calling thread, and stays null on a thread not attached to the
    // JVM.
    g_vm->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
}

std::shared_ptr<host::jni::JavaBridge> Bridge() { return g_bridge; }

std::string TakeCalls() { return g_bridge->CallStatic(kService, "takeCalls", host::jni::JavaType::String).AsString(); }

}  // namespace jvmtest
