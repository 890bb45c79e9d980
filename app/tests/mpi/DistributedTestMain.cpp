// Runs the tests of the computation spread over processes in every process of the job (each test is
// collective), or in a process on its own.
#include "MpiSession.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    MpiSession session(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
