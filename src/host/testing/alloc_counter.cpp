// Replacement global operator new / delete that count per thread.
#include "host/testing/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Zero before any code runs, so even a thread's first operator new can count; AllocationCounter
// subtracts two readings of it.
thread_local std::size_t g_allocations = 0;

void* Allocate(std::size_t n) {
    ++g_allocations;
    // malloc may return null for zero bytes, which the check below would take for exhausted
    // memory.
    if (n == 0) n = 1;
    void* p = std::malloc(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t n, std::size_t align) {
    ++g_allocations;
    if (n == 0) n = 1;
    // posix_memalign refuses alignments below the size of a pointer: where that is 8, a request
    // for 4 becomes 8.
    if (align < sizeof(void*)) align = sizeof(void*);
    void* p = nullptr;
    if (posix_memalign(&p, align, n) != 0) throw std::bad_alloc();
    return p;
}
}  // namespace

namespace host::testing {
std::size_t ThreadAllocations() { return g_allocations; }
}  // namespace host::testing

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
// The failure must turn into null here, since an exception leaving a noexcept function ends the
// program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, static_cast<std::size_t>(a)); }
// One free serves every form, since malloc and posix_memalign memory both go back through it; size
// and alignment are not needed, and null does nothing.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
