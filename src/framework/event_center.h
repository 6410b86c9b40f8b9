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
#include <utility>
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
    // An immutable listener list shared by the table and the broadcasts
    // walking it. The count is not atomic: the center is main-thread only.
    class Chain {
    public:
        Chain() = default;
        explicit Chain(std::vector<detail::ListenerData> listeners) : block_(new Block{1, std::move(listeners)}) {}
        Chain(const Chain& o) noexcept : block_(o.block_) {
            if (block_ != nullptr) ++block_->refs;
        }
        Chain& operator=(Chain o) noexcept {
            std::swap(block_, o.block_);
            return *this;
        }
        ~Chain() {
            if (block_ != nullptr && --block_->refs == 0) delete block_;
        }
        bool empty() const { return block_ == nullptr || block_->listeners.empty(); }
        std::size_t size() const { return block_ == nullptr ? 0 : block_->listeners.size(); }
        const detail::ListenerData* begin() const { return block_ == nullptr ? nullptr : block_->listeners.data(); }
        const detail::ListenerData* end() const { return begin() + size(); }

    private:
        struct Block {
            std::size_t refs;
            std::vector<detail::ListenerData> listeners;
        };
        Block* block_ = nullptr;
    };
    struct Entry {
        bool present = false;
        const detail::Shape* shape = nullptr;  // null while the chain is empty
        Chain chain;
    };

    struct Table;
    // The entry of a code, or null when the table has none.
    static Entry* Find(EventCode eventType);
    static Entry& Emplace(EventCode eventType);
    static void Erase(EventCode eventType);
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
        for (const detail::ListenerData& listener : chain) {
            if (listener.Dead()) {
                ReportDead(eventType);
                continue;
            }
            CallBack<A...>::Invoke(listener, args...);
        }
    }
};

}  // namespace fw
