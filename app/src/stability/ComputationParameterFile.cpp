#include "ComputationParameterFile.h"

#include "ComputationFiles.h"
#include "ComputationOptions.h"
#include "ParameterFileRefusal.h"
#include "SolutionSet.h"

#include <algorithm>
#include <fstream>
#include <sstream>

bool ComputationParameterFile::readText(std::string const& fileName, std::string& text)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    text.assign(MAX_SIZE + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(0, file.gcount())));
    return true;
}

std::string ComputationParameterFile::read(std::string const& text, SolutionSet& solutionSet, double* options)
{
    if (text.size() > MAX_SIZE)
        return "longer than " + std::to_string(MAX_SIZE) + " bytes";
    std::istringstream parameters(text);
    if (!readDataForComputation(parameters, options, SolutionSet::MAX_NUM_POINTS, solutionSet)) {
        std::istringstream again(text);
        return ParameterFileRefusal::explain(again, SolutionSet::MAX_NUM_POINTS);
    }
    return ComputationOptions{options[0], options[1], options[2], options[3]}.findRefusal();
}
