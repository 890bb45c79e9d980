#pragma once

#include <string>
#include <vector>

// A new, empty folder under /tmp for one test, removed with everything in it when the object goes.
class TemporaryFolder
{
public:
    // The folder's name starts with the prefix; isValid() tells whether it could be made.
    explicit TemporaryFolder(std::string const& prefix = "quelmar");
    ~TemporaryFolder();
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    bool isValid() const { return !folder.empty(); }
    std::string const& path() const { return folder; }
    // The path of a file of that name in the folder.
    std::string file(std::string const& name) const { return folder + "/" + name; }
    // The names in the folder, "." and ".." left out.
    std::vector<std::string> names() const;

private:
    std::string folder;
};
