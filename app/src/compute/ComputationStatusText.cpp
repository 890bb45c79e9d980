/*
 * Turns the compute thread's integer state and result codes into display strings through static
 * tables indexed by code, and formats elapsed, remaining and total durations for the status bar
 * and progress display. Each function stands alone; the two-argument stateText and
 * progressTimeText build on stateText and clockText.
 */
#include "ComputationStatusText.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace ComputationStatusText {
QString const PORT_ERROR = QStringLiteral("Port number has to be within [1024, 65535]");

QString stateText(int state)
{
    // Index is the ComputeThread::State code (0 to 8). Slot 0 is null, so a thread not yet started
    // reads as an empty string. The entries must stay in the enum's order.
    static char const* const texts[] = {nullptr,
                                        "Computing...",
                                        "Connecting to server...",
                                        "Sending request to server...",
                                        "Waiting for acknowledgment from server...",
                                        "Waiting for results...",
                                        "Waiting for final acknowledgment...",
                                        "Computations finished",
                                        "Computations terminated"};
    // The bound comes from the array itself, so a text added at the end extends the accepted range
    // without another change.
    int const count = static_cast<int>(sizeof texts / sizeof texts[0]);
    if (state < 0 || state >= count || texts[state] == nullptr)
        return QString();
    return QString::fromLatin1(texts[state]);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a state code, then a count
QString stateText(int state, int overWorkBound)
{
    QString const text = stateText(state);
    // An empty base text stays empty and gains no suffix. For example, stateText(7, 3) gives
    // "Computations finished (3 points over the work bound)".
    if (text.isEmpty() || overWorkBound <= 0)
        return text;
    return text
           + QStringLiteral(" (%1 %2 over the work bound)")
                 .arg(overWorkBound)
                 .arg(overWorkBound == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString resultText(int result)
{
    // Index is the ComputeThread::Result code (0 to 10). NO_ERROR at slot 0 is null, so "no error"
    // reads as empty. The "<br />" marks break the box text into two lines.
    static char const* const texts[] = {nullptr,
                                        "Wrong port number<br />(value within 1024 - 65535 needed)",
                                        "Server not found",
                                        "Couldn't create socket",
                                        "Couldn't set non-blocking mode for the socket",
                                        "Connection error",
                                        "Connection refused<br />(nothing listening on the provided server/port)",
                                        "Request rejected by server",
                                        "Error sending message<br />(connection lost)",
                                        "Error waiting for message<br />(connection lost)",
                                        "Invalid results from server"};
    int const count = static_cast<int>(sizeof texts / sizeof texts[0]);
    if (result < 0 || result >= count || texts[result] == nullptr)
        return QString();
    return QString::fromLatin1(texts[result]);
}

QString elapsedTimeText(double computationTime, double fullTime)
{
    std::ostringstream text;
    // For example, c = 2.5 and f = 3 give "2.5 + 0.5"; c = 4 and f = 3 give "4 + 0".
    if (computationTime > 1e-12)
        text << computationTime << " + " << std::max(0.0, fullTime - computationTime);
    else
        text << fullTime;
    return QString::fromStdString(text.str());
}

QString progressTimeText(double elapsedSeconds, int done, int total)
{
    QString text = QStringLiteral("elapsed ") + clockText(elapsedSeconds);
    if (done > 0 && total > 0 && done <= total) {
        // This is a linear estimate. With 60 s elapsed and 25 of 100 done: 60 * 75 / 25 = 180 s,
        // shown as "about 3:00 left".
        double const secondsLeft = elapsedSeconds * (total - done) / done;
        text += QStringLiteral(", about ") + clockText(secondsLeft) + QStringLiteral(" left");
    }
    return text;
}

QString clockText(double seconds)
{
    // Whole seconds, rounded; anything not a finite non-negative number reads as 0.
    long long const total = std::isfinite(seconds) && seconds > 0.0 ? std::llround(std::min(seconds, 1e12)) : 0;
    // For example, 3725 s gives hours 1, minutes 2 and secs 5, which formats as "1:02:05"; 42 s
    // gives "0:42".
    long long const hours = total / 3600;
    int const minutes = static_cast<int>(total / 60 % 60);
    int const secs = static_cast<int>(total % 60);
    QString const secondsText = QStringLiteral("%1").arg(secs, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secondsText);
}
}
