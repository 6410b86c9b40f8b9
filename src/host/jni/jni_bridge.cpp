// The Java bridge over JNI; see jni_bridge.h. Methods and constructors are
// found through reflection (Class.getMethods / getConstructors) by name and by
// the boxed arguments, then cached per class, name and argument shape.
// WARNING: every JNI call that can raise a Java exception is followed by
// ThrowIfPending: calling JNI with an exception pending is undefined (and
// -Xcheck:jni reports it).
#include "host/jni/jni_bridge.h"

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/error.h"
#include "host/core/world.h"
#include "host/jni/utf16.h"

namespace host::jni {

namespace {

// Makes Java calls by name: reflection finds a fitting public method, which is then called through
// its JNI method ID. NewObject, CallStatic and Call take the same path: open a local frame, find
// the ClassInfo, let Prepare convert the arguments and build their shape, let Resolve pick or
// recall the method, then call it and wrap the result. The class and method caches are shared
// between calls without a lock, so calls must stay on one thread. Java's reports come the other
// way, through ReportNative, which touches none of that state.
constexpr jint kJniVersion = JNI_VERSION_1_6;
constexpr jint kStaticModifier = 0x0008;  // java.lang.reflect.Modifier.STATIC

// A JNIEnv belongs to one thread, so it is asked for on each call and not kept in the bridge. A
// thread the JVM does not know yet is attached here.
JNIEnv* EnvFor(JavaVM* vm) {
    void* env = nullptr;
    const jint rc = vm->GetEnv(&env, kJniVersion);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(env);
    if (rc == JNI_EDETACHED) {
        JNIEnv* attached = nullptr;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) == JNI_OK) return attached;
    }
    throw GameError("Java bridge: this thread cannot reach the JVM");
}

// A Java object held as a global reference; freed with the last JavaObject copy.
struct JniHandle final : JavaObject::Handle {
    // The reference must already be a global one, and the handle takes it over. Keeping the VM and
    // not the bridge lets an object release its reference after its bridge is gone.
    JniHandle(JavaVM* v, jobject r, const void* o) : vm(v), ref(r), owner(o) {}
    ~JniHandle() override {
        void* env = nullptr;
        // GetEnv is used and not EnvFor, which can throw and so has no place in a destructor. The
        // reference is released only on an attached thread, so the last copy of an object should
        // be dropped on one.
        if (vm->GetEnv(&env, kJniVersion) == JNI_OK) static_cast<JNIEnv*>(env)->DeleteGlobalRef(ref);
    }
    JavaVM* vm;
    jobject ref;
    // Own only compares this pointer and never follows it.
    const void* owner;  // the bridge that made it
};

// One local reference frame for the span of a call.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, std::size_t capacity) : env_(env) {
        // If the push fails the constructor throws, so the destructor does not run and no frame is
        // popped that was never pushed. The failed push leaves a Java exception pending, hence the
        // clear.
        if (env_->PushLocalFrame(static_cast<jint>(capacity)) != 0) {
            env_->ExceptionClear();
            throw GameError("Java bridge: no room for local references");
        }
    }
    // Frees the local references made since the push, whether the scope ends by return, continue
    // or exception. Passing nullptr carries none out, so a result must be copied or made global
    // first.
    ~LocalFrame() { env_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env_;
};

// Gives the form Class.getName uses, so that argument shapes and messages match the type names
// reflection reports.
std::string DottedName(const std::string& slashed) {
    std::string out = slashed;
    for (char& c : out) {
        if (c == '/') c = '.';
    }
    return out;
}

// What a reflected parameter or return type is, as far as the bridge cares.
enum class Slot { Void, Boolean, Int, Long, Float, Double, OtherPrimitive, Reference };

// Call it only for a type Class.isPrimitive has confirmed: a name such as java.lang.String would
// come out as OtherPrimitive. That slot is meant for byte, char and short.
Slot PrimitiveSlot(std::string_view name) {
    if (name == "void") return Slot::Void;
    if (name == "boolean") return Slot::Boolean;
    if (name == "int") return Slot::Int;
    if (name == "long") return Slot::Long;
    if (name == "float") return Slot::Float;
    if (name == "double") return Slot::Double;
    return Slot::OtherPrimitive;
}

