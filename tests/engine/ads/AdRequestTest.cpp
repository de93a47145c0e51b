/*
 * Checks that a request built step by step holds exactly what was put in. The builder collects
 * values through chained calls, and Build hands back a request that later builder calls do not
 * change, so one builder can serve several requests.
 */
#include <gtest/gtest.h>

#include "engine/ads/AdRequest.h"

namespace hw::ads {
namespace {

TEST(AdRequestTest, BuilderKeepsEverythingInTheOrderGiven) {
    const AdRequest request = AdRequest::Builder()
                                  .AddTestDevice(AdRequest::kTestDeviceSimulator)
                                  .AddKeyword("defence")
                                  .AddExtra("color_bg", "000000")
                                  .AddTestDevice("phone-2")
                                  .AddKeyword("shooter")
                                  .TagForChildDirectedTreatment(true)
                                  .AddExtra("color_text", "ffffff")
                                  .AddKeyword("defence")
                                  .Build();
    // Devices, keywords and extras were added interleaved, yet each list keeps its own order of
    // adding.
    EXPECT_EQ(request.TestDevices(), (std::vector<std::string>{"SIMULATOR", "phone-2"}));
    // "defence" was added twice and stays twice: keywords are not merged.
    EXPECT_EQ(request.Keywords(), (std::vector<std::string>{"defence", "shooter", "defence"}));
    ASSERT_TRUE(request.ChildDirected().has_value());
    EXPECT_TRUE(*request.ChildDirected());
    const std::vector<std::pair<std::string, std::string>> extras{{"color_bg", "000000"},
                                                                  {"color_text", "ffffff"}};
    EXPECT_EQ(request.Extras(), extras);
    EXPECT_TRUE(request.HasTestDevice("SIMULATOR"));
    EXPECT_FALSE(request.HasTestDevice("phone-3"));
}

TEST(AdRequestTest, ChildDirectedIsUnsetUntilTaggedAndTheLastTagWins) {
    AdRequest::Builder builder;
    // Unset is a third state beside true and false, so a request that was not tagged can be told
    // from one tagged false.
    EXPECT_FALSE(builder.Build().ChildDirected().has_value());
    builder.TagForChildDirectedTreatment(true).TagForChildDirectedTreatment(false);
    // Compared as an optional, so it fails both for an unset value and for true.
    EXPECT_EQ(builder.Build().ChildDirected(), std::optional<bool>(false));
}

TEST(AdRequestTest, RepeatedExtraKeysAreAllKeptAndLookupGivesTheLatest) {
    const AdRequest request =
        AdRequest::Builder().AddExtra("a", "1").AddExtra("b", "2").AddExtra("a", "3").Build();
    ASSERT_EQ(request.Extras().size(), 3u);
    EXPECT_EQ(request.Extras()[2].second, "3");
    // The list keeps both values of "a", in places 0 and 2; lookup by key returns the later one,
    // "3" rather than "1".
    EXPECT_EQ(request.Extra("a"), std::optional<std::string>("3"));
    EXPECT_EQ(request.Extra("b"), std::optional<std::string>("2"));
    EXPECT_FALSE(request.Extra("c").has_value());
}

TEST(AdRequestTest, EachBuildIsAnIndependentCopy) {
    AdRequest::Builder builder;
    builder.AddKeyword("first");
    // Built between two additions: it must keep one keyword while the builder goes on to two.
    const AdRequest before = builder.Build();
    builder.AddKeyword("second");
    EXPECT_EQ(before.Keywords().size(), 1u);
    EXPECT_EQ(builder.Build().Keywords().size(), 2u);
}

}  // namespace
}  // namespace hw::ads
