// Panel classes found by panel name.
#include <gtest/gtest.h>

#include "host/core/catalogue.h"
#include "host/systems/collider.h"
#include "ui/base_ui.h"
#include "ui/panel_registry.h"

namespace {

using My::UI::PanelRegistry;

// Two empty classes that differ only in type, so a type_index comparison can tell which of them a
// name currently stands for.
class RegistryProbePanel final : public My::UI::BaseUI {};
class OtherProbePanel final : public My::UI::BaseUI {};

TEST(PanelRegistry, ARegisteredPanelClassIsFoundByNameAndInTheCatalogue) {
    PanelRegistry::Register<RegistryProbePanel>("RegistryProbePanel");
    EXPECT_TRUE(PanelRegistry::Has("RegistryProbePanel"));
    const host::Catalogue::Entry* entry = host::Catalogue::Find("RegistryProbePanel");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, std::type_index(typeid(RegistryProbePanel)));
}

TEST(PanelRegistry, ANameNeverRegisteredHasNoPanelClass) { EXPECT_FALSE(PanelRegistry::Has("NoSuchPanel")); }

TEST(PanelRegistry, ACatalogueTypeThatIsNoPanelIsNoPanelClass) {
    // This puts BoxCollider in the catalogue, so the name is refused for not being a panel and not
    // for being unknown.
    host::RegisterHostComponents();
    EXPECT_FALSE(PanelRegistry::Has("BoxCollider"));
}

TEST(PanelRegistry, ANameTakenOverByAnotherTypeHasNoPanelClassAnyMore) {
    PanelRegistry::Register<RegistryProbePanel>("TakenOverPanel");
    // The name is taken over through the catalogue, without going through PanelRegistry. Has must
    // therefore judge the current catalogue entry and not just remember that the name was once
    // registered.
    host::Catalogue::Register<host::BoxCollider>("TakenOverPanel");
    EXPECT_FALSE(PanelRegistry::Has("TakenOverPanel"));
}

TEST(PanelRegistry, RegisteringANameAgainReplacesItsClass) {
    PanelRegistry::Register<RegistryProbePanel>("ReplacedPanel");
    PanelRegistry::Register<OtherProbePanel>("ReplacedPanel");
    EXPECT_TRUE(PanelRegistry::Has("ReplacedPanel"));
    // Has would be true for either class, so the type is compared to show that the later
    // registration won.
    EXPECT_EQ(host::Catalogue::Find("ReplacedPanel")->type, std::type_index(typeid(OtherProbePanel)));
}

}  // namespace
