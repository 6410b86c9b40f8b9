// The game's event bus: one process-wide table from EventCode to a chain of
// listeners of one shape. Rule for callers: a broadcast calls the chain that
// was stored when it began, in registration order; listeners added or removed
// meanwhile count from the next broadcast, and broadcasts may nest. A listener
// whose component is gone is skipped with an error line. Misuse raises
// host::GameError with the fixed messages below; an error from a listener
// stops the ones after it and reaches the broadcaster.
//
//   fw::EventCenter::AddListener(fw::EventCode::GameEnter,
//       fw::CallBack<std::string>::Bind<&SceneControl::GameEnter>(this));
//   fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, text);
//   fw::EventCenter::Broadcast(fw::EventCode::GameExit);
//
// A chain is an immutable, shared value: adding or removing stores a new one
// (that allocates); a broadcast only takes a reference to the stored chain and
// does not allocate. Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/callback.h"
#include "framework/event_code.h"

namespace fw {

class EventCenter {
public:
    template <class... A>
    static void AddListener(EventCode eventType, const CallBack<A...>& listener) {
        Entry& entry = OnListenerAdding(eventType, CallBack<A...>::ShapeId());
        entry.chain = Appended(entry.chain, listener.Data());
        entry.shape = &CallBack<A...>::ShapeId();
    }

    template <class... A>
    static void RemoveListener(EventCode eventType, const CallBack<A...>& listener) {
        Entry& entry = OnListenerRemoving(eventType, CallBack<A...>::ShapeId());
        entry.chain = WithoutLast(entry.chain, listener.Data());
        OnListenerRemoved(eventType);
    }

    // With arguments, name their types: Broadcast<std::string>(code, text).
    static void Broadcast(EventCode eventType) { BroadcastShape<>(eventType); }
    template <class... A>
        requires(sizeof...(A) >= 1)
    static void Broadcast(EventCode eventType, const std::type_identity_t<A>&... args) {
        BroadcastShape<A...>(eventType, args...);
    }

    // --- inspection and tests ---------------------------------------------
    static bool HasEntry(EventCode eventType);
    static std::size_t ListenerCount(EventCode eventType);
    // Forgets every listener (the game never clears the table).
    static void ResetForTests();

private:
    using Chain = std::shared_ptr<const std::vector<detail::ListenerData>>;
    struct Entry {
        const detail::Shape* shape = nullptr;  // null while the chain is empty
        Chain chain;
    };

    static std::map<EventCode, Entry>& Table();
    static Entry& OnListenerAdding(EventCode eventType, const detail::Shape& shape);
    static Entry& OnListenerRemoving(EventCode eventType, const detail::Shape& shape);
    static void OnListenerRemoved(EventCode eventType);
    static Chain Appended(const Chain& chain, const detail::ListenerData& listener);
    static Chain WithoutLast(const Chain& chain, const detail::ListenerData& listener);
    // The chain to call, or null when the code has no entry; raises the
    // broadcast error for an empty chain or one of another shape.
    static const Chain* ChainFor(EventCode eventType, const detail::Shape& shape);
    static void ReportDead(EventCode eventType);

    template <class... A>
    static void BroadcastShape(EventCode eventType, const A&... args) {
        const Chain* stored = ChainFor(eventType, CallBack<A...>::ShapeId());
        if (stored == nullptr) return;
        const Chain chain = *stored;  // keeps this chain alive whatever the listeners change
        for (const detail::ListenerData& listener : *chain) {
            if (listener.Dead()) {
                ReportDead(eventType);
                continue;
            }
            CallBack<A...>::Invoke(listener, args...);
        }
    }
};

}  // namespace fw
