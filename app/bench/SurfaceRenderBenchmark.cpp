// Drawing a solution-set viewer's 1000 x 1000 surface, coloured per node, as a viewer redraws it
// (through the scene's lit shader, into a 500 x 500 off-screen image): vertex by vertex and from
// vertex arrays. Needs an X server (a virtual one will do).
#include "NodeClasses.h"
#include "SoSolutionSet.h"
#include "SoSolutionSetScene.h"
#include "SolutionSet.h"
#include "SolutionSetMesh.h"

#include <orvista/OffscreenGLContext.h>

#include <Inventor/Qt/SoQt.h>
#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/nodes/SoDirectionalLight.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

int const DIVISIONS = 1000;
short const IMAGE_SIZE = 500;

void surfaceRender(benchmark::State& state)
{
    SolutionSet set;
    set.setMeshParameters(DIVISIONS, DIVISIONS);
    set.computeData();
    SoSeparator* root = new SoSeparator;
    root->ref();
    SoPerspectiveCamera* camera = new SoPerspectiveCamera;
    root->addChild(camera);
    root->addChild(new SoDirectionalLight);
    SoSolutionSetScene* scene = new SoSolutionSetScene(&set);
    root->addChild(scene);
    scene->getSolutionSet()->getSolutionSetMesh()->setVertexArraysEnabled(state.range(0) != 0);
    scene->setDraft(state.range(1) != 0);
    SbViewportRegion const viewport(IMAGE_SIZE, IMAGE_SIZE);
    camera->viewAll(root, viewport);
    SoOffscreenRenderer renderer(viewport);
    // The first draw also builds the vertex arrays and compiles the shaders: left out of the timing.
    renderer.render(root);
    for (auto _ : state) {
        if (!renderer.render(root)) {
            state.SkipWithError("off-screen rendering failed");
            break;
        }
    }
    root->unref();
}

} // namespace

BENCHMARK(surfaceRender)
    ->ArgNames({"arrays", "draft"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SoQt::init(argc, argv, "SurfaceRenderBenchmark");
    OffscreenGLContext::install();
    registerNodeClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
