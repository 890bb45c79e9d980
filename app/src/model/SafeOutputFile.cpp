/*
 * Writes an output file through a temporary beside the target, so that the target only ever holds
 * a complete file. create() checks the target, removes temporaries of processes that have ended,
 * and makes an empty temporary that is registered with InterruptCleanup. The caller writes the
 * temporary by name, then commit() syncs it, renames it over the target and syncs the directory;
 * discard() and the destructor remove an uncommitted temporary. temporaryName and cleanupSlot stay
 * paired: both are set while a temporary exists and cleared together, and error keeps the last
 * failure message.
 */
#include "SafeOutputFile.h"

#include "InterruptCleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

// Attempts at finding a temporary name nobody else uses.
constexpr int MAX_NAME_ATTEMPTS = 100;

// The folder part of a path: "a" gives ".", "/a" gives "/", "d/a" gives "d", and "d/" gives "d".
std::string directoryOf(std::string const& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The part after the last slash, or the whole path without one: "d/a" gives "a", and "d/" gives an
// empty name.
std::string baseNameOf(std::string const& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id of a temporary's name ("<pid>-<n>" after the prefix); 0 when it does not have
// that form.
pid_t ownerOf(std::string const& suffix)
{
    // The suffix must be digits, exactly one dash, and at least one digit on each side: "123-4"
    // gives 123, while "-4", "123-", "1-2-3" and "12a-3" give 0.
    const size_t dash = suffix.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == suffix.size()
        || suffix.find_first_not_of("0123456789-") != std::string::npos
        || suffix.find('-', dash + 1) != std::string::npos)
        return 0;
    long const pid = std::strtol(suffix.substr(0, dash).c_str(), nullptr, 10);
    return pid > 0 && pid <= 0x3fffffff ? static_cast<pid_t>(pid) : 0;
}

// What names a file: its device and inode when it exists, or its folder's and its name in that folder
// when it does not exist yet.
struct FileIdentity
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName;

    // Two identities are equal only when both are known, so two paths that could not be identified
    // never compare equal. An existing file has an empty newName, so it never equals a new name in
    // the same folder.
    bool operator==(FileIdentity const& other) const
    {
        return known && other.known && device == other.device && inode == other.inode && newName == other.newName;
    }
};

// An existing path takes its own device and inode. A missing path (ENOENT) in an existing folder
// takes the folder's device and inode plus its base name. Any other failure leaves known false.
FileIdentity identify(std::string const& path)
{
    FileIdentity identity;
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        identity.known = true;
    } else if (errno == ENOENT && stat(directoryOf(path).c_str(), &status) == 0) {
        identity.known = true;
        identity.newName = baseNameOf(path);
    }
    if (identity.known) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
    }
    return identity;
}

bool syncPath(std::string const& path, int flags)
{
    int const descriptor = open(path.c_str(), flags);
    if (descriptor < 0)
        return false;
    bool const synced = fsync(descriptor) == 0;
    // errno from fsync is restored after close, so a caller that reports strerror(errno) reports
    // the sync failure.
    int const saved = errno;
    close(descriptor);
    errno = saved;
    return synced;
}

} // namespace

SafeOutputFile::SafeOutputFile(std::string target) : target(std::move(target)) {}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

std::string SafeOutputFile::temporaryPrefix(std::string const& target)
{
    return target + ".quelmar-tmp-";
}

bool SafeOutputFile::create()
{
    // Any temporary left from an earlier create on this object is removed first, so one object
    // never holds two.
    discard();
    if (!checkTarget())
        return false;
    removeStaleTemporaries();
    // Shared by every SafeOutputFile in the process and atomic across threads. With the pid, it
    // keeps names from one process distinct.
    static std::atomic<int> counter{0};
    for (int attempt = 0; attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        const std::string name = temporaryPrefix(target) + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // Registered before it exists, so that an interruption in between leaves nothing.
        cleanupSlot = InterruptCleanup::add(name);
        // Created like any output file (mode 0666 less the umask), and never over an existing one.
        int const descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            temporaryName = name;
            return true;
        }
        int const reason = errno;
        InterruptCleanup::remove(cleanupSlot);
        cleanupSlot = -1;
        // Only a name collision moves on to the next name. Any other error ends the attempts with
        // that error.
        if (reason != EEXIST)
            return fail(std::strerror(reason));
    }
    // All MAX_NAME_ATTEMPTS names were taken, so the error reported is the collision itself.
    return fail(std::strerror(EEXIST));
}

bool SafeOutputFile::checkTarget()
{
    struct stat status;
    // lstat does not follow a symbolic link, so a link is reported as a link rather than as the
    // file it points to. A target that does not exist yet is accepted.
    if (lstat(target.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return true;
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode))
        return fail(std::string("it is ") + describeKind(status.st_mode) + ", and only a regular file is replaced");
    return true;
}

void SafeOutputFile::removeStaleTemporaries() const
{
    const std::string prefix = baseNameOf(temporaryPrefix(target));
    const std::string directory = directoryOf(target);
    DIR* entries = opendir(directory.c_str());
    if (entries == nullptr)
        return;
    while (dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const pid_t owner = ownerOf(name.substr(prefix.size()));
        // Only a run that has ended leaves its temporaries to others.
        if (owner == 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = directory + "/" + name;
        struct stat status;
        // Checked with lstat so that only a regular file is unlinked, never a link, a directory or
        // anything else of that name.
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            unlink(path.c_str());
    }
    closedir(entries);
}

bool SafeOutputFile::commit()
{
    if (temporaryName.empty())
        return fail("no temporary file to commit");
    if (!syncPath(temporaryName, O_RDONLY) || std::rename(temporaryName.c_str(), target.c_str()) != 0) {
        // errno is saved before discard(), whose remove() may overwrite it.
        int const reason = errno;
        discard();
        return fail(std::strerror(reason));
    }
    // After the rename the temporary's name no longer exists, so it is cleared before anything can
    // discard it. If the directory sync fails, the error is reported, but the target has already
    // been replaced.
    InterruptCleanup::remove(cleanupSlot);
    cleanupSlot = -1;
    temporaryName.clear();
    // The rename itself is on disk only when the directory is.
    if (!syncPath(directoryOf(target), O_RDONLY | O_DIRECTORY))
        return fail(std::strerror(errno));
    return true;
}

void SafeOutputFile::discard()
{
    if (temporaryName.empty())
        return;
    std::remove(temporaryName.c_str());
    InterruptCleanup::remove(cleanupSlot);
    cleanupSlot = -1;
    temporaryName.clear();
}

bool SafeOutputFile::writeWhole(std::string const& target, Writer const& write, std::string& error)
{
    // On any failure below, the destructor of file removes the temporary.
    SafeOutputFile file(target);
    if (!file.create()) {
        error = file.getError();
        return false;
    }
    // errno is cleared so that a stream failure which sets no errno is reported as "write failed"
    // rather than with a stale reason.
    errno = 0;
    std::ofstream stream(file.getTemporaryName());
    bool const written = write(stream);
    stream.close();
    // Checked after close() so that a failure while flushing the stream also counts.
    if (!written || !stream) {
        error = errno != 0 ? std::strerror(errno) : "write failed";
        return false;
    }
    if (!file.commit()) {
        error = file.getError();
        return false;
    }
    return true;
}

bool SafeOutputFile::wouldReplace(std::string const& target, std::string const& path)
{
    return identify(target) == identify(path);
}

char const* SafeOutputFile::describeKind(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Always returns false, so a caller can write "return fail(...)".
bool SafeOutputFile::fail(std::string const& reason)
{
    error = reason;
    return false;
}
