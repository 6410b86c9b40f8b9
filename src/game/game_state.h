// The process-wide state a game world leaves behind: the event table, pools,
// routine runner, singletons, tables, data center, platform entry, the
// hammer's long-press flag and the message registry.
//
//   game::ResetGameState();   // between worlds: the next starts as a fresh process would
//
// Rule for callers: call it only with no game world alive (it drops what
// such a world still points at).
#pragma once

namespace game {

void ResetGameState();

}  // namespace game
