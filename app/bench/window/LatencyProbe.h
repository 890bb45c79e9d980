#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <vector>

// Measures how late the GUI thread answers: a thread of its own posts a time-stamped event to the
// GUI thread every period; each event's delay from posting to handling is one latency sample,
// as a click or key press would wait behind whatever the GUI thread is doing.
class LatencyProbe : public QObject
{
public:
    struct Summary
    {
        int samples = 0;
        double meanMs = 0.0;
        double p95Ms = 0.0;
        double maxMs = 0.0;
    };

    explicit LatencyProbe(int periodMs);
    ~LatencyProbe() override;

    void start();
    void stop();
    Summary summary() const;

protected:
    void customEvent(QEvent* event) override;

private:
    int const periodMs;
    std::atomic<bool> running{false};
    QThread* poster = nullptr;
    std::vector<double> latenciesMs;
};
