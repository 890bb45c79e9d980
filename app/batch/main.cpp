// quelmar-compute: computes the critical lengths of a computation-parameter file in batch; under an MPI
// launcher (mpirun -n N quelmar-compute ...) every process computes and rank 0 reads, writes and prints.
#include "BatchCommandLine.h"
#include "BatchComputation.h"
#include "InterruptCleanup.h"
#include "MpiRequestChannel.h"
#include "MpiSession.h"
#include "PrintableText.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv)
{
    MpiSession session(argc, argv);
    bool const speaks = session.rank() == 0;
    // Every process has the same command line, so they all take the same way out of a usage error or help.
    BatchCommandLine commandLine;
    if (!commandLine.parse(std::vector<std::string>(argv + 1, argv + argc))) {
        if (speaks)
            std::cerr << "quelmar-compute: " << PrintableText::escape(commandLine.getError()) << "; "
                      << BatchCommandLine::USAGE << std::endl;
        return BatchComputation::USAGE_ERROR;
    }
    if (commandLine.isHelpRequested()) {
        if (speaks)
            std::cout << BatchCommandLine::HELP << std::endl;
        return BatchComputation::SUCCESS;
    }
    // An interrupted run removes its temporary outputs.
    InterruptCleanup::install();
    // A process that stopped answering would hold up the end of MPI: the job is aborted instead, the
    // temporaries already removed.
    if (!speaks) {
        int const status = BatchComputation(std::cerr, false, session.sizeOnHost()).serveRankZero(commandLine);
        if (status == BatchComputation::JOB_BROKEN)
            MpiSession::abortJob(status);
        return status;
    }
    int const status = BatchComputation(std::cerr, isatty(STDERR_FILENO) == 1, session.sizeOnHost()).run(commandLine);
    // The other ranks end with the same status; one that does not take the shutdown breaks the job too.
    if (status == BatchComputation::JOB_BROKEN || !MpiRequestChannel::sendShutdown(status))
        MpiSession::abortJob(status);
    return status;
}
