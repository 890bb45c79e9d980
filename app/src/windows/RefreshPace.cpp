/*
 * Turns a share of thread time into a wait after each refresh that grows with that refresh's cost.
 * A refresh whose drawing is still to come holds back every later one until drawn() adds the
 * drawing's cost; the next due time is then set from the moment that refresh was done.
 */
#include "RefreshPace.h"

#include <algorithm>

namespace {

double idleTimePerBusyTime(double share)
{
    // For share 0.05 this gives 0.95 / 0.05 = 19, so a refresh costing 10 ms makes the next one
    // due 190 ms later. A share of 0, a negative one or one above 1 gives 0, so the next refresh
    // is due at once.
    return share > 0.0 && share <= 1.0 ? (1.0 - share) / share : 0.0;
}

} // namespace

RefreshPace::RefreshPace(double share) : idlePerBusy(idleTimePerBusyTime(share)) {}

bool RefreshPace::isDue(double now) const
{
    return !started || (!waitingForDrawing && now >= nextDue);
}

void RefreshPace::refreshed(double now, double cost)
{
    started = true;
    waitingForDrawing = false;
    nextDue = now + std::max(cost, 0.0) * idlePerBusy;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a time, then a duration, named so
void RefreshPace::refreshedBeforeDrawing(double now, double cost)
{
    started = true;
    waitingForDrawing = true;
    waitingSince = now;
    waitingCost = std::max(cost, 0.0);
}

void RefreshPace::drawn(double cost)
{
    if (waitingForDrawing)
        refreshed(waitingSince, waitingCost + std::max(cost, 0.0));
}

bool RefreshPace::isWaitingForDrawing() const
{
    return waitingForDrawing;
}

void RefreshPace::restart()
{
    started = false;
    waitingForDrawing = false;
}
