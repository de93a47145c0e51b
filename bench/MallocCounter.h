// Counts heap blocks taken through malloc (Box2D's and SDL's own come through it
// too), so a benchmark can report allocations per frame or step. Include it in
// exactly one source of a benchmark program. Sanitizer builds keep their own
// allocator and count nothing.
#pragma once

#include <atomic>
#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace bench_detail {
inline std::atomic<long> gAllocs{0};
}
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t n) {
    bench_detail::gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t s) {
    bench_detail::gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
extern "C" void* realloc(void* p, std::size_t n) {
    bench_detail::gAllocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
static long Allocs() {
    return bench_detail::gAllocs.load(std::memory_order_relaxed);
}
#else
static long Allocs() {
    return 0;
}
#endif
