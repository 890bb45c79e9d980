/*
 * Turns the program's arguments into the settings that the batch run reads back through the
 * getters. parse walks the list once and hands the --threads value to parseThreads. Every
 * rejection goes through fail, which stores the reason for getError and returns false, so each
 * check can end parse with a single return. Help cuts everything short, and the two file names are
 * accepted only after the whole list has been seen.
 */
#include "BatchCommandLine.h"

#include "ParallelCriticalLengths.h"

#include <cerrno>
#include <cstdlib>

char const* const BatchCommandLine::USAGE =
    "usage: quelmar-compute [--threads N] [--method certified|integrate] [--fields FILE] PARAMETER_FILE "
    "CRITICAL_LENGTH_FILE";

const std::string BatchCommandLine::HELP =
    std::string(USAGE)
    + "\n"
      "  --threads N      worker threads (one per core by default)\n"
      "  --method certified\n"
      "                   the default: exact propagation with counted conjugate points, each located to\n"
      "                   about 1e-14 relative\n"
      "  --method integrate\n"
      "                   the original step-by-step rule, kept for comparison only. It tests the sign of the\n"
      "                   determinant at step ends, so it gives finite lengths where the truth is +inf\n"
      "                   (growing solutions lose every digit), misses a pair of roots inside one step and\n"
      "                   misses roots inside the zero band\n"
      "  --fields FILE    also writes the 22 data fields of every mesh node as CSV";

bool BatchCommandLine::parse(std::vector<std::string> const& arguments)
{
    std::vector<std::string> files;
    // A help flag returns true before any later check, so it wins over missing file names; an
    // unknown option or bad value earlier in the list still fails first.
    for (size_t k = 0; k < arguments.size(); ++k) {
        std::string const& argument = arguments[k];
        if (argument == "-h" || argument == "--help") {
            helpRequested = true;
            return true;
        }
        bool const takesValue = argument == "--threads" || argument == "--fields" || argument == "--method";
        // This test comes before the ++k below, so reading the value never runs past the end:
        // {"in", "out", "--threads"} fails here.
        if (takesValue && k + 1 == arguments.size())
            return fail("option " + argument + " needs a value");
        if (argument == "--threads") {
            if (!parseThreads(arguments[++k]))
                return false;
        } else if (argument == "--method") {
            // The message quotes arguments[k], the value, because the ++k in the call has already
            // moved k onto it.
            if (!parseCriticalLengthMethod(arguments[++k].c_str(), method))
                return fail("--method needs certified or integrate, got '" + arguments[k] + "'");
        } else if (argument == "--fields") {
            fieldsFile = arguments[++k];
            // An empty value is refused because an empty fieldsFile is what later means no fields
            // output.
            if (fieldsFile.empty())
                return fail("option --fields needs a file name");
        } else if (argument.size() > 1 && argument[0] == '-') {
            return fail("unknown option " + argument);
        } else {
            // Anything else, including a lone "-" (size 1) or an empty argument, counts as a
            // positional name; option values never get here because ++k skipped them.
            files.push_back(argument);
        }
    }
    // The order of the two names decides which is read and which is written.
    if (files.size() != 2)
        return fail("expected a parameter file and a critical-length file, got " + std::to_string(files.size())
                    + " file name(s)");
    // An empty argument "" passes the option test as a file, so it is refused here.
    if (files[0].empty() || files[1].empty())
        return fail("empty file name");
    parameterFile = files[0];
    criticalLengthFile = files[1];
    return true;
}

bool BatchCommandLine::parseThreads(std::string const& text)
{
    char* end = nullptr;
    // errno is cleared so that an ERANGE left by an earlier call is not taken as this one's.
    errno = 0;
    long const value = std::strtol(text.c_str(), &end, 10);
    // strtol must use up the whole text: "4x" leaves end on 'x'. "0" and "-2" fall outside
    // 1..MAX_THREADS, so 0 (one per core) comes only from leaving the option out.
    if (text.empty() || *end != '\0' || errno == ERANGE || value < 1 || value > ParallelCriticalLengths::MAX_THREADS)
        return fail("--threads needs a whole number from 1 to " + std::to_string(ParallelCriticalLengths::MAX_THREADS)
                    + ", got '" + text + "'");
    threads = static_cast<int>(value);
    return true;
}

// Keeps only the latest reason; returning false lets every caller write return fail(...).
bool BatchCommandLine::fail(std::string const& reason)
{
    error = reason;
    return false;
}
