// Object templates: data files under the asset root that describe an object
// tree (names, tags, active flags, transforms, components by catalogue name
// with their settings). A loaded template is a typed, mutable value, shared by
// the resource cache: changing it changes every later instance.
//
// File format (JSON), one node:
//   { "name": "Cup", "tag": "Untagged", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "BoxCollider", "enabled": true,
//                       "settings": { "center": [0, 0, 0], "size": [1, 1, 1] } } ],
//     "children": [ ...nodes... ] }
// Only "name" is required; rotation is Euler degrees. Inside settings,
//   { "$object": "Body/Juice" }                        another object of the same instance,
//   { "$component": "Body/Juice", "type": "Renderer" } a component of it,
//   { "$resource": "Textures/sky" }                   a resource path,
// where the object path is relative to the instance root ("" is the root).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/math.h"
#include "host/core/value.h"

namespace host {

class SceneObject;
class Component;

struct ComponentEntry {
    std::string type;
    bool enabled = true;
    Value settings;  // an object (possibly empty)
};

struct TemplateNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::One();
    std::vector<ComponentEntry> components;
    std::vector<TemplateNode> children;
};

struct Template {
    std::string path;  // resource path it was loaded from (for messages)
    TemplateNode root;
};

// Parses a template file's text; raises GameError naming `path` and the fault.
// Component type names are checked against the catalogue at instantiation.
Template ParseTemplate(std::string_view json, std::string_view path);

// The settings of one component during Configure. Typed getters raise
// GameError naming the key when the value has the wrong form.
class Settings {
public:
    Settings(const Value& members, SceneObject* instanceRoot);

    bool Has(std::string_view key) const;
    float Float(std::string_view key, float fallback = 0) const;
    int Int(std::string_view key, int fallback = 0) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    std::string String(std::string_view key, std::string fallback = {}) const;
    Vec2 Vector2(std::string_view key, Vec2 fallback = {}) const;
    Vec3 Vector3(std::string_view key, Vec3 fallback = {}) const;
    std::vector<float> Floats(std::string_view key) const;
    std::vector<std::string> Strings(std::string_view key) const;
    // {"$object": path}; null setting gives null; a path that finds nothing raises.
    SceneObject* Object(std::string_view key) const;
    // {"$component": path, "type": name} (or {"$object": path}: first T there).
    template <class T>
    T* ComponentOf(std::string_view key) const {
        Component* c = ComponentRef(key, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        if (c == nullptr) return nullptr;
        auto* t = dynamic_cast<T*>(c);
        if (t == nullptr) Fail(key, "refers to a component of another type");
        return t;
    }
    // {"$resource": path} or a plain string: the resource path.
    std::string Resource(std::string_view key) const;
    // The same without a copy: a view into the template's settings, valid
    // while the template lives (through Configure, at least).
    std::string_view ResourceView(std::string_view key) const;
    const Value* Raw(std::string_view key) const;

    // Raises GameError for any key no getter asked for.
    void CheckAllRead() const;
    [[noreturn]] void Fail(std::string_view key, std::string_view what) const;

private:
    const Value* Get(std::string_view key) const;
    Component* ComponentRef(std::string_view key, bool (*accepts)(Component*)) const;
    SceneObject* ResolvePath(std::string_view key, const std::string& path) const;

    std::size_t IndexOf(std::string_view key) const;  // members' size when absent
    void MarkRead(std::size_t index) const;
    bool WasRead(std::size_t index) const;

    const Value& members_;
    SceneObject* root_;
    mutable std::uint64_t readMask_ = 0;  // members 0 to 63 a getter asked for
    mutable std::vector<bool> readMore_;  // the members after those
};

}  // namespace host
