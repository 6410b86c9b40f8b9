// The frame-end registry.
#include "host/core/frame_end.h"

#include <algorithm>
#include <vector>

namespace host::frame_end {

namespace {
// Holds one process-wide list of plain functions, each entered once however often it is
// registered, and runs them in registration order.
std::vector<void (*)()>& Functions() {
    static std::vector<void (*)()> fns;
    return fns;
}
}  // namespace

void Register(void (*fn)()) {
    auto& f = Functions();
    if (std::find(f.begin(), f.end(), fn) == f.end()) f.push_back(fn);
}

void RunAll() {
    for (void (*fn)() : Functions()) fn();
}

}  // namespace host::frame_end
