// The one place that includes the coroutine header. The browser toolchain
// (clang 14 with libc++ 13) has only <experimental/coroutine>; defining
// JB_FORCE_EXPERIMENTAL_COROUTINE forces that header so CI checks the path.
#pragma once

#if !defined(JB_FORCE_EXPERIMENTAL_COROUTINE) && __has_include(<coroutine>)
#include <coroutine>
namespace host::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace host::coro
#else
#include <experimental/coroutine>
namespace host::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace host::coro
#endif
