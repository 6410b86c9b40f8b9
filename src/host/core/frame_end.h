// Functions every world calls at the very end of each frame, after drawing,
// when no hook, routine or broadcast of the frame is running. Layers above
// use it to release what they kept alive for the frame (the event center's
// replaced listener chains). Register once; main thread only.
#pragma once

namespace host::frame_end {

void Register(void (*fn)());
void RunAll();

}  // namespace host::frame_end
