// Finding several objects by name in one walk of the scene.
#include "game/named_search.h"

#include <algorithm>
#include <string>

#include "host/core/scene.h"
#include "host/core/world.h"

namespace game {

// Run walks the active scene depth first over an explicit stack and stops once no name is missing.
// Each slot of found_ belongs to the name at the same index in names_.
NamedSearch::NamedSearch(std::initializer_list<std::string_view> names)
    : names_(names), found_(names_.size(), nullptr) {}

void NamedSearch::Run(const host::World& world) {
    std::fill(found_.begin(), found_.end(), nullptr);
    std::size_t missing = names_.size();
    stack_.clear();
    const auto& roots = world.Roots();
    // Pushed in reverse so that the first root is popped first; the children below likewise, which
    // keeps matches in scene order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack_.push_back(*it);
    while (!stack_.empty() && missing > 0) {
        host::SceneObject* o = stack_.back();
        stack_.pop_back();
        if (!o->ActiveInHierarchy()) continue;  // nor its children, as World::Find
        const std::string& name = o->Name();
        for (std::size_t i = 0; i < names_.size(); ++i) {
            // A filled slot keeps its first match. A name listed twice fills both slots from one
            // object.
            if (found_[i] == nullptr && name == names_[i]) {
                found_[i] = o;
                --missing;
            }
        }
        const auto& children = o->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack_.push_back(*it);
    }
}

}  // namespace game
