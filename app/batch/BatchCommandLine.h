#pragma once

#include "CriticalLength.h"

#include <string>
#include <vector>

// Command line of the batch program:
//   quelmar-compute [--threads N] [--method certified|integrate] [--fields FILE] PARAMETER_FILE
//                   CRITICAL_LENGTH_FILE
class BatchCommandLine
{
public:
    static char const* const USAGE;
    // The usage line and what each option does (--help).
    static const std::string HELP;

    // Parses the arguments after the program name. False on a usage error (see getError()).
    bool parse(std::vector<std::string> const& arguments);

    bool isHelpRequested() const { return helpRequested; }
    // Number of worker threads; 0 means one per core.
    int getThreads() const { return threads; }
    // The critical-length method; certified unless --method integrate.
    CriticalLengthMethod getMethod() const { return method; }
    std::string const& getFieldsFile() const { return fieldsFile; }
    std::string const& getParameterFile() const { return parameterFile; }
    std::string const& getCriticalLengthFile() const { return criticalLengthFile; }
    std::string const& getError() const { return error; }

private:
    bool fail(std::string const& reason);
    bool parseThreads(std::string const& text);

    bool helpRequested = false;
    int threads = 0;
    CriticalLengthMethod method = CriticalLengthMethod::CERTIFIED;
    std::string fieldsFile;
    std::string parameterFile;
    std::string criticalLengthFile;
    std::string error;
};
