#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <vector>

// Records and closes every message box that opens while it exists, so that a call which opens a
// modal box returns. A repeating timer polls for the box; it keeps firing inside the box's own
// event loop.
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
        QObject::connect(&timer, &QTimer::timeout, [this] { closeOpenBox(); });
        timer.start(5);
    }

    std::vector<Box> const& boxes() const { return caught; }

private:
    void closeOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        caught.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->done(QMessageBox::Ok);
    }

    QTimer timer;
    std::vector<Box> caught;
};
