#pragma once

#include <QObject>

#include <atomic>
#include <memory>

class QThread;
class SolutionSet;

// Computes the fields of a prepared solution set off the GUI thread (on a thread of its own and the
// workers it starts, one per core, below the window's priority), so that the GUI thread stays
// responsive and keeps showing the current solution set until the new one is complete. One
// computation at a time; finished() follows on the thread that owns this object.
class SolutionSetRegeneration : public QObject
{
    Q_OBJECT

public:
    explicit SolutionSetRegeneration(QObject* parent = nullptr);
    // Waits for a running computation: the solution set it computes dies with this object.
    ~SolutionSetRegeneration() override;

    // Computes next's fields (computeData) off this thread. Ignored while one runs.
    void start(std::unique_ptr<SolutionSet> next);
    // True from start until the result is taken.
    bool isPending() const;
    // Waits for the computation to end and hands over the computed solution set; null when none
    // is pending (also when it was already taken, for example by a caller that could not wait for
    // finished()) and when its fields could not be allocated.
    std::unique_ptr<SolutionSet> takeResult();

signals:
    void finished();

private:
    void joinWorker();

    int const threads;
    std::unique_ptr<SolutionSet> next;
    std::unique_ptr<QThread> worker;
    unsigned runs = 0;
    enum Outcome { RUNNING, COMPUTED, OUT_OF_MEMORY };
    // Stored by the worker as its last step and read after it has been joined: Qt's join is invisible
    // to ThreadSanitizer, this release and acquire are what orders the worker's writes before the reads.
    std::atomic<int> outcome{RUNNING};
};
