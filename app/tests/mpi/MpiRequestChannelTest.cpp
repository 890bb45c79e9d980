// Requests from rank 0 reach every other process whole and in order, then the shutdown with its status.
#include "MpiRequestChannel.h"
#include "MpiSession.h"

#include <gtest/gtest.h>
#include <mpi.h>

#include <string>

TEST(MpiRequestChannelTest, RequestsArriveWholeAndInOrderThenTheShutdownStatus)
{
    const std::string requests[] = {"a request", "", std::string("\0\xff\n\r bytes\0", 11),
                                    std::string(3 << 20, '\x7f')};
    int rank = 0;
    if (MpiSession::isActive())
        MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (rank == 0) {
        for (std::string const& request : requests)
            MpiRequestChannel::sendRequest(request);
        MpiRequestChannel::sendShutdown(3);
        if (!MpiSession::isActive()) {
            // A process on its own has nobody to wait for.
            std::string bytes;
            int status = -1;
            EXPECT_FALSE(MpiRequestChannel::waitForRequest(bytes, status));
            EXPECT_EQ(status, 0);
        }
        return;
    }
    std::string bytes = "stale";
    int status = -1;
    for (std::string const& request : requests) {
        EXPECT_TRUE(MpiRequestChannel::waitForRequest(bytes, status));
        EXPECT_EQ(bytes, request);
    }
    EXPECT_FALSE(MpiRequestChannel::waitForRequest(bytes, status));
    EXPECT_EQ(status, 3);
}
