// Buttons: a click on the element calls the button's click listeners in the
// order they were added, and the element's graphic shows a pressed tint
// while the pointer holds it. A click is a release on the element that got
// the press (the world's rule); a drag of a list that moved the press is none.
//
//   auto id = button->onClick.Add([this] { OnStartGameBtnClick(); });
//   button->onClick.Remove(id);
//
// The rule a caller must know: listeners may add and remove listeners (and
// destroy the button's object) from inside a click. A click calls the
// listeners that were there when it began and are still there when their
// turn comes; one added during a click first runs on the next click. An
// error escaping a listener ends that click (the world logs it).
//
// Template settings ("Button", all optional): "interactable": true,
// "pressedColor": [r, g, b(, a)], "disabledColor": [...],
// "targetGraphic": {"$component": "Path", "type": "Image"} (default: the
// graphic on the button's own object).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/math.h"

namespace host {

class Graphic;

// A list of zero-argument listeners, safe to change while it is being called.
class ClickListeners {
public:
    using Id = std::uint64_t;

    Id Add(std::function<void()> fn);
    // False when no such listener is listed (already removed, or never was).
    bool Remove(Id id);
    void Clear();
    std::size_t Count() const;
    void Invoke();

private:
    struct Entry {
        Id id;
        std::function<void()> fn;
        bool removed = false;
    };
    void Compact();

    // A deque: adding during a call never moves the listener being called.
    std::deque<Entry> entries_;
    Id nextId_ = 1;
    int calling_ = 0;
};

class Button final : public Component {
public:
    ClickListeners onClick;
    Color pressedColor = Color::FromBytes(200, 200, 200);
    Color disabledColor = Color::FromBytes(200, 200, 200, 128);

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsPressed() const { return pressed_; }
    // The graphic that shows the tint: the one set, else the object's own.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    // Calls the listeners as a click would (when interactable).
    void Click();

protected:
    void Configure(Settings& s) override;
    void OnCreate() override { ApplyTint(); }
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    void ApplyTint();

    Ref<Graphic> target_;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace host
