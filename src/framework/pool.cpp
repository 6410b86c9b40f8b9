// Pools: the parked lists, the template cache and the load step's messages.
#include "framework/pool.h"

#include "host/core/error.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/core/world.h"
#include "host/io/resources.h"

namespace fw {

Pool::Pool(std::string path) : mPathFile(std::move(path)) {}

host::SceneObject* Pool::GetObj(const std::string& objName) {
    auto parked = pool.find(objName);
    if (parked != pool.end() && !parked->second.empty()) {
        // Only the head is examined: a dead head is dropped and a new
        // instance is made, later entries wait for later calls.
        host::SceneObject* head = parked->second.front().get();
        parked->second.erase(parked->second.begin());
        if (head != nullptr) {
            // Parking is not destroying: the next user relies on the template's
            // tag (a crushed obstacle was retagged "objUsed").
            auto cached = templates.find(objName);
            if (cached != templates.end() && cached->second) head->SetTag(cached->second->root.tag);
            head->SetActive(true);
            return head;
        }
    }
    return MakeObj(objName);
}

host::SceneObject* Pool::MakeObj(const std::string& objName) {
    auto cached = templates.find(objName);
    if (cached == templates.end()) cached = templates.emplace(objName, LoadTemplate(objName)).first;
    const std::shared_ptr<host::Template> tpl = cached->second;
    if (!tpl) return nullptr;
    host::World* world = host::World::Current();
    if (world == nullptr) throw host::GameError("Pool: no world to create \"" + objName + "\" in");
    host::SceneObject* instance = nullptr;
    try {
        instance = world->Instantiate(*tpl);
    } catch (const host::GameError&) {
        // A template that loads but cannot be built fails like one that is no
        // object template: logged once, then cached as failed.
        host::log::Error("实例化 PathName 未成功！！" + mPathFile + objName);
        cached->second = nullptr;
        return nullptr;
    }
    instance->SetName(objName);
    return instance;
}

void Pool::RecycleObj(host::SceneObject* obj) {
    if (obj == nullptr) throw host::GameError("Pool: cannot recycle a missing object");
    obj->SetActive(false);
    pool[obj->Name()].emplace_back(obj);
}

std::size_t Pool::ParkedCount(const std::string& objName) const {
    auto it = pool.find(objName);
    return it == pool.end() ? 0 : it->second.size();
}

std::shared_ptr<host::Template> Pool::LoadTemplate(const std::string& objName) { return Load(mPathFile + objName); }

std::shared_ptr<host::Template> Pool::Load(const std::string& path) {
    if (path.empty()) {
        host::log::Error("无效的PathName！！");
        return nullptr;
    }
    const host::AssetKind kind = host::Resources::KindOf(path);
    std::shared_ptr<host::Template> tpl;
    if (kind == host::AssetKind::Template) tpl = host::Resources::LoadTemplate(path);
    if (kind == host::AssetKind::None || (kind == host::AssetKind::Template && !tpl)) {
        host::log::Error("加载 PathName 未成功！！" + path);
        return nullptr;
    }
    if (!tpl) {  // a text or a texture: not an object template
        host::log::Error("实例化 PathName 未成功！！" + path);
        return nullptr;
    }
    // The cached template itself: every instance starts at the origin with unit scale.
    tpl->root.position = host::Vec3::Zero();
    tpl->root.scale = host::Vec3::One();
    return tpl;
}

namespace {
std::unique_ptr<PoolManager>& ManagerSlot() {
    static std::unique_ptr<PoolManager> instance;
    return instance;
}
}  // namespace

PoolManager::PoolManager() : mTestPool("Test/"), mFruitPool("Prefabs/Objects/") {}

PoolManager& PoolManager::GetInstance() {
    std::unique_ptr<PoolManager>& slot = ManagerSlot();
    if (!slot) slot.reset(new PoolManager());
    return *slot;
}

host::SceneObject* PoolManager::GetObject(const std::string& resName, PoolType poolType) {
    switch (poolType) {
        case PoolType::Fruit: return mFruitPool.GetObj(resName);
        case PoolType::Test: return mTestPool.GetObj(resName);
    }
    return nullptr;
}

void PoolManager::RecycleObj(host::SceneObject* obj, PoolType poolType) {
    switch (poolType) {
        case PoolType::Fruit: mFruitPool.RecycleObj(obj); return;
        case PoolType::Test: mTestPool.RecycleObj(obj); return;
    }
}

void PoolManager::ResetForTests() { ManagerSlot().reset(); }

}  // namespace fw