// A plain value that can be copied freely: a jmethodID is not a reference, so it outlives the
// local frame it was found in and needs no release.
struct Method {
    jmethodID id = nullptr;
    Slot ret = Slot::Void;
    bool retIsString = false;
    std::string retName;  // for messages
};

// The global reference keeps the class loaded, which keeps the cached method IDs valid. The method
// keys carry no class name because each class has its own map, for example "static max(int,int)".
struct ClassInfo {
    jclass cls = nullptr;  // global reference
    std::unordered_map<std::string, Method> methods;
};

class JniBridge final : public JavaBridge {
public:
    explicit JniBridge(JavaVM* vm);
    ~JniBridge() override;

    JavaObject NewObject(const std::string& className, const JavaArgs& args) override;
    JavaValue CallStatic(const std::string& className, const std::string& method, JavaType result,
                         const JavaArgs& args) override;
    JavaValue Call(const JavaObject& target, const std::string& method, JavaType result, const JavaArgs& args) override;

private:
    // Strings in `values` are local references of the caller's frame, and objects are the handles'
    // own global references. Use it only inside that frame and while the JavaArgs it came from are
    // alive.
    struct Prepared {
        std::vector<jvalue> values;
        std::string key;          // argument shape for the method cache
        std::string description;  // "int, java.lang.String" for messages
    };

    void ThrowIfPending(JNIEnv* env, const std::string& what);
    jclass GlobalClass(JNIEnv* env, const char* name);
    jmethodID MethodId(JNIEnv* env, jclass cls, const char* name, const char* sig);
    std::string ToUtf8(JNIEnv* env, jstring s);
    jstring ToJava(JNIEnv* env, const std::string& text);
    std::string ClassNameOf(JNIEnv* env, jclass cls);
    const JniHandle& Own(const JavaObject& object) const;

    ClassInfo& ClassByName(JNIEnv* env, const std::string& slashed);
    ClassInfo& ClassOf(JNIEnv* env, const JavaObject& object);
    Prepared Prepare(JNIEnv* env, const JavaArgs& args);
    const Method& Resolve(JNIEnv* env, ClassInfo& info, const std::string& className, const std::string& name,
                          bool isStatic, bool isConstructor, const JavaArgs& args, const Prepared& prepared);
    bool Fits(JNIEnv* env, jclass param, const JavaValue& arg, const jvalue& value, int& exact);
    JavaValue Invoke(JNIEnv* env, const Method& m, jclass cls, jobject target, const Prepared& prepared,
                     JavaType result, const std::string& what);
    JavaObject Wrap(JNIEnv* env, jobject local, std::string className);

    JavaVM* vm_;
    jclass classClass_ = nullptr;
    jclass stringClass_ = nullptr;
    jclass throwableClass_ = nullptr;
    jmethodID classGetName_ = nullptr;
    jmethodID classGetMethods_ = nullptr;
    jmethodID classGetConstructors_ = nullptr;
    jmethodID classIsPrimitive_ = nullptr;
    jmethodID methodGetName_ = nullptr;
    jmethodID methodGetModifiers_ = nullptr;
    jmethodID methodGetParameterTypes_ = nullptr;
    jmethodID methodGetReturnType_ = nullptr;
    jmethodID ctorGetParameterTypes_ = nullptr;
    jmethodID throwableToString_ = nullptr;
    // Keyed by slashed class name. Entries stay until the bridge is destroyed, and an
    // unordered_map keeps references to its elements valid when it grows, so a ClassInfo& may be
    // held while other classes are added.
    std::unordered_map<std::string, ClassInfo> classes_;
};

