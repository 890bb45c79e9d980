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

    // Whether a refresh is due at time now (seconds on any steady clock): the first one always is;
    // none is while the last one waits for its drawing.
    bool isDue(double now) const;
    // Records a refresh done at time now that cost cost seconds.
    void refreshed(double now, double cost);
    // Records a refresh done at time now whose own work cost cost seconds and whose drawing is
    // still to come: the drawing's cost, told by drawn(), counts as well, so that the pace follows
    // what is actually drawn (a cheap draft or a costly full frame).
    void refreshedBeforeDrawing(double now, double cost);
    // The drawing of the refresh waiting for it took cost seconds; nothing when none waits.
    void drawn(double cost);
    bool isWaitingForDrawing() const;
    // Forgets every refresh: the next one is due at once.
    void restart();

private:
    double const idlePerBusy;
    bool started = false;
    bool waitingForDrawing = false;
    double nextDue = 0.0;
    // The refresh waiting for its drawing: when it was done and what it cost so far.
    double waitingSince = 0.0;
    double waitingCost = 0.0;
};
