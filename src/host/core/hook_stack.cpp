// The running hooks' stack: which object a running hook belongs to, and the
// error line of a hook that failed.
#include "host/core/hook_stack.h"

#include <string>

#include "host/core/log.h"
#include "host/core/scene.h"

namespace host {

const HookStack::Frame* HookStack::RunningOnObjectNotKept() const {
    for (const Frame* f = top_; f != nullptr; f = f->prev) {
        if (f->c == nullptr || !SlotTable::Alive(f->id) || f->c->object_ == nullptr) continue;
        const SceneObject* root = f->c->object_;
        while (root->Parent() != nullptr) root = root->Parent();
        if (!root->KeepOnLoad()) return f;
    }
    return nullptr;
}

void HookStack::LogError(Component* c, const char* hook, const char* what) {
    SceneObject* o = c != nullptr ? c->object_ : nullptr;
    std::string line = std::string(hook);
    if (c != nullptr) line += " of " + c->TypeName();
    if (o != nullptr) line += " on \"" + o->Name() + "\"";
    line += " failed: ";
    line += what;
    log::Error(line, o);
}

}  // namespace host