JniBridge::JniBridge(JavaVM* vm) : vm_(vm) {
    JNIEnv* env = EnvFor(vm_);
    classClass_ = GlobalClass(env, "java/lang/Class");
    stringClass_ = GlobalClass(env, "java/lang/String");
    throwableClass_ = GlobalClass(env, "java/lang/Throwable");
    // These two classes are needed only to look up the IDs below, so their global references are
    // given back at the end of the constructor.
    jclass methodClass = GlobalClass(env, "java/lang/reflect/Method");
    jclass ctorClass = GlobalClass(env, "java/lang/reflect/Constructor");
    classGetName_ = MethodId(env, classClass_, "getName", "()Ljava/lang/String;");
    classGetMethods_ = MethodId(env, classClass_, "getMethods", "()[Ljava/lang/reflect/Method;");
    classGetConstructors_ = MethodId(env, classClass_, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    classIsPrimitive_ = MethodId(env, classClass_, "isPrimitive", "()Z");
    methodGetName_ = MethodId(env, methodClass, "getName", "()Ljava/lang/String;");
    methodGetModifiers_ = MethodId(env, methodClass, "getModifiers", "()I");
    methodGetParameterTypes_ = MethodId(env, methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    methodGetReturnType_ = MethodId(env, methodClass, "getReturnType", "()Ljava/lang/Class;");
    ctorGetParameterTypes_ = MethodId(env, ctorClass, "getParameterTypes", "()[Ljava/lang/Class;");
    throwableToString_ = MethodId(env, throwableClass_, "toString", "()Ljava/lang/String;");
    // Method IDs stay valid while their class is loaded; system classes never unload.
    env->DeleteGlobalRef(methodClass);
    env->DeleteGlobalRef(ctorClass);
}

JniBridge::~JniBridge() {
    void* raw = nullptr;
    // Without an attached thread there is no JNIEnv to release references with, and a destructor
    // should neither attach nor throw, so it leaves quietly.
    if (vm_->GetEnv(&raw, kJniVersion) != JNI_OK) return;
    JNIEnv* env = static_cast<JNIEnv*>(raw);
    for (auto& entry : classes_) env->DeleteGlobalRef(entry.second.cls);
    env->DeleteGlobalRef(classClass_);
    env->DeleteGlobalRef(stringClass_);
    env->DeleteGlobalRef(throwableClass_);
}

// Turns a pending Java exception into a GameError reading "what: toString of the exception", and
// does nothing when none is pending. Call it straight after the JNI call, before the result is
// used.
void JniBridge::ThrowIfPending(JNIEnv* env, const std::string& what) {
    if (!env->ExceptionCheck()) return;
    jthrowable thrown = env->ExceptionOccurred();
    // The exception has to be cleared before toString is called, since that is itself a JNI call;
    // `thrown` still holds the object.
    env->ExceptionClear();
    std::string text = "unknown Java exception";
    if (thrown != nullptr) {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, throwableToString_));
        // toString may raise as well. That second exception is dropped and the fallback text
        // stays, as it does when toString returns null.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s != nullptr) {
            text = ToUtf8(env, s);
            env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(thrown);
    }
    throw GameError(what + ": " + text);
}

// FindClass gives a local reference, which ends with its frame; the fields need a global one to
// outlast the call that made them.
jclass JniBridge::GlobalClass(JNIEnv* env, const char* name) {
    jclass local = env->FindClass(name);
    ThrowIfPending(env, std::string("Java class ") + name + " not found");
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (global == nullptr) throw GameError(std::string("Java bridge: no global reference for ") + name);
    return global;
}

jmethodID JniBridge::MethodId(JNIEnv* env, jclass cls, const char* name, const char* sig) {
    jmethodID id = env->GetMethodID(cls, name, sig);
    ThrowIfPending(env, std::string("Java method ") + name + sig + " not found");
    return id;
}

// Reads UTF-16 and converts here, because JNI's own UTF functions use a modified UTF-8 that writes
// the zero character and characters beyond U+FFFF differently. The length counts UTF-16 units, so
// one emoji may count as 2. `s` must not be null.
std::string JniBridge::ToUtf8(JNIEnv* env, jstring s) {
    const jsize n = env->GetStringLength(s);
    std::u16string buf(static_cast<std::size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(buf.data()));
    return Utf16ToUtf8(buf);
}

// The result is a local reference. It is not deleted here but left to the caller's LocalFrame,
// because the argument list still needs it for the call.
jstring JniBridge::ToJava(JNIEnv* env, const std::string& text) {
    const std::u16string u = Utf8ToUtf16(text);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    ThrowIfPending(env, "Java bridge: string not created");
    return s;
}

std::string JniBridge::ClassNameOf(JNIEnv* env, jclass cls) {
    auto name = static_cast<jstring>(env->CallObjectMethod(cls, classGetName_));
    ThrowIfPending(env, "Java bridge: Class.getName failed");
    std::string out = ToUtf8(env, name);
    env->DeleteLocalRef(name);
    return out;
}

