// The game's catalogue names the UI and gameplay component types.
#include <gtest/gtest.h>

#include "game/component_catalogue.h"
#include "gameplay/interactive_extension.h"
#include "host/core/catalogue.h"
#include "ui/game_root.h"

namespace {

// Looks both names up after registration and compares the type each entry stores with the C++ type
// itself. The null checks are ASSERTs because the line after each one reads through the entry
// pointer.
TEST(ComponentCatalogue, NamesTheBootstrapAndTheGestureComponents) {
    game::RegisterGameComponents();
    const host::Catalogue::Entry* root = host::Catalogue::Find("GameRoot");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type, std::type_index(typeid(My::UI::GameRoot)));
    const host::Catalogue::Entry* gestures = host::Catalogue::Find("InteractiveExtension");
    ASSERT_NE(gestures, nullptr);
    EXPECT_EQ(gestures->type, std::type_index(typeid(gameplay::InteractiveExtension)));
}

}  // namespace
