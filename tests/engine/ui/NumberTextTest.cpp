#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/ui/NumberText.h"
#include "tests/support/AllocCounter.h"

namespace hw {
namespace {

struct FloatCase {
    float value;
    const char* text;
};

TEST(NumberText, FloatsUseTheGeneralSinglePrecisionForm) {
    const FloatCase cases[] = {
        {250, "250"},
        {12.5f, "12.5"},
        {1e7f, "1E+07"},
        {9999999, "9999999"},
        {10000000, "1E+07"},
        {1234567.8f, "1234568"},
        {0.1f, "0.1"},
        {0.0001f, "0.0001"},
        {1e-05f, "1E-05"},
        {1e-06f, "1E-06"},
        {-3.5f, "-3.5"},
        {123456.7f, "123456.7"},
        {2.5e+07f, "2.5E+07"},
        {12345678, "1.234568E+07"},
        {0, "0"},
        {-0.0f, "0"},
        {1, "1"},
        {-250, "-250"},
        {0.5f, "0.5"},
        {100, "100"},
        {1000000, "1000000"},
        {0.00012345f, "0.00012345"},
        {3.4028235e38f, "3.402823E+38"},
        {1.5e-10f, "1.5E-10"},
        {1e-40f, "9.999946E-41"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(FormatFloat(c.value), c.text) << "for " << c.value;
        char buf[kMaxNumberText + 1];
        std::size_t n = FormatFloat(c.value, buf, sizeof buf);
        EXPECT_EQ(n, std::strlen(c.text));
        EXPECT_STREQ(buf, c.text);
    }
}

TEST(NumberText, IntsArePlainDecimal) {
    const std::pair<int, const char*> cases[] = {{0, "0"},
                                                 {7, "7"},
                                                 {-7, "-7"},
                                                 {250, "250"},
                                                 {1000000, "1000000"},
                                                 {std::numeric_limits<int>::max(), "2147483647"},
                                                 {std::numeric_limits<int>::min(), "-2147483648"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatInt(value), text);
}

TEST(NumberText, ShortBuffersAreCutAndTerminatedLikeSnprintf) {
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(FormatFloat(12345.5f, buf, sizeof buf), 7u);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(FormatInt(-98765, buf, sizeof buf), 6u);
    EXPECT_STREQ(buf, "-98");
    char untouched = 'q';
    EXPECT_EQ(FormatInt(42, &untouched, 0), 2u);
    EXPECT_EQ(untouched, 'q');
}

TEST(NumberText, BufferVersionsNeverAllocate) {
    char buf[kMaxNumberText + 1];
    test::AllocCounter count;
    for (float v : {250.0f, 12.5f, 1.234568e7f, 0.0001f, -3.5f, 1e-06f})
        FormatFloat(v, buf, sizeof buf);
    for (int v : {0, -17, 2147483647}) FormatInt(v, buf, sizeof buf);
    EXPECT_EQ(count.Allocations(), 0);
}

}  // namespace
}  // namespace hw
