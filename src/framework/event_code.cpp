// Names of the event codes.
#include "framework/event_code.h"

namespace fw {

// Maps each named event code to its spelling through a switch that has no default case.
std::string ToString(EventCode code) {
    switch (code) {
        case EventCode::Test: return "Test";
        case EventCode::GameEnter: return "GameEnter";
        case EventCode::GameExit: return "GameExit";
        case EventCode::GamePause: return "GamePause";
        case EventCode::PressYes: return "PressYes";
        case EventCode::ObjPutFinish: return "ObjPutFinish";
        case EventCode::ShowGear: return "ShowGear";
        case EventCode::RefreshAllData: return "RefreshAllData";
    }
    // Reached by a number cast to EventCode that matches no member: 42, for example, gives "42".
    return std::to_string(static_cast<std::int32_t>(code));
}

}  // namespace fw
