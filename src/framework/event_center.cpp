// The event table and the fixed messages of the event center.
#include "framework/event_center.h"

#include <map>
#include <vector>

#include "host/core/error.h"
#include "host/core/frame_end.h"
#include "host/core/log.h"

namespace fw {

namespace detail {

// Keeps an entry per event code, holding an immutable listener chain and the shape its listeners
// share. Adding checks the shape in OnListenerAdding, builds a longer chain with Appended and
// stores it through Replace. Removing passes through OnListenerRemoving, WithoutLast, Replace and
// OnListenerRemoved, in that order. Replaced chains wait in one retired list until ReleaseRetired
// runs, which lets a broadcast walk its chain without holding a count on it.
std::string ArgTypeName(const char* known, const std::type_info& type) {
    return known != nullptr ? std::string(known) : std::string(type.name());
}

std::string JoinShapeName(const std::string* args, std::size_t count) {
    std::string name = "CallBack";
    // No arguments give a bare "CallBack" without brackets; the names "A" and "B" give
    // "CallBack<A, B>".
    if (count == 0) return name;
    name += '<';
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) name += ", ";
        name += args[i];
    }
    name += '>';
    return name;
}

}  // namespace detail

// m_EventTable: s_direct (codes 0 to 63) and this map (any other value).
std::map<EventCode, EventCenter::Entry>& EventCenter::Others() {
    static std::map<EventCode, Entry> others;
    return others;
}

EventCenter::Entry* EventCenter::FindOther(EventCode eventType) {
    auto it = Others().find(eventType);
    return it == Others().end() ? nullptr : &it->second;
}

EventCenter::Entry& EventCenter::Emplace(EventCode eventType) {
    const std::size_t i = DirectIndex(eventType);
    // DirectIndex casts through an unsigned 32-bit value, so code -1 becomes 4294967295 and lands
    // in the map instead of before the array.
    Entry& entry = i < kDirectCodes ? s_direct[i] : Others()[eventType];
    entry.present = true;
    return entry;
}

void EventCenter::Erase(EventCode eventType) {
    const std::size_t i = DirectIndex(eventType);
    if (i < kDirectCodes) {
        // OnListenerRemoved gets here only with an empty chain, so no listeners are freed without
        // having been retired first.
        s_direct[i] = Entry{};
    } else {
        Others().erase(eventType);
    }
}

EventCenter::Entry& EventCenter::OnListenerAdding(EventCode eventType, const detail::Shape& shape) {
    Entry& entry = Emplace(eventType);
    // Shapes are compared by address, not by name. An empty chain accepts any shape, and
    // AddListener then stores the new one.
    if (!entry.chain.empty() && entry.shape != &shape) {
        throw host::GameError("尝试为事件" + ToString(eventType) + "添加不同类型的委托，当前事件所对应的委托是" +
                              entry.shape->name() + "，要添加的委托类型为" + shape.name());
    }
    return entry;
}

// All checks come before any change, so a throw leaves the table as it was and the returned entry
// has a non-empty chain of the right shape.
EventCenter::Entry& EventCenter::OnListenerRemoving(EventCode eventType, const detail::Shape& shape) {
    Entry* entry = Find(eventType);
    if (entry == nullptr) throw host::GameError("移除监听错误：没有事件码" + ToString(eventType));
    if (entry->chain.empty()) {
        throw host::GameError("移除监听错误：事件" + ToString(eventType) + "没有对应的委托");
    }
    if (entry->shape != &shape) {
        throw host::GameError("移除监听错误：尝试为事件" + ToString(eventType) + "移除不同类型的委托，当前委托类型为" +
                              entry->shape->name() + "，要移除的委托类型为" + shape.name());
    }
    return *entry;
}

void EventCenter::OnListenerRemoved(EventCode eventType) {
    const Entry* entry = Find(eventType);
    // An entry left with an empty chain would make the next broadcast throw; with the entry gone,
    // it returns quietly.
    if (entry != nullptr && entry->chain.empty()) Erase(eventType);
}

EventCenter::Chain EventCenter::Appended(const Chain& chain, const detail::ListenerData& listener) {
    std::vector<detail::ListenerData> next;
    next.reserve(chain.size() + 1);
    next.insert(next.end(), chain.begin(), chain.end());
    next.push_back(listener);
    return Chain(std::move(next));
}

EventCenter::Chain EventCenter::WithoutLast(const Chain& chain, const detail::ListenerData& listener) {
    // Testing before the decrement ends the loop at zero without unsigned wrap. Removing A from A,
    // B, A matches at index 2 and leaves A, B.
    for (std::size_t i = chain.size(); i-- > 0;) {
        if (chain.begin()[i] == listener) {
            std::vector<detail::ListenerData> next;
            next.reserve(chain.size() - 1);
            next.insert(next.end(), chain.begin(), chain.begin() + i);
            next.insert(next.end(), chain.begin() + i + 1, chain.end());
            return Chain(std::move(next));
        }
    }
    return chain;  // not in the chain: unchanged, and not an error
}

void EventCenter::ThrowBroadcastError(EventCode eventType) {
    throw host::GameError("广播事件错误：事件" + ToString(eventType) + "对应委托具有不同的类型");
}

// Only logs: the dead listener stays in its chain, so each broadcast that reaches it reports it
// again until it is removed.
void EventCenter::ReportDead(EventCode eventType) {
    host::log::Error("EventCenter: skipped a listener of " + ToString(eventType) +
                     " whose component is destroyed; remove listeners in OnDestroy");
}

bool EventCenter::HasEntry(EventCode eventType) { return Find(eventType) != nullptr; }

std::size_t EventCenter::ListenerCount(EventCode eventType) {
    const Entry* entry = Find(eventType);
    return entry == nullptr ? 0 : entry->chain.size();
}

namespace {
std::vector<detail::EventChain>& RetiredChains() {
    static std::vector<detail::EventChain> retired;
    return retired;
}
const bool kReleaseRegistered = [] {
    host::frame_end::Register(&EventCenter::ReleaseRetired);
    return true;
}();
}  // namespace

void EventCenter::Replace(Entry& entry, Chain next) {
    (void)kReleaseRegistered;
    // The retired list takes its handle before the entry drops its own, so the block's count goes
    // from 1 to 2 and back to 1, never to 0 under a running walk.
    if (!entry.chain.empty()) RetiredChains().push_back(std::move(entry.chain));
    entry.chain = std::move(next);
}

std::size_t EventCenter::RetiredCount() { return RetiredChains().size(); }

// Clearing drops one count per handle. A chain retired by removing an unknown listener is still
// the entry's own, so it survives.
void EventCenter::ReleaseRetired() { RetiredChains().clear(); }

void EventCenter::ResetForTests() {
    ReleaseRetired();
    for (Entry& e : s_direct) e = Entry{};
    Others().clear();
}

}  // namespace fw
