// The component on every piece's "_base" child that turns trigger contacts
// into game effects, by the name of the other volume's object: "Hammer"
// crushes the piece (PressYes with its template name, "Boom" on its animator,
// label removed, tag "objUsed"; boards, "muban_base", are never crushed);
// "Limit" parks the piece in the Fruit pool. Rule for callers: the component
// belongs on the direct child of the piece (it acts on its parent), and adds
// no guard against a repeated crush: each new contact with "Hammer" counts.
// See piece.h for the volumes a piece carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/anim/animator.h"
#include "host/core/component.h"
#include "host/core/handle.h"
#include "host/core/scene.h"

namespace gameplay {

class ObjectControl : public host::Component {
public:
    // The piece (this object's parent) and its animator, taken when created.
    host::ObjectRef obj;
    host::Ref<host::Animator> ani;
    // Declared for the piece's data; nothing reads or writes them.
    std::int32_t ObjID = 0;
    std::string ObjName;
    std::vector<std::int32_t> ObjColor;

protected:
    void OnCreate() override;
    void OnTriggerEnter(host::BoxCollider& other) override;

private:
    void Crush(host::SceneObject& piece);
};

}  // namespace gameplay
