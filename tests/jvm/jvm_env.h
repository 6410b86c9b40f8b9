// The one JVM of the JVM test process (a JVM cannot be created twice): made
// by a gtest environment before the first test, with -Xcheck:jni and -Xrs and
// a class path holding our Java service class and the org.json classes. Its
// report method is registered with the runtime's message queue.
#pragma once

#include <jni.h>

#include <memory>

#include "host/jni/java_bridge.h"

namespace jvmtest {

inline constexpr const char* kService = "jbtest.PlatformService";

JavaVM* Vm();
JNIEnv* Env();
// A JNI bridge over the test's JVM (one for the whole run).
std::shared_ptr<host::jni::JavaBridge> Bridge();
// The service's recorded calls since the last take, one per line.
std::string TakeCalls();

}  // namespace jvmtest
