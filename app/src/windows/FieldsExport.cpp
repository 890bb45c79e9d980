/*
 * Runs writeFieldsCsvFile on a QThread and reports back through finished(). start() guards with
 * running, and the worker leaves its result in written and reason. A queued slot on the object's
 * thread joins the worker before reading them, so the string needs no lock.
 */
#include "FieldsExport.h"

#include "FieldsCsv.h"

#include <QThread>

FieldsExport::FieldsExport(QObject* parent) : QObject(parent) {}

FieldsExport::~FieldsExport()
{
    joinWorker();
}

void FieldsExport::start(std::string const& fileName, SolutionSet const& solutionSet)
{
    if (running)
        return;
    running = true;
    reason.clear();
    written.store(false, std::memory_order_relaxed);
    // The solution set is captured by reference, which is why it must outlive the export.
    worker.reset(QThread::create([this, fileName, &solutionSet] {
        std::string failure;
        bool const ok = writeFieldsCsvFile(fileName, solutionSet, failure);
        reason = failure;
        written.store(ok, std::memory_order_release);
    }));
    // Queued to this object's thread, after the worker's last step.
    connect(
        worker.get(), &QThread::finished, this,
        [this] {
            joinWorker();
            running = false;
            emit finished(written.load(std::memory_order_acquire), QString::fromLocal8Bit(reason.c_str()));
        },
        Qt::QueuedConnection);
    worker->start();
}

bool FieldsExport::isRunning() const
{
    return running;
}

void FieldsExport::joinWorker()
{
    if (worker)
        worker->wait();
    worker.reset();
}
