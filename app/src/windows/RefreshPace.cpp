#include "RefreshPace.h"

#include <algorithm>

namespace {

double idleTimePerBusyTime(double share)
{
    return share > 0.0 && share <= 1.0 ? (1.0 - share) / share : 0.0;
}

} // namespace

RefreshPace::RefreshPace(double share) : idlePerBusy(idleTimePerBusyTime(share)) {}

bool RefreshPace::isDue(double now) const
{
    return !started || now >= nextDue;
}

void RefreshPace::refreshed(double now, double cost)
{
    started = true;
    nextDue = now + std::max(cost, 0.0) * idlePerBusy;
}
