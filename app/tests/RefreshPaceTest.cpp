// Pacing of refreshes by their cost.
#include "RefreshPace.h"

#include <gtest/gtest.h>

namespace {

// After a refresh at t = 100, the next is due delay seconds later, and (when paced) not a moment before.
void expectDueAfter(RefreshPace const& pace, double delay, char const* what)
{
    // The 1e-9 slack absorbs rounding in the due time, so a time just past the delay must count as
    // due.
    EXPECT_TRUE(pace.isDue(100.0 + delay + 1e-9)) << what;
    // A zero delay has no earlier moment to test; the check above at t = 100 covers it.
    if (delay > 0.0) {
        // 0.999 of the delay is just short of it, e.g. 18.981 s for the 19 s case, and must not be
        // due yet.
        EXPECT_FALSE(pace.isDue(100.0 + delay * 0.999)) << what;
    }
}

} // namespace

// The rest is cost * (1 - share) / share: 1 s at 0.05 gives 1 * 0.95 / 0.05 = 19 s, and 2 ms gives
// 38 ms. Shares at 0, at 1 or above, and costs at or below 0 give no wait.
TEST(RefreshPaceTest, TheNextRefreshWaitsForItsCostTimesTheIdleShare)
{
    struct Case
    {
        char const* what;
        double share;
        double cost;
        double notDueBefore; // seconds after the refresh at t = 100
    };
    Case const cases[] = {
        {"5 %: a 1 s refresh is followed by 19 s of rest", 0.05, 1.0, 19.0},
        {"5 %: a 2 ms refresh allows the next after 38 ms", 0.05, 0.002, 0.038},
        {"half the time", 0.5, 3.0, 3.0},
        {"a free refresh is due at once", 0.05, 0.0, 0.0},
        {"a negative cost counts as free", 0.05, -1.0, 0.0},
        {"share 1: no pacing", 1.0, 5.0, 0.0},
        {"share 0 is no share: no pacing", 0.0, 5.0, 0.0},
        {"share above 1: no pacing", 2.0, 5.0, 0.0},
    };
    for (Case const& c : cases) {
        RefreshPace pace(c.share);
        // Before any refresh, even t = 0 is due.
        EXPECT_TRUE(pace.isDue(0.0)) << c.what << ": the first refresh is always due";
        pace.refreshed(100.0, c.cost);
        expectDueAfter(pace, c.notDueBefore, c.what);
    }
}

// The second refresh replaces the first's wait: 0.1 s at share 0.1 gives 0.9 s, due at 9.9,
// although the first alone (1 * 0.9 / 0.1 = 9 s) already ran out.
TEST(RefreshPaceTest, EachRefreshSetsThePaceAnew)
{
    RefreshPace pace(0.1);
    pace.refreshed(0.0, 1.0);
    EXPECT_FALSE(pace.isDue(8.9));
    pace.refreshed(9.0, 0.1);
    EXPECT_FALSE(pace.isDue(9.8));
    EXPECT_TRUE(pace.isDue(9.9 + 1e-9));
}

// The drawing's cost is added to the work's: (0.002 + 0.015) * 19 = 0.323 s and (0.002 + 0.5) * 19
// = 9.538 s. Both negatives count as 0.
TEST(RefreshPaceTest, ARefreshDrawnLaterCountsItsDrawingAndNoneIsDueBeforeThat)
{
    struct Case
    {
        char const* what;
        double workCost;
        double drawingCost;
        double notDueBefore; // seconds after the refresh at t = 100, at share 5 %
    };
    Case const cases[] = {
        {"a cheap draft drawn after a cheap recolouring", 0.002, 0.015, 0.323},
        {"a costly full frame", 0.002, 0.5, 9.538},
        {"a free drawing leaves the work's own pace", 0.01, 0.0, 0.19},
        {"negative costs count as free", -1.0, -1.0, 0.0},
    };
    for (Case const& c : cases) {
        RefreshPace pace(0.05);
        pace.refreshedBeforeDrawing(100.0, c.workCost);
        EXPECT_TRUE(pace.isWaitingForDrawing()) << c.what;
        // Even a time far ahead is not due while the drawing is outstanding.
        EXPECT_FALSE(pace.isDue(1e9)) << c.what << ": nothing is due before the drawing";
        pace.drawn(c.drawingCost);
        EXPECT_FALSE(pace.isWaitingForDrawing()) << c.what;
        expectDueAfter(pace, c.notDueBefore, c.what);
    }
}

// With nothing waiting, the 100 s drawing is not added: the wait stays 0.01 * 19 = 0.19 s.
TEST(RefreshPaceTest, ADrawingWithoutARefreshWaitingForItChangesNothing)
{
    RefreshPace pace(0.05);
    pace.refreshed(0.0, 0.01);
    pace.drawn(100.0);
    EXPECT_TRUE(pace.isDue(0.19 + 1e-9));
}

// restart() drops both a wait for a drawing and a running pace; isDue(0.0) holds although 0 lies
// before the refresh at t = 10.
TEST(RefreshPaceTest, ARestartMakesTheNextRefreshDueAtOnce)
{
    RefreshPace waiting(0.05);
    waiting.refreshedBeforeDrawing(10.0, 1.0);
    waiting.restart();
    EXPECT_TRUE(waiting.isDue(0.0));
    EXPECT_FALSE(waiting.isWaitingForDrawing());

    RefreshPace paced(0.05);
    paced.refreshed(10.0, 1.0);
    paced.restart();
    EXPECT_TRUE(paced.isDue(10.0));
}
