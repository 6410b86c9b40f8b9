// The game's event codes; their names appear in the event center's messages.
// Each code has one fixed listener shape: GameEnter, PressYes and ShowGear take
// CallBack<std::string>, the others the plain CallBack<>.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

enum class EventCode : std::int32_t {
    Test = 0,
    GameEnter = 1,       // text: a level run starts
    GameExit = 2,        // the level run is left
    GamePause = 3,       // a result popup appeared; the run freezes
    PressYes = 4,        // text: template name of the crushed piece
    ObjPutFinish = 5,    // the spawner placed the whole level
    ShowGear = 6,        // text: the new gear, "1" to "5"
    RefreshAllData = 7,  // the data center re-resolved all values
};

// The member name ("GameEnter"); the decimal value for a value without a name.
std::string ToString(EventCode code);

}  // namespace fw
