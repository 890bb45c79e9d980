#include "ComputationProgress.h"

#include "ComputationStatusText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {
// Wide enough for "10000000 of 10000000 points" without the bar resizing as the numbers grow.
int const BAR_WIDTH = 220;
// The elapsed time of a busy bar is shown in whole seconds.
int const BUSY_CLOCK_MS = 1000;
}

ComputationProgress::ComputationProgress(QWidget* parent)
    : QWidget(parent), titleLabel(new QLabel(this)), bar(new QProgressBar(this)), timeLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("computationProgress"));
    titleLabel->setObjectName(QStringLiteral("progressTitleLabel"));
    bar->setObjectName(QStringLiteral("progressBar"));
    timeLabel->setObjectName(QStringLiteral("progressTimeLabel"));
    bar->setFixedWidth(BAR_WIDTH);
    bar->setTextVisible(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleLabel);
    layout->addWidget(bar);
    layout->addWidget(timeLabel);
    connect(&busyClock, &QTimer::timeout, this, &ComputationProgress::showElapsed);
    hide();
}

void ComputationProgress::start(QString const& title)
{
    busyClock.stop();
    titleLabel->setText(title);
    clock.start();
    showPoints(0, 0);
    show();
}

void ComputationProgress::showPoints(int done, int total)
{
    showProgress(done, total, QStringLiteral("%v of %m points"), true);
}

void ComputationProgress::showStep(int step, int steps)
{
    showProgress(step, steps, QStringLiteral("step %v of %m"), false);
}

void ComputationProgress::startBusy(QString const& title)
{
    titleLabel->setText(title);
    clock.start();
    // A range of 0 to 0 is the bar's busy state; it has no text of its own.
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->setFormat(QString());
    showElapsed();
    busyClock.start(BUSY_CLOCK_MS);
    show();
}

void ComputationProgress::finish()
{
    busyClock.stop();
    hide();
}

void ComputationProgress::showElapsed()
{
    timeLabel->setText(ComputationStatusText::progressTimeText(clock.elapsed() / 1000.0, 0, 0));
}

void ComputationProgress::showProgress(int done, int total, QString const& format, bool estimate)
{
    // A range of 0 to 0 is the bar's busy state.
    bar->setRange(0, std::max(0, total));
    bar->setValue(std::max(0, std::min(done, total)));
    bar->setFormat(format);
    double const elapsed = clock.isValid() ? clock.elapsed() / 1000.0 : 0.0;
    timeLabel->setText(ComputationStatusText::progressTimeText(elapsed, estimate ? done : 0, total));
}
