#include "TemporaryFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <vector>

TemporaryFolder::TemporaryFolder(std::string const& prefix)
{
    std::string const pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()))
        folder = name.data();
}

TemporaryFolder::~TemporaryFolder()
{
    if (!isValid())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
