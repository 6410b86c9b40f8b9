// The runtime's Java bridge: create a Java object by class name and call its
// static and instance methods by name with boxed arguments. The game reaches
// it through the installed bridge (Installed()); the phone build installs the
// JNI bridge over the JavaVM it is handed, tests install the JNI bridge over a
// JVM they create or the recording fake. No JNI type appears here, so game
// code can include this header.
// Rule: every Java exception comes back as host::GameError carrying the Java
// message; main thread only (Java may *report* from any thread, see
// host/jni/jni_bridge.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace host::jni {

// Kinds of a boxed value, also used to ask for a method's result.
enum class JavaType { Void, Boolean, Int, Long, Float, Double, String, Object };
const char* JavaTypeName(JavaType type);  // "void", "boolean", "int", ... "String", "Object"

// A reference to a Java object, owned by the bridge that made it (a global
// reference under JNI). Copies share the reference; the last copy frees it.
// A default-constructed JavaObject is Java's null.
class JavaObject {
public:
    struct Handle {
        virtual ~Handle() = default;
        std::string className;  // slashes ("java/util/HashMap"); may be empty until asked
    };

    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

    bool IsNull() const { return handle_ == nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }
    Handle* handle() const { return handle_.get(); }
    // Same reference (not Java equals()).
    friend bool operator==(const JavaObject& a, const JavaObject& b) { return a.handle_ == b.handle_; }

private:
    std::shared_ptr<Handle> handle_;
};

// A boxed argument or result: void (no value), boolean, int, long, float,
// double, string (UTF-8 here, UTF-16 in Java) or a Java object.
class JavaValue {
public:
    JavaValue() = default;  // void / none
    JavaValue(bool v) : v_(v) {}
    JavaValue(std::int32_t v) : v_(v) {}
    JavaValue(std::int64_t v) : v_(v) {}
    JavaValue(float v) : v_(v) {}
    JavaValue(double v) : v_(v) {}
    JavaValue(std::string v) : v_(std::move(v)) {}
    JavaValue(const char* v) : v_(std::string(v)) {}
    JavaValue(JavaObject v) : v_(std::move(v)) {}

    JavaType Type() const { return static_cast<JavaType>(v_.index()); }
    bool IsVoid() const { return Type() == JavaType::Void; }

    // Typed reads; raise GameError when the value is of another kind.
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    float AsFloat() const;
    double AsDouble() const;
    const std::string& AsString() const;
    const JavaObject& AsObject() const;

    // For test output and error messages: 4, 4L, 1.5f, 1.5, true, "text", object(java/util/HashMap), null.
    std::string ToString() const;

    friend bool operator==(const JavaValue& a, const JavaValue& b) { return a.v_ == b.v_; }

private:
    // Order matches JavaType.
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string, JavaObject> v_;
};

using JavaArgs = std::vector<JavaValue>;

// The bridge. Class names may use dots or slashes ("java.util.HashMap" or
// "java/util/HashMap"). A method is found by name, static or not, and by its
// parameters: an int argument needs an int parameter (likewise boolean, long,
// float, double); a string needs a parameter a java.lang.String can be
// assigned to; an object a parameter its class can be assigned to; null any
// reference parameter. The result asked for must fit the method's: Void takes
// any (the result is dropped), String a String (null gives ""), Object any
// reference (null gives a null JavaObject), a primitive exactly that primitive.
// A class or method that does not exist, or a Java exception, raises GameError.
class JavaBridge {
public:
    virtual ~JavaBridge() = default;

    virtual JavaObject NewObject(const std::string& className, const JavaArgs& args = {}) = 0;
    virtual JavaValue CallStatic(const std::string& className, const std::string& method, JavaType result,
                                 const JavaArgs& args = {}) = 0;
    virtual JavaValue Call(const JavaObject& target, const std::string& method, JavaType result,
                           const JavaArgs& args = {}) = 0;
};

// The process's bridge; null when none is installed (a desktop without a JVM).
// Installing replaces the previous one; tests install a fake and uninstall it.
std::shared_ptr<JavaBridge> Installed();
void Install(std::shared_ptr<JavaBridge> bridge);
void Uninstall();

// Installs a bridge for its lifetime and puts the previous one back (tests).
class ScopedBridge {
public:
    explicit ScopedBridge(std::shared_ptr<JavaBridge> bridge) : previous_(Installed()) { Install(std::move(bridge)); }
    ~ScopedBridge() { Install(previous_); }
    ScopedBridge(const ScopedBridge&) = delete;
    ScopedBridge& operator=(const ScopedBridge&) = delete;

private:
    std::shared_ptr<JavaBridge> previous_;
};

// "java.util.HashMap" -> "java/util/HashMap".
std::string SlashedClassName(const std::string& className);

}  // namespace host::jni
