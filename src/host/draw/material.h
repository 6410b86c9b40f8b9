// Materials: how a renderer's surface is drawn - a main texture (or none),
// shader keywords switched on or off, and colour and float properties by name
// ("_Color", "_EmissionColor", ...). A material is a plain, copyable value.
//
// Sharing rule (the one a caller must know): a material loaded by resource
// path (Resources::LoadMaterial, file <root>/<path>.mat.json) is ONE object
// shared by every renderer and component that loaded it - changing it changes
// them all, for the rest of the process (like a loaded template). A renderer's
// OwnMaterial() is a private copy made on first use; see renderer.h.
//
// File format (JSON object, every member optional):
//   { "mainTexture": "Textures/sky_morning",        (or {"$resource": ...} or null)
//     "keywords": ["_EMISSION"],
//     "colors": { "_Color": [0, 0, 0, 1], "_EmissionColor": [1, 0.5, 0] },   (r, g, b[, a]; a defaults to 1)
//     "floats": { "_Glossiness": 0.2 } }
// How the drawing pass uses them: Renderer::TintColor in renderer.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/math.h"
#include "host/core/value.h"
#include "host/draw/texture.h"

namespace host {

class Material {
public:
    // Property names the drawing pass reads.
    static constexpr std::string_view kColor = "_Color";
    static constexpr std::string_view kEmissionColor = "_EmissionColor";
    static constexpr std::string_view kEmissionKeyword = "_EMISSION";

    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}

    // The resource path it was loaded from, or a name given in code.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // None is an empty pointer.
    const std::shared_ptr<const Texture>& MainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<const Texture> texture) { mainTexture_ = std::move(texture); }

    // Keywords: enabling one twice keeps one entry; disabling an absent one
    // does nothing.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& Keywords() const { return keywords_; }  // in the order switched on

    // Colours by name; GetColor of a name never set gives Color::Clear().
    void SetColor(std::string_view name, Color color);
    Color GetColor(std::string_view name) const;
    bool HasColor(std::string_view name) const;
    const std::vector<std::pair<std::string, Color>>& Colors() const { return colors_; }

    // Floats by name; GetFloat of a name never set gives 0.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    bool HasFloat(std::string_view name) const;

    // Counts every change, so a drawing layer can tell a material changed
    // without comparing it (copies keep the count of their source).
    unsigned Revision() const { return revision_; }

private:
    std::string name_;
    std::shared_ptr<const Texture> mainTexture_;
    std::vector<std::string> keywords_;
    // Few entries each: a short list searched in order beats a map here, and
    // setting an existing name allocates nothing.
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
    unsigned revision_ = 0;
};

// Parses a material file's text; its main texture is loaded through
// Resources. Raises GameError naming `path` and the fault (bad JSON, an
// unknown member, a colour that is not 3 or 4 numbers, a main texture that
// does not load).
Material ParseMaterial(std::string_view json, std::string_view path);

// A colour written as [r, g, b] or [r, g, b, a] of finite numbers (alpha 1
// when left out); false for anything else.
bool ColorFromValue(const Value& v, Color& out);

}  // namespace host