// The handle type alone is not enough: another JniBridge makes JniHandles too, so the owner is
// compared as well. A null object also ends in this error, so callers check for null first.
const JniHandle& JniBridge::Own(const JavaObject& object) const {
    const auto* h = dynamic_cast<const JniHandle*>(object.handle());
    if (h == nullptr || h->owner != this) throw GameError("Java bridge: the object belongs to another bridge");
    return *h;
}

ClassInfo& JniBridge::ClassByName(JNIEnv* env, const std::string& slashed) {
    auto it = classes_.find(slashed);
    if (it != classes_.end()) return it->second;
    jclass local = env->FindClass(slashed.c_str());
    // Raising before the map is touched means a failed lookup is not remembered, and a later call
    // for the same name tries again.
    ThrowIfPending(env, "Java class " + slashed + " not found");
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    ClassInfo& info = classes_[slashed];
    info.cls = global;
    return info;
}

ClassInfo& JniBridge::ClassOf(JNIEnv* env, const JavaObject& object) {
    const JniHandle& h = Own(object);
    // Results from Invoke may arrive without a class name, because the declared return type can be
    // wider than the real class. The name is learned once, from the object itself, and kept in the
    // handle that its copies share; `h` is that same handle, so h.className below is filled in
    // too.
    if (h.className.empty()) {
        jclass cls = env->GetObjectClass(h.ref);
        object.handle()->className = SlashedClassName(ClassNameOf(env, cls));
        env->DeleteLocalRef(cls);
    }
    auto it = classes_.find(h.className);
    if (it != classes_.end()) return it->second;
    // Not by FindClass: the object's class may come from another class loader.
    jclass cls = env->GetObjectClass(h.ref);
    ClassInfo& info = classes_[h.className];
    info.cls = static_cast<jclass>(env->NewGlobalRef(cls));
    env->DeleteLocalRef(cls);
    return info;
}

// Converts the arguments to jvalues and builds two texts: for an int and a string the key is
// "int,java.lang.String" and the description "int, java.lang.String". With no arguments both stay
// empty.
JniBridge::Prepared JniBridge::Prepare(JNIEnv* env, const JavaArgs& args) {
    Prepared p;
    p.values.resize(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const JavaValue& a = args[i];
        jvalue& v = p.values[i];
        std::string shape;
        switch (a.Type()) {
            case JavaType::Void: throw GameError("Java bridge: a void value cannot be an argument");
            case JavaType::Boolean: v.z = a.AsBool() ? JNI_TRUE : JNI_FALSE, shape = "boolean"; break;
            case JavaType::Int: v.i = a.AsInt(), shape = "int"; break;
            case JavaType::Long: v.j = a.AsLong(), shape = "long"; break;
            case JavaType::Float: v.f = a.AsFloat(), shape = "float"; break;
            case JavaType::Double: v.d = a.AsDouble(), shape = "double"; break;
            case JavaType::String: v.l = ToJava(env, a.AsString()), shape = "java.lang.String"; break;
            case JavaType::Object: {
                const JavaObject& o = a.AsObject();
                if (o.IsNull()) {
                    // A null has no class, so it gets a shape of its own; overloads chosen for
                    // null are cached apart from those chosen for a real object.
                    v.l = nullptr, shape = "null";
                } else {
                    // Own comes first so that an object of another bridge raises before its
                    // reference reaches JNI.
                    v.l = Own(o).ref;
                    ClassOf(env, o);  // learns the class name
                    shape = DottedName(o.handle()->className);
                }
                break;
            }
        }
        if (i > 0) p.key += ',', p.description += ", ";
        p.key += shape;
        p.description += shape;
    }
    return p;
}

