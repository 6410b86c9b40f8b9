// Material properties and the material file reader.
#include "host/draw/material.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/resources.h"

namespace host {

namespace {
// Linear search by exact name that returns an iterator to the stored pair, or end() on a miss.
// Names stay unique because SetColor and SetFloat append only after a miss here. This overload
// gives a writable entry for the setters; the const one below serves the getters.
template <class T>
auto FindNamed(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}
template <class T>
auto FindNamed(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == name; });
}

// Ends the parse by throwing, so code after a failed check in ParseMaterial may rely on the
// condition that was tested, such as a non-null pointer.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw GameError(where + what); }

// The range test runs on the double, before the cast, because converting a double beyond float's
// range is undefined: 1e39 is refused here and never reaches the cast. `out` is written only on
// success.
bool FiniteFloat(const Value& v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.AsNumber();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

void Material::EnableKeyword(std::string_view keyword) {
    // Returning early leaves the revision alone, so a repeated enable does not look like a change
    // to whoever compares counts.
    if (IsKeywordEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
    ++revision_;
}

void Material::DisableKeyword(std::string_view keyword) {
    const auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (it == keywords_.end()) return;
    // Erasing in place keeps the remaining keywords in the order they were switched on, which
    // Keywords() promises.
    keywords_.erase(it);
    ++revision_;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

void Material::SetColor(std::string_view name, Color color) {
    if (auto it = FindNamed(colors_, name); it != colors_.end()) {
        it->second = color;
    } else {
        colors_.emplace_back(std::string(name), color);
    }
    // Rises on every call, even when the stored colour equals the old one; no comparison is made.
    ++revision_;
}

Color Material::GetColor(std::string_view name) const {
    const auto it = FindNamed(colors_, name);
    // A stored clear colour and a missing name give the same answer here; HasColor tells them
    // apart, which is why TintColor asks it first.
    return it != colors_.end() ? it->second : Color::Clear();
}

bool Material::HasColor(std::string_view name) const { return FindNamed(colors_, name) != colors_.end(); }

void Material::SetFloat(std::string_view name, float value) {
    if (auto it = FindNamed(floats_, name); it != floats_.end()) {
        it->second = value;
    } else {
        floats_.emplace_back(std::string(name), value);
    }
    ++revision_;
}

float Material::GetFloat(std::string_view name) const {
    const auto it = FindNamed(floats_, name);
    return it != floats_.end() ? it->second : 0.f;
}

bool Material::HasFloat(std::string_view name) const { return FindNamed(floats_, name) != floats_.end(); }

// Parts are gathered in `f` first, so a bad third number leaves `out` untouched. Values are not
// limited to 0..1 here.
bool ColorFromValue(const Value& v, Color& out) {
    if (!v.IsArray() || (v.Items().size() != 3 && v.Items().size() != 4)) return false;
    // Alpha starts at 1 and is overwritten only by a fourth item: [1, 0.5, 0] becomes (1, 0.5, 0,
    // 1).
    float f[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.Items().size(); ++i) {
        if (!FiniteFloat(v.Items()[i], f[i])) return false;
    }
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

// Builds the material member by member in the order root.Members() yields them. The first fault
// throws and the half-built material is dropped with the stack, so a caller gets a complete one or
// none. An empty object is valid and gives a material with only its name set.
Material ParseMaterial(std::string_view json, std::string_view path) {
    const std::string where = "material \"" + std::string(path) + "\": ";
    auto bad = [&](const std::string& what) { Fail(where, what); };
    Value root;
    std::string detail;
    if (!TryParseJsonValue(json, root, detail)) bad("not valid JSON: " + detail);
    if (!root.IsObject()) bad("must be a JSON object");
    Material m{std::string(path)};
    for (const auto& [key, val] : root.Members()) {
        if (key == "mainTexture") {
            // Null is the same as leaving the member out: the main texture pointer stays empty.
            if (val.IsNull()) continue;
            const Value* p = &val;
            if (val.IsObject()) {
                p = val.Find("$resource");
                // "$resource" must be the only member. Both a missing key and an extra one end as
                // a null pointer, so the single check below reports every wrong shape with one
                // message.
                if (p == nullptr || val.Members().size() != 1) p = nullptr;
            }
            if (p == nullptr || !p->IsString())
                bad("\"mainTexture\" must be a resource path, {\"$resource\": path} or null");
            auto texture = Resources::LoadTexture(p->AsString());
            if (!texture) {
                // A missing picture shows as the placeholder; the rest of the
                // material (and the scene using it) still loads.
                log::Error(where + "main texture \"" + p->AsString() +
                           "\" is missing or not a texture; drawn as a placeholder");
                texture = PlaceholderTexture(p->AsString());
            }
            m.SetMainTexture(std::move(texture));
        } else if (key == "keywords") {
            if (!val.IsArray()) bad("\"keywords\" must be an array of strings");
            for (const Value& k : val.Items()) {
                if (!k.IsString() || k.AsString().empty()) bad("\"keywords\" must be an array of non-empty strings");
                // A keyword listed twice in the file ends up as one entry, because EnableKeyword
                // ignores repeats.
                m.EnableKeyword(k.AsString());
            }
        } else if (key == "colors") {
            if (!val.IsObject()) bad("\"colors\" must be an object of colours");
            for (const auto& [name, c] : val.Members()) {
                Color color;
                if (!ColorFromValue(c, color)) bad("colour \"" + name + "\" must be [r, g, b] or [r, g, b, a]");
                // Goes through the setter, so each entry read also raises the revision; a freshly
                // loaded material need not start at 0.
                m.SetColor(name, color);
            }
        } else if (key == "floats") {
            if (!val.IsObject()) bad("\"floats\" must be an object of numbers");
            for (const auto& [name, f] : val.Members()) {
                float x = 0;
                if (!FiniteFloat(f, x)) bad("float \"" + name + "\" must be a finite number");
                m.SetFloat(name, x);
            }
        } else {
            // A misspelt key such as "color" stops the load instead of being passed over silently.
            bad("unknown member \"" + key + "\"");
        }
    }
    return m;
}

}  // namespace host
