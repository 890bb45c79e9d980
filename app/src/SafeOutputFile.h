#pragma once

#include <string>

// An output file that appears under its name only when complete: the content goes to a temporary
// file beside it, and commit() renames that over the target. Until then the target (if any) is left
// as it was; a temporary that is never committed is removed.
class SafeOutputFile
{
public:
    explicit SafeOutputFile(std::string target);
    ~SafeOutputFile();
    SafeOutputFile(SafeOutputFile const&) = delete;
    SafeOutputFile& operator=(SafeOutputFile const&) = delete;

    // Creates the temporary file (empty). False, with the reason in getError(), if it cannot be created.
    bool create();
    // Name under which the content is to be written before commit().
    std::string const& getTemporaryName() const { return temporaryName; }
    std::string const& getTarget() const { return target; }
    // Renames the temporary over the target. False, with the reason in getError(), on failure.
    bool commit();
    // Removes the temporary, if any, leaving the target untouched.
    void discard();
    std::string const& getError() const { return error; }

private:
    std::string target;
    std::string temporaryName;
    std::string error;
};
