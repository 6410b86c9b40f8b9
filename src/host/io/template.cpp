// Template files to TemplateNode trees, and the typed settings reader used by
// Component::Configure.
#include "host/io/template.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/error.h"
#include "host/core/scene.h"

namespace host {

namespace {
// Raises with the node's path in front when there is one. `where` is empty only for the root node
// before its name has been read, and then the message stands alone without a leading ": ".
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
    throw GameError(where.empty() ? what : where + ": " + what);
}

// `key` serves only the message. The count is checked before the loop, so the indexing below stays
// inside the array; 2 or 4 numbers are refused, not padded or cut.
Vec3 ReadVec3(const Value& v, const std::string& where, const char* key) {
    if (!v.IsArray() || v.Items().size() != 3) Bad(where, std::string("\"") + key + "\" must be an array of 3 numbers");
    float f[3];
    for (int i = 0; i < 3; ++i) {
        if (!ToFloat(v.Items()[static_cast<std::size_t>(i)], f[i])) {
            Bad(where, std::string("\"") + key + "\" must be an array of 3 numbers");
        }
    }
    return {f[0], f[1], f[2]};
}

// Builds one node and, by recursion, its subtree. `where` is the parent's path, used for messages
// only. Optional members that are absent keep the defaults of TemplateNode, while an unknown
// member raises, so a misspelt key is not silently dropped.
TemplateNode ReadNode(const Value& v, const std::string& where, int depth) {
    // The root has depth 0, so depth 64 still passes and 65 levels are possible in all. Testing
    // this first bounds the recursion.
    if (depth > 64) Bad(where, "nesting deeper than 64");
    if (!v.IsObject()) Bad(where, "a node must be an object");
    TemplateNode n;
    // The name is fetched ahead of the loop because members may come in any order, and every later
    // message and every child's path is built from it.
    const Value* name = v.Find("name");
    if (name == nullptr || !name->IsString()) Bad(where, "a node needs a \"name\" string");
    n.name = name->AsString();
    // For example, node "Wheel" under "Car" reports as "Car/Wheel".
    const std::string here = where.empty() ? n.name : where + "/" + n.name;
    // If a key is repeated, a later single value replaces the earlier one, but a second
    // "components" or "children" list is appended to the first.
    for (const auto& [key, val] : v.Members()) {
        if (key == "name") continue;
        if (key == "tag") {
            if (!val.IsString()) Bad(here, "\"tag\" must be a string");
            n.tag = val.AsString();
        } else if (key == "active") {
            if (!val.IsBool()) Bad(here, "\"active\" must be true or false");
            n.active = val.AsBool();
        } else if (key == "position") {
            n.position = ReadVec3(val, here, "position");
        } else if (key == "rotation") {
            // The file gives three Euler angles; the node keeps the rotation as a quaternion.
            n.rotation = Quat::Euler(ReadVec3(val, here, "rotation"));
        } else if (key == "scale") {
            n.scale = ReadVec3(val, here, "scale");
        } else if (key == "components") {
            if (!val.IsArray()) Bad(here, "\"components\" must be an array");
            for (const Value& c : val.Items()) {
                if (!c.IsObject()) Bad(here, "a component must be an object");
                ComponentEntry entry;
                // Starting from an empty object means that a component without "settings" still
                // hands on an object, with no members.
                entry.settings = Value::MakeObject({});
                for (const auto& [ck, cv] : c.Members()) {
                    if (ck == "type") {
                        if (!cv.IsString() || cv.AsString().empty()) Bad(here, "a component's \"type\" must be a name");
                        entry.type = cv.AsString();
                    } else if (ck == "enabled") {
                        if (!cv.IsBool()) Bad(here, "a component's \"enabled\" must be true or false");
                        entry.enabled = cv.AsBool();
                    } else if (ck == "settings") {
                        if (!cv.IsObject()) Bad(here, "a component's \"settings\" must be an object");
                        entry.settings = cv;
                    } else {
                        Bad(here, "unknown component member \"" + ck + "\"");
                    }
                }
                // This can only be tested after the loop, since "type" may be the last member. An
                // empty name was refused above, so empty here means that it was absent.
                if (entry.type.empty()) Bad(here, "a component needs a \"type\"");
                n.components.push_back(std::move(entry));
            }
        } else if (key == "children") {
            if (!val.IsArray()) Bad(here, "\"children\" must be an array");
            for (const Value& c : val.Items()) n.children.push_back(ReadNode(c, here, depth + 1));
        } else {
            Bad(here, "unknown member \"" + key + "\"");
        }
    }
    return n;
}
}  // namespace

