#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Sfx.h"

namespace {

struct Shape {
    const char* name;
    double minSeconds, maxSeconds;
    double maxCrossingsPerSecond; // zero crossings: a rough measure of how bright it sounds
};

// Pick-ups are short; the boing and the knocked-loose sound last a little longer. The loss
// sound repeats while the pig is held, so it must stay low (few crossings means little hiss).
const Shape shapes[] = {
    {"SND_APPLE", 0.1, 0.3, 20000}, {"SND_BANANA", 0.1, 0.3, 20000},
    {"SND_EGG", 0.05, 0.3, 20000},  {"SND_CARROT", 0.05, 0.3, 20000},
    {"SND_JUMP", 0.3, 0.5, 2000},   {"SND_LOSE", 0.35, 0.6, 1500},
};

double seconds(const SfxSample& s) {
    return double(s.data.size()) / s.freq;
}
int level(uint16_t v) {
    return std::abs(int(v) - 0x8000);
}

double crossings_per_second(const SfxSample& s) {
    int n = 0;
    for (size_t i = 1; i < s.data.size(); i++)
        n += (s.data[i - 1] < 0x8000) != (s.data[i] < 0x8000);
    return n / seconds(s);
}

class SfxShape : public testing::TestWithParam<Shape> {};

TEST_P(SfxShape, HasItsLengthPeakAndQuietEnds) {
    const Shape& want = GetParam();
    SfxSample s = sfx_synth(want.name);
    EXPECT_EQ(s.freq, 22050);
    EXPECT_GE(seconds(s), want.minSeconds);
    EXPECT_LE(seconds(s), want.maxSeconds);
    int peak = 0;
    for (uint16_t v : s.data)
        peak = std::max(peak, level(v));
    EXPECT_NEAR(peak / 32767.0, 0.8, 0.02);
    // Starting or stopping away from silence clicks.
    ASSERT_FALSE(s.data.empty());
    EXPECT_LT(level(s.data.front()), 300);
    EXPECT_LT(level(s.data.back()), 300);
    EXPECT_LE(crossings_per_second(s), want.maxCrossingsPerSecond);
}

TEST_P(SfxShape, IsTheSameOnEveryBuild) {
    EXPECT_EQ(sfx_synth(GetParam().name).data, sfx_synth(GetParam().name).data);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SfxShape, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape>& i) {
                             return std::string(i.param.name);
                         });

TEST(Sfx, TheFourPickUpsSoundDifferent) {
    const char* names[] = {"SND_APPLE", "SND_BANANA", "SND_EGG", "SND_CARROT"};
    // Length and brightness together tell them apart; two sounds alike in both would be confused.
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++) {
            SfxSample x = sfx_synth(names[a]), y = sfx_synth(names[b]);
            double dl = std::fabs(seconds(x) - seconds(y)) / std::max(seconds(x), seconds(y));
            double cx = crossings_per_second(x), cy = crossings_per_second(y);
            double dc = std::fabs(cx - cy) / std::max(cx, cy);
            EXPECT_GT(dl + dc, 0.15) << names[a] << " and " << names[b];
        }
}

TEST(Sfx, AnUnknownNameGivesNoSound) {
    EXPECT_TRUE(sfx_synth("SND_MOO").data.empty());
    EXPECT_TRUE(sfx_synth("").data.empty());
}

} // namespace
