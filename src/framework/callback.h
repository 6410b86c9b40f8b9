// The listener family CallBack<> to CallBack<T, X, Y, Z, W>: a listener is a
// value that compares equal to another built the same way. Rule for callers:
// a component registers CallBack<...>::Bind<&Class::Method>(this) in OnCreate
// and removes a freshly built, equal one in OnDestroy.
//
// Three kinds of listener:
//   Bind<&C::Method>(target)  target + method; equal when both are equal. When
//                             C is a host::Component the listener also keeps
//                             the component's slot: once the component is
//                             gone the listener is skipped, never called.
//                             Bind it once the component is attached (OnCreate).
//   Bind<&Function>()         a free function or a captureless lambda given as
//                             template argument; equal when the function is.
//   Of(callable)              any callable, e.g. a capturing lambda, kept by
//   Of(owner, callable)       the listener. A lambda listener is equal only to
//                             itself and its copies: keep the returned value to
//                             remove it. With an owner component it is skipped
//                             once the owner is gone, like a bound member.
// The shape of a listener is its exact type; its readable name fills the event
// center's messages: "CallBack", "CallBack<string>", "CallBack<int, float>".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "host/core/component.h"
#include "host/core/handle.h"

namespace fw {

// Readable names of argument types inside shape names. Specialise for a type
// of your own to give it a short name; without one the C++ implementation's
// type name is used as it is (the program carries no demangler).
template <class T>
struct ShapeArgName {
    static const char* Get() { return nullptr; }
};
#define JB_SHAPE_ARG_NAME(Type, Text)             \
    template <>                                   \
    struct ShapeArgName<Type> {                   \
        static const char* Get() { return Text; } \
    }
JB_SHAPE_ARG_NAME(std::string, "string");
JB_SHAPE_ARG_NAME(bool, "bool");
JB_SHAPE_ARG_NAME(char, "char");
JB_SHAPE_ARG_NAME(std::int32_t, "int");
JB_SHAPE_ARG_NAME(std::uint32_t, "uint");
JB_SHAPE_ARG_NAME(std::int64_t, "long");
JB_SHAPE_ARG_NAME(std::uint64_t, "ulong");
JB_SHAPE_ARG_NAME(float, "float");
JB_SHAPE_ARG_NAME(double, "double");
#undef JB_SHAPE_ARG_NAME

namespace detail {

// The identity of one listener shape (its address; one per CallBack type)
// and its readable name, built on first use.
struct Shape {
    const std::string& (*name)();
};

std::string ArgTypeName(const char* known, const std::type_info& type);
std::string JoinShapeName(const std::string* args, std::size_t count);

template <class... A>
const std::string& ShapeNameOf() {
    static const std::string name = [] {
        const std::string names[sizeof...(A) + 1] = {ArgTypeName(ShapeArgName<A>::Get(), typeid(A))..., ""};
        return JoinShapeName(names, sizeof...(A));
    }();
    return name;
}

// Constant-initialised: comparing shapes costs no guard or lookup.
template <class... A>
inline constexpr Shape kShape{&ShapeNameOf<A...>};

// The untyped part of a listener, shared by all shapes so that one chain type
// and one equality serve every arity.
struct ListenerData {
    using ErasedFn = void (*)();
    void* target = nullptr;       // object of a bound member; null otherwise
    ErasedFn invoke = nullptr;    // typed invoker, cast back by the shape
    host::SlotId life;            // slot of the owning component; slot 0: no check
    std::shared_ptr<void> state;  // the callable of a lambda listener

