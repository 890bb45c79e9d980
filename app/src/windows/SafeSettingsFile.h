#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <string>

// A settings file in INI format (a viewer layout) that is written like every other output file of the
// program: the settings are drafted in a private temporary folder, and commit() writes the draft through
// SafeOutputFile, so that the file appears only when complete and a failure leaves whatever stood at its
// name, with the system's reason. A new file is written whole: keys of an older file at the name do not
// survive into it.
class SafeSettingsFile
{
public:
    explicit SafeSettingsFile(std::string target);
    ~SafeSettingsFile();
    SafeSettingsFile(SafeSettingsFile const&) = delete;
    SafeSettingsFile& operator=(SafeSettingsFile const&) = delete;

    // The settings to fill before commit().
    QSettings& settings() { return *draft; }
    // Writes the settings to the target; false with the reason on failure.
    bool commit(std::string& reason);

private:
    std::string target;
    QTemporaryDir folder;
    std::unique_ptr<QSettings> draft;
};
