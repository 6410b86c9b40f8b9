// The event table and the fixed messages of the event center.
#include "framework/event_center.h"

#include "framework/type_name.h"
#include "host/error.h"
#include "host/log.h"

namespace fw {

namespace detail {

std::string ArgTypeName(const char* known, const std::type_info& type) {
    return known != nullptr ? std::string(known) : ReadableTypeName(type);
}

std::string JoinShapeName(const std::string* args, std::size_t count) {
    std::string name = "CallBack";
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

std::map<EventCode, EventCenter::Entry>& EventCenter::Table() {
    static std::map<EventCode, Entry> m_EventTable;
    return m_EventTable;
}

EventCenter::Entry& EventCenter::OnListenerAdding(EventCode eventType, const detail::Shape& shape) {
    Entry& entry = Table()[eventType];
    const bool empty = !entry.chain || entry.chain->empty();
    if (!empty && entry.shape != &shape) {
        throw host::GameError("尝试为事件" + ToString(eventType) + "添加不同类型的委托，当前事件所对应的委托是" +
                              entry.shape->name + "，要添加的委托类型为" + shape.name);
    }
    return entry;
}

EventCenter::Entry& EventCenter::OnListenerRemoving(EventCode eventType, const detail::Shape& shape) {
    auto it = Table().find(eventType);
    if (it == Table().end()) throw host::GameError("移除监听错误：没有事件码" + ToString(eventType));
    Entry& entry = it->second;
    if (!entry.chain || entry.chain->empty()) {
        throw host::GameError("移除监听错误：事件" + ToString(eventType) + "没有对应的委托");
    }
    if (entry.shape != &shape) {
        throw host::GameError("移除监听错误：尝试为事件" + ToString(eventType) + "移除不同类型的委托，当前委托类型为" +
                              entry.shape->name + "，要移除的委托类型为" + shape.name);
    }
    return entry;
}

void EventCenter::OnListenerRemoved(EventCode eventType) {
    auto it = Table().find(eventType);
    if (it != Table().end() && (!it->second.chain || it->second.chain->empty())) Table().erase(it);
}

EventCenter::Chain EventCenter::Appended(const Chain& chain, const detail::ListenerData& listener) {
    auto next = std::make_shared<std::vector<detail::ListenerData>>();
    if (chain) {
        next->reserve(chain->size() + 1);
        *next = *chain;
    }
    next->push_back(listener);
    return next;
}

EventCenter::Chain EventCenter::WithoutLast(const Chain& chain, const detail::ListenerData& listener) {
    for (std::size_t i = chain->size(); i-- > 0;) {
        if ((*chain)[i] == listener) {
            auto next = std::make_shared<std::vector<detail::ListenerData>>();
            next->reserve(chain->size() - 1);
            next->insert(next->end(), chain->begin(), chain->begin() + static_cast<std::ptrdiff_t>(i));
            next->insert(next->end(), chain->begin() + static_cast<std::ptrdiff_t>(i) + 1, chain->end());
            return next;
        }
    }
    return chain;  // not in the chain: unchanged, and not an error
}

const EventCenter::Chain* EventCenter::ChainFor(EventCode eventType, const detail::Shape& shape) {
    auto it = Table().find(eventType);
    if (it == Table().end()) return nullptr;
    const Entry& entry = it->second;
    if (entry.shape != &shape || !entry.chain || entry.chain->empty()) {
        throw host::GameError("广播事件错误：事件" + ToString(eventType) + "对应委托具有不同的类型");
    }
    return &entry.chain;
}

void EventCenter::ReportDead(EventCode eventType) {
    host::log::Error("EventCenter: skipped a listener of " + ToString(eventType) +
                     " whose component is destroyed; remove listeners in OnDestroy");
}

bool EventCenter::HasEntry(EventCode eventType) { return Table().count(eventType) != 0; }

std::size_t EventCenter::ListenerCount(EventCode eventType) {
    auto it = Table().find(eventType);
    return it == Table().end() || !it->second.chain ? 0 : it->second.chain->size();
}

void EventCenter::ResetForTests() { Table().clear(); }

}  // namespace fw
