/*
 * Ties a task share's announcement to the object's life: the constructor announces it, run
 * computes it at most once, and the destructor abandons it if run never ran.
 */
#include "AnnouncedShare.h"

AnnouncedShare::AnnouncedShare(RequestTask& task) : task(task)
{
    task.announce();
}

AnnouncedShare::~AnnouncedShare()
{
    if (!ran)
        task.abandon();
}

RequestTask::Outcome AnnouncedShare::run(RequestTask::Cancelled const& cancelled,
                                         RequestTask::PauseWanted const& pauseWanted)
{
    if (ran)
        return RequestTask::CANCELLED;
    ran = true;
    return task.compute(cancelled, pauseWanted);
}