// Whether an argument can be passed for a parameter of class `param`; `exact`
// grows when the parameter's type is exactly the argument's.
bool JniBridge::Fits(JNIEnv* env, jclass param, const JavaValue& arg, const jvalue& value, int& exact) {
    // Primitive types are split off first because they need an exact match: the bridge neither
    // widens an int to a long nor unboxes an object.
    const bool primitive = env->CallBooleanMethod(param, classIsPrimitive_) == JNI_TRUE;
    ThrowIfPending(env, "Java bridge: Class.isPrimitive failed");
    if (primitive) {
        const std::string name = ClassNameOf(env, param);
        const Slot slot = PrimitiveSlot(name);
        bool ok = false;
        switch (arg.Type()) {
            case JavaType::Boolean: ok = slot == Slot::Boolean; break;
            case JavaType::Int: ok = slot == Slot::Int; break;
            case JavaType::Long: ok = slot == Slot::Long; break;
            case JavaType::Float: ok = slot == Slot::Float; break;
            case JavaType::Double: ok = slot == Slot::Double; break;
            default: ok = false; break;
        }
        if (ok) ++exact;
        return ok;
    }
    switch (arg.Type()) {
        case JavaType::String:
            // For a string, a String parameter fits and counts as exact, while an Object or
            // CharSequence parameter fits without counting.
            if (env->IsSameObject(param, stringClass_)) ++exact;
            return env->IsAssignableFrom(stringClass_, param) == JNI_TRUE;
        case JavaType::Object: {
            // Null fits a reference parameter but never raises `exact`, and there is no object to
            // ask for its class.
            if (value.l == nullptr) return true;
            jclass cls = env->GetObjectClass(value.l);
            if (env->IsSameObject(param, cls)) ++exact;
            env->DeleteLocalRef(cls);
            return env->IsInstanceOf(value.l, param) == JNI_TRUE;
        }
        // Numbers and booleans are not boxed for reference parameters, so an int does not fit
        // java.lang.Integer or Object.
        default: return false;
    }
}

// Picks the public method that fits with the most exact parameters and caches it under kind, name
// and argument shape. Reflection runs only on a miss, and a search that finds nothing raises
// without being cached.
const Method& JniBridge::Resolve(JNIEnv* env, ClassInfo& info, const std::string& className, const std::string& name,
                                 bool isStatic, bool isConstructor, const JavaArgs& args, const Prepared& prepared) {
    const std::string key = (isConstructor ? "new " : (isStatic ? "static " : "")) + name + "(" + prepared.key + ")";
    auto cached = info.methods.find(key);
    if (cached != info.methods.end()) return cached->second;

    auto list = static_cast<jobjectArray>(
        env->CallObjectMethod(info.cls, isConstructor ? classGetConstructors_ : classGetMethods_));
    ThrowIfPending(env, "Java bridge: listing the methods of " + className + " failed");
    const jsize count = env->GetArrayLength(list);
    Method best;
    // Starts below the lowest possible score, so the first fitting candidate is taken even with 0
    // exact parameters and never reaches the tie-break, where bestParams would still be empty.
    int bestExact = -1;
    // Parameter types of the best match so far (global references), for the
    // tie-break: of two that fit equally well the more specific one wins, as
    // in Java, so the choice never depends on the order getMethods gives.
    std::vector<jclass> bestParams;
    auto dropBest = [&] {
        for (jclass c : bestParams) env->DeleteGlobalRef(c);
        bestParams.clear();
    };
    try {
        for (jsize i = 0; i < count; ++i) {
            // A frame per candidate keeps a class with many methods from piling up local
            // references. What must outlive the round is therefore a method ID, a C++ value or a
            // global reference.
            LocalFrame frame(env, args.size() + 8);
            jobject m = env->GetObjectArrayElement(list, i);
            ThrowIfPending(env, "Java bridge: reading a method of " + className + " failed");
            if (!isConstructor) {
                auto mname = static_cast<jstring>(env->CallObjectMethod(m, methodGetName_));
                ThrowIfPending(env, "Java bridge: Method.getName failed");
                if (ToUtf8(env, mname) != name) continue;
                const jint mods = env->CallIntMethod(m, methodGetModifiers_);
                ThrowIfPending(env, "Java bridge: Method.getModifiers failed");
                // A static and an instance method are called through different JNI functions, so
                // one must not stand in for the other.
                if (((mods & kStaticModifier) != 0) != isStatic) continue;
            }
            auto params = static_cast<jobjectArray>(
                env->CallObjectMethod(m, isConstructor ? ctorGetParameterTypes_ : methodGetParameterTypes_));
            ThrowIfPending(env, "Java bridge: reading parameter types failed");
            if (static_cast<std::size_t>(env->GetArrayLength(params)) != args.size()) continue;
            int exact = 0;
            bool fits = true;
            std::vector<jclass> paramClasses;
            // Stops at the first parameter that does not fit. paramClasses is then shorter than
            // the argument list, which is fine because such a candidate is skipped before the list
            // is used.
            for (std::size_t k = 0; k < args.size() && fits; ++k) {
                auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(k)));
                ThrowIfPending(env, "Java bridge: reading a parameter type failed");
                fits = Fits(env, p, args[k], prepared.values[k], exact);
                paramClasses.push_back(p);
            }
            if (!fits || exact < bestExact) continue;
            // On equal scores the candidate must be at least as specific in every parameter to
            // replace the best. Given a string, f(Object) and f(CharSequence) both score 0;
            // CharSequence can be assigned to Object, so f(CharSequence) wins. An f(String) would
            // score 1 and beat both.
            if (exact == bestExact) {
                bool moreSpecific = true;
                for (std::size_t k = 0; k < args.size() && moreSpecific; ++k) {
                    moreSpecific = env->IsAssignableFrom(paramClasses[k], bestParams[k]) == JNI_TRUE;
                }
                if (!moreSpecific) continue;
            }
            Method found;
            found.id = env->FromReflectedMethod(m);
            ThrowIfPending(env, "Java bridge: FromReflectedMethod failed");
            if (isConstructor) {
                // A constructor has no return type to reflect; its result is an object of the
                // class itself.
                found.ret = Slot::Reference;
                found.retName = DottedName(className);
            } else {
                auto ret = static_cast<jclass>(env->CallObjectMethod(m, methodGetReturnType_));
                ThrowIfPending(env, "Java bridge: Method.getReturnType failed");
                found.retName = ClassNameOf(env, ret);
                const bool primitive = env->CallBooleanMethod(ret, classIsPrimitive_) == JNI_TRUE;
                ThrowIfPending(env, "Java bridge: Class.isPrimitive failed");
                found.ret = primitive ? PrimitiveSlot(found.retName) : Slot::Reference;
                found.retIsString = !primitive && env->IsSameObject(ret, stringClass_);
            }
            // The old parameter references are released before the new ones are stored, so
            // bestParams always describes `best` alone.
            dropBest();
            for (jclass c : paramClasses) bestParams.push_back(static_cast<jclass>(env->NewGlobalRef(c)));
            best = found;
            bestExact = exact;
        }
    } catch (...) {
        // Global references are not freed by the frame, so they have to be released by hand before
        // the exception travels on.
        dropBest();
        env->DeleteLocalRef(list);
        throw;
    }
    dropBest();
    env->DeleteLocalRef(list);
    // The message lists the argument types that were passed, not the parameters of the overloads
    // that exist.
    if (bestExact < 0) {
        const std::string what =
            isConstructor ? "public constructor" : (isStatic ? "public static method" : "public method");
        throw GameError("Java class " + className + " has no " + what + " " +
                        (isConstructor ? DottedName(className) : name) + "(" + prepared.description + ")");
    }
    // The returned reference points into the map and stays valid as more methods are added.
    return info.methods.emplace(key, best).first->second;
}

