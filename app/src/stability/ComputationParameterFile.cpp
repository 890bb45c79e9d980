#include "ComputationParameterFile.h"

#include "ComputationFiles.h"
#include "ComputationOptions.h"
#include "ParameterFileRefusal.h"
#include "SolutionSet.h"

#include <algorithm>
#include <fstream>
#include <istream>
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
    return read(parameters, solutionSet, options);
}

std::string ComputationParameterFile::read(std::istream& file, SolutionSet& solutionSet, double* options)
{
    const std::istream::pos_type start = file.tellg();
    if (!readDataForComputation(file, options, SolutionSet::MAX_NUM_POINTS, solutionSet)) {
        file.clear();
        file.seekg(start);
        return ParameterFileRefusal::explain(file, SolutionSet::MAX_NUM_POINTS);
    }
    return ComputationOptions{options[0], options[1], options[2], options[3]}.findRefusal();
}
