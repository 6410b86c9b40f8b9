// A recording Java bridge for unit tests: every NewObject, CallStatic and Call
// is kept in `calls` in order, and answered by a scripted answer or a default
// (void, false, 0, "", or for an Object result a new fake object: of the
// called class for a static call, of "java/lang/Object" otherwise). Classes
// can be marked missing and calls can be made to raise, as the JNI bridge
// would. Not thread-safe; test use only.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/jni/java_bridge.h"

namespace host::jni {

class FakeJavaBridge final : public JavaBridge {
public:
    enum class Kind { New, Static, Instance };
    struct Record {
        Kind kind = Kind::Static;
        std::string className;  // slashes; for Instance the target's class
        std::string method;     // "<init>" for New
        JavaType result = JavaType::Void;
        JavaArgs args;
        int target = 0;  // object id for Instance, the new object's id for New
    };
    using Answer = std::function<JavaValue(const Record&)>;

    JavaObject NewObject(const std::string& className, const JavaArgs& args = {}) override;
    JavaValue CallStatic(const std::string& className, const std::string& method, JavaType result,
                         const JavaArgs& args = {}) override;
    JavaValue Call(const JavaObject& target, const std::string& method, JavaType result,
                   const JavaArgs& args = {}) override;

    // Scripting, by class (dots or slashes) and method name.
    void SetAnswer(const std::string& className, const std::string& method, Answer answer);
    void SetFailure(const std::string& className, const std::string& method, std::string message);
    void SetMissingClass(const std::string& className);

    // Id of a fake object (0 for null); class name of a fake object.
    static int IdOf(const JavaObject& object);
    // Calls of one method name, in order.
    std::vector<Record> CallsTo(const std::string& method) const;

    std::vector<Record> calls;

private:
    JavaValue Respond(const Record& call);
    JavaObject Make(const std::string& className);

    std::map<std::pair<std::string, std::string>, Answer> answers_;
    std::map<std::pair<std::string, std::string>, std::string> failures_;
    std::set<std::string> missing_;
    int nextId_ = 1;
};

}  // namespace host::jni