// Checks the result type asked for against the declared one, makes the call that the declared type
// requires, and converts what comes back.
JavaValue JniBridge::Invoke(JNIEnv* env, const Method& m, jclass cls, jobject target, const Prepared& prepared,
                            JavaType result, const std::string& what) {
    const jvalue* a = prepared.values.data();
    // A null target marks a static call. Call rejects null objects beforehand, so an instance call
    // cannot be mistaken for one.
    const bool st = target == nullptr;
    auto mismatch = [&]() { throw GameError(what + " returns " + m.retName + ", not " + JavaTypeName(result)); };
    // The result asked for must fit before anything is called.
    switch (result) {
        case JavaType::Void: break;
        case JavaType::Boolean:
            if (m.ret != Slot::Boolean) mismatch();
            break;
        case JavaType::Int:
            if (m.ret != Slot::Int) mismatch();
            break;
        case JavaType::Long:
            if (m.ret != Slot::Long) mismatch();
            break;
        case JavaType::Float:
            if (m.ret != Slot::Float) mismatch();
            break;
        case JavaType::Double:
            if (m.ret != Slot::Double) mismatch();
            break;
        case JavaType::String:
        case JavaType::Object:
            // For a String only a reference type is required here, so a method declared to return
            // Object may be asked for a String; the value itself is checked after the call.
            if (m.ret != Slot::Reference) mismatch();
            break;
    }
    switch (m.ret) {
        // Only a request for Void gets here, since the check above has refused the other kinds for
        // a void method.
        case Slot::Void:
            st ? env->CallStaticVoidMethodA(cls, m.id, a) : env->CallVoidMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            return {};
        case Slot::Boolean: {
            const jboolean r =
                st ? env->CallStaticBooleanMethodA(cls, m.id, a) : env->CallBooleanMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            // The function matching the declared type had to be called even though the value is
            // not wanted; here it is dropped.
            if (result == JavaType::Void) return {};
            return JavaValue(r == JNI_TRUE);
        }
        case Slot::Int: {
            const jint r = st ? env->CallStaticIntMethodA(cls, m.id, a) : env->CallIntMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            if (result == JavaType::Void) return {};
            return JavaValue(static_cast<std::int32_t>(r));
        }
        case Slot::Long: {
            const jlong r = st ? env->CallStaticLongMethodA(cls, m.id, a) : env->CallLongMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            if (result == JavaType::Void) return {};
            return JavaValue(static_cast<std::int64_t>(r));
        }
        case Slot::Float: {
            const jfloat r = st ? env->CallStaticFloatMethodA(cls, m.id, a) : env->CallFloatMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            if (result == JavaType::Void) return {};
            return JavaValue(static_cast<float>(r));
        }
        case Slot::Double: {
            const jdouble r = st ? env->CallStaticDoubleMethodA(cls, m.id, a) : env->CallDoubleMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            if (result == JavaType::Void) return {};
            return JavaValue(static_cast<double>(r));
        }
        case Slot::Reference: {
            jobject r = st ? env->CallStaticObjectMethodA(cls, m.id, a) : env->CallObjectMethodA(target, m.id, a);
            ThrowIfPending(env, what + " failed");
            if (result == JavaType::Void) return {};
            if (result == JavaType::String) {
                // Null is handled first because IsInstanceOf answers true for null, which would
                // then be read as a string.
                if (r == nullptr) return JavaValue(std::string());
                if (env->IsInstanceOf(r, stringClass_) != JNI_TRUE) {
                    throw GameError(what + " returned an object that is not a String");
                }
                return JavaValue(ToUtf8(env, static_cast<jstring>(r)));
            }
            // String is a final class, so a declared String is the exact class. For other types
            // the name stays empty and ClassOf learns it when it is needed.
            return JavaValue(Wrap(env, r, m.retIsString ? "java/lang/String" : ""));
        }
        case Slot::OtherPrimitive:
            // This slot raises without calling the method, so Java sees no side effect.
            if (result != JavaType::Void) mismatch();
            throw GameError(what + " returns " + m.retName + ", which the bridge does not take");
    }
    return {};
}

