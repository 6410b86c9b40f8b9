// Resource lookup under the asset root, with caches for text and templates.
#include "host/io/resources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "host/anim/animation_controller.h"
#include "host/core/error.h"
#include "host/core/log.h"
#include "host/io/storage.h"

#ifndef JB_DEFAULT_ASSET_ROOT
#define JB_DEFAULT_ASSET_ROOT "assets"
#endif

namespace host {

namespace fs = std::filesystem;

namespace {
struct Cache {
    bool rootSet = false;
    fs::path root;
    fs::path canonicalRoot;
    std::map<std::string, std::optional<std::string>, std::less<>> texts;
    struct TemplateEntry {
        std::shared_ptr<Template> tpl;
        std::string fault;  // why a present file gave no template; empty when missing
    };
    std::map<std::string, TemplateEntry, std::less<>> templates;
    // Misses and broken files are kept as empty pointers.
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> textures;
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
    // Stand-ins for sprites whose texture is missing or broken, one per path.
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> placeholders;
    // Paths whose texture fault was logged already: one line per file.
    std::set<std::string, std::less<>> reportedTextures;
    std::string lastTextureFault;  // of the last quiet sprite load
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    struct ControllerEntry {
        std::shared_ptr<const AnimationController> controller;
        std::string fault;  // why a present file gave no controller; empty when missing
    };
    std::map<std::string, ControllerEntry, std::less<>> controllers;
    // The asset tree as one listing, taken at the first lookup after the root
    // or the caches were set: a lookup then costs no file-system call (in the
    // page every such call goes through JavaScript). Files reached through a
    // symbolic link are not listed: a path under one of `links` is checked
    // on its own, so a link leading outside the root is still refused aloud.
    struct Listing {
        bool taken = false;
        bool usable = false;  // false: the walk failed; every lookup checks its file
        std::set<std::string, std::less<>> files;
        std::set<std::string, std::less<>> links;
        std::size_t entries = 0;  // seen so far, folders included
    };
    Listing listing;
};
Cache& State() {
    static Cache c;
    return c;
}

// An installed program keeps its assets beside itself, in the usual prefix
// layout (<prefix>/bin/juicebelt, <prefix>/share/juicebelt/assets), so a
// copy installed anywhere finds its own; a program run from its build tree
// has none there and uses the build's asset tree.
fs::path InstalledAssetRoot() {
#if defined(__linux__)
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    fs::path root = exe.parent_path().parent_path() / "share" / "juicebelt" / "assets";
    if (fs::is_directory(root, ec)) return root;
#endif
    return {};
}

void EnsureRoot() {
    Cache& c = State();
    if (c.rootSet) return;
    const char* env = std::getenv("JUICEBELT_ASSETS");
    if (env != nullptr && *env != '\0') {
        c.root = fs::path(env);
    } else if (fs::path installed = InstalledAssetRoot(); !installed.empty()) {
        c.root = std::move(installed);
    } else {
        c.root = fs::path(JB_DEFAULT_ASSET_ROOT);
    }
    std::error_code ec;
    c.canonicalRoot = fs::weakly_canonical(c.root, ec);
    if (ec) c.canonicalRoot = c.root;
    c.rootSet = true;
}

bool InsideRoot(const fs::path& file) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    const fs::path& root = State().canonicalRoot;
    auto r = root.begin();
    auto f = real.begin();
    for (; r != root.end(); ++r, ++f) {
        if (r->empty()) continue;  // trailing separator
        if (f == real.end() || *f != *r) return false;
    }
    return true;
}
}  // namespace

const fs::path& Resources::Root() {
    EnsureRoot();
    return State().root;
}

void Resources::SetRoot(fs::path root) {
    Cache& c = State();
    c.root = std::move(root);
    std::error_code ec;
    c.canonicalRoot = fs::weakly_canonical(c.root, ec);
    if (ec) c.canonicalRoot = c.root;
    c.rootSet = true;
    ClearCache();
}

void Resources::ResetRoot() {
    State().rootSet = false;
    ClearCache();
}

void Resources::ClearCache() {
    State().texts.clear();
    State().templates.clear();
    State().textures.clear();
    State().sprites.clear();
    State().placeholders.clear();
    State().reportedTextures.clear();
    State().materials.clear();
    State().controllers.clear();
    State().listing = Cache::Listing{};
}

bool Resources::IsValidPath(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.back() == '/') return false;
    for (char ch : p) {
        if (ch == '\0' || ch == '\\' || ch == ':') return false;
    }
    std::string_view rest = p;
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

