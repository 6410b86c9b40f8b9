// Counts calls of the global operator new made by this thread, for tests and
// benchmarks that pin "does not allocate". Linked into test and benchmark
// binaries only (it replaces the global operator new and delete).
//
//   host::testing::AllocationCounter count;
//   world.Step(dt);
//   EXPECT_EQ(count.Allocations(), 0u);
#pragma once

#include <cstddef>

namespace host::testing {

// Allocations on this thread since the process started.
std::size_t ThreadAllocations();

class AllocationCounter {
public:
    AllocationCounter() : start_(ThreadAllocations()) {}
    std::size_t Allocations() const { return ThreadAllocations() - start_; }
    void Reset() { start_ = ThreadAllocations(); }

private:
    std::size_t start_;
};

}  // namespace host::testing
