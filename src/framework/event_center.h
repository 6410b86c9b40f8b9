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
// A chain is an immutable value: adding or removing stores a new one (that
// allocates) and retires the old one, which stays alive until the end of the
// frame (host::frame_end), so a broadcast walks the chain stored when it began
// without copying or counting anything: it neither allocates nor writes.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/callback.h"
#include "framework/event_code.h"

namespace fw {

namespace detail {

// An immutable listener list shared by the table and the broadcasts
// walking it. The count is not atomic: the center is main-thread only.
class EventChain {
public:
    constexpr EventChain() = default;
    explicit EventChain(std::vector<detail::ListenerData> listeners) : block_(new Block{1, std::move(listeners)}) {}
    EventChain(const EventChain& o) noexcept : block_(o.block_) {
        if (block_ != nullptr) ++block_->refs;
    }
    EventChain& operator=(EventChain o) noexcept {
        std::swap(block_, o.block_);
        return *this;
    }
    ~EventChain() {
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

struct EventEntry {
    bool present = false;
    const detail::Shape* shape = nullptr;  // null while the chain is empty
    EventChain chain;
};

}  // namespace detail

class EventCenter {
public:
    template <class... A>
    static void AddListener(EventCode eventType, const CallBack<A...>& listener) {
        Entry& entry = OnListenerAdding(eventType, CallBack<A...>::ShapeId());
        Replace(entry, Appended(entry.chain, listener.Data()));
        entry.shape = &CallBack<A...>::ShapeId();
    }

    template <class... A>
    static void RemoveListener(EventCode eventType, const CallBack<A...>& listener) {
        Entry& entry = OnListenerRemoving(eventType, CallBack<A...>::ShapeId());
        Replace(entry, WithoutLast(entry.chain, listener.Data()));
        OnListenerRemoved(eventType);
    }

    // With arguments, name their types: Broadcast<std::string>(code, text).
    static void Broadcast(EventCode eventType) { BroadcastShape<>(eventType); }
    template <class... A>
    requires(sizeof...(A) >= 1) static void Broadcast(EventCode eventType, const std::type_identity_t<A>&... args) {
        BroadcastShape<A...>(eventType, args...);
    }

    // --- inspection and tests ---------------------------------------------
    static bool HasEntry(EventCode eventType);
    // Replaced chains kept alive until the frame ends.
    static std::size_t RetiredCount();
    // Frees the retired chains; the world calls it at the end of every frame
    // (no broadcast can be running then).
    static void ReleaseRetired();
    static std::size_t ListenerCount(EventCode eventType);
    // Forgets every listener (the game never clears the table).
    static void ResetForTests();

private:
    using Chain = detail::EventChain;
    using Entry = detail::EventEntry;

    static std::map<EventCode, Entry>& Others();
    static Entry& Emplace(EventCode eventType);
    static void Erase(EventCode eventType);
    static Entry& OnListenerAdding(EventCode eventType, const detail::Shape& shape);
    static Entry& OnListenerRemoving(EventCode eventType, const detail::Shape& shape);
    static void OnListenerRemoved(EventCode eventType);
    static Chain Appended(const Chain& chain, const detail::ListenerData& listener);
    static Chain WithoutLast(const Chain& chain, const detail::ListenerData& listener);
    static void Replace(Entry& entry, Chain next);
    [[noreturn]] static void ThrowBroadcastError(EventCode eventType);
    static void ReportDead(EventCode eventType);

    template <class... A>
    static void BroadcastShape(EventCode eventType, const A&... args) {
        const Entry* entry = Find(eventType);
        if (entry == nullptr) return;
        if (entry->shape != &CallBack<A...>::ShapeId() || entry->chain.empty()) ThrowBroadcastError(eventType);
        // A listener may replace the entry's chain; the old one is retired, not
        // freed, so these listeners stay valid to the end of the walk.
        const Chain& chain = entry->chain;
        const detail::ListenerData* const end = chain.end();
        for (const detail::ListenerData* it = chain.begin(); it != end; ++it) {
            const detail::ListenerData& listener = *it;
            if (listener.Dead()) {
                ReportDead(eventType);
                continue;
            }
            CallBack<A...>::Invoke(listener, args...);
        }
    }

    // Codes 0 to 63 (all the game's) live in a directly indexed, constant-
    // initialised table; other values in a map.
    static constexpr std::size_t kDirectCodes = 64;
    static constinit inline Entry s_direct[kDirectCodes]{};
    static std::size_t DirectIndex(EventCode code) {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(code)));
    }
    static Entry* FindOther(EventCode eventType);
    static Entry* Find(EventCode eventType) {
        const std::size_t i = DirectIndex(eventType);
        if (i < kDirectCodes) return s_direct[i].present ? &s_direct[i] : nullptr;
        return FindOther(eventType);
    }
};

}  // namespace fw
