#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

// Answers the modal dialogs a call opens, one queued answer per dialog in the order they appear,
// and records the title and text of every message box it answers. Arm it before the call.
class ModalAnswerer
{
public:
    struct Message
    {
        QString title;
        QString text;
    };

    ModalAnswerer()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { answerActiveModal(); });
        timer.start();
    }

    void then(std::function<void(QWidget*)> answer) { answers.push_back(std::move(answer)); }

    // Closes the next message box with the given button.
    void thenPress(QMessageBox::StandardButton button)
    {
        then([this, button](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) {
                widget->close();
                return;
            }
            messages.push_back({box->windowTitle(), box->text()});
            box->button(button)->click();
        });
    }

    bool allAnswered() const { return answers.empty(); }

    std::vector<Message> messages;

private:
    void answerActiveModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (answers.empty()) {
            // An unexpected dialog: close it so that the test fails instead of hanging.
            messages.push_back({"unexpected: " + modal->windowTitle(), QString()});
            modal->close();
            return;
        }
        auto answer = std::move(answers.front());
        answers.pop_front();
        answer(modal);
    }

    QTimer timer;
    std::deque<std::function<void(QWidget*)>> answers;
};
