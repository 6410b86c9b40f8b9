// Buttons: the listener list, pressed and disabled tints, pointer hooks.
#include "host/ui/button.h"

#include <algorithm>

#include "host/core/scene.h"
#include "host/draw/material.h"  // ColorFromValue
#include "host/io/template.h"
#include "host/ui/ui_graphic.h"

namespace host {

// Ids count up from 1 and are not handed out again, so a stale id cannot remove a later listener.
ClickListeners::Id ClickListeners::Add(std::function<void()> fn) {
    const Id id = nextId_++;
    entries_.push_back(Entry{id, std::move(fn)});
    return id;
}

bool ClickListeners::Remove(Id id) {
    for (Entry& e : entries_) {
        // An entry already marked is passed over, so removing the same id twice within one click
        // returns false the second time.
        if (e.id != id || e.removed) continue;
        e.removed = true;
        // During a call the entry is only marked, because erasing could move or destroy the
        // function that is running. Invoke's guard erases it afterwards.
        if (calling_ == 0) Compact();
        return true;
    }
    return false;
}

void ClickListeners::Clear() {
    for (Entry& e : entries_) e.removed = true;
    if (calling_ == 0) Compact();
}

// Marked entries may still be in the deque during a click, so the deque's size would be too high.
std::size_t ClickListeners::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ClickListeners::Compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
}

void ClickListeners::Invoke() {
    // calling_ is a depth, not a flag: a listener may call Invoke again, and only the outermost
    // call compacts. As a destructor, the decrement also runs when a listener throws.
    struct Guard {
        ClickListeners& l;
        explicit Guard(ClickListeners& x) : l(x) { ++l.calling_; }
        ~Guard() {
            if (--l.calling_ == 0) l.Compact();
        }
    } guard(*this);
    // Entries do not move while calling_ > 0 (no compaction; a deque's
    // push_back keeps references), so the count at the start bounds the walk.
    const std::size_t n = entries_.size();
    // Suppose there are three listeners and the first removes the second and adds a fourth. n
    // stays 3, the second is skipped as removed, the third runs, and the fourth waits for the next
    // call.
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.removed && e.fn) e.fn();
    }
}

// ---------------------------------------------------------------------------

Graphic* Button::TargetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    return Object().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* g) {
    // The graphic being left goes back to white, or it would keep a pressed or disabled tint that
    // nothing here updates any more. Passing null returns to the graphic on the button's own
    // object.
    if (Graphic* old = TargetGraphic(); old != nullptr && old != g) old->SetTint(Color::White());
    target_ = g != nullptr ? Ref<Graphic>(g) : Ref<Graphic>();
    ApplyTint();
}

void Button::ApplyTint() {
    Graphic* g = TargetGraphic();
    if (g == nullptr) return;
    // Disabled takes precedence over pressed.
    if (!interactable_) {
        g->SetTint(disabledColor);
    } else {
        g->SetTint(pressed_ ? pressedColor : Color::White());
    }
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Dropping the press keeps the button from looking held when it is made interactable again.
    if (!on) pressed_ = false;
    ApplyTint();
}

void Button::Click() {
    // Code can call this at any time, so it checks for an active, enabled component itself, which
    // OnPointerClick does not.
    if (interactable_ && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!interactable_) return;
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

// Leaving the element ends only the pressed look. Clicks do not depend on pressed_, so
// OnPointerClick still calls the listeners if it arrives.
void Button::OnPointerExit(const PointerEvent&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (interactable_) onClick.Invoke();
}

// Settings that are absent keep their current values. No tint is applied here; OnCreate does that.
void Button::Configure(Settings& s) {
    interactable_ = s.Bool("interactable", interactable_);
    if (const Value* v = s.Raw("pressedColor")) {
        if (!ColorFromValue(*v, pressedColor)) s.Fail("pressedColor", "must be [r, g, b] or [r, g, b, a]");
    }
    if (const Value* v = s.Raw("disabledColor")) {
        if (!ColorFromValue(*v, disabledColor)) s.Fail("disabledColor", "must be [r, g, b] or [r, g, b, a]");
    }
    if (s.Has("targetGraphic")) {
        Graphic* g = s.ComponentOf<Graphic>("targetGraphic");
        target_ = g != nullptr ? Ref<Graphic>(g) : Ref<Graphic>();
    }
}

}  // namespace host
