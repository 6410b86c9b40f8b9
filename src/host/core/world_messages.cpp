// Messages to named objects: the process-wide queue any thread posts to, and
// the world's delivery at the start of a frame.
#include <mutex>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/core/world.h"

namespace host {

namespace {
// Shared by the whole process, not held per world, so whichever world delivers first takes every
// waiting item. Posts may come from other threads, so items is touched only while mutex is held.
struct MessageQueue {
    struct Item {
        std::string object, operation, text;
    };
    std::mutex mutex;
    std::vector<Item> items;
};
// A function-local static is built on first use, and the language makes that thread-safe, so a
// post from any thread finds the queue ready.
MessageQueue& Queue() {
    static MessageQueue q;
    return q;
}
}  // namespace

namespace messages {
void Post(std::string objectName, std::string operation, std::string text) {
    MessageQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.push_back({std::move(objectName), std::move(operation), std::move(text)});
}
std::size_t Pending() {
    MessageQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.items.size();
}
void Clear() {
    MessageQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.clear();
}
}  // namespace messages

void World::DeliverMessages() {
    std::vector<MessageQueue::Item> items;
    {
        MessageQueue& q = Queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.items.empty()) return;
        // The swap empties the queue under the lock and the handlers run after it is released. A
        // handler may therefore post again without deadlocking; its message waits for the next
        // delivery.
        items.swap(q.items);
    }
    for (const auto& m : items) {
        SceneObject* o = Find(m.object);
        if (o == nullptr) {
            log::Warning("message \"" + m.operation + "\" dropped: no active object \"" + m.object + "\"");
            continue;
        }
        bool delivered = false;
        // The first component with a matching entry takes the message; later ones never see it.
        for (std::size_t i = 0; i < o->components_.size() && !delivered; ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyPending_) continue;
            if (!c->cold_) continue;
            for (const auto& entry : c->cold_->messages) {
                if (entry.name != m.operation) continue;
                delivered = true;
                // Copied out first, so the call does not depend on the entry staying in place
                // while the handler runs.
                auto thunk = entry.thunk;
                Invoke(c, m.operation.c_str(), [&] { thunk(c, m.text); });
                break;
            }
        }
        if (!delivered) {
            log::Warning("message \"" + m.operation + "\" dropped: no receiver on \"" + m.object + "\"", o);
        }
    }
}

}  // namespace host