// The local reference ends with the caller's frame, so the object is given a global one that its
// handle owns. The local reference is left for the frame to free.
JavaObject JniBridge::Wrap(JNIEnv* env, jobject local, std::string className) {
    if (local == nullptr) return {};
    jobject global = env->NewGlobalRef(local);
    if (global == nullptr) throw GameError("Java bridge: no global reference for a result");
    auto handle = std::make_shared<JniHandle>(vm_, global, this);
    handle->className = std::move(className);
    return JavaObject(std::move(handle));
}

JavaObject JniBridge::NewObject(const std::string& className, const JavaArgs& args) {
    JNIEnv* env = EnvFor(vm_);
    // Opened before the other JNI steps so that the argument strings and the result are freed
    // together on every way out. The capacity allows for one reference per argument plus a few for
    // the lookup.
    LocalFrame frame(env, args.size() + 16);
    const std::string slashed = SlashedClassName(className);
    ClassInfo& info = ClassByName(env, slashed);
    // Prepare may add the arguments' classes to classes_; `info` stays valid through that.
    const Prepared prepared = Prepare(env, args);
    const Method& m = Resolve(env, info, slashed, "<init>", false, true, args, prepared);
    jobject obj = env->NewObjectA(info.cls, m.id, prepared.values.data());
    ThrowIfPending(env, "Java constructor of " + slashed + " failed");
    return Wrap(env, obj, slashed);
}

JavaValue JniBridge::CallStatic(const std::string& className, const std::string& method, JavaType result,
                                const JavaArgs& args) {
    JNIEnv* env = EnvFor(vm_);
    LocalFrame frame(env, args.size() + 16);
    const std::string slashed = SlashedClassName(className);
    // A class seen for the first time is looked up by name here, so a misspelt class raises before
    // the arguments are converted.
    ClassInfo& info = ClassByName(env, slashed);
    const Prepared prepared = Prepare(env, args);
    const Method& m = Resolve(env, info, slashed, method, true, false, args, prepared);
    return Invoke(env, m, info.cls, nullptr, prepared, result, "Java call " + slashed + "." + method);
}

