// Tick targets for the frame benchmark, defined in their own file so that
// neither loop can inline the tick: both pay one real virtual call.
#pragma once

#include <memory>

#include "host/core/component.h"

namespace bench {

struct Spin : host::Component {
    float acc = 0;
    void OnTick() override;
};

struct BareBase {
    virtual ~BareBase() = default;
    virtual void Tick() = 0;
};

std::unique_ptr<BareBase> MakeBare();

}  // namespace bench
