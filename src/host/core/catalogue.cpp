// The component catalogue: names to factories and exact types.
#include "host/core/catalogue.h"

#include <vector>

#include "host/anim/animator.h"
#include "host/anim/pop_in.h"
#include "host/audio/sound_player.h"
#include "host/draw/camera.h"
#include "host/draw/renderer.h"
#include "host/fx/burst_on_enable.h"
#include "host/systems/collider.h"
#include "host/ui/button.h"
#include "host/ui/canvas.h"
#include "host/ui/layout_group.h"
#include "host/ui/rect_transform.h"
#include "host/ui/scroll_rect.h"
#include "host/ui/ui_graphic.h"
#include "host/ui/ui_text.h"

namespace host {

namespace {
// Keeps one process-wide list that pairs component names with factories and exact types, searched
// from the front by name or by type. RegisterHostComponents puts in the host's own components,
// once per process. The list is a function-local static, so it is built on first use and can be
// filled even during static initialization.
std::vector<std::unique_ptr<Catalogue::Entry>>& Entries() {
    static std::vector<std::unique_ptr<Catalogue::Entry>> entries;
    return entries;
}
}  // namespace

// A known name has its entry overwritten in place, so names stay unique and a pointer Find gave
// earlier sees the new factory and type.
void Catalogue::Add(std::string_view name, Factory make, std::type_index type) {
    for (auto& e : Entries()) {
        if (e->name == name) {
            e->make = make;
            e->type = type;
            return;
        }
    }
    // Each entry has its own allocation: when the vector grows only the owning pointers move, and
    // entry addresses already given out stay good.
    Entries().push_back(std::make_unique<Entry>(Entry{std::string(name), make, type}));
}

const Catalogue::Entry* Catalogue::Find(std::string_view name) {
    for (auto& e : Entries()) {
        if (e->name == name) return e.get();
    }
    return nullptr;
}

// Matches the exact type, so a derived class is not found through its base. If a type is listed
// under two names, the entry added first is returned.
const Catalogue::Entry* Catalogue::FindType(std::type_index type) {
    for (auto& e : Entries()) {
        if (e->type == type) return e.get();
    }
    return nullptr;
}

void RegisterHostComponents() {
    // Later calls return at the check and leave the entries as they then stand.
    static bool done = false;
    if (done) return;
    done = true;
    Catalogue::Register<Animator>("Animator");
    Catalogue::Register<BoxCollider>("BoxCollider");
    Catalogue::Register<Camera>("Camera");
    Catalogue::Register<ShapeRenderer>("ShapeRenderer");
    Catalogue::Register<SpriteRenderer>("SpriteRenderer");
    Catalogue::Register<TextRenderer>("TextRenderer");
    // User-interface widgets (canvas.h and the headers beside it).
    Catalogue::Register<Canvas>("Canvas");
    Catalogue::Register<RectTransform>("RectTransform");
    Catalogue::Register<Image>("Image");
    Catalogue::Register<Text>("Text");
    Catalogue::Register<Button>("Button");
    Catalogue::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    Catalogue::Register<ScrollRect>("ScrollRect");
    // Sounds (sound_player.h).
    Catalogue::Register<PlaySoundOnEnable>("PlaySoundOnEnable");
    Catalogue::Register<PlaySoundOnClick>("PlaySoundOnClick");
    // Effects (burst_on_enable.h).
    Catalogue::Register<BurstOnEnable>("BurstOnEnable");
    // A panel's entrance (pop_in.h).
    Catalogue::Register<PopInOnEnable>("PopInOnEnable");
}

}  // namespace host
