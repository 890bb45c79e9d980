// Every control of the main window and of both viewers has a one-line tooltip.
#include "HelixDialog.h"
#include "SolutionSetDialog.h"
#include "WindowProbe.h"

#include <orvista/SoQtGeneralViewer.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSlider>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// The controls a user works with in root: buttons, fields, spin boxes, combo boxes and sliders; the
// parts of spin and combo boxes, and the 3D view's own decorations (the viewer library's), left out.
std::vector<QWidget*> controlsOf(QWidget* root, QWidget* view)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        bool const isControl = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
                               || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget)
                               || qobject_cast<QSlider*>(widget);
        bool const isPart = qobject_cast<QAbstractSpinBox*>(widget->parentWidget())
                            || qobject_cast<QComboBox*>(widget->parentWidget());
        bool const inView = view != nullptr && (widget == view || view->isAncestorOf(widget));
        // Qt's own parts (a tab bar's scroll buttons, the menu bar's extension) and the dialogs a
        // viewer opens (screenshot, lighting), which are windows of their own.
        bool const foreign = widget->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(widget->parentWidget())
                             || widget->window() != root;
        if (isControl && !isPart && !inView && !foreign)
            controls.push_back(widget);
    }
    return controls;
}

void expectOneLineToolTips(QWidget* root, QWidget* view, std::size_t atLeast)
{
    std::vector<QWidget*> const controls = controlsOf(root, view);
    EXPECT_GE(controls.size(), atLeast);
    for (QWidget* control : controls) {
        QString const name = control->objectName().isEmpty() ? QString(control->metaObject()->className())
                                                             : control->objectName();
        EXPECT_FALSE(control->toolTip().trimmed().isEmpty()) << name.toStdString();
        EXPECT_FALSE(control->toolTip().contains('\n')) << name.toStdString();
    }
}

TEST(ControlToolTipsTest, EveryControlOfTheWindowAndTheViewersHasAOneLineToolTip)
{
    WindowProbe window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectOneLineToolTips(&window, nullptr, 40);
    for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
        if (action->menu() != nullptr || action->isSeparator() || action->text().isEmpty())
            continue;
        EXPECT_NE(action->toolTip(), action->text().remove('&')) << action->objectName().toStdString();
    }

    SolutionSetDialog* surface = window.openSolutionSetViewer();
    ASSERT_NE(surface, nullptr);
    expectOneLineToolTips(surface, surface->getViewer()->getWidget(), 50);
    HelixDialog* helix = window.openHelixViewer();
    ASSERT_NE(helix, nullptr);
    expectOneLineToolTips(helix, helix->getViewer()->getWidget(), 8);
}

} // namespace
