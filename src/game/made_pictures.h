// The game's made pictures: textures drawn by code at run time instead of
// shipped as files - the sky of every level (SceneInfo's BackgroundColor
// names), the upgrade grid's group cards (AccountInfo's
// ObjectGroupTexture names: a crate of the group's fruit), the gear badges
// and the main page's title bar (the logo on an orange band). RegisterMadePictures
// hands host::Resources the recipe finder, so every front end draws the same
// pixels; a PNG file at the same path still wins. Each picture is drawn the
// first time a painter needs it (a level's sky when it shows, a card when
// the grid draws it), never at load. The asset tool jb_make_art draws the same
// recipes into files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/art_canvas.h"
#include "host/draw/texture.h"

namespace game {

inline constexpr int kSkyPictureWidth = 270, kSkyPictureHeight = 624;
inline constexpr int kGroupCardSide = 120;
inline constexpr int kTitleBarWidth = 1080, kTitleBarHeight = 280;
// The gear badges "Textures/1" to "Textures/5" (the belt's gears).
inline constexpr int kGearBadgeSide = 96, kGearBadgeCount = 5;
// The main page's top bar's name under "Textures/".
inline constexpr std::string_view kTitleBarName = "TitleBar";

// A level's sky by its name: a gradient by the name's time of day
// ("morning", "noon", "afternoon", "sunset", "night"; another name gets a hue
// of its own), the sun or moon, clouds, hills behind the belt and a meadow.
art::Canvas SkyPicture(const std::string& name);

// A group card by its name ("group_12"): a tile in the group's hue, a crate of
// `fruit` (none: an empty crate) and the name's number on a tag.
art::Canvas GroupCardPicture(const std::string& name, const art::Canvas* fruit);
// Which of `count` pouring fruit (ObjectInfo's rows with an ObjectOutPut, in
// table order) the card of `name` shows.
std::size_t GroupCardFruit(const std::string& name, std::size_t count);

// The badge of `gear` (1 to 5): a cog in the gear's colour, its number on the hub.
art::Canvas GearBadgePicture(int gear);

// The main page's top bar: an orange band with a light top edge and a
// shadow line, `logo` (none: the bare band) in its lower middle.
art::Canvas TitleBarPicture(const art::Canvas* logo);

// The recipe for a resource path, when the game makes that picture: a sky
// for "Textures/<BackgroundColor>", a card for "Textures/<ObjectGroupTexture>"
// of the loaded tables.
std::optional<host::TextureRecipe> FindMadePicture(std::string_view resourcePath);

// 64-bit FNV-1a of a made picture's RGBA pixels (the pins of the tests).
std::uint64_t PixelHash(const std::vector<std::uint8_t>& rgba);

// The pixels every made picture of the shipped tables has (with the shipped
// piece pictures): its resource path and PixelHash. Checked natively (the
// tests) and in the browser's smoke program, so every build draws the same
// (the recipes use Length and Sine, not the libraries' float functions).
struct MadePicturePin {
    const char* path;
    std::uint64_t pixelHash;
};
inline constexpr std::size_t kMadePictureCount = 35;
extern const MadePicturePin kMadePicturePins[kMadePictureCount];
// True when the picture loaded for the pin's path is made (no file stands in
// for it) and has the pinned pixels. Needs RegisterMadePictures.
bool MadePictureMatchesItsPin(const MadePicturePin& pin);

// Gives host::Resources the finder (RegisterGameComponents calls it);
// harmless to call again.
void RegisterMadePictures();

}  // namespace game
