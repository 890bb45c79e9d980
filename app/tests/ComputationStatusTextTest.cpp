// What the main window shows about a computation: state texts, failure texts, elapsed time.
#include "ComputationStatusText.h"
#include "ComputeThread.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Rows 9 and -1 lie outside the named states and, like NOT_STARTED, must map to the empty text;
// the state number goes into the failure message so a failing row can be told apart.
TEST(ComputationStatusTextTest, EveryStateHasItsStatusBarText)
{
    struct Row
    {
        int state;
        char const* text; // empty: nothing new is shown
    };
    Row const rows[] = {{ComputeThread::NOT_STARTED, ""},
                        {ComputeThread::COMPUTING_LOCALLY, "Computing..."},
                        {ComputeThread::CONNECTING, "Connecting to server..."},
                        {ComputeThread::SENDING_REQUEST, "Sending request to server..."},
                        {ComputeThread::WAITING_FOR_ACKNOWLEDGMENT, "Waiting for acknowledgment from server..."},
                        {ComputeThread::WAITING_FOR_RESULTS, "Waiting for results..."},
                        {ComputeThread::WAITING_FOR_FINAL_ACKNOWLEDGMENT, "Waiting for final acknowledgment..."},
                        {ComputeThread::FINISHED, "Computations finished"},
                        {ComputeThread::TERMINATED, "Computations terminated"},
                        {9, ""},
                        {-1, ""}};
    // Every row is checked even after one fails, because EXPECT_EQ records the failure and carries
    // on.
    for (Row const& row : rows)
        EXPECT_EQ(ComputationStatusText::stateText(row.state), row.text) << "state " << row.state;
}

// The count goes in parentheses after the state text, with the singular for exactly one point and
// no suffix at all for zero. NOT_STARTED stays empty even with three points, so the count never
// shows up alone.
TEST(ComputationStatusTextTest, PointsOverTheWorkBoundAreCountedAfterTheState)
{
    struct Row
    {
        int state;
        int overWorkBound;
        char const* text;
    };
    Row const rows[] = {{ComputeThread::COMPUTING_LOCALLY, 0, "Computing..."},
                        {ComputeThread::COMPUTING_LOCALLY, 1, "Computing... (1 point over the work bound)"},
                        {ComputeThread::FINISHED, 12, "Computations finished (12 points over the work bound)"},
                        {ComputeThread::TERMINATED, 2, "Computations terminated (2 points over the work bound)"},
                        {ComputeThread::NOT_STARTED, 3, ""}};
    for (Row const& row : rows)
        EXPECT_EQ(ComputationStatusText::stateText(row.state, row.overWorkBound), row.text) << row.text;
}

// Codes 11 and -3 fall outside the named results and give the empty text. Several texts put an
// HTML line break between the message and a hint on its cause.
TEST(ComputationStatusTextTest, EveryFailureHasItsErrorText)
{
    struct Row
    {
        int result;
        char const* text; // empty: no box
    };
    Row const rows[] = {
        {ComputeThread::NO_ERROR, ""},
        {ComputeThread::WRONG_PORT, "Wrong port number<br />(value within 1024 - 65535 needed)"},
        {ComputeThread::UNKNOWN_HOST, "Server not found"},
        {ComputeThread::SOCKET_NOT_CREATED, "Couldn't create socket"},
        {ComputeThread::NON_BLOCKING_MODE_FAILED, "Couldn't set non-blocking mode for the socket"},
        {ComputeThread::CONNECTION_ERROR, "Connection error"},
        {ComputeThread::CONNECTION_REFUSED, "Connection refused<br />(nothing listening on the provided server/port)"},
        {ComputeThread::REQUEST_REJECTED, "Request rejected by server"},
        {ComputeThread::SEND_FAILED, "Error sending message<br />(connection lost)"},
        {ComputeThread::RECEIVE_FAILED, "Error waiting for message<br />(connection lost)"},
        {ComputeThread::INVALID_RESULTS, "Invalid results from server"},
        {11, ""},
        {-3, ""}};
    for (Row const& row : rows)
        EXPECT_EQ(ComputationStatusText::resultText(row.result), row.text) << "result " << row.result;
}

// A negative computation time means it is not yet known, and zero or 1e-12 count the same, so only
// the full time is shown. Otherwise the rest of the full time follows after a plus sign. Example:
// 1300 - 1234.56789 = 65.43211, shown to six significant digits as 65.4321 beside 1234.57.
TEST(ComputationStatusTextTest, ElapsedTimeSplitsOffTheComputationTimeOnceKnown)
{
    struct Row
    {
        char const* what;
        double computationTime;
        double fullTime;
        char const* text;
    };
    Row const rows[] = {{"computation time not yet known", -1.0, 3.25, "3.25"},
                        {"computation time of zero", 0.0, 0.5, "0.5"},
                        {"computation time at the threshold", 1e-12, 0.5, "0.5"},
                        {"computation and other time", 12.5, 12.81, "12.5 + 0.31"},
                        {"six significant digits", 1234.56789, 1300.0, "1234.57 + 65.4321"},
                        {"a server reporting more time than has passed", 12.5, 0.0062, "12.5 + 0"}};
    for (Row const& row : rows)
        EXPECT_EQ(ComputationStatusText::elapsedTimeText(row.computationTime, row.fullTime), row.text) << row.what;
}

// With no points done or a total of 0, only the elapsed time is shown. Otherwise the time left is
// elapsed * (total - done) / done. Example: 10 * 75 / 25 = 30 gives 0:30, and 600 * 9 / 1 = 5400
// gives 1:30:00.
TEST(ComputationStatusTextTest, ProgressTimesShowElapsedAndAnEstimateOfTheTimeLeft)
{
    struct Row
    {
        char const* what;
        double elapsed;
        int done;
        int total;
        char const* text;
    };
    Row const rows[] = {{"nothing done yet", 3.2, 0, 100, "elapsed 0:03"},
                        {"total not known", 65.0, 10, 0, "elapsed 1:05"},
                        {"a quarter done", 10.0, 25, 100, "elapsed 0:10, about 0:30 left"},
                        {"all done", 42.0, 100, 100, "elapsed 0:42, about 0:00 left"},
                        {"hours left", 600.0, 1, 10, "elapsed 10:00, about 1:30:00 left"},
                        {"seconds rounded", 59.6, 1, 1, "elapsed 1:00, about 0:00 left"},
                        {"more done than the total", 5.0, 11, 10, "elapsed 0:05"},
                        {"negative elapsed time", -4.0, 0, 10, "elapsed 0:00"}};
    for (Row const& row : rows)
        EXPECT_EQ(ComputationStatusText::progressTimeText(row.elapsed, row.done, row.total), row.text) << row.what;
}

TEST(ComputationStatusTextTest, ClockTextsOfOddDurations)
{
    // A NaN or an infinite duration shows as zero, the same as a negative elapsed time does above.
    EXPECT_EQ(ComputationStatusText::clockText(std::nan("")), "0:00");
    EXPECT_EQ(ComputationStatusText::clockText(HUGE_VAL), "0:00");
    // 3599.4 rounds down to 3599 and stays in the minutes:seconds form. From 3600 on, an hours
    // field is added in front.
    EXPECT_EQ(ComputationStatusText::clockText(3599.4), "59:59");
    EXPECT_EQ(ComputationStatusText::clockText(3600.0), "1:00:00");
    // 277777777:46:40 is exactly 10^12 seconds, so a far larger duration is shown as that value.
    EXPECT_EQ(ComputationStatusText::clockText(1e300), "277777777:46:40");
}
}
