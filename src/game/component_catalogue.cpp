// Registers every component type a template may name, and the sounds the
// game makes. A type missing here cannot appear in a template: instantiation
// fails naming it.
#include "game/component_catalogue.h"

#include "data/data_center.h"
#include "framework/coroutine_mgr.h"
#include "game/dead_end_notice.h"
#include "game/game_feel.h"
#include "game/game_panels.h"
#include "game/game_sounds.h"
#include "game/made_pictures.h"
#include "game/made_sounds.h"
#include "game/run_readout.h"
#include "gameplay/conveyor_control.h"
#include "gameplay/cup_control.h"
#include "gameplay/cups_ctr_manager.h"
#include "gameplay/hammer_control.h"
#include "gameplay/interactive_extension.h"
#include "gameplay/object_control.h"
#include "gameplay/scene_control.h"
#include "host/core/catalogue.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"
#include "ui/game_root.h"
#include "ui/panel_registry.h"

namespace game {

void RegisterGameComponents() {
    host::RegisterHostComponents();
    host::Catalogue::Register<data::DataCenter>("DataCenter");
    host::Catalogue::Register<fw::MyGame>("MyGame");
    host::Catalogue::Register<platform::GameEntry>("GameEntry");
    host::Catalogue::Register<platform::PlatformComponent>("PlatformComponent");
    host::Catalogue::Register<gameplay::InteractiveExtension>("InteractiveExtension");
    host::Catalogue::Register<gameplay::CupControl>("CupControl");
    host::Catalogue::Register<gameplay::CupsCtrManager>("CupsCtrManager");
    host::Catalogue::Register<gameplay::ConveyorControl>("ConveyorControl");
    host::Catalogue::Register<gameplay::HammerControl>("HammerControl");
    host::Catalogue::Register<My::UI::GameRoot>("GameRoot");
    // Panel classes go in under their panel names ("MainPagePanel", ...).
    game::RegisterGamePanels();
    // Settings: "SkyMater" (a material resource path).
    host::Catalogue::Register<gameplay::SceneControl>("SceneControl");
    host::Catalogue::Register<gameplay::ObjectControl>("ObjectControl");
    // The crush sound on PressYes (game_sounds.h).
    host::Catalogue::Register<GameSounds>("GameSounds");
    // The splash, jolt and buzz of a crush (game_feel.h).
    host::Catalogue::Register<GameFeel>("GameFeel");
    // The HUD's gear meter, cup fill and "pieces left" line (run_readout.h).
    host::Catalogue::Register<RunReadout>("RunReadout");
    // The HUD's dead-end notice, beside SceneControl (dead_end_notice.h).
    host::Catalogue::Register<DeadEndNotice>("DeadEndNotice");
    // The sounds those components play, made at run time (made_sounds.h).
    RegisterMadeSounds();
    // The skies and group cards, drawn when first shown (made_pictures.h).
    RegisterMadePictures();
}

}  // namespace game
