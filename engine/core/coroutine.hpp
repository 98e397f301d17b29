#pragma once
// The browser build's libc++ still keeps coroutines under std::experimental; its clang lowers
// co_await through that namespace, so naming the same types in std lets one source serve both.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
