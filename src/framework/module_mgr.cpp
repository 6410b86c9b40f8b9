// Module creation by full class name and the manager's log lines.
#include "framework/module_mgr.h"

#include <map>
#include <typeinfo>

#include "host/core/log.h"

namespace fw {

namespace {

// Creates modules by name from a table of factories and keeps them in creation order until they
// are released. CreateModule looks up the prefixed name, runs the factory, calls Register and
// records the result; ReleaseModule and ReleaseAll call UnRegister and drop the records. Factories
// and class names live in function-local statics shared by the whole process, built on first use
// so that registration also works during static initialisation.
std::map<std::string, ModuleMgr::Factory, std::less<>>& Factories() {
    static std::map<std::string, ModuleMgr::Factory, std::less<>> factories = [] {
        std::map<std::string, ModuleMgr::Factory, std::less<>> m;
        m.emplace(std::string(ModuleMgr::m_domain) + "GameModule", [] { return std::make_shared<GameModule>(); });
        return m;
    }();
    return factories;
}

std::map<std::type_index, std::string>& ClassNames() {
    static std::map<std::type_index, std::string> names = {{std::type_index(typeid(GameModule)), "GameModule"}};
    return names;
}

}  // namespace

const std::string& BaseModule::Name() {
    if (m_name.empty()) {
        // typeid on the object gives its most derived class. The result is cached, so a class name
        // registered later does not change a module whose name was already read.
        const auto it = ClassNames().find(std::type_index(typeid(*this)));
        m_name = it != ClassNames().end() ? it->second : std::string(typeid(*this).name());
    }
    return m_name;
}

void ModuleMgr::RegisterClassName(std::type_index type, std::string_view className) {
    ClassNames()[type] = std::string(className);
}

ModuleMgr::ModuleMgr() = default;

void ModuleMgr::RegisterFactory(std::string fullName, Factory factory) {
    // Registering the same full name again replaces the earlier factory; modules already made are
    // not touched.
    Factories()[std::move(fullName)] = std::move(factory);
}

std::shared_ptr<BaseModule> ModuleMgr::CreateModule(const std::string& name) {
    for (const auto& entry : m_mapModules) {
        if (entry.first == name) {
            host::log::Info("UI:<color=red>Module Has Existed!</color> Name:" + name);
            return nullptr;
        }
    }
    std::shared_ptr<BaseModule> module;
    const auto it = Factories().find(std::string(m_domain) + name);
    // The name "GameModule" is looked up as "My.Module.Business.GameModule". An empty factory is
    // skipped, since calling it would throw.
    if (it != Factories().end() && it->second) {
        module = it->second();
        // Registered only now: a virtual call from the base constructor would
        // never reach the module's own Register().
        if (module) module->Register();
    }
    // Recorded after Register, so GetModule does not find the module by this name while its
    // Register runs. A null result is recorded too, and a second call with that name then logs
    // that it exists.
    m_mapModules.emplace_back(name, module);
    return module;
}

void ModuleMgr::ReleaseModule(std::string_view moduleName) {
    if (moduleName.empty()) {
        host::log::Info("ReleaseModule() module = null!");
        return;
    }
    for (const auto& entry : m_mapModules) {
        if (entry.first == moduleName) {
            host::log::Info("ReleaseModule() name = " + std::string(moduleName));
            // A name recorded without a module has nothing to unregister.
            const std::shared_ptr<BaseModule> module = entry.second;
            if (module) module->UnRegister();
            // Looked up again: UnRegister may have changed the records.
            for (auto it = m_mapModules.begin(); it != m_mapModules.end(); ++it) {
                if (it->first == moduleName) {
                    m_mapModules.erase(it);
                    break;
                }
            }
            // The erase has invalidated the outer loop's iterators, so the walk must end here.
            return;
        }
    }
    host::log::Info("ReleaseModule() 模块不是由ModuleManager创建的！ name = " + std::string(moduleName));
}

void ModuleMgr::ReleaseAll() {
    // A copy to walk: an UnRegister may reach back into the manager.
    const auto modules = m_mapModules;
    for (const auto& entry : modules) {
        if (entry.second) entry.second->UnRegister();
    }
    m_mapModules.clear();
}

std::shared_ptr<BaseModule> ModuleMgr::GetModule(std::string_view name) const {
    for (const auto& entry : m_mapModules) {
        // Null can also mean a name recorded without a module, not just an unknown one.
        if (entry.first == name) return entry.second;
    }
    return nullptr;
}

}  // namespace fw
