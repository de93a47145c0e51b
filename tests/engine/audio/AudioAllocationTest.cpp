// A warm source plays without touching the heap (the game plays hundreds of shots a battle).
#include <gtest/gtest.h>

#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

TEST(AudioAllocation, WarmSourcesPlayWithoutAllocating) {
    test::AudioWorld w;
    AudioClip* shot = w.Clip("sounds/shot.wav", test::Wav(22050, 2205));
    AudioClip* coin = w.Clip("sounds/coin.wav", test::Wav(22050, 4410));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 300; ++i) sources.push_back(w.Source("gun", i % 2 ? shot : coin));
    // Every thread: the mixer's included.
    test::AllocCounter count(test::AllocCounter::Threads::All);
    int playing = 0;
    for (int round = 0; round < 20; ++round)
        for (AudioSource* s : sources) {
            s->Play();
            playing += s->IsPlaying();
            s->SetVolume(0.5f);
            s->SetClip(s->Clip() == shot ? coin : shot);
            s->Play();
            s->Stop();
        }
    EXPECT_EQ(count.Allocations(), 0);
    EXPECT_EQ(playing, 20 * 300);  // the loop did play, so the count means something
}

}  // namespace
}  // namespace hw
