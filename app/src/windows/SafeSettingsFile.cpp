/*
 * Drafts settings in an INI file inside a private temporary folder. On commit, it copies that
 * file's bytes to the target through SafeOutputFile.
 */
#include "SafeSettingsFile.h"

#include "SafeOutputFile.h"

#include <QDir>
#include <QFile>

#include <ostream>
#include <utility>

// folder is declared before draft, so the temporary folder exists when the draft's path is taken
// from it.
SafeSettingsFile::SafeSettingsFile(std::string target)
    : target(std::move(target)),
      draft(new QSettings(folder.filePath(QStringLiteral("draft.ini")), QSettings::IniFormat))
{
}

SafeSettingsFile::~SafeSettingsFile() = default;

bool SafeSettingsFile::commit(std::string& reason)
{
    // Writes pending keys to the draft file before it is read back; the status checked next then
    // tells whether that write worked.
    draft->sync();
    QFile file(draft->fileName());
    if (!folder.isValid() || draft->status() != QSettings::NoError || !file.open(QIODevice::ReadOnly)) {
        reason = "the settings could not be prepared in the temporary folder " + QDir::tempPath().toStdString();
        return false;
    }
    QByteArray const content = file.readAll();
    return SafeOutputFile::writeWhole(
        target,
        [&content](std::ostream& stream) {
            stream.write(content.constData(), content.size());
            return stream.good();
        },
        reason);
}
