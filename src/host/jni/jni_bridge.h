// The Java bridge over JNI, for a process that has a JavaVM: on a phone the
// one handed to JNI_OnLoad, in tests one the test creates. Only code that owns
// a JavaVM includes this header (it includes <jni.h>); the game talks to the
// abstract JavaBridge of host/jni/java_bridge.h. Nothing here links the JVM
// library: the functions are reached through the JavaVM's function table.
// Rule: the bridge's calls are made on the main thread; the report method
// (RegisterReportMethod) may be called by Java from any thread.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "host/jni/java_bridge.h"

namespace host::jni {

// A bridge over `vm`. The calling thread is attached when it is not yet. Each
// call runs in a local reference frame of its own that is popped before it
// returns, so no local reference outlives the call; classes are kept as global
// references, and objects handed out are global references freed with the last
// JavaObject copy. Raises GameError when `vm` is null.
std::shared_ptr<JavaBridge> MakeJniBridge(JavaVM* vm);

// Install(MakeJniBridge(vm)): what the phone's JNI_OnLoad does before
// returning JNI_VERSION_1_6.
void InstallJavaVM(JavaVM* vm);

// Registers a static native method `methodName(String objectName, String
// operation, String text)` returning void on `className`. When Java calls it
// (from any thread) the report is queued on the runtime's message queue and
// delivered on the main thread at the start of the next frame to `operation`
// of the component on the scene object `objectName`. Raises GameError when the
// class or a matching native declaration is missing.
void RegisterReportMethod(JNIEnv* env, const std::string& className, const std::string& methodName);

}  // namespace host::jni
