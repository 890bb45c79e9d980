#include "SafeOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Attempts at finding a temporary name nobody else uses.
constexpr int MAX_NAME_ATTEMPTS = 100;

} // namespace

SafeOutputFile::SafeOutputFile(std::string target) : target(std::move(target)) {}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

bool SafeOutputFile::create()
{
    discard();
    // The rename in commit() cannot replace a directory: refuse it now rather than after the content
    // has been produced.
    struct stat targetStatus;
    if (stat(target.c_str(), &targetStatus) == 0 && S_ISDIR(targetStatus.st_mode)) {
        error = std::strerror(EISDIR);
        return false;
    }
    static std::atomic<int> counter{0};
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        const std::string name = target + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // Created like any output file (mode 0666 less the umask), and never over an existing one.
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            temporaryName = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = std::strerror(errno);
    return false;
}

bool SafeOutputFile::commit()
{
    if (temporaryName.empty()) {
        error = "no temporary file to commit";
        return false;
    }
    if (std::rename(temporaryName.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    temporaryName.clear();
    return true;
}

void SafeOutputFile::discard()
{
    if (temporaryName.empty())
        return;
    std::remove(temporaryName.c_str());
    temporaryName.clear();
}
