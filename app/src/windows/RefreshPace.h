#pragma once

// Paces a refresh repeated while something runs, whose cost grows with what it shows: after a
// refresh that cost c seconds the next one is due only c·(1 − share)/share seconds later, so that
// refreshing takes at most the given share of the thread's time however slow it gets, and cheap
// refreshes still follow every request.
class RefreshPace
{
public:
    // share in (0, 1]; anything else counts as 1 (no pacing).
    explicit RefreshPace(double share);

    // Whether a refresh is due at time now (seconds on any steady clock); the first one always is.
    bool isDue(double now) const;
    // Records a refresh done at time now that cost cost seconds.
    void refreshed(double now, double cost);

private:
    double const idlePerBusy;
    bool started = false;
    double nextDue = 0.0;
};
