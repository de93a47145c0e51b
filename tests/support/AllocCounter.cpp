#include "tests/support/AllocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HW_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HW_SANITIZED_ALLOCATOR 1
#endif

namespace {

// Live counters on this thread, and what they have seen.
thread_local int tCounters = 0;
thread_local long tAllocations = 0;
// Every operator new of every thread.
std::atomic<long> gNews{0};
#if !defined(HW_SANITIZED_ALLOCATOR)
std::atomic<long> gMallocs{0};
#endif

void Counted(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (tCounters > 0) hw::test::NoteAllocation(n);
}

void* Allocate(std::size_t n) {
    Counted(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    Counted(n);
    const std::size_t align = static_cast<std::size_t>(a);
    const std::size_t size = (n + align - 1) / align * align;
    if (void* p = std::aligned_alloc(align, size ? size : align)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace hw::test {

__attribute__((noinline)) void NoteAllocation(std::size_t) {
    ++tAllocations;
}

AllocCounter::AllocCounter(Threads threads) : threads_(threads) {
    ++tCounters;
    Reset();
}

AllocCounter::~AllocCounter() {
    --tCounters;
}

void AllocCounter::Reset() {
    start_ = threads_ == Threads::All ? gNews.load(std::memory_order_relaxed) : tAllocations;
}

long AllocCounter::Allocations() const {
    const long now =
        threads_ == Threads::All ? gNews.load(std::memory_order_relaxed) : tAllocations;
    return now - start_;
}

long HeapBlocks() {
#if defined(HW_SANITIZED_ALLOCATOR)
    return gNews.load(std::memory_order_relaxed);
#else
    return gMallocs.load(std::memory_order_relaxed);
#endif
}

}  // namespace hw::test

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    Counted(n);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    Counted(n);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if !defined(HW_SANITIZED_ALLOCATOR)
// The C library's allocator under its own names, so that counting costs nothing
// more than an add.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t s) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, s);
}
extern "C" void* realloc(void* p, std::size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
// Cache-aligned objects (entities, sprite renderers) come through these.
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void* memalign(std::size_t align, std::size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(align, n);
}
extern "C" void* aligned_alloc(std::size_t align, std::size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(align, n);
}
extern "C" int posix_memalign(void** out, std::size_t align, std::size_t n) {
    if (align % sizeof(void*) != 0 || (align & (align - 1)) != 0) return EINVAL;
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
#endif
