// One process-wide instance of a plain manager class, made with its
// parameterless constructor on the first Instance() and kept to the end of
// the process. Rule for callers: main thread only; ResetForTests() drops the
// instance so the next Instance() makes a fresh one (tests only).
//
//   class UIMgr : public fw::BaseSingleton<UIMgr> { ... };
//   UIMgr::Instance().OpenPanel(...);
#pragma once

#include <memory>

namespace fw {

template <class T>
class BaseSingleton {
public:
    static T& Instance() {
        std::unique_ptr<T>& slot = Slot();
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    static bool HasInstance() { return Slot() != nullptr; }
    static void ResetForTests() { Slot().reset(); }

protected:
    BaseSingleton() = default;
    ~BaseSingleton() = default;

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> _instance;
        return _instance;
    }
};

}  // namespace fw