namespace {
// Lists the folder `dir` (whose path under the root is `rel`, empty or
// ending in '/') and the folders in it; false when a folder cannot be read.
// Plain POSIX calls: the path classes would cost more than the walk itself.
// A root with more than this many entries (an asset setting pointing at a
// home folder or at /, by mistake) is not listed: its lookups check their
// files one by one, as a listing would take longer than they all do.
constexpr std::size_t kMaxListedEntries = 20000;

bool ListFolder(Cache::Listing& l, const std::string& dir, const std::string& rel, int depth) {
    if (depth > 64) return false;  // deeper than any asset tree: a loop or a hostile tree
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool ok = true;
    std::vector<std::string> folders;
    while (const dirent* e = readdir(d)) {
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (++l.entries > kMaxListedEntries) {
            ok = false;
            break;
        }
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (lstat((dir + '/' + name).c_str(), &st) != 0) {
                ok = false;
                break;
            }
            type = S_ISLNK(st.st_mode)   ? DT_LNK
                   : S_ISDIR(st.st_mode) ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
        }
        if (type == DT_LNK) {
            l.links.insert(rel + name);  // not followed: paths under it are checked one by one
        } else if (type == DT_REG) {
            l.files.insert(rel + name);
        } else if (type == DT_DIR) {
            folders.emplace_back(name);
        }
    }
    closedir(d);
    for (std::size_t i = 0; ok && i < folders.size(); ++i) {
        ok = ListFolder(l, dir + '/' + folders[i], rel + folders[i] + '/', depth + 1);
    }
    return ok;
}

void TakeListing() {
    Cache& c = State();
    Cache::Listing& l = c.listing;
    l = Cache::Listing{};
    l.taken = true;
    std::error_code ec;
    if (!fs::is_directory(c.root, ec)) {
        l.usable = true;  // no root: nothing is found, as a lookup file by file would find nothing
        return;
    }
    l.usable = ListFolder(l, c.root.native(), "", 0);
    if (!l.usable) {
        l.files.clear();
        l.links.clear();
    }
}

enum class Listed { File, Missing, Unknown };

// What the listing says of a relative file path; Unknown when the path lies
// under a symbolic link or no listing could be taken.
Listed Look(const std::string& rel) {
    Cache::Listing& l = State().listing;
    if (!l.taken) TakeListing();
    if (!l.usable) return Listed::Unknown;
    if (l.files.count(rel) != 0) return Listed::File;
    if (!l.links.empty()) {
        for (std::size_t slash = 0;; ++slash) {
            slash = rel.find('/', slash);
            if (l.links.count(std::string_view(rel).substr(0, slash)) != 0) return Listed::Unknown;
            if (slash == std::string::npos) break;
        }
    }
    return Listed::Missing;
}

// The file for the path if it exists inside the root. A refused path logs an
// error line and sets `refused` (refusals are not cached, so every request
// with a bad path is refused aloud).
std::optional<fs::path> ResolveFile(std::string_view resourcePath, std::string_view extension, bool& refused) {
    EnsureRoot();
    if (!Resources::IsValidPath(resourcePath)) {
        log::Error("resource path refused: \"" + std::string(resourcePath) + "\"");
        refused = true;
        return std::nullopt;
    }
    std::string rel = std::string(resourcePath) + std::string(extension);
    const Listed listed = Look(rel);
    if (listed == Listed::Missing) return std::nullopt;
    fs::path file = State().root / fs::path(std::move(rel));
    if (listed == Listed::File) return file;  // listed without a link on its way: inside the root
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    if (!InsideRoot(file)) {
        log::Error("resource path refused: \"" + std::string(resourcePath) + "\" leads outside the asset root");
        refused = true;
        return std::nullopt;
    }
    return file;
}
}  // namespace

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath, std::string_view extension) {
    bool refused = false;
    return ResolveFile(resourcePath, extension, refused);
}

std::optional<fs::path> Resources::Resolve(std::string_view resourcePath, std::string_view extension, bool& refused) {
    refused = false;
    return ResolveFile(resourcePath, extension, refused);
}

std::optional<std::string> Resources::LoadText(std::string_view resourcePath) {
    Cache& c = State();
    if (auto it = c.texts.find(resourcePath); it != c.texts.end()) return it->second;
    std::optional<std::string> text;
    bool refused = false;
    for (const char* ext : {".json", ".xml", ".txt"}) {
        if (auto file = ResolveFile(resourcePath, ext, refused)) {
            std::string why;
            text = ReadFile(*file, read_limit::kTextAsset, &why);
            if (!text) {
                // Not cached, like a refusal: every request fails aloud.
                log::Error("text asset \"" + std::string(resourcePath) + "\" (" + file->string() +
                           ") cannot be read: " + why);
                refused = true;
            }
            break;
        }
        if (refused) break;  // one error line per request
    }
    if (!refused) c.texts.emplace(std::string(resourcePath), text);
    return text;
}

