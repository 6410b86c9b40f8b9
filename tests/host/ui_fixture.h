// A small user interface for the widget tests: canvases, boxes placed by
// their bottom-left corner in the parent's rect, and a component that writes
// down the pointer hooks it gets.
#pragma once

#include <string>
#include <vector>

#include "host/core/scene.h"
#include "host/draw/draw_system.h"
#include "host/systems/input.h"
#include "host/testing/test_world.h"
#include "host/ui/canvas.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_graphic.h"

namespace ui_fixture {

// Writes "down", "up", "exit" and "click" with the object's name.
class Recorder : public host::Component {
public:
    std::vector<std::string>* journal = nullptr;

protected:
    void OnPointerDown(const host::PointerEvent&) override { Note("down"); }
    void OnPointerUp(const host::PointerEvent&) override { Note("up"); }
    void OnPointerExit(const host::PointerEvent&) override { Note("exit"); }
    void OnPointerClick(const host::PointerEvent&) override { Note("click"); }

private:
    void Note(const char* what) {
        if (journal != nullptr) journal->push_back(Object().Name() + " " + what);
    }
};

inline host::SceneObject* MakeCanvas(host::World& w, const std::string& name, int sortOrder) {
    host::SceneObject* o = w.CreateObject(name);
    o->AddComponent<host::RectTransform>();
    o->AddComponent<host::Canvas>()->SetSortOrder(sortOrder);
    return o;
}

// Sets a box's colour.
inline void Paint(host::SceneObject* o, host::Color c) { o->GetComponent<host::Image>()->color = c; }

// The draw list the world's drawing pass builds now.
inline host::DrawList Built(host::testing::TestWorld& tw) {
    host::DrawList list;
    host::DrawSystem::Of(tw.world()).Build(list);
    return list;
}

// A box at `min` (from the parent's bottom-left corner) of `size`.
inline host::SceneObject* Box(host::SceneObject* parent, const std::string& name, host::Vec2 min, host::Vec2 size,
                              bool receives = true) {
    host::SceneObject* o = parent->GetWorld().CreateObject(name, parent);
    auto* rt = o->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(min);
    o->AddComponent<host::Image>()->raycastTarget = receives;
    return o;
}

// A box filling its parent.
inline host::SceneObject* FullBox(host::SceneObject* parent, const std::string& name, bool receives) {
    host::SceneObject* o = parent->GetWorld().CreateObject(name, parent);
    auto* rt = o->AddComponent<host::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    o->AddComponent<host::Image>()->raycastTarget = receives;
    return o;
}

inline void Tap(host::testing::TestWorld& tw, host::Vec2 at) {
    tw.PointerDown(at);
    tw.PointerUp(at);
    tw.Step();
}

}  // namespace ui_fixture
