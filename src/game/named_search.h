// Finding several objects by name in one walk of the scene: for each name the
// object World::Find(name) would return (depth first over the roots in
// order, an object before its children, active objects only, the first
// match wins), at the cost of one walk instead of one walk per name. The
// game's face (face.h) looks up its screens with it on every read.
//
//   game::NamedSearch search({"GamePanel", "Cups"});
//   search.Run(world);
//   if (host::SceneObject* hud = search.Found(0)) ...
//
// Rule for callers: the names' texts must outlive the search (they are kept
// as views); results hold until the next Run or until the scene changes.
// Allocates nothing per Run once its scratch has held the scene's depth.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace host {
class World;
class SceneObject;
}  // namespace host

namespace game {

class NamedSearch {
public:
    explicit NamedSearch(std::initializer_list<std::string_view> names);

    void Run(const host::World& world);
    // The object found for the name at `index` in the constructor's list, or null.
    host::SceneObject* Found(std::size_t index) const { return index < found_.size() ? found_[index] : nullptr; }

private:
    std::vector<std::string_view> names_;
    std::vector<host::SceneObject*> found_;
    std::vector<host::SceneObject*> stack_;  // scratch
};

}  // namespace game
