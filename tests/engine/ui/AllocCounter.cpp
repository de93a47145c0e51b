#include "tests/engine/ui/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long gAllocations = 0;
thread_local int gCounting = 0;
}  // namespace

void* operator new(std::size_t n) {
    if (gCounting > 0) ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (gCounting > 0) ++gAllocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return operator new(n, t);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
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

namespace hw::test {

AllocCounter::AllocCounter() : start_(gAllocations) {
    ++gCounting;
}
AllocCounter::~AllocCounter() {
    --gCounting;
}
long AllocCounter::Allocations() const {
    return gAllocations - start_;
}

}  // namespace hw::test