// Syntax errors from the JSON parser and structure errors from ReadNode are both raised again with
// the template's path in front, such as: template "a.json": Car/Wheel: "tag" must be a string.
Template ParseTemplate(std::string_view json, std::string_view path) {
    Template t;
    t.path.assign(path.data(), path.size());
    try {
        t.root = ReadNode(ParseJsonValue(json), "", 0);
    } catch (const GameError& e) {
        throw GameError("template \"" + t.path + "\": " + e.what());
    }
    return t;
}

// ---------------------------------------------------------------------------

Settings::Settings(const Value& members, SceneObject* instanceRoot) : members_(members), root_(instanceRoot) {}

// The read marks are kept by member index, so reading settings allocates
// nothing (up to 64 members; a longer list marks the rest in readMore_).
std::size_t Settings::IndexOf(std::string_view key) const {
    // Linear search; the first of several equal keys wins. The member count is returned for "not
    // found", and Get compares against it.
    const auto& m = members_.Members();
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].first == key) return i;
    }
    return m.size();
}

void Settings::MarkRead(std::size_t index) const {
    if (index < 64) {
        readMask_ |= std::uint64_t{1} << index;
        return;
    }
    // Index 70, for instance, uses slot 6, so the list grows to 7 entries; slots skipped on the
    // way stay unread.
    if (readMore_.size() <= index - 64) readMore_.resize(index - 64 + 1, false);
    readMore_[index - 64] = true;
}

bool Settings::WasRead(std::size_t index) const {
    // The shift binds tighter than &, so this tests the single bit of `index`.
    if (index < 64) return (readMask_ >> index & 1) != 0;
    return index - 64 < readMore_.size() && readMore_[index - 64];
}

// The typed getters all come through here, which is what marks a key as read, even if its value is
// then refused. Null means the key is absent; a JSON null is still returned as a value, so Float
// or Int refuse it instead of using their fallback.
const Value* Settings::Get(std::string_view key) const {
    if (!members_.IsObject()) return nullptr;
    const std::size_t i = IndexOf(key);
    if (i == members_.Members().size()) return nullptr;
    MarkRead(i);
    return &members_.Members()[i].second;
}

// The getters depend on this throwing: they use the value right after the call without another
// check.
void Settings::Fail(std::string_view key, std::string_view what) const {
    throw GameError("setting \"" + std::string(key) + "\" " + std::string(what));
}

// Leaves no read mark, so a key that is only tested with Has is still reported by CheckAllRead.
bool Settings::Has(std::string_view key) const { return members_.IsObject() && members_.Find(key) != nullptr; }

const Value* Settings::Raw(std::string_view key) const { return Get(key); }

float Settings::Float(std::string_view key, float fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    if (!v->IsNumber()) Fail(key, "must be a number");
    float f = 0;
    if (!ToFloat(*v, f)) Fail(key, "is out of range");
    return f;
}

int Settings::Int(std::string_view key, int fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    if (!v->IsNumber()) Fail(key, "must be an integer");
    const double d = v->AsNumber();
    // The range must be checked before the cast, because converting a double outside the range of
    // int is undefined. 3.0 is accepted as 3; 2.5 and 2147483648 are refused, and NaN fails the
    // first comparison.
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) Fail(key, "must be a 32-bit integer");
    return static_cast<int>(d);
}

bool Settings::Bool(std::string_view key, bool fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    if (!v->IsBool()) Fail(key, "must be true or false");
    return v->AsBool();
}

std::string Settings::String(std::string_view key, std::string fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    if (!v->IsString()) Fail(key, "must be a string");
    return v->AsString();
}

