// Entry point of the tests that need a window manager: they run on a private virtual X server with
// openbox, then as the window tests do (Qt, SoQt, the program's node classes, GoogleTest).
#include "NodeClasses.h"
#include "PrivateDesktop.h"
#include "SoQtGeneralViewer.h"

#include <Inventor/Qt/SoQt.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

bool onlyListsTests(int argc, char** argv)
{
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (onlyListsTests(argc, argv))
        return RUN_ALL_TESTS();
    PrivateDesktop desktop;
    if (!desktop.isReady()) {
        std::cerr << "No desktop with a window manager: " << desktop.problem() << std::endl;
        return 1;
    }
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "quelmar_wm_tests");
    registerNodeClasses();
    SoQtGeneralViewer::setDefaultAntialiasingLevel(4);
    return RUN_ALL_TESTS();
}
