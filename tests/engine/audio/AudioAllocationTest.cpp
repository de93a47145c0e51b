// Counts heap allocations in this test program, to hold that a warm source
// plays without touching the heap (the game plays hundreds of shots a battle).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/audio/AudioTestSupport.h"

namespace {
// Atomic because operator new may be called from any thread in the program, including the test
// framework's.
std::atomic<long> gAllocations{0};

// Shared by the two throwing forms of operator new. Relaxed order is enough, as just the total
// matters.
void* Allocate(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory, so at least one byte
    // is requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing the global operators affects the whole program, so allocations made inside the
// standard library and the engine are counted too.
void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The nothrow form reports failure by returning null, so it cannot go through Allocate, which
// throws.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
// Memory now comes from malloc, so every matching delete has to be replaced as well and give it
// back with free.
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

namespace hw {
namespace {

TEST(AudioAllocation, WarmSourcesPlayWithoutAllocating) {
    test::AudioWorld w;
    AudioClip* shot = w.Clip("sounds/shot.wav", test::Wav(22050, 2205));
    AudioClip* coin = w.Clip("sounds/coin.wav", test::Wav(22050, 4410));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 300; ++i) sources.push_back(w.Source("gun", i % 2 ? shot : coin));
    // Read after the clips, the sources and the growing vector are in place, so their allocations
    // stay out of the count.
    long before = gAllocations.load();
    int playing = 0;
    for (int round = 0; round < 20; ++round)
        for (AudioSource* s : sources) {
            s->Play();
            playing += s->IsPlaying();
            s->SetVolume(0.5f);
            // Swaps to the other clip each round, so changing clips and playing again are held to
            // the same rule as plain playing.
            s->SetClip(s->Clip() == shot ? coin : shot);
            s->Play();
            s->Stop();
        }
    // Stays clear of the test macros until the loop is over, since those could allocate
    // themselves.
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_EQ(playing, 20 * 300);  // the loop did play, so the count means something
}

}  // namespace
}  // namespace hw
