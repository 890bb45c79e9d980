#pragma once

#include <QString>

// Texts the main window shows about a stability computation: its progress in the status bar, its
// failures in "Error" boxes and its elapsed time.
namespace ComputationStatusText {
// The refusal of a port outside the range the server may listen on.
extern QString const PORT_ERROR;

// The status-bar text of a compute-thread state; empty for a state that shows nothing new.
QString stateText(int state);

// The status-bar text of a state, followed by " (N points over the work bound)" when points of a local
// run needed more work than the method's bound allows (one point: "1 point").
QString stateText(int state, int overWorkBound);

// The "Error" box text of a compute-thread result; empty for no error and unknown codes.
QString resultText(int result);

// "c + (f - c)" while a computation time c is known (above 1e-12 s), otherwise the full time f
// alone; numbers with 6 significant digits as a default stream writes them. A server's computation
// time may exceed the time the client has measured: the overhead then reads 0, never negative.
QString elapsedTimeText(double computationTime, double fullTime);

// The times beside a progress bar: "elapsed 0:42, about 1:05:10 left" (minutes and seconds, hours
// when there are any). The time left is the elapsed time scaled by the share of work still to do;
// without any work done yet, or without a known total (total <= 0), only the elapsed time is shown.
QString progressTimeText(double elapsedSeconds, int done, int total);

// A duration as m:ss, or h:mm:ss from one hour on; negative durations count as 0.
QString clockText(double seconds);
}
