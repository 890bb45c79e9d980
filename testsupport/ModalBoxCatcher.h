#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

// Answers the modal dialogs that open while it exists, so that a call which opens one returns. Answers
// queued with then() go to the next modal dialogs in the order they appear; without a queued answer a
// message box is recorded and closed with OK, and any other dialog is recorded as unexpected and
// closed, so that a test fails instead of hanging. A repeating timer polls for the dialog; it keeps
// firing inside the dialog's own event loop.
class ModalBoxCatcher
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    ModalBoxCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { answerOpenDialog(); });
        timer.start(5);
    }

    void then(std::function<void(QWidget*)> answer) { answers.push_back(std::move(answer)); }
    // Records the next message box and closes it with the given button; any other dialog is closed.
    void thenPress(QMessageBox::StandardButton button)
    {
        then([this, button](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box == nullptr) {
                dialog->close();
                return;
            }
            record(box);
            box->button(button)->click();
        });
    }

    bool allAnswered() const { return answers.empty(); }

    // The message boxes recorded so far, in order.
    std::vector<Box> const& boxes() const { return caught; }
    void clear() { caught.clear(); }

private:
    void answerOpenDialog()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (!answers.empty()) {
            auto answer = std::move(answers.front());
            answers.pop_front();
            answer(dialog);
        } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            record(box);
            box->done(QMessageBox::Ok);
        } else {
            caught.push_back(
                {"unexpected: " + dialog->windowTitle(), QString(), QMessageBox::NoIcon, QMessageBox::NoButton});
            dialog->close();
        }
    }

    void record(QMessageBox const* box)
    {
        caught.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
    }

    QTimer timer;
    std::deque<std::function<void(QWidget*)>> answers;
    std::vector<Box> caught;
};