    bool Dead() const { return life.slot != 0 && !host::SlotTable::Alive(life); }
    friend bool operator==(const ListenerData& a, const ListenerData& b) {
        return a.target == b.target && a.invoke == b.invoke && a.life == b.life && a.state == b.state;
    }
};

template <class M>
struct MemberTraits;
template <class C, class... P>
struct MemberTraits<void (C::*)(P...)> {
    using Class = C;
};
template <class C, class... P>
struct MemberTraits<void (C::*)(P...) const> {
    using Class = const C;
};
template <class C, class... P>
struct MemberTraits<void (C::*)(P...) noexcept> {
    using Class = C;
};
template <class C, class... P>
struct MemberTraits<void (C::*)(P...) const noexcept> {
    using Class = const C;
};

template <class T>
host::SlotId LifeOf(T* target) {
    if constexpr (std::is_base_of_v<host::Component, std::remove_const_t<T>>) {
        return target != nullptr ? static_cast<const host::Component*>(target)->Id() : host::SlotId{};
    } else {
        (void)target;
        return {};
    }
}

}  // namespace detail

template <class... A>
class CallBack {
    static_assert(sizeof...(A) <= 5, "listeners take at most five arguments");
    static_assert((std::is_same_v<A, std::remove_cvref_t<A>> && ...),
                  "shape arguments are plain value types (CallBack<std::string>, not <const std::string&>)");

public:
    using Invoker = void (*)(const detail::ListenerData&, const A&...);

    // target + member function; see the file comment.
    template <auto Method>
    requires std::is_member_function_pointer_v<decltype(Method)>
    static CallBack Bind(typename detail::MemberTraits<decltype(Method)>::Class* target) {
        using C = typename detail::MemberTraits<decltype(Method)>::Class;
        static_assert(std::is_invocable_v<decltype(Method), C*, const A&...>,
                      "the method does not take this listener's arguments");
        detail::ListenerData d;
        d.target = const_cast<void*>(static_cast<const void*>(target));
        d.invoke = reinterpret_cast<detail::ListenerData::ErasedFn>(&InvokeMember<Method, C>);
        d.life = detail::LifeOf(target);
        return CallBack(std::move(d));
    }

    // A free function or captureless lambda as template argument.
    template <auto Function>
    requires(!std::is_member_function_pointer_v<decltype(Function)>) static CallBack Bind() {
        static_assert(std::is_invocable_v<decltype(Function), const A&...>,
                      "the function does not take this listener's arguments");
        detail::ListenerData d;
        d.invoke = reinterpret_cast<detail::ListenerData::ErasedFn>(&InvokeFunction<Function>);
        return CallBack(std::move(d));
    }

    // Any callable, kept by the listener (allocates once, here).
    template <class F>
    static CallBack Of(F&& callable) {
        return Of(nullptr, std::forward<F>(callable));
    }
    template <class F>
    static CallBack Of(const host::Component* owner, F&& callable) {
        using D = std::decay_t<F>;
        static_assert(std::is_invocable_v<D&, const A&...>, "the callable does not take this listener's arguments");
        detail::ListenerData d;
        d.state = std::make_shared<D>(std::forward<F>(callable));
        d.invoke = reinterpret_cast<detail::ListenerData::ErasedFn>(&InvokeState<D>);
        d.life = detail::LifeOf(owner);
        return CallBack(std::move(d));
    }

    // Calls the listener directly (the event center skips dead ones first).
    void operator()(const A&... args) const { reinterpret_cast<Invoker>(data_.invoke)(data_, args...); }

    // False once the owning component is gone (always true without one).
    bool Alive() const { return !data_.Dead(); }

    static const std::string& ShapeName() { return detail::ShapeNameOf<A...>(); }
    static const detail::Shape& ShapeId() { return detail::kShape<A...>; }

    const detail::ListenerData& Data() const { return data_; }
    friend bool operator==(const CallBack& a, const CallBack& b) { return a.data_ == b.data_; }

    // Calls a stored listener of this shape.
    static void Invoke(const detail::ListenerData& d, const A&... args) {
        reinterpret_cast<Invoker>(d.invoke)(d, args...);
    }

private:
    explicit CallBack(detail::ListenerData d) : data_(std::move(d)) {}

    template <auto Method, class C>
    static void InvokeMember(const detail::ListenerData& d, const A&... args) {
        (static_cast<C*>(d.target)->*Method)(args...);
    }
    template <auto Function>
    static void InvokeFunction(const detail::ListenerData&, const A&... args) {
        Function(args...);
    }
    template <class D>
    static void InvokeState(const detail::ListenerData& d, const A&... args) {
        (*static_cast<D*>(d.state.get()))(args...);
    }

    detail::ListenerData data_;
};

}  // namespace fw
