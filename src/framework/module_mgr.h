// Named business modules, created by name from a factory table keyed by the
// full class name ("My.Module.Business." + name). Rule for callers: a created
// module is registered (Register()) once it is complete; release calls
// UnRegister() and drops the module from the manager. All log lines are
// plain (not error) lines. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/singleton.h"

namespace fw {

class BaseModule {
public:
    virtual ~BaseModule() = default;

    // The class name without namespace ("GameModule") its class was
    // registered under (ModuleMgr::RegisterModule), fixed on first read; a
    // class never registered gives the C++ implementation's type name.
    const std::string& Name();
    void Release() { UnRegister(); }

    virtual void UnRegister() = 0;
    virtual void Register() = 0;

protected:
    BaseModule() = default;

private:
    std::string m_name;
};

// The game's one business module; it registers nothing.
class GameModule : public BaseModule {
public:
    void UnRegister() override {}
    void Register() override {}
};

class ModuleMgr : public BaseSingleton<ModuleMgr> {
public:
    using Factory = std::function<std::shared_ptr<BaseModule>()>;

    static constexpr const char* m_domain = "My.Module.Business.";

    ModuleMgr();

    // The module made from the class "My.Module.Business." + name, or none.
    // The name is recorded also when there is no such class.
    std::shared_ptr<BaseModule> CreateModule(const std::string& name);
    // An empty name counts as no name given.
    void ReleaseModule(std::string_view moduleName);
    void ReleaseAll();
    std::shared_ptr<BaseModule> GetModule(std::string_view name) const;

    // The factory table: module classes by full name. GameModule is in it.
    static void RegisterFactory(std::string fullName, Factory factory);
    // A module class under its name: its factory, and the name its modules
    // give as Name() (no type names are read from the C++ runtime).
    template <class T>
    static void RegisterModule(std::string_view className) {
        static_assert(std::is_base_of_v<BaseModule, T>, "modules derive from BaseModule");
        RegisterFactory(std::string(m_domain) + std::string(className), [] { return std::make_shared<T>(); });
        RegisterClassName(typeid(T), className);
    }
    static void RegisterClassName(std::type_index type, std::string_view className);

private:
    // Insertion order, which ReleaseAll follows.
    std::vector<std::pair<std::string, std::shared_ptr<BaseModule>>> m_mapModules;
};

}  // namespace fw