std::shared_ptr<Template> Resources::LoadTemplate(std::string_view resourcePath) {
    std::string fault;
    const bool fresh = State().templates.find(resourcePath) == State().templates.end();
    auto tpl = LoadTemplate(resourcePath, &fault);
    if (fresh && !fault.empty()) log::Error(fault);  // once per path: the result is cached
    return tpl;
}

std::shared_ptr<Template> Resources::LoadTemplate(std::string_view resourcePath, std::string* fault) {
    Cache& c = State();
    if (auto it = c.templates.find(resourcePath); it != c.templates.end()) {
        if (fault != nullptr) *fault = it->second.fault;
        return it->second.tpl;
    }
    Cache::TemplateEntry entry;
    bool refused = false;
    if (auto file = ResolveFile(resourcePath, ".tpl.json", refused)) {
        std::string why;
        if (auto text = ReadFile(*file, read_limit::kTemplate, &why)) {
            try {
                entry.tpl = std::make_shared<Template>(ParseTemplate(*text, resourcePath));
            } catch (const GameError& e) {
                entry.fault = e.what();
            }
        } else {
            entry.fault = "template \"" + std::string(resourcePath) + "\": cannot be read: " + why;
        }
    }
    if (fault != nullptr) *fault = entry.fault;
    auto tpl = entry.tpl;
    if (!refused) c.templates.emplace(std::string(resourcePath), std::move(entry));
    return tpl;
}

std::shared_ptr<const AnimationController> Resources::LoadController(std::string_view resourcePath) {
    std::string fault;
    const bool fresh = State().controllers.find(resourcePath) == State().controllers.end();
    auto controller = LoadController(resourcePath, &fault);
    if (fresh && !fault.empty()) log::Error(fault);  // once per path: the result is cached
    return controller;
}

std::shared_ptr<const AnimationController> Resources::LoadController(std::string_view resourcePath,
                                                                     std::string* fault) {
    Cache& c = State();
    if (auto it = c.controllers.find(resourcePath); it != c.controllers.end()) {
        if (fault != nullptr) *fault = it->second.fault;
        return it->second.controller;
    }
    Cache::ControllerEntry entry;
    bool refused = false;
    if (auto file = ResolveFile(resourcePath, ".controller.json", refused)) {
        std::string why;
        if (auto text = ReadFile(*file, read_limit::kTemplate, &why)) {
            try {
                entry.controller =
                    std::make_shared<const AnimationController>(ParseAnimationController(*text, resourcePath));
            } catch (const GameError& e) {
                entry.fault = e.what();
            }
        } else {
            entry.fault = "controller \"" + std::string(resourcePath) + "\": cannot be read: " + why;
        }
    }
    if (fault != nullptr) *fault = entry.fault;
    auto controller = entry.controller;
    if (!refused) c.controllers.emplace(std::string(resourcePath), std::move(entry));
    return controller;
}

std::optional<fs::path> Resources::TexturePath(std::string_view resourcePath) { return Resolve(resourcePath, ".png"); }

namespace {
// The texture at the path, loaded and cached once; a file that is present but
// broken leaves its fault (naming the file) in `fault`, a missing one leaves
// it empty. `loaded` tells whether this call read the file.
std::shared_ptr<const Texture> LoadTextureQuietly(std::string_view resourcePath, std::string& fault, bool& loaded) {
    Cache& c = State();
    loaded = false;
    if (auto it = c.textures.find(resourcePath); it != c.textures.end()) return it->second;
    loaded = true;
    std::shared_ptr<const Texture> texture;
    bool refused = false;
    if (auto file = ResolveFile(resourcePath, ".png", refused)) {
        const std::string where = "texture \"" + std::string(resourcePath) + "\" (" + file->string() + "): ";
        std::string why;
        if (auto bytes = ReadFile(*file, read_limit::kTexture, &why)) {
            int w = 0, h = 0;
            std::string bad;
            if (ReadPngInfo(*bytes, w, h, bad, PngCheck::Layout)) {
                texture = std::make_shared<const Texture>(Texture{std::string(resourcePath), *file, w, h});
            } else {
                fault = where + bad;
            }
        } else {
            fault = where + "cannot be read: " + why;
        }
    }
    if (!refused) c.textures.emplace(std::string(resourcePath), texture);
    return texture;
}

// LoadSprite without its error line: the fault is left in the cache's
// lastTextureFault (empty for a missing file).
std::shared_ptr<const Sprite> LoadSpriteQuietly(std::string_view resourcePath) {
    Cache& c = State();
    c.lastTextureFault.clear();
    if (auto it = c.sprites.find(resourcePath); it != c.sprites.end()) return it->second;
    if (!Resources::IsValidPath(resourcePath)) {
        Resources::LoadTexture(resourcePath);  // the refusal's error line; refusals are not cached
        return nullptr;
    }
    bool loaded = false;
    std::shared_ptr<const Sprite> sprite;
    if (auto texture = LoadTextureQuietly(resourcePath, c.lastTextureFault, loaded)) {
        sprite = std::make_shared<const Sprite>(Sprite::Whole(texture));
    }
    c.sprites.emplace(std::string(resourcePath), sprite);
    return sprite;
}
}  // namespace

