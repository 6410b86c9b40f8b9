// Pools of inactive pieces by template name, so pieces are parked and reused
// instead of destroyed and made again. Rule for callers: GetObj may return
// none (a template that cannot be loaded or built, logged once); a handed-out
// piece is active, keeps the place where it was parked and has its template's
// tag again. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/handle.h"

namespace host {
class SceneObject;
struct Template;
}  // namespace host

namespace fw {

enum class PoolType : std::int32_t { Test = 0, Fruit = 1 };

class Pool {
public:
    explicit Pool(std::string path);

    // A parked piece of that name (its template's root tag restored), or a
    // new instance of the template mPathFile + objName named exactly objName,
    // or none.
    host::SceneObject* GetObj(const std::string& objName);
    // A new instance of the template (as GetObj makes one when none is
    // parked), or none.
    host::SceneObject* MakeObj(const std::string& objName);
    // Deactivates `obj` where it is and lists it under its name (no check for
    // a piece listed already).
    void RecycleObj(host::SceneObject* obj);

    // Parked pieces listed under `objName`, dead ones included (tests).
    std::size_t ParkedCount(const std::string& objName) const;
    const std::string& PathFile() const { return mPathFile; }

private:
    std::shared_ptr<host::Template> LoadTemplate(const std::string& objName);
    // The load step; this pool always loads without instantiating.
    std::shared_ptr<host::Template> Load(const std::string& path);

    std::map<std::string, std::vector<host::Ref<host::SceneObject>>> pool;
    // Failed loads are cached too (as none), so they are not tried again.
    std::map<std::string, std::shared_ptr<host::Template>> templates;
    std::string mPathFile;
};

class PoolManager {
public:
    static PoolManager& GetInstance();

    host::SceneObject* GetTestObject(const std::string& resName) { return mTestPool.GetObj(resName); }
    host::SceneObject* GetFruitObject(const std::string& resName) { return mFruitPool.GetObj(resName); }
    // None / nothing for a pool type other than Test and Fruit.
    host::SceneObject* GetObject(const std::string& resName, PoolType poolType);
    void RecycleObj(host::SceneObject* obj, PoolType poolType);

    Pool& TestPool() { return mTestPool; }
    Pool& FruitPool() { return mFruitPool; }

    static void ResetForTests();

private:
    PoolManager();

    Pool mTestPool;
    Pool mFruitPool;
};

}  // namespace fw
