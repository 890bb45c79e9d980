// quelmar-compute: computes the critical lengths of a computation-parameter file in batch.
#include "BatchCommandLine.h"
#include "BatchComputation.h"
#include "InterruptCleanup.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv)
{
    BatchCommandLine commandLine;
    if (!commandLine.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        std::cerr << "quelmar-compute: " << commandLine.getError() << "; " << BatchCommandLine::USAGE << std::endl;
        return BatchComputation::USAGE_ERROR;
    }
    if (commandLine.isHelpRequested()) {
        std::cout << BatchCommandLine::USAGE << std::endl;
        return BatchComputation::SUCCESS;
    }
    // An interrupted run removes its temporary outputs.
    InterruptCleanup::install();
    return BatchComputation(std::cerr, isatty(STDERR_FILENO) == 1).run(commandLine);
}