std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view resourcePath) {
    std::string fault;
    bool loaded = false;
    auto texture = LoadTextureQuietly(resourcePath, fault, loaded);
    if (!fault.empty()) {
        log::Error(fault);
        State().reportedTextures.emplace(resourcePath);
    }
    return texture;
}

std::shared_ptr<const Sprite> Resources::LoadSpriteOrPlaceholder(std::string_view resourcePath) {
    if (auto sprite = LoadSpriteQuietly(resourcePath)) return sprite;
    Cache& c = State();
    if (auto it = c.placeholders.find(resourcePath); it != c.placeholders.end()) return it->second;
    if (!IsValidPath(resourcePath)) return nullptr;  // refused aloud by the load
    if (c.reportedTextures.emplace(resourcePath).second) {
        std::string fault = c.lastTextureFault;
        if (fault.empty()) {
            fault = "texture \"" + std::string(resourcePath) + "\": no file \"" +
                    (c.root / (std::string(resourcePath) + ".png")).string() + "\"";
        }
        log::Error(fault + "; drawn as a placeholder");
    }
    auto placeholder = std::make_shared<const Sprite>(Sprite::Whole(PlaceholderTexture(resourcePath)));
    c.placeholders.emplace(std::string(resourcePath), placeholder);
    return placeholder;
}

std::shared_ptr<const Sprite> Resources::LoadSprite(std::string_view resourcePath) {
    Cache& c = State();
    if (auto it = c.sprites.find(resourcePath); it != c.sprites.end()) return it->second;
    if (!IsValidPath(resourcePath)) {
        LoadTexture(resourcePath);  // the refusal's error line; refusals are not cached
        return nullptr;
    }
    std::shared_ptr<const Sprite> sprite;
    if (auto texture = LoadTexture(resourcePath)) sprite = std::make_shared<const Sprite>(Sprite::Whole(texture));
    c.sprites.emplace(std::string(resourcePath), sprite);
    return sprite;
}

std::shared_ptr<Material> Resources::LoadMaterial(std::string_view resourcePath) {
    Cache& c = State();
    if (auto it = c.materials.find(resourcePath); it != c.materials.end()) return it->second;
    std::shared_ptr<Material> material;
    bool refused = false;
    if (auto file = ResolveFile(resourcePath, ".mat.json", refused)) {
        std::string why;
        if (auto text = ReadFile(*file, read_limit::kTemplate, &why)) {
            try {
                material = std::make_shared<Material>(ParseMaterial(*text, resourcePath));
            } catch (const GameError& e) {
                log::Error(e.what());
            }
        } else {
            log::Error("material \"" + std::string(resourcePath) + "\": cannot be read: " + why);
        }
    }
    if (!refused) c.materials.emplace(std::string(resourcePath), material);
    return material;
}

AssetKind Resources::KindOf(std::string_view resourcePath) {
    if (!IsValidPath(resourcePath)) return AssetKind::None;
    if (Resolve(resourcePath, ".tpl.json")) return AssetKind::Template;
    if (Resolve(resourcePath, ".png")) return AssetKind::Texture;
    if (Resolve(resourcePath, ".mat.json")) return AssetKind::Material;
    for (const char* ext : {".json", ".xml", ".txt"}) {
        if (Resolve(resourcePath, ext)) return AssetKind::Text;
    }
    return AssetKind::None;
}

Resources::AsyncLoad Resources::LoadTemplateAsync(std::string_view resourcePath) {
    AsyncLoad load;
    load.asset_ = LoadTemplate(resourcePath);
    load.done_ = true;
    return load;
}

}  // namespace host
