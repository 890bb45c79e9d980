#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// A labelled progress bar for the status bar while a long task runs: the work done so far (points of
// a computation, or the step of a multi-step exchange), the elapsed time and, where the work can be
// counted, an estimate of the time left; work that cannot be counted shows a busy bar. Hidden while
// nothing runs.
class ComputationProgress : public QWidget
{
    Q_OBJECT

public:
    explicit ComputationProgress(QWidget* parent = nullptr);

    // Shows the widget with an empty bar and its clock at zero; title says what is being done.
    void start(QString const& title);
    // done of total points; a total of 0 (not yet known) shows a busy bar.
    void showPoints(int done, int total);
    // Step step of steps, without an estimate of the time left.
    void showStep(int step, int steps);
    // Shows the widget with a busy bar and the elapsed time, kept current by the widget itself until
    // finish(): for a task that reports no progress.
    void startBusy(QString const& title);
    // Hides the widget: the task has ended.
    void finish();

private:
    void showProgress(int done, int total, QString const& format, bool estimate);
    void showElapsed();

    QLabel* titleLabel;
    QProgressBar* bar;
    QLabel* timeLabel;
    QElapsedTimer clock;
    QTimer busyClock;
};
