// Whether the per-quad step runs, from the frame times with and without it.
#include <gtest/gtest.h>

#include "render/quad_cull.h"

namespace {

// Runs `frames` frames, each taking `withStep` or `without` milliseconds
// as the step ran in it or not; returns the frames the step ran in.
int drive(QuadTrial* t, int64_t* now, int frames, int64_t withStep, int64_t without)
{
    int ran = 0;
    for (int i = 0; i < frames; i++) {
        bool run = QuadTrial_frame(t, *now);
        QuadTrial_ran(t, run);
        ran += run;
        *now += (run ? withStep : without) * 1000000;
    }
    return ran;
}

}  // namespace

TEST(QuadTrial, TheStepRestsOnlyWhileTheFrameIsFasterWithoutIt)
{
    struct Case {
        const char* what;
        int64_t withStep, without;
        int ranAtLeast, ranAtMost;  // of 2000 frames
        int offLaterAtLeast, offLaterAtMost;  // of the 3000 after them
    } cases[] = {
        // Tried off for a few frames now and then, on otherwise; while it
        // wins clearly the tries come ever more rarely, to one in 2400 frames.
        // A tie tries it again every 150 frames or so, five frames at a time.
        {"the step pays", 10, 14, 1950, 1990, 0, 10},
        {"a tie keeps it", 10, 10, 1850, 1960, 60, 120},
        // Off but for the first frames and a few tries on after each rest.
        {"the step costs", 14, 10, 40, 150, 0, 3000},
    };
    for (const Case& c : cases) {
        QuadTrial t;
        QuadTrial_init(&t);
        int64_t now = 1000000000;
        int ran = drive(&t, &now, 2000, c.withStep, c.without);
        EXPECT_GE(ran, c.ranAtLeast) << c.what;
        EXPECT_LE(ran, c.ranAtMost) << c.what;
        const int offLater = 3000 - drive(&t, &now, 3000, c.withStep, c.without);
        EXPECT_GE(offLater, c.offLaterAtLeast) << c.what;
        EXPECT_LE(offLater, c.offLaterAtMost) << c.what;
    }
}

TEST(QuadTrial, ItComesBackWhenTheFrameGetsFasterWithItAgain)
{
    QuadTrial t;
    QuadTrial_init(&t);
    int64_t now = 1000000000;
    EXPECT_LT(drive(&t, &now, 1000, 14, 10), 100);
    // The machine's load changes: with the step is now faster. Within a rest
    // and a try it runs again, and then stays on.
    drive(&t, &now, 400, 10, 14);
    EXPECT_GT(drive(&t, &now, 500, 10, 14), 450);
    // With no frame of the step to compare (it rested on its own every
    // time), the trial never rests it.
    QuadTrial_init(&t);
    for (int i = 0; i < 400; i++) {
        QuadTrial_frame(&t, now);
        QuadTrial_ran(&t, false);
        now += 10000000;
    }
    EXPECT_TRUE(QuadTrial_frame(&t, now));
}
