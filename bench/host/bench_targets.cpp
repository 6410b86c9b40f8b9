// Out-of-line tick bodies for the frame benchmark (see bench_targets.h).
#include "bench_targets.h"

namespace bench {

void Spin::OnTick() { acc += 1.0f; }

namespace {
struct BareSpin : BareBase {
    float acc = 0;
    void Tick() override;
};
void BareSpin::Tick() { acc += 1.0f; }
}  // namespace

std::unique_ptr<BareBase> MakeBare() { return std::make_unique<BareSpin>(); }

}  // namespace bench
