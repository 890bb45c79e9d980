#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <string>

class QThread;
class SolutionSet;

// Writes the data fields of a solution set as CSV (writeFieldsCsvFile) on a thread of its own, so
// that the window answers while a large mesh is written. One export at a time; the solution set must
// not change until finished() (the window locks what would change it). finished() follows on the
// thread that owns this object.
class FieldsExport : public QObject
{
    Q_OBJECT

public:
    explicit FieldsExport(QObject* parent = nullptr);
    // Waits for a running export: it reads a solution set that may die with the caller.
    ~FieldsExport() override;

    // Starts writing solutionSet's fields to fileName; ignored while an export runs.
    void start(std::string const& fileName, SolutionSet const& solutionSet);
    bool isRunning() const;

signals:
    // ok: the file is complete; otherwise reason says why it could not be written.
    void finished(bool ok, QString const& reason);

private:
    void joinWorker();

    std::unique_ptr<QThread> worker;
    bool running = false;
    // Written by the worker as its last step, read after it has been joined.
    std::atomic<bool> written{false};
    std::string reason;
};
