#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdEvent.h"

namespace hw::ads {
namespace {

TEST(AdEventTest, FiresSubscribersInTheOrderAddedWithTheArguments) {
    AdEvent<std::string, int> event;
    std::vector<std::string> heard;
    event.Add([&](std::string text, int n) { heard.push_back("a" + text + std::to_string(n)); });
    event.Add(nullptr);  // ignored rather than thrown on when fired
    event.Add(
        [&](const std::string& text, int n) { heard.push_back("b" + text + std::to_string(n)); });
    EXPECT_EQ(event.Count(), 2u);
    event.Fire("x", 7);
    EXPECT_EQ(heard, (std::vector<std::string>{"ax7", "bx7"}));
}

TEST(AdEventTest, ASubscriberAddedWhileFiringHearsOnlyTheNextFiring) {
    AdEvent<> event;
    int late = 0;
    event.Add([&] { event.Add([&] { ++late; }); });
    event.Fire();
    EXPECT_EQ(late, 0);
    event.Fire();
    EXPECT_EQ(late, 1);
}

TEST(AdEventTest, DestroyingTheEventWhileFiringSkipsTheRest) {
    auto event = std::make_unique<AdEvent<>>();
    int after = 0;
    event->Add([&] { event.reset(); });
    event->Add([&] { ++after; });
    event->Fire();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(after, 0);
}

}  // namespace
}  // namespace hw::ads