// An absent key and an empty array both give an empty list; Has tells them apart.
std::vector<float> Settings::Floats(std::string_view key) const {
    const Value* v = Get(key);
    std::vector<float> out;
    if (v == nullptr) return out;
    if (!v->IsArray()) Fail(key, "must be an array of numbers");
    for (const Value& x : v->Items()) {
        float f = 0;
        if (!ToFloat(x, f)) Fail(key, "must be an array of numbers");
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> Settings::Strings(std::string_view key) const {
    const Value* v = Get(key);
    std::vector<std::string> out;
    if (v == nullptr) return out;
    if (!v->IsArray()) Fail(key, "must be an array of strings");
    for (const Value& x : v->Items()) {
        if (!x.IsString()) Fail(key, "must be an array of strings");
        out.push_back(x.AsString());
    }
    return out;
}

Vec2 Settings::Vector2(std::string_view key, Vec2 fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    Vec2 out;
    // The order matters: the size is known to be 2 before either item is indexed.
    if (!v->IsArray() || v->Items().size() != 2 || !ToFloat(v->Items()[0], out.x) || !ToFloat(v->Items()[1], out.y)) {
        Fail(key, "must be an array of 2 numbers");
    }
    return out;
}

Vec3 Settings::Vector3(std::string_view key, Vec3 fallback) const {
    const Value* v = Get(key);
    if (v == nullptr) return fallback;
    Vec3 out;
    const bool ok = v->IsArray() && v->Items().size() == 3 && ToFloat(v->Items()[0], out.x) &&
                    ToFloat(v->Items()[1], out.y) && ToFloat(v->Items()[2], out.z);
    if (!ok) Fail(key, "must be an array of 3 numbers");
    return out;
}

// Never returns null: it gives an object or raises. An empty path and "." both mean the instance
// root, and any other path is looked up from there.
SceneObject* Settings::ResolvePath(std::string_view key, const std::string& path) const {
    if (root_ == nullptr) Fail(key, "refers to an object outside an instance");
    if (path.empty() || path == ".") return root_;
    SceneObject* o = root_->FindChild(path);
    if (o == nullptr) Fail(key, "refers to \"" + path + "\", which the template does not have");
    return o;
}

SceneObject* Settings::Object(std::string_view key) const {
    const Value* v = Get(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    const Value* p = v->IsObject() ? v->Find("$object") : nullptr;
    // Requiring exactly one member refuses an object that carries anything beside "$object".
    if (p == nullptr || !p->IsString() || v->Members().size() != 1) Fail(key, "must be {\"$object\": path}");
    return ResolvePath(key, p->AsString());
}

Component* Settings::ComponentRef(std::string_view key, bool (*accepts)(Component*)) const {
    const Value* v = Get(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    if (!v->IsObject()) Fail(key, "must be {\"$component\": path, \"type\": name}");
    if (const Value* p = v->Find("$object"); p != nullptr && p->IsString() && v->Members().size() == 1) {
        // {"$object": path}: the first component there of the wanted type.
        SceneObject* o = ResolvePath(key, p->AsString());
        // The order of the object's components decides when several would be accepted.
        for (const auto& c : o->Components()) {
            if (accepts(c.get())) return c.get();
        }
        Fail(key, "refers to \"" + p->AsString() + "\", which has no component of the wanted type");
    }
    const Value* p = v->Find("$component");
    const Value* t = v->Find("type");
    if (p == nullptr || !p->IsString() || t == nullptr || !t->IsString() || v->Members().size() != 2) {
        Fail(key, "must be {\"$component\": path, \"type\": name}");
    }
    SceneObject* o = ResolvePath(key, p->AsString());
    Component* c = o->GetComponentByName(t->AsString());
    if (c == nullptr) Fail(key, "refers to a " + t->AsString() + " that \"" + p->AsString() + "\" does not have");
    return c;
}

std::string Settings::Resource(std::string_view key) const { return std::string(ResourceView(key)); }

// Takes a plain string or {"$resource": path} alike; absent and null both give an empty view.
std::string_view Settings::ResourceView(std::string_view key) const {
    const Value* v = Get(key);
    if (v == nullptr || v->IsNull()) return {};
    if (v->IsString()) return v->AsString();
    const Value* p = v->IsObject() ? v->Find("$resource") : nullptr;
    if (p == nullptr || !p->IsString() || v->Members().size() != 1) Fail(key, "must be {\"$resource\": path}");
    return p->AsString();
}

// Call this after the component has read its settings, since any key not yet asked for is reported
// as unknown. It raises at the first such key in member order.
void Settings::CheckAllRead() const {
    if (!members_.IsObject()) return;
    const auto& m = members_.Members();
    for (std::size_t i = 0; i < m.size(); ++i) {
        // A repeated key counts as read with its first occurrence (the one the getters see).
        if (!WasRead(i) && !WasRead(IndexOf(m[i].first))) Fail(m[i].first, "is not a setting of this component");
    }
}

}  // namespace host
