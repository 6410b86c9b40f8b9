// A component's hooks in their order: create, enable and disable in pairs,
// start the frame after the first enable.
#include "host/core/lifecycle.h"

#include <utility>

#include "host/core/component.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace host {

// Takes a component through its hooks, guided by flags on the component itself. Create runs once
// and leads into Enable when the component is active. Enable queues a start entry stamped with the
// current frame, which RunStarts works off in a later frame; Disable leaves that entry queued.
void Lifecycle::Create(World& world, Component* c) {
    if (c->created_) return;
    c->created_ = true;
    const SlotId id = c->id_;
    world.Invoke(c, "OnCreate", [c] { c->OnCreate(); });
    // OnCreate may have ended the component's life, so the id copied beforehand is tested before c
    // is touched again.
    if (!SlotTable::Alive(id)) return;
    if (c->enabled_ && !c->destroyPending_ && c->object_->activeInHierarchy_) Enable(world, c);
}

void Lifecycle::Enable(World& world, Component* c) {
    if (c->enableHeard_) return;
    c->enableHeard_ = true;
    if (!c->started_) pending_.push_back({c, c->id_, world.FrameCount()});
    world.Invoke(c, "OnEnable", [c] { c->OnEnable(); });
}

void Lifecycle::Disable(World& world, Component* c) {
    if (!c->enableHeard_) return;
    c->enableHeard_ = false;
    world.Invoke(c, "OnDisable", [c] { c->OnDisable(); });
}

void Lifecycle::RunStarts(World& world) {
    const std::uint64_t now = world.FrameCount();
    scratch_.clear();
    // Start hooks may enable components and so push to pending_; the swap keeps the list being
    // walked unchanged.
    std::swap(scratch_, pending_);
    for (const StartEntry& e : scratch_) {
        if (!SlotTable::Alive(e.id)) continue;
        Component* c = e.c;
        // Enabling, disabling and enabling again before the start queues two entries; the second
        // ends here.
        if (c->started_) continue;
        if (e.frame >= now) {  // enabled during this frame: next frame
            pending_.push_back(e);
            continue;
        }
        if (!c->enabled_ || c->destroyPending_ || !c->object_->activeInHierarchy_ || c->object_->destroyPending_) {
            continue;  // scheduled again when next enabled
        }
        c->started_ = true;
        c->RefreshTickBlock();
        world.Invoke(c, "OnStart", [c] { c->OnStart(); });
    }
    scratch_.clear();
}

}  // namespace host
