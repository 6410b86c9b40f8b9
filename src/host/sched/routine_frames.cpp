// Free lists of coroutine frame memory by size class: a frame that ends goes
// back to its list and the next routine of that size takes it. Memory is kept
// for reuse, never returned; main thread only.
#include <cstddef>
#include <new>

#include "host/sched/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define JB_ROUTINE_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JB_ROUTINE_FRAME_POOL 0
#endif
#endif
#ifndef JB_ROUTINE_FRAME_POOL
#define JB_ROUTINE_FRAME_POOL 1
#endif

namespace host::detail {

namespace {
constexpr std::size_t kGrain = 64, kMaxPooled = 4096;
struct FreeFrame {
    FreeFrame* next;
};
// NOTE: never destroyed, so a frame freed while statics are torn down still
// finds its list.
FreeFrame** Heads() {
    static FreeFrame** heads = new FreeFrame*[kMaxPooled / kGrain + 1]();
    return heads;
}
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    if (!JB_ROUTINE_FRAME_POOL || size > kMaxPooled) return ::operator new(size);
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    FreeFrame*& head = Heads()[cls];
    if (head == nullptr) return ::operator new(cls* kGrain);
    FreeFrame* f = head;
    head = f->next;
    return f;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (frame == nullptr) return;
    if (!JB_ROUTINE_FRAME_POOL || size > kMaxPooled) {
        ::operator delete(frame);
        return;
    }
    const std::size_t cls = (size + kGrain - 1) / kGrain;
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = Heads()[cls];
    Heads()[cls] = f;
}

}  // namespace host::detail
