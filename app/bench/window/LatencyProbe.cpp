/*
 * Measures how late the receiving thread answers events: a poster thread posts a timestamped event
 * to the probe every period, and customEvent records the delay from posting to handling. start
 * clears earlier samples and launches the poster; stop ends and joins it, then delivers the events
 * still queued so that they count too. summary sorts the samples for the mean, 95th percentile and
 * maximum, and the destructor stops the probe.
 */
#include "LatencyProbe.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <numeric>

namespace {

using Clock = std::chrono::steady_clock;

// A type of its own above QEvent::User, so that customEvent can tell the probe's events from any
// others.
QEvent::Type const PROBE_EVENT = static_cast<QEvent::Type>(QEvent::User + 731);

class ProbeEvent : public QEvent
{
public:
    ProbeEvent() : QEvent(PROBE_EVENT), posted(Clock::now()) {}
    Clock::time_point const posted;
};

} // namespace

LatencyProbe::LatencyProbe(int periodMs) : periodMs(periodMs) {}

LatencyProbe::~LatencyProbe()
{
    stop();
}

void LatencyProbe::start()
{
    latenciesMs.clear();
    running = true;
    poster = QThread::create([this] {
        while (running) {
            QCoreApplication::postEvent(this, new ProbeEvent);
            QThread::msleep(static_cast<unsigned long>(periodMs));
        }
    });
    poster->start();
}

void LatencyProbe::stop()
{
    if (!poster)
        return;
    // The flag is cleared before the wait so that the loop ends after at most one more sleep.
    running = false;
    poster->wait();
    delete poster;
    poster = nullptr;
    // Events still queued are answered now and counted.
    QCoreApplication::sendPostedEvents(this, PROBE_EVENT);
}

LatencyProbe::Summary LatencyProbe::summary() const
{
    Summary result;
    // No samples leave the default Summary.
    if (latenciesMs.empty())
        return result;
    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    result.samples = static_cast<int>(sorted.size());
    result.meanMs = std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
    // Index floor(0.95 * (n - 1)): with 101 samples, index 95.
    result.p95Ms = sorted[static_cast<size_t>(0.95 * (sorted.size() - 1))];
    result.maxMs = sorted.back();
    return result;
}

void LatencyProbe::customEvent(QEvent* event)
{
    if (event->type() != PROBE_EVENT)
        return;
    // The delay runs from the event's construction on the poster thread to its handling on the
    // receiver's thread.
    auto const delay = Clock::now() - static_cast<ProbeEvent*>(event)->posted;
    latenciesMs.push_back(std::chrono::duration<double, std::milli>(delay).count());
}
