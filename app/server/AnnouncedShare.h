#pragma once

#include "RequestTask.h"

// The next share of a task, announced to the other ranks of the job for as long as the object lives:
// made, it hands the share to them; run() computes it together with them, and a share that is not run
// is abandoned when the object ends, on every way out, so that the other ranks never wait for it.
class AnnouncedShare
{
public:
    explicit AnnouncedShare(RequestTask& task);
    ~AnnouncedShare();
    AnnouncedShare(AnnouncedShare const&) = delete;
    AnnouncedShare& operator=(AnnouncedShare const&) = delete;

    // Computes the share (at most once; the task's solution set must be built).
    RequestTask::Outcome run(RequestTask::Cancelled const& cancelled, RequestTask::PauseWanted const& pauseWanted);

private:
    RequestTask& task;
    bool ran = false;
};
