// Resources by path under one asset root. A resource path is relative, uses
// "/" and has no extension ("SceneInfo", "UI/Canvas", "Prefabs/Objects/apple").
// Lookup (also in assets/README.md):
//   template  -> <root>/<path>.tpl.json
//   text      -> <root>/<path>.json, else .xml, else .txt (first that exists)
//   texture   -> <root>/<path>.png (sprites: the whole texture)
//   material  -> <root>/<path>.mat.json
//   animation controller -> <root>/<path>.controller.json
//   sound clip -> <root>/<path>.wav (loaded by host::Audio, audio.h)
// Each resource is read from storage once and cached, misses too. A missing
// resource is an empty result and logs nothing; a path that is absolute,
// contains "." or ".." segments, or resolves (through a symlink too) outside
// the root is refused with an error line, on every request (refusals are not
// cached). A template, texture, material or controller file that does not
// parse gives an empty result and one error line naming the path and the fault.
// A file that cannot be read (not a regular file, or above read_limit::kTextAsset
// / kTemplate, 8 MiB) gives an empty result and an error line with the cause.
// Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/draw/material.h"
#include "host/draw/texture.h"
#include "host/io/template.h"

namespace host {

class AnimationController;

enum class AssetKind { None, Template, Text, Texture, Material };

class Resources {
public:
    // The root: SetRoot's, else $JUICEBELT_ASSETS, else the build's default.
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);  // clears the caches
    static void ResetRoot();                          // back to the default; clears the caches
    // Drops every cached asset and the listing of the asset tree, so files
    // written under the root since are seen. Lookups read one listing of the
    // tree, taken at the first lookup after this or SetRoot.
    static void ClearCache();

    static std::optional<std::string> LoadText(std::string_view resourcePath);
    static std::shared_ptr<Template> LoadTemplate(std::string_view resourcePath);
    // The same without logging: a file that is there but gives no template
    // leaves its fault (naming the path) in `fault`; a missing one leaves it
    // empty.
    static std::shared_ptr<Template> LoadTemplate(std::string_view resourcePath, std::string* fault);
    // A controller, parsed once and shared; none when missing or broken (a
    // broken file logs one error line, on the first request).
    static std::shared_ptr<const AnimationController> LoadController(std::string_view resourcePath);
    // The same without logging, the fault (naming the path) left in `fault`.
    static std::shared_ptr<const AnimationController> LoadController(std::string_view resourcePath, std::string* fault);
    // The texture's file, when there is one (pixels are read by the drawing layer).
    static std::optional<std::filesystem::path> TexturePath(std::string_view resourcePath);
    // The texture with its pixel size, checked once (a broken PNG: one error
    // line, then empty like a missing one). Shared and immutable.
    static std::shared_ptr<const Texture> LoadTexture(std::string_view resourcePath);
    // The sprite covering the whole texture at the path, at
    // Sprite::kDefaultPixelsPerUnit; empty where LoadTexture is.
    static std::shared_ptr<const Sprite> LoadSprite(std::string_view resourcePath);
    // The same for a sprite a template names: where the texture is missing or
    // broken, a placeholder sprite for the path (front ends draw a magenta
    // checker) after one error line naming the file, so the scene still
    // loads and plays. Empty only for a refused path.
    static std::shared_ptr<const Sprite> LoadSpriteOrPlaceholder(std::string_view resourcePath);
    // The shared material at the path (see material.h: changing it changes
    // every user). A file that does not parse: one error line, then empty.
    static std::shared_ptr<Material> LoadMaterial(std::string_view resourcePath);
    // What a generic load of the path would give, in the order template,
    // texture, material, text.
    static AssetKind KindOf(std::string_view resourcePath);

    // The file for `resourcePath` + `extension` if it exists inside the root;
    // refused paths log an error line and give none.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, std::string_view extension);
    // The same, telling a refusal (`refused` set) from a missing file.
    static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath, std::string_view extension,
                                                        bool& refused);
    static bool IsValidPath(std::string_view resourcePath);

    // An asynchronous template load. Loads complete at once here; callers
    // still test IsDone() so a real background loader can slot in.
    class AsyncLoad {
    public:
        bool IsDone() const { return done_; }
        const std::shared_ptr<Template>& Asset() const { return asset_; }

    private:
        friend class Resources;
        bool done_ = false;
        std::shared_ptr<Template> asset_;
    };
    static AsyncLoad LoadTemplateAsync(std::string_view resourcePath);
};

}  // namespace host
