// Piece naming and label removal.
#include "gameplay/piece.h"

#include "host/core/scene.h"
#include "host/core/world.h"

namespace gameplay::piece {

std::string TemplateName(std::string_view name) {
    const std::size_t cut = name.find('(');
    return std::string(cut == std::string_view::npos ? name : name.substr(0, cut));
}

host::SceneObject* BaseOf(const host::SceneObject& piece) {
    std::string wanted = TemplateName(piece.Name());
    wanted += kBaseSuffix;
    for (host::SceneObject* child : piece.Children()) {
        if (child->Name() == wanted) return child;
    }
    return nullptr;
}

bool RemoveLabel(host::SceneObject& piece) {
    if (piece.ChildCount() == 0) return false;
    host::SceneObject* label = piece.Child(piece.ChildCount() - 1);
    if (label == nullptr || label->Name() != kLabelName) return false;
    // Destruction waits for the end of the frame; taking the label off now
    // means the piece's last child is right for whatever follows in this
    // frame (a new label, a second look).
    label->SetActive(false);
    label->SetParent(nullptr, true);
    label->GetWorld().Destroy(label);
    return true;
}

void MakeRoomForLabel(host::SceneObject& piece) {
    const bool labelled = piece.ChildCount() > 0 && piece.Child(piece.ChildCount() - 1)->Name() == kLabelName;
    piece.ReserveChildren(piece.ChildCount() + (labelled ? 0 : 1));
}

}  // namespace gameplay::piece
