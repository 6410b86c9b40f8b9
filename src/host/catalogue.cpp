// The component catalogue: names to factories and exact types.
#include "host/catalogue.h"

#include <vector>

#include "host/animator.h"
#include "host/button.h"
#include "host/camera.h"
#include "host/canvas.h"
#include "host/collider.h"
#include "host/layout_group.h"
#include "host/rect_transform.h"
#include "host/renderer.h"
#include "host/scroll_rect.h"
#include "host/sound_player.h"
#include "host/ui_graphic.h"
#include "host/ui_text.h"

namespace host {

namespace {
// Holds one process-wide list that ties component names and exact types to factories. Add appends
// an entry or overwrites the one with the same name, Find and FindType search from the front, and
// RegisterHostComponents enters the host's own components. The list is a static local built on
// first use, so it exists whenever a caller first needs it. Each entry has its own allocation,
// which keeps the pointers handed out valid while the vector grows.
std::vector<std::unique_ptr<Catalogue::Entry>>& Entries() {
    static std::vector<std::unique_ptr<Catalogue::Entry>> entries;
    return entries;
}
}  // namespace

void Catalogue::Add(std::string_view name, Factory make, std::type_index type) {
    for (auto& e : Entries()) {
        if (e->name == name) {
            // Overwriting in place keeps earlier pointers from Find valid; they then show the new
            // factory and type.
            e->make = make;
            e->type = type;
            return;
        }
    }
    Entries().push_back(std::make_unique<Entry>(Entry{std::string(name), make, type}));
}

const Catalogue::Entry* Catalogue::Find(std::string_view name) {
    for (auto& e : Entries()) {
        if (e->name == name) return e.get();
    }
    return nullptr;
}

const Catalogue::Entry* Catalogue::FindType(std::type_index type) {
    for (auto& e : Entries()) {
        // The match is exact, so a derived class is not found through its base. If a type is
        // listed under two names, the earlier entry wins.
        if (e->type == type) return e.get();
    }
    return nullptr;
}

void RegisterHostComponents() {
    static bool done = false;
    if (done) return;
    // Later calls return at once, so they cannot overwrite an entry that was replaced under one of
    // these names after the first call.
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
}

}  // namespace host
