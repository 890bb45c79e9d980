#pragma once

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <string>

// An output file that appears under its name only when complete: the content goes to a temporary
// file beside it, and commit() flushes it to disk and renames it over the target. Until then the
// target (if any) is left as it was; a temporary that is never committed is removed, on an
// interruption as well (see InterruptCleanup). Temporaries are named
// "<target>.quelmar-tmp-<pid>-<n>", so that one left by a killed run is recognised and removed by
// the next run for the same target.
class SafeOutputFile
{
public:
    explicit SafeOutputFile(std::string target);
    ~SafeOutputFile();
    SafeOutputFile(SafeOutputFile const&) = delete;
    SafeOutputFile& operator=(SafeOutputFile const&) = delete;

    // Checks the target (only a regular file or a new name is written, never a directory, device,
    // FIFO, socket or symbolic link), removes the temporaries of runs that have ended, and creates
    // the temporary file (empty). False, with the reason in getError(), if any of that fails.
    bool create();
    // Name under which the content is to be written before commit().
    std::string const& getTemporaryName() const { return temporaryName; }
    std::string const& getTarget() const { return target; }
    // Flushes the temporary to disk, renames it over the target and flushes the directory. False,
    // with the system's reason in getError(), on failure.
    bool commit();
    // Removes the temporary, if any, leaving the target untouched.
    void discard();
    std::string const& getError() const { return error; }

    // The prefix of every temporary of target: "<target>.quelmar-tmp-".
    static std::string temporaryPrefix(std::string const& target);

    // Fills an output stream; false when it could not write everything.
    using Writer = std::function<bool(std::ostream&)>;
    // Writes target whole through a SafeOutputFile: write fills the temporary, which then replaces the
    // target. False, with the reason (the system's when it gave one) in error, on any failure; the
    // target is then left as it was.
    static bool writeWhole(std::string const& target, Writer const& write, std::string& error);
    // Whether writing target would replace the file that path names: both name the same file (same
    // device and inode), or the same new name in the same folder.
    static bool wouldReplace(std::string const& target, std::string const& path);
    // What a file of this mode is, for messages: "a regular file", "a directory", "a FIFO", ...
    static char const* describeKind(mode_t mode);

private:
    bool checkTarget();
    void removeStaleTemporaries() const;
    bool fail(std::string const& reason);

    std::string target;
    std::string temporaryName;
    int cleanupSlot = -1;
    std::string error;
};
