// The base component of every panel. Rule for callers: open and close panels
// through UIMgr, which calls these operations; a panel class overrides them
// only to add to the base behaviour (the game's panels do not).
//
//   InitPanel(o)         once, right after the panel was created;
//   OpenPanel(o, layer)  moves the panel under the layer's node (keeping its
//                        local placement) and activates it;
//   ClosePanel(destroy)  destroys (at the end of the frame) or deactivates it.
//
// NOTE: a panel closed with destroy still exists, and still hears broadcasts,
// until the end of the frame.
#pragma once

#include <variant>

#include "host/core/component.h"
#include "ui/ui_layer.h"

namespace My::UI {

// The argument passed through the panel operations: nothing, or a layer (the
// two things the game passes). Panels receive it and may ignore it.
using PanelArg = std::variant<std::monostate, UILayer>;
inline constexpr PanelArg kNoArg{};

class BaseUI : public host::Component {
public:
    // The layer the panel was last opened on; 0 (no layer) until its first open.
    UILayer parentLayer{};

    virtual void InitPanel(const PanelArg& o);
    // Raises host::GameError, before anything changes, when no active object
    // carries the layer's name.
    virtual void OpenPanel(const PanelArg& o, UILayer layer);
    // False when the panel's object is gone; otherwise true.
    virtual bool ClosePanel(bool destroy);
};

}  // namespace My::UI
