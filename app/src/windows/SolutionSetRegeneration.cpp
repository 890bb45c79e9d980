#include "SolutionSetRegeneration.h"

#include "ComputationParameterFile.h"
#include "ComputeThread.h"
#include "SolutionSet.h"
#include "WorkerPool.h"

#include <QThread>

#include <new>

SolutionSetRegeneration::SolutionSetRegeneration(QObject* parent)
    : QObject(parent), threads(ComputeThread::defaultThreads())
{
}

SolutionSetRegeneration::~SolutionSetRegeneration()
{
    joinWorker();
}

void SolutionSetRegeneration::start(std::unique_ptr<SolutionSet> set)
{
    if (isPending() || !set)
        return;
    next = std::move(set);
    outcome.store(RUNNING, std::memory_order_relaxed);
    // The worker touches only the new solution set, which nothing else reads until it has ended.
    SolutionSet* computed = next.get();
    worker.reset(QThread::create([this, computed] {
        int ended = COMPUTED;
        try {
            // The rows are shared out over every core, below the window's priority as a computation's.
            ComputeThread::yieldToTheWindow();
            WorkerPool pool(threads);
            computed->computeData(pool.size(), ComputationParameterFile::runOn(pool));
        } catch (std::bad_alloc const&) {
            ended = OUT_OF_MEMORY;
        }
        outcome.store(ended, std::memory_order_release);
    }));
    // Queued to this object's thread, after the worker's last step. A notice of a run whose result
    // was already taken is dropped, even when another run has started since.
    unsigned const run = ++runs;
    connect(
        worker.get(), &QThread::finished, this,
        [this, run] {
            if (run == runs && isPending())
                emit finished();
        },
        Qt::QueuedConnection);
    worker->start();
}

bool SolutionSetRegeneration::isPending() const
{
    return next != nullptr;
}

std::unique_ptr<SolutionSet> SolutionSetRegeneration::takeResult()
{
    joinWorker();
    std::unique_ptr<SolutionSet> result = std::move(next);
    if (outcome.load(std::memory_order_acquire) != COMPUTED)
        result.reset();
    return result;
}

void SolutionSetRegeneration::joinWorker()
{
    if (worker)
        worker->wait();
    worker.reset();
}
