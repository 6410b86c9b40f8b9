// The hooks running now, innermost first, and the one way the world calls a
// component's hook: an error escaping the hook is logged as one error line
// naming the hook, the component and its object, and the caller goes on.
// Each running hook has a frame on the C++ stack of its caller (no
// allocation); the world asks the stack whether a scene load would free
// code that is running, the scheduler pushes a frame for each routine step.
#pragma once

#include <exception>

#include "host/core/component.h"
#include "host/core/handle.h"

namespace host {

class HookStack {
public:
    struct Frame {
        Component* c;
        SlotId id;
        const char* hook;
        const Frame* prev;
    };

    // A frame on the stack for as long as the scope lives.
    class Scope {
    public:
        Scope(HookStack& stack, Component* c, const char* hook)
            : stack_(stack), frame_{c, c != nullptr ? c->Id() : SlotId{}, hook, stack.top_} {
            stack_.top_ = &frame_;
        }
        ~Scope() { stack_.top_ = frame_.prev; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HookStack& stack_;
        const Frame frame_;
    };

    // Runs `fn` as hook `hook` of `c`, logging an escaping error. Written out
    // rather than through a Scope: the tick loop calls it once per ticking
    // component, and the plain frame keeps that loop as tight as it can be.
    template <class F>
    void Invoke(Component* c, const char* hook, F&& fn) {
        const Frame frame{c, c != nullptr ? c->Id() : SlotId{}, hook, top_};
        top_ = &frame;
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(c, hook, e.what());
        } catch (...) {
            LogError(c, hook, "unknown error");
        }
        top_ = frame.prev;
    }

    // The innermost running hook whose component lives on an object not kept
    // across scene loads (its root is not keep-on-load), or null.
    const Frame* RunningOnObjectNotKept() const;

    static void LogError(Component* c, const char* hook, const char* what);

private:
    const Frame* top_ = nullptr;
};

}  // namespace host
