// The recording Java bridge for tests; see fake_java_bridge.h.
#include "host/jni/fake_java_bridge.h"

#include "host/core/error.h"

namespace host::jni {

namespace {
// Scripts and records Java calls without a JVM. A call turns its class name to slashes where it
// has one, fails if the class is marked missing or the target is unusable, and is then added to
// `calls`; Respond picks the outcome from the failure and answer maps, or a default by result
// type. The setters turn class names to slashes too, so both spellings meet under one key. Script
// failures, answers and missing classes before the call they should affect.
struct FakeHandle final : JavaObject::Handle {
    int id = 0;
};
}  // namespace

// Ids count up from 1, which leaves 0 free to mean "no fake object" in IdOf and Record::target.
JavaObject FakeJavaBridge::Make(const std::string& className) {
    auto h = std::make_shared<FakeHandle>();
    h->id = nextId_++;
    h->className = className;
    return JavaObject(std::move(h));
}

// The cast also gives null for a handle made by another kind of bridge, so such an object yields 0
// just as Java's null does.
int FakeJavaBridge::IdOf(const JavaObject& object) {
    const auto* h = dynamic_cast<const FakeHandle*>(object.handle());
    return h == nullptr ? 0 : h->id;
}

// A scripted failure wins over a scripted answer for the same class and method. For an instance
// call the class is the one the target was made with; superclasses are not tried.
JavaValue FakeJavaBridge::Respond(const Record& call) {
    const auto key = std::make_pair(call.className, call.method);
    if (auto f = failures_.find(key); f != failures_.end()) throw GameError(f->second);
    if (auto a = answers_.find(key); a != answers_.end()) return a->second(call);
    switch (call.result) {
        case JavaType::Void: return {};
        case JavaType::Boolean: return JavaValue(false);
        case JavaType::Int: return JavaValue(std::int32_t{0});
        case JavaType::Long: return JavaValue(std::int64_t{0});
        case JavaType::Float: return JavaValue(0.0f);
        case JavaType::Double: return JavaValue(0.0);
        case JavaType::String: return JavaValue(std::string());
        case JavaType::Object: return JavaValue(Make(call.kind == Kind::Static ? call.className : "java/lang/Object"));
    }
    return {};
}

JavaObject FakeJavaBridge::NewObject(const std::string& className, const JavaArgs& args) {
    const std::string name = SlashedClassName(className);
    if (missing_.count(name) != 0) throw GameError("Java class " + name + " not found");
    Record call{Kind::New, name, "<init>", JavaType::Object, args, 0};
    // A failing constructor is recorded before it raises, with target 0 since no object was made.
    // A missing class raises earlier and leaves no record.
    if (auto f = failures_.find({name, "<init>"}); f != failures_.end()) {
        calls.push_back(call);
        throw GameError(f->second);
    }
    JavaObject obj = Make(name);
    call.target = IdOf(obj);
    calls.push_back(std::move(call));
    return obj;
}

JavaValue FakeJavaBridge::CallStatic(const std::string& className, const std::string& method, JavaType result,
                                     const JavaArgs& args) {
    const std::string name = SlashedClassName(className);
    if (missing_.count(name) != 0) throw GameError("Java class " + name + " not found");
    const Record call{Kind::Static, name, method, result, args, 0};
    calls.push_back(call);
    // The answer gets its own copy: it may call the bridge, which grows `calls`.
    return Respond(call);
}

JavaValue FakeJavaBridge::Call(const JavaObject& target, const std::string& method, JavaType result,
                               const JavaArgs& args) {
    if (target.IsNull()) throw GameError("Java call " + method + " on a null object");
    const int id = IdOf(target);
    if (id == 0) throw GameError("Java bridge: the object belongs to another bridge");
    const Record call{Kind::Instance, target.handle()->className, method, result, args, id};
    calls.push_back(call);
    return Respond(call);
}

void FakeJavaBridge::SetAnswer(const std::string& className, const std::string& method, Answer answer) {
    answers_[{SlashedClassName(className), method}] = std::move(answer);
}

void FakeJavaBridge::SetFailure(const std::string& className, const std::string& method, std::string message) {
    failures_[{SlashedClassName(className), method}] = std::move(message);
}

void FakeJavaBridge::SetMissingClass(const std::string& className) { missing_.insert(SlashedClassName(className)); }

// Matches the method name alone, across classes and kinds; "<init>" gives the constructor calls.
// The records are copies, so later calls do not disturb them.
std::vector<FakeJavaBridge::Record> FakeJavaBridge::CallsTo(const std::string& method) const {
    std::vector<Record> out;
    for (const auto& c : calls) {
        if (c.method == method) out.push_back(c);
    }
    return out;
}

}  // namespace host::jni
