// How the world makes objects from templates and frees object trees, and the spare lists that let a
// running game make and free objects without allocating once warm: the
// emptied child and component lists of freed objects are handed to an object
// whose list is about to grow from nothing, and Instantiate's scratch lists
// are kept per nesting depth (a hook may instantiate). One per world
// (World::Instantiate uses it); main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "host/core/scene.h"
#include "host/io/template.h"

namespace host {

class Component;
class World;

class ObjectFactory {
public:
    // Builds the whole tree of `tpl` under `parent`, applies the settings,
    // then runs the hooks (see World::Instantiate).
    SceneObject* Instantiate(World& world, const Template& tpl, SceneObject* parent);

    // Appends `o` to `parent`'s children, giving the list a spare buffer if it has none.
    void AddChild(SceneObject& parent, SceneObject* o);
    // A spare buffer for the component list of `o` if it has none (before its first component).
    void PrepareComponentList(SceneObject& o);
    // Frees the tree of `o` without running any hook (failed builds, teardown,
    // the end of a destruction), keeping its emptied lists.
    void FreeTree(World& world, SceneObject* o);

private:
    struct BuildScratch {
        std::vector<SceneObject*> built;
        std::vector<std::pair<Component*, const ComponentEntry*>> configs;
        std::vector<ObjectRef> refs;
    };
    static constexpr std::size_t kMaxSpareLists = 1024;

    // Keeps the emptied lists of `o`, an object being freed (a bounded number of them).
    void RecycleLists(SceneObject& o);
    SceneObject* BuildNode(World& world, const TemplateNode& node, SceneObject* parent, BuildScratch& scratch);

    std::vector<std::vector<SceneObject*>> spareChildLists_;
    std::vector<std::vector<std::unique_ptr<Component>>> spareComponentLists_;
    std::vector<std::unique_ptr<BuildScratch>> buildScratch_;
    std::size_t buildDepth_ = 0;
};

}  // namespace host
