// Singletons and the module manager: one instance, the factory table, the
// log lines, and registration once the module is complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/module_mgr.h"
#include "framework/singleton.h"
#include "host/core/log.h"

namespace {

using fw::ModuleMgr;

// Checks that a singleton keeps one instance until it is reset, and that the module manager builds
// modules from names, refuses duplicates and releases what it holds. The fixture resets the
// manager, empties a shared journal and registers a tracking module before a test runs. That
// module writes to the journal from its register and unregister hooks, while a log capture gathers
// the info lines. Comparing both records shows which hooks ran and what was logged.
struct Counter : fw::BaseSingleton<Counter> {
    int value = 0;
};

TEST(BaseSingleton, OneInstanceUntilTheTestReset) {
    Counter::ResetForTests();
    EXPECT_FALSE(Counter::HasInstance());
    Counter::Instance().value = 5;
    EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
    EXPECT_EQ(Counter::Instance().value, 5);
    Counter::ResetForTests();
    EXPECT_EQ(Counter::Instance().value, 0);
}

// The static vector is shared by the tests of this process, so the fixture clears it before use.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// A module that shows which Register runs: only the override may be seen.
class TrackedModule : public fw::BaseModule {
public:
    // The line includes Name(), so the journal also shows that the name is already set when
    // Register runs.
    void Register() override { Journal().push_back("register " + Name()); }
    void UnRegister() override { Journal().push_back("unregister " + Name()); }
};

class ModuleMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager outlives a single test, so it is reset here and again in TearDown to keep
        // modules from leaking into the next one.
        ModuleMgr::ResetForTests();
        Journal().clear();
        ModuleMgr::RegisterModule<TrackedModule>("TrackedModule");
    }
    void TearDown() override { ModuleMgr::ResetForTests(); }
    std::vector<std::string> Infos() const { return cap.sink.Texts(host::LogLevel::Info); }
    // As a fixture member it is alive from before SetUp until after TearDown.
    host::ScopedLogCapture cap;
};

TEST_F(ModuleMgrTest, CreatesGameModuleByNameAndRefusesASecond) {
    auto& mgr = ModuleMgr::Instance();
    auto first = mgr.CreateModule("GameModule");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<fw::GameModule*>(first.get()), nullptr);
    EXPECT_EQ(first->Name(), "GameModule");
    // A second request returns null instead of the existing module, which stays available through
    // GetModule.
    EXPECT_EQ(mgr.CreateModule("GameModule"), nullptr);
    EXPECT_EQ(mgr.GetModule("GameModule"), first);
    EXPECT_EQ(Infos(), std::vector<std::string>{"UI:<color=red>Module Has Existed!</color> Name:GameModule"});
}

TEST_F(ModuleMgrTest, RegisterRunsOnTheCompleteModule) {
    auto& mgr = ModuleMgr::Instance();
    auto m = mgr.CreateModule("TrackedModule");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Journal(), std::vector<std::string>{"register TrackedModule"});
}

TEST_F(ModuleMgrTest, ANameWithoutAClassIsRecordedWithoutModule) {
    auto& mgr = ModuleMgr::Instance();
    EXPECT_EQ(mgr.CreateModule("NoSuchModule"), nullptr);
    EXPECT_EQ(mgr.GetModule("NoSuchModule"), nullptr);
    // The first request logged nothing but recorded the name, so this one is refused as a
    // duplicate although no module exists.
    EXPECT_EQ(mgr.CreateModule("NoSuchModule"), nullptr);
    mgr.ReleaseModule("NoSuchModule");  // no module to unregister
    EXPECT_EQ(Infos(), (std::vector<std::string>{"UI:<color=red>Module Has Existed!</color> Name:NoSuchModule",
                                                 "ReleaseModule() name = NoSuchModule"}));
    EXPECT_EQ(mgr.CreateModule("NoSuchModule"), nullptr);  // released: recorded afresh, no log
    EXPECT_EQ(Infos().size(), 2u);
}

TEST_F(ModuleMgrTest, ReleaseLinesAndUnregistering) {
    auto& mgr = ModuleMgr::Instance();
    auto m = mgr.CreateModule("TrackedModule");
    mgr.ReleaseModule("");
    mgr.ReleaseModule("Missing");
    mgr.ReleaseModule("TrackedModule");
    EXPECT_EQ(mgr.GetModule("TrackedModule"), nullptr);
    // One line for each of the three releases, in order: the empty name, the unknown name and the
    // module that exists.
    EXPECT_EQ(Infos(), (std::vector<std::string>{"ReleaseModule() module = null!",
                                                 "ReleaseModule() 模块不是由ModuleManager创建的！ name = Missing",
                                                 "ReleaseModule() name = TrackedModule"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"register TrackedModule", "unregister TrackedModule"}));
    // The released module object itself lives on with its holder.
    EXPECT_EQ(m->Name(), "TrackedModule");
}

TEST_F(ModuleMgrTest, ReleaseAll) {
    auto& mgr = ModuleMgr::Instance();
    mgr.ReleaseAll();  // empty: nothing happens
    mgr.CreateModule("TrackedModule");
    // No class is registered under this name, so ReleaseAll meets an entry without a module and
    // must pass over it.
    mgr.CreateModule("Ghost");
    mgr.CreateModule("GameModule");
    // Drops the "register TrackedModule" line, leaving room for release entries alone.
    Journal().clear();
    mgr.ReleaseAll();
    EXPECT_EQ(Journal(), std::vector<std::string>{"unregister TrackedModule"});
    EXPECT_EQ(mgr.GetModule("GameModule"), nullptr);
    EXPECT_NE(mgr.CreateModule("GameModule"), nullptr);
    // Creating GameModule again logged no duplicate line, so its name was free, and ReleaseAll
    // itself wrote no info line either.
    EXPECT_TRUE(Infos().empty());
}

}  // namespace
