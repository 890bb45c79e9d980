/*
 * Makes a uniquely named folder with mkdtemp and keeps its path. The destructor removes the whole
 * tree. An empty path marks failure and turns the destructor into nothing.
 */
#include "TemporaryFolder.h"

#include <dirent.h>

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
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::vector<std::string> TemporaryFolder::names() const
{
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                found.push_back(entry->d_name);
        closedir(dir);
    }
    return found;
}
