// Builds a small scene from liborvista's nodes (a general scene holding a coordinate frame, an arrow
// and a marker) and renders it off screen into a PNG file:
//   offscreen-scene IMAGE.png [WIDTH HEIGHT]
#include <orvista/CreateMaterial.h>
#include <orvista/OffscreenGLContext.h>
#include <orvista/OffscreenTileSize.h>
#include <orvista/SoArrow.h>
#include <orvista/SoFrame.h>
#include <orvista/SoGeneralScene.h>
#include <orvista/SoMarker.h>

#include <mathora/Vector3.h>

#include <Inventor/Qt/SoQt.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QImage>

#include <cstdlib>
#include <iostream>

using mathora::Vector3;

namespace {

void registerNodeClasses()
{
    SoArrow::initClass();
    SoFrame::initClass();
    SoMarker::initClass();
    SoGeneralScene::initClass();
}

// A camera that sees everything, then the scene: the frame at the origin, a yellow arrow beside it
// and an orange cube marker at its tip.
SoSeparator* buildScene(SbViewportRegion const& viewport)
{
    SoSeparator* root = new SoSeparator;
    SoPerspectiveCamera* camera = new SoPerspectiveCamera;
    root->addChild(camera);
    SoGeneralScene* scene = new SoGeneralScene;
    scene->addShaded(new SoFrame);
    Vector3<double> const tip(1.5, 1.5, 0.5);
    SoSeparator* arrow = new SoSeparator;
    Vector3<double> const yellow(0.9, 0.8, 0.1);
    arrow->addChild(createMaterial(yellow, yellow, Vector3<double>(1.0, 1.0, 1.0)));
    arrow->addChild(new SoArrow(Vector3<double>(0.5, 0.5, 0.5), tip, 0.05, 0.12, 0.3));
    scene->addShaded(arrow);
    SoMarker* marker = new SoMarker(1, Vector3<double>(1.0, 0.5, 0.0), 0.0, 0.3, SoMarker::CUBE);
    scene->addShaded(SoMarker::wrap(marker, nullptr, tip));
    root->addChild(scene);
    camera->position = SbVec3f(4.0f, 3.0f, 5.0f);
    camera->pointAt(SbVec3f(0.5f, 0.5f, 0.5f), SbVec3f(0.0f, 1.0f, 0.0f));
    camera->viewAll(root, viewport);
    return root;
}

// Coin's buffer starts with the bottom row.
QImage toImage(SoOffscreenRenderer const& renderer, int width, int height)
{
    QImage const bottomUp(renderer.getBuffer(), width, height, 3 * width, QImage::Format_RGB888);
    return bottomUp.mirrored(false, true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::cerr << "usage: offscreen-scene IMAGE.png [WIDTH HEIGHT]\n";
        return 2;
    }
    int const width = argc == 4 ? std::atoi(argv[2]) : 320;
    int const height = argc == 4 ? std::atoi(argv[3]) : 240;
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        std::cerr << "offscreen-scene: the image size must be 1 to 4096 pixels each way\n";
        return 2;
    }
    setDefaultOffscreenTileSize();
    // SoQt initialises Coin and the Qt application whose GL contexts the off-screen renderer draws in:
    // Coin's own off-screen context is indirect GLX, which Mesa now and then fails to set up.
    SoQt::init(argc, argv, "offscreen-scene");
    OffscreenGLContext::install();
    registerNodeClasses();

    SbViewportRegion const viewport(static_cast<short>(width), static_cast<short>(height));
    SoSeparator* root = buildScene(viewport);
    root->ref();
    SoOffscreenRenderer renderer(viewport);
    renderer.setComponents(SoOffscreenRenderer::RGB);
    renderer.setBackgroundColor(SbColor(0.15f, 0.15f, 0.2f));
    bool const rendered = renderer.render(root);
    root->unref();
    if (!rendered) {
        std::cerr << "offscreen-scene: the off-screen renderer failed\n";
        return 1;
    }
    if (!toImage(renderer, width, height).save(argv[1], "PNG")) {
        std::cerr << "offscreen-scene: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