JavaValue JniBridge::Call(const JavaObject& target, const std::string& method, JavaType result, const JavaArgs& args) {
    if (target.IsNull()) throw GameError("Java call " + method + " on a null object");
    JNIEnv* env = EnvFor(vm_);
    LocalFrame frame(env, args.size() + 16);
    ClassInfo& info = ClassOf(env, target);
    // Read after ClassOf, which fills in the name when the handle did not have it yet.
    const std::string className = target.handle()->className;
    const Prepared prepared = Prepare(env, args);
    const Method& m = Resolve(env, info, className, method, false, false, args, prepared);
    return Invoke(env, m, info.cls, Own(target).ref, prepared, result, "Java call " + className + "." + method);
}

// Java's strings to UTF-8 without the bridge (a report arrives on any thread,
// where the bridge is not to be used); null gives "".
std::string ReportText(JNIEnv* env, jstring s) {
    if (s == nullptr) return {};
    const jsize n = env->GetStringLength(s);
    std::u16string buf(static_cast<std::size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(buf.data()));
    return Utf16ToUtf8(buf);
}

// The native side of the report method. Called by Java on any thread; no C++
// exception may cross back into Java.
void JNICALL ReportNative(JNIEnv* env, jclass, jstring objectName, jstring operation, jstring text) {
    try {
        std::string o = ReportText(env, objectName);
        std::string op = ReportText(env, operation);
        std::string t = ReportText(env, text);
        // Reading a string may have raised in Java. Returning with the exception pending makes it
        // surface in the Java caller, and nothing is posted.
        if (env->ExceptionCheck()) return;  // let Java see what went wrong
        messages::Post(std::move(o), std::move(op), std::move(t));
    } catch (const std::exception& e) {
        jclass error = env->FindClass("java/lang/IllegalStateException");
        // ThrowNew only marks the exception as pending; Java raises it once this function returns.
        // If FindClass failed, its own exception is already pending and takes that place.
        if (error != nullptr) env->ThrowNew(error, e.what());
    } catch (...) {
        jclass error = env->FindClass("java/lang/IllegalStateException");
        if (error != nullptr) env->ThrowNew(error, "report not queued");
    }
}

}  // namespace

// Binds ReportNative to a native method that the Java class declares. It needs no bridge, only the
// JNIEnv of the current thread, and once it succeeds Java may call the method.
void RegisterReportMethod(JNIEnv* env, const std::string& className, const std::string& methodName) {
    const std::string slashed = SlashedClassName(className);
    jclass cls = env->FindClass(slashed.c_str());
    if (cls == nullptr || env->ExceptionCheck()) {
        env->ExceptionClear();
        throw GameError("Java class " + slashed + " not found for the report method " + methodName);
    }
    // The signature stands for three strings and a void result and must agree with ReportNative's
    // parameters after the JNIEnv and the class. The casts only satisfy JNI's non-const fields.
    JNINativeMethod method{const_cast<char*>(methodName.c_str()),
                           const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                           reinterpret_cast<void*>(&ReportNative)};
    const jint rc = env->RegisterNatives(cls, &method, 1);
    env->DeleteLocalRef(cls);
    // RegisterNatives raises NoSuchMethodError when the class lacks a matching native method. The
    // exception is cleared so that the caller gets a GameError and can go on using JNI.
    if (rc != JNI_OK || env->ExceptionCheck()) {
        env->ExceptionClear();
        throw GameError("Java class " + slashed + " has no native method static void " + methodName +
                        "(String, String, String)");
    }
}

// The constructor looks up its classes and method IDs at once, so a JVM that cannot be reached
// fails here and not at the first call. The calling thread is attached if it was not.
std::shared_ptr<JavaBridge> MakeJniBridge(JavaVM* vm) {
    if (vm == nullptr) throw GameError("Java bridge: no JVM");
    return std::make_shared<JniBridge>(vm);
}

// The bridge is built before Install runs, so if building it raises, the one installed before
// stays in place.
void InstallJavaVM(JavaVM* vm) { Install(MakeJniBridge(vm)); }

}  // namespace host::jni
