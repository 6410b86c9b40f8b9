// A component's own list of listeners of one shape (a gesture, a button's
// click), called in the order they were added. Rule for callers: a call walks
// the list as it was when the call began; listeners added or removed during
// the call count from the next one, so a listener may add or remove listeners
// (itself included) safely. A listener whose component is gone is skipped.
//
//   fw::ListenerList<> onPress;
//   onPress.AddListener(fw::CallBack<>::Bind<&HammerControl::HammerDown>(this));
//   onPress.Invoke();
//
// Like the event center's chains, the list is an immutable value: adding or
// removing stores a new one (that allocates); a call only holds the current
// one for its walk, so it allocates nothing. An error from a listener stops
// the ones after it and reaches the caller. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "framework/callback.h"

namespace fw {

template <class... A>
class ListenerList {
public:
    using Listener = CallBack<A...>;

    void AddListener(const Listener& listener) {
        auto next = list_ ? std::make_shared<std::vector<Listener>>(*list_) : std::make_shared<std::vector<Listener>>();
        next->push_back(listener);
        list_ = std::move(next);
    }

    // Removes the most recently added listener equal to `listener`; nothing
    // when there is none.
    void RemoveListener(const Listener& listener) {
        if (!list_) return;
        for (std::size_t i = list_->size(); i-- > 0;) {
            if (!((*list_)[i] == listener)) continue;
            auto next = std::make_shared<std::vector<Listener>>(*list_);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            list_ = std::move(next);
            return;
        }
    }

    void RemoveAllListeners() { list_.reset(); }

    std::size_t Count() const { return list_ ? list_->size() : 0; }
    bool Empty() const { return Count() == 0; }

    void Invoke(const A&... args) const {
        if (!list_) return;
        // Keeps this walk's list alive when a listener replaces list_.
        const std::shared_ptr<const std::vector<Listener>> walk = list_;
        for (const Listener& listener : *walk) {
            if (listener.Alive()) listener(args...);
        }
    }

private:
    std::shared_ptr<const std::vector<Listener>> list_;
};

}  // namespace fw
