#pragma once

#include "QuelmarWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

// Processes events until the condition holds or limitMs have passed; true if it holds.
inline bool waitUntil(std::function<bool()> const& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The main window with its file dialogs answered by the test and its protected parts opened.
class WindowProbe : public QuelmarWindow
{
public:
    using QuelmarWindow::computeThread;
    using QuelmarWindow::createSolutionSet;
    using QuelmarWindow::helixDialogs;
    using QuelmarWindow::prepareCompiutation;
    using QuelmarWindow::saveView;
    using QuelmarWindow::showParamError;
    using QuelmarWindow::solutionSetDialogs;
    using QuelmarWindow::statusInterval;
    using QuelmarWindow::updateComputationStatus;

    SolutionSet& model() { return solutionSet; }

    // A regeneration (Update, parametrization) runs off the GUI thread: processes events until
    // its result is in the window, and returns right after the window has taken it (before the
    // status bar's timed message can expire); false if that took longer than a generous limit.
    bool regenerated()
    {
        QElapsedTimer clock;
        clock.start();
        while (regeneration.isPending()) {
            int const left = REGENERATION_LIMIT_MS - static_cast<int>(clock.elapsed());
            if (left <= 0)
                return false;
            QEventLoop loop;
            // Connected after the window's own handler, so it runs once the result is in.
            QObject::connect(&regeneration, &SolutionSetRegeneration::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(left, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return true;
    }
    bool isRegenerating() const { return regeneration.isPending(); }
    bool isExporting() const { return fieldsExport.isRunning(); }
    // Processes events until the running export (if any) has been taken by the window; false if that
    // took longer than a generous limit.
    bool exported()
    {
        return waitUntil([this] { return !fieldsExport.isRunning(); }, REGENERATION_LIMIT_MS);
    }

    // The question before a layout replaces open viewers: answered Replace without a box, unless a
    // test asks for the real box.
    bool realReplaceQuestion = false;

    // Answers for the next file dialogs, in order; an empty text is a cancel.
    QStringList fileAnswers;
    // Captions and name filters of the dialogs asked for so far.
    QStringList askedCaptions;
    QStringList askedFilters;

    template <class W>
    W* widget(char const* name)
    {
        return findChild<W*>(name);
    }

    // The viewer that a click on "New helix viewer" or "New solution set viewer" opens.
    HelixDialog* openHelixViewer() { return clickAndFindNew("newHelixButton", helixDialogs); }
    SolutionSetDialog* openSolutionSetViewer() { return clickAndFindNew("newSolutionSetButton", solutionSetDialogs); }

protected:
    QString chooseFileToSave(QString const& caption, FileKind const& kind) override { return answer(caption, kind); }
    QString chooseFileToOpen(QString const& caption, FileKind const& kind) override { return answer(caption, kind); }
    bool confirmReplaceViewers() override
    {
        return realReplaceQuestion ? QuelmarWindow::confirmReplaceViewers() : true;
    }

private:
    static int const REGENERATION_LIMIT_MS = 60000;

    template <class Dialog>
    Dialog* clickAndFindNew(char const* button, std::set<Dialog*> const& open)
    {
        std::set<Dialog*> const before = open;
        QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton);
        for (Dialog* dialog : open)
            if (before.count(dialog) == 0)
                return dialog;
        return nullptr;
    }

    QString answer(QString const& caption, FileKind const& kind)
    {
        askedCaptions.append(caption);
        askedFilters.append(kind.filter);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};
