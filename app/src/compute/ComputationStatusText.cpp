#include "ComputationStatusText.h"

#include <algorithm>
#include <sstream>

namespace ComputationStatusText {
QString const PORT_ERROR = QStringLiteral("Port number has to be within [1024, 65535]");

QString stateText(int state)
{
    static char const* const texts[] = {nullptr,
                                        "Computing...",
                                        "Connecting to server...",
                                        "Sending request to server...",
                                        "Waiting for acknowledgment from server...",
                                        "Waiting for results...",
                                        "Waiting for final acknowledgment...",
                                        "Computations finished",
                                        "Computations terminated"};
    int const count = static_cast<int>(sizeof texts / sizeof texts[0]);
    if (state < 0 || state >= count || texts[state] == nullptr)
        return QString();
    return QString::fromLatin1(texts[state]);
}

QString stateText(int state, int overWorkBound)
{
    QString const text = stateText(state);
    if (text.isEmpty() || overWorkBound <= 0)
        return text;
    return text
           + QStringLiteral(" (%1 %2 over the work bound)")
                 .arg(overWorkBound)
                 .arg(overWorkBound == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

QString resultText(int result)
{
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
    if (computationTime > 1e-12)
        text << computationTime << " + " << std::max(0.0, fullTime - computationTime);
    else
        text << fullTime;
    return QString::fromStdString(text.str());
}
}
