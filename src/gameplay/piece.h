// What the spawner and a piece's own component agree on about a piece: the
// template name inside an instance name, the "_base" child that carries the
// piece's volumes and its ObjectControl, and the count label "numParent".
// Rule for callers: a piece is a root-level template instance named by its
// template name; its label, when it has one, is its last child.
//
// Volumes of a piece (both on the "_base" child, in this order):
//   1. the striking box: the first BoxCollider, a physical (non-trigger) box.
//      The hammer meets it; for gap pieces the spawner sets its size, and a
//      zero size (every second piece of a gap run) makes that piece one the
//      hammer passes through.
//   2. the rail: a small trigger box beside the model, off the belt's middle
//      in z (z 0.56 .. 0.64, 0.81 .. 0.93 while "Boom" squashes the piece), so
//      the hammer's box (z -0.5 .. 0.5) never reaches it and "Limit" (z -1 .. 1)
//      always does. Every piece therefore reaches "Limit" and is recycled,
//      whatever size the striking box has, and the hammer meets one volume of
//      a piece per touch.
#pragma once

#include <string>
#include <string_view>

namespace host {
class SceneObject;
}

namespace gameplay::piece {

// The name of a piece's count label.
inline constexpr std::string_view kLabelName = "numParent";
// The suffix of the child that carries a piece's volumes.
inline constexpr std::string_view kBaseSuffix = "_base";
// The volumes' child of a board: boards are never crushed.
inline constexpr std::string_view kBoardBaseName = "muban_base";

// The name up to its first "(" (all of it when there is none).
std::string TemplateName(std::string_view name);

// The direct child named TemplateName(piece name) + "_base", or null.
host::SceneObject* BaseOf(const host::SceneObject& piece);

// When the piece's last child is its label, takes it off the piece at once
// (deactivated, detached) and destroys it at the end of the frame; true then.
bool RemoveLabel(host::SceneObject& piece);

// Keeps room in the piece's child list for a label, so hanging one later
// allocates nothing (a pool's pieces are made before the run).
void MakeRoomForLabel(host::SceneObject& piece);

}  // namespace gameplay::piece
