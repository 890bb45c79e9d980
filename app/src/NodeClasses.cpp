#include "NodeClasses.h"

#include "SoQtGeneralViewer.h"

void registerNodeClasses()
{
    SoQtGeneralViewer::initClass();
}
