// The software rasteriser's thread count: which count a measurement picks, and how the picks
// are kept per screen size and cores.
#include <gtest/gtest.h>

#include "platform/Rasteriser.h"

TEST(Rasteriser, TheCheapestCountThatDrawsInTimeWins) {
    // Quick enough means within 3/4 of this, about 12.5 ms.
    constexpr double PERIOD = 16.7; // ms
    struct Case {
        const char* what;
        // Each probe is the thread count, its cost and its drawing time. On the large screen 13.5
        // and 13.0 ms are too slow; of the counts 2 and 4, both quick enough, 2 costs less, 14.5
        // against 16.0. Going from cost 9.0 to 8.2 saves less than a tenth, so 0 threads stay; 8.0
        // saves enough for 1 to win.
        std::vector<RasteriserProbe> probes;
        int want;
    } cases[] = {
        {"a small window: one thread costs least and is quick enough",
         {{0, 3.1, 4.0}, {1, 5.2, 3.0}, {2, 6.0, 2.1}, {15, 11.0, 1.4}},
         0},
        {"a large screen: one thread is too slow, the cheapest quick one wins",
         {{0, 12.0, 13.5}, {1, 14.0, 13.0}, {2, 14.5, 7.5}, {4, 16.0, 5.0}},
         2},
        {"within 3/4 of a period holds", {{0, 9.0, 12.5}, {2, 11.0, 4.0}}, 0},
        {"more threads saving less than a tenth are not worth it",
         {{0, 9.0, 9.0}, {1, 8.2, 8.5}, {2, 9.5, 5.0}},
         0},
        {"more threads saving a tenth are", {{0, 9.0, 9.0}, {1, 8.0, 8.5}}, 1},
        {"nothing quick enough: the fastest",
         {{0, 30.0, 30.0}, {2, 33.0, 17.0}, {4, 40.0, 12.0}},
         4},
        {"equal cost: the fewer threads, tried first", {{0, 5.0, 5.0}, {1, 5.0, 4.0}}, 0},
        {"no measurement at all", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rasteriser_pick(c.probes, PERIOD), c.want);
    }
}

TEST(Rasteriser, CountsTriedGrowByDoublingUpToTheCores) {
    struct Case {
        int cores;
        // The number of cores ends the list even when it is no power of two: for 6, the count
        // after 4 would be 8, so 6 takes its place.
        std::vector<int> want;
    } cases[] = {{1, {0, 1}}, {2, {0, 1, 2}}, {6, {0, 1, 2, 4, 6}}, {8, {0, 1, 2, 4, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cores);
        EXPECT_EQ(rasteriser_candidates(c.cores), c.want);
    }
}

TEST(Rasteriser, OnePickIsKeptPerScreenSizeAndCores) {
    std::string text;
    text = rasteriser_keep(text, 800, 600, 15, 0);
    text = rasteriser_keep(text, 1920, 1080, 2, 2);
    text = rasteriser_keep(text, 800, 600, 2, 0);
    text = rasteriser_keep(text, 1920, 1080, 2, 1); // measured again: replaces the old line
    // The new 1920 1080 2 line stands last, although the old one came second: the old line goes
    // and the new one is added at the end.
    EXPECT_EQ(text, "800 600 15 0\n800 600 2 0\n1920 1080 2 1\n");
    struct Case {
        int w, h, cores, want;
    } cases[] = {{800, 600, 15, 0}, {1920, 1080, 2, 1}, {1920, 1080, 15, -1}, {960, 600, 15, -1}};
    // Width, height and cores must all match; otherwise the answer is -1, as for 1920x1080 on 15
    // cores.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " on " +
                     std::to_string(c.cores));
        EXPECT_EQ(rasteriser_kept(text, c.w, c.h, c.cores), c.want);
    }
    // Lines that are no measurement count for nothing and stay as they are.
    EXPECT_EQ(rasteriser_kept("800 600\nrubbish\n-1 x 3 4\n", 800, 600, 15), -1);
    EXPECT_EQ(rasteriser_keep("rubbish\n", 800, 600, 15, 0), "rubbish\n800 600 15 0\n");
}
