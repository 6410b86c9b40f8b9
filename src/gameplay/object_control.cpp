// A piece's reactions to the hammer and to the end of the belt.
#include "gameplay/object_control.h"

#include "framework/event_center.h"
#include "framework/pool.h"
#include "gameplay/piece.h"
#include "host/systems/collider.h"

namespace gameplay {

void ObjectControl::OnCreate() {
    host::SceneObject* piece = Object().Parent();
    obj = host::ObjectRef(piece);
    ani = host::Ref<host::Animator>(piece != nullptr ? piece->GetComponent<host::Animator>() : nullptr);
}

void ObjectControl::OnTriggerEnter(host::BoxCollider& other) {
    const std::string& name = other.Object().Name();
    if (name == "Hammer") {
        if (Object().Name() == piece::kBoardBaseName) return;  // boards take no crush
        if (host::SceneObject* piece = obj.get()) Crush(*piece);
    } else if (name == "Limit") {
        host::SceneObject* piece = obj.get();
        // Both volumes of a piece may meet "Limit"; the first parks it, and a
        // parked piece is never listed twice for one trip along the belt.
        if (piece != nullptr && piece->ActiveSelf())
            fw::PoolManager::GetInstance().RecycleObj(piece, fw::PoolType::Fruit);
    }
}

void ObjectControl::Crush(host::SceneObject& piece) {
    const host::ObjectRef keep(&piece);
    // Everything the pour sets off (a win, its pause) runs inside this call.
    fw::EventCenter::Broadcast<std::string>(fw::EventCode::PressYes, piece::TemplateName(piece.Name()));
    if (!keep) return;
    if (host::Animator* a = ani.get()) a->Play("Boom");
    piece::RemoveLabel(piece);
    piece.SetTag("objUsed");
}

}  // namespace gameplay
