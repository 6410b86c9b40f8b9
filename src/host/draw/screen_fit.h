// The logical screen for an output of any shape: always 1080 logical pixels
// wide, and as tall as the output's aspect asks between a 9:16 portrait
// screen (1920) and a 9:21 one (2520), so a tall phone is filled edge to
// edge. An output wider than 9:16 keeps 1920 and an output taller than 9:21
// keeps 2520; the front end letterboxes those two, and only those.
//
// Rule a caller must know: the front end sets the result on its draw list
// (DrawList::SetLogicalSize) and, when its pointer arrives in logical pixels,
// as the UI's screen (UiSystem::SetScreenSize). The camera then shows the
// same world width at every height (draw_system.h), so world positions keep
// their place relative to each other and only more sky and ground show.
#pragma once

#include "host/core/math.h"

namespace host {

inline constexpr float kLogicalWidth = 1080;
inline constexpr float kLogicalMinHeight = 1920;  // 9:16
inline constexpr float kLogicalMaxHeight = 2520;  // 9:21

// The logical screen for an output of `pixels` (any unit; only the aspect
// counts). A size that is not positive gives the 9:16 screen.
Vec2 FitLogicalScreen(Vec2 pixels);

}  // namespace host
