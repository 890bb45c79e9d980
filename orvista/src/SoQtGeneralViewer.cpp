/*
 * Provides an examiner viewer built around SoGeneralScene. setSceneGraph wires the scene's
 * lighting parameters into a lighting dialog, passes the GL line-width limits, and aims an
 * orthographic camera down -z. Each event goes first to the scene, then to the pre-callbacks, the
 * viewer's own keys and mouse handling, the examiner, and last the post-callbacks. The camera
 * helpers zoom, rotate and re-aim about the focal point. Screenshots use one process-wide
 * offscreen renderer, made on first use, which draws the scene through the viewer's camera into
 * the file chosen in ScreenshotDialog.
 */
#include <orvista/SoQtGeneralViewer.h>

#include <orvista/LightingDialog.h>
#include <orvista/OffscreenGLContext.h>
#include <orvista/ScreenshotDialog.h>
#include <orvista/SoGeneralScene.h>

#include <Inventor/SbViewportRegion.h>
#include <Inventor/SoOffscreenRenderer.h>
#include <Inventor/SoPickedPoint.h>
#include <Inventor/SoSceneManager.h>
#include <Inventor/actions/SoRayPickAction.h>
#include <Inventor/events/SoKeyboardEvent.h>
#include <Inventor/events/SoMouseButtonEvent.h>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShaderParameter.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGLFormat>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

SOQT_OBJECT_SOURCE(SoQtGeneralViewer);

namespace {

int const DEFAULT_NUM_CAMERA_ROT_STEPS = 12;
int const MAX_ANTIALIASING_LEVEL = 12;
// This floor keeps setCameraZoom from dividing by zero.
double const MIN_CAMERA_ZOOM = 1e-10;
float const MOVE_STEP = 0.1f;
double const ZOOM_IN_FACTOR = 1.25;
double const ZOOM_OUT_FACTOR = 0.8;
char const* const FPS_COUNTER_VARIABLE = "COIN_SHOW_FPS_COUNTER";
// The camera looks along its local -z; rotating this by the orientation gives the world view
// direction.
SbVec3f const VIEW_AXIS(0.0f, 0.0f, -1.0f);

// One renderer is shared by every viewer in the process.
SoOffscreenRenderer* sharedOffscreenRenderer = nullptr;

void deleteSharedOffscreenRenderer()
{
    delete sharedOffscreenRenderer;
    sharedOffscreenRenderer = nullptr;
}

// The modifier that decides a key's action: Alt, then Ctrl, then Shift.
enum class Modifier { None, Alt, Ctrl, Shift };

// Only one modifier counts, so Alt+Shift acts as Alt.
Modifier decidingModifier(SoEvent const* event)
{
    if (event->wasAltDown())
        return Modifier::Alt;
    if (event->wasCtrlDown())
        return Modifier::Ctrl;
    if (event->wasShiftDown())
        return Modifier::Shift;
    return Modifier::None;
}

bool isPerspective(SoCamera const* camera)
{
    return camera->isOfType(SoPerspectiveCamera::getClassTypeId());
}

bool isOrthographic(SoCamera const* camera)
{
    return camera->isOfType(SoOrthographicCamera::getClassTypeId());
}

SbVec3f viewDirection(SoCamera const* camera)
{
    SbVec3f direction;
    camera->orientation.getValue().multVec(VIEW_AXIS, direction);
    return direction;
}

} // namespace

SoQtGeneralViewer::SoQtGeneralViewer(QWidget* parent, char const* name, int embed)
    : SoQtExaminerViewer(parent, name, embed, BUILD_ALL, BROWSER), scene(nullptr), screenshotDialog(nullptr),
      lightingDialog(nullptr), whiteBackground(false), numCameraRotSteps(DEFAULT_NUM_CAMERA_ROT_STEPS)
{
    setPopupMenuEnabled(FALSE);
    setDrawStyle(INTERACTIVE, VIEW_SAME_AS_STILL);
    setFeedbackVisibility(TRUE);
    SbVec2s const glSize = getGLSize();
    // The dialog is parented to the viewer's parent widget; the destructor decides from that
    // parent whether it frees the dialog.
    screenshotDialog = new ScreenshotDialog(parent, glSize[0], glSize[1]);
}

SoQtGeneralViewer::~SoQtGeneralViewer()
{
    resizeCallbacks.clear();
    preEventCallbacks.clear();
    postEventCallbacks.clear();
    // Dialogs go with their parent widget. A viewer made without a parent has its dialogs on no
    // widget or on the shell SoQt made for it, which SoQt never deletes: nobody else would free them.
    QWidget* const ownShell = isTopLevelShell() ? getParentWidget() : nullptr;
    for (QDialog* dialog : {static_cast<QDialog*>(lightingDialog), static_cast<QDialog*>(screenshotDialog)}) {
        if (dialog && (!dialog->parentWidget() || dialog->parentWidget() == ownShell))
            delete dialog;
    }
}

// ---------------------------------------------------------------------------------------------
// Scene

SoGeneralScene* SoQtGeneralViewer::getGeneralScene()
{
    return scene;
}

void SoQtGeneralViewer::setSceneGraph(SoGeneralScene* newScene)
{
    // A null scene is ignored and the previous one stays.
    if (!newScene)
        return;
    scene = newScene;

    SoShaderParameterArray3f* directions = nullptr;
    SoShaderParameterArray1f* intensities = nullptr;
    SoShaderParameterArray1f* shininess = nullptr;
    scene->getLightingParameters(directions, intensities, shininess);
    // Any previous dialog is replaced (deleting null is a no-op the first time).
    delete lightingDialog;
    lightingDialog = new LightingDialog(getParentWidget(), directions, intensities, shininess);

    SbVec2f lineWidthRange;
    float lineWidthStep = 0.0f;
    // These are the GL widget's supported line widths, which bound the scene's +/- keys.
    getLineWidthLimits(lineWidthRange, lineWidthStep);
    scene->setGLLineData(lineWidthRange, lineWidthStep);

    // The scene must be set first: the examiner creates the camera here, and the setCameraType
    // override needs scene to set the shader's perspective flag.
    SoQtExaminerViewer::setSceneGraph(scene);
    viewAll();
    setCameraType(SoOrthographicCamera::getClassTypeId());
    // The camera then looks along -z with +y up and keeps its focal point.
    setupCamera(SbVec3f(0.0f, 0.0f, -1.0f), SbVec3f(0.0f, 1.0f, 0.0f));
}

void SoQtGeneralViewer::setSceneGraph(SoNode* root)
{
    // This plain-node overload skips the scene set-up and leaves the scene pointer unchanged.
    SoQtExaminerViewer::setSceneGraph(root);
}

void SoQtGeneralViewer::update()
{
    if (scene)
        scene->update();
}

void SoQtGeneralViewer::setUpLighting()
{
    if (scene && lightingDialog)
        lightingDialog->show();
}

// ---------------------------------------------------------------------------------------------
// Camera

void SoQtGeneralViewer::setCameraType(SoType type)
{
    SoQtExaminerViewer::setCameraType(type);
    SoCamera const* camera = getCamera();
    // The shader's isPersp uniform is kept in step with the camera type.
    if (scene && camera)
        scene->setShaderPersp(isPerspective(camera));
}

SbVec3f SoQtGeneralViewer::focalPoint() const
{
    SoCamera const* camera = getCamera();
    // For example, at (0,0,10) looking along -z with focal distance 10, the focal point is the
    // origin.
    return camera->position.getValue() + viewDirection(camera) * camera->focalDistance.getValue();
}

int SoQtGeneralViewer::smallerGLSide() const
{
    SbVec2s const glSize = getGLSize();
    return std::min(glSize[0], glSize[1]);
}

// The zoom is in pixels per world unit at the focal plane, over the shorter window side; for
// example, 600 pixels with an orthographic height of 3 gives 200.
double SoQtGeneralViewer::getCameraZoom() const
{
    SoCamera const* camera = getCamera();
    if (!camera)
        return 0.0;
    double const pixels = smallerGLSide();
    if (isPerspective(camera)) {
        double const heightAngle = static_cast<SoPerspectiveCamera const*>(camera)->heightAngle.getValue();
        // Half the view height at distance d is d·tan(a/2), so 600 pixels with d = 10 and a = 90°
        // gives 300 / 10 = 30.
        return (pixels * 0.5 / camera->focalDistance.getValue()) / std::tan(heightAngle * 0.5);
    }
    if (isOrthographic(camera))
        return pixels / static_cast<SoOrthographicCamera const*>(camera)->height.getValue();
    return 0.0;
}

void SoQtGeneralViewer::setCameraZoom(double zoom)
{
    SoCamera* camera = getCamera();
    if (!camera)
        return;
    zoom = std::max(MIN_CAMERA_ZOOM, zoom);
    double const pixels = smallerGLSide();
    if (isPerspective(camera)) {
        double const heightAngle = static_cast<SoPerspectiveCamera*>(camera)->heightAngle.getValue();
        // This inverts getCameraZoom's formula to get the focal distance for the wanted zoom.
        float const focalDistance = static_cast<float>((pixels * 0.5 / zoom) / std::tan(heightAngle * 0.5));
        // Moving along the view by the change of focal distance keeps the focal point.
        camera->position = camera->position.getValue()
                           + viewDirection(camera) * (camera->focalDistance.getValue() - focalDistance);
        // The position above uses the old focal distance, so this assignment must come after it.
        camera->focalDistance = focalDistance;
    } else if (isOrthographic(camera)) {
        // Other camera types are left unchanged.
        static_cast<SoOrthographicCamera*>(camera)->height = static_cast<float>(pixels / zoom);
    }
}

void SoQtGeneralViewer::setupCamera(SbVec3f dir, SbVec3f up)
{
    SoCamera* camera = getCamera();
    if (!camera)
        return;
    // The direction is normalised so that the camera ends exactly focalDistance from the centre.
    dir.normalize();
    up.normalize();
    // The focal point is taken before the camera moves, and it stays fixed.
    SbVec3f const centre = focalPoint();
    camera->position = centre - dir * camera->focalDistance.getValue();
    camera->pointAt(centre, up);
}

void SoQtGeneralViewer::rotateCamera(SbVec3f axis, double angle)
{
    SoCamera* camera = getCamera();
    if (!camera)
        return;
    SbVec3f const centre = focalPoint();
    // Coin's product applies the left rotation first, so the axis is taken in the camera frame.
    camera->orientation = SbRotation(axis, static_cast<float>(angle)) * camera->orientation.getValue();
    // The position is rebuilt from the new orientation so that the focal point stays put.
    camera->position = centre - viewDirection(camera) * camera->focalDistance.getValue();
}

void SoQtGeneralViewer::moveCamera(SbVec3f const& d)
{
    SoCamera* camera = getCamera();
    if (!camera)
        return;
    float const focalDistance = camera->focalDistance.getValue();
    // d[0] and d[1] are fractions of the viewport around its centre at 0.5, and d[2] is a fraction
    // of the focal distance along the view.
    SbViewVolume const volume = camera->getViewVolume(getGLAspectRatio());
    SbPlane const focalPlane = volume.getPlane(focalDistance);
    auto focalPlanePoint = [&](SbVec2f const& screenPoint) {
        SbLine line;
        volume.projectPointToLine(screenPoint, line);
        SbVec3f point;
        focalPlane.intersect(line, point);
        return point;
    };
    SbVec3f const shift = focalPlanePoint(SbVec2f(0.5f + d[0], 0.5f + d[1])) - focalPlanePoint(SbVec2f(0.5f, 0.5f));
    // Subtracting the shift makes the scene follow d: for example, 0.1 pans by a tenth of the view
    // width. Q's d[2] of 0.1 moves forward 10% of the focal distance, which carries the focal
    // point along.
    camera->position = camera->position.getValue() - shift + viewDirection(camera) * (d[2] * focalDistance);
}

void SoQtGeneralViewer::recentreCamera(SbVec3f const& newFocalPoint)
{
    SoCamera* camera = getCamera();
    // Orientation and focal distance stay as they are, and the camera slides so that the point
    // becomes its focal point.
    camera->position = newFocalPoint - viewDirection(camera) * camera->focalDistance.getValue();
}

int SoQtGeneralViewer::getNumCameraRotSteps()
{
    return numCameraRotSteps;
}

void SoQtGeneralViewer::setNumCameraRotSteps(int n)
{
    // Zero or a negative value restores 12 steps, that is 30° per key press.
    numCameraRotSteps = n > 0 ? n : DEFAULT_NUM_CAMERA_ROT_STEPS;
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void SoQtGeneralViewer::addPreEventProcessCB(EventCB* callback, void* userData)
{
    preEventCallbacks.insert(std::make_pair(callback, userData));
}

void SoQtGeneralViewer::removePreEventProcessCB(EventCB* callback)
{
    preEventCallbacks.erase(callback);
}

void SoQtGeneralViewer::addPostEventProcessCB(EventCB* callback, void* userData)
{
    postEventCallbacks.insert(std::make_pair(callback, userData));
}

void SoQtGeneralViewer::removePostEventProcessCB(EventCB* callback)
{
    postEventCallbacks.erase(callback);
}

void SoQtGeneralViewer::addResizeCB(ResizeCB* callback, void* userData)
{
    resizeCallbacks.insert(std::make_pair(callback, userData));
}

void SoQtGeneralViewer::removeResizeCB(ResizeCB* callback)
{
    resizeCallbacks.erase(callback);
}

void SoQtGeneralViewer::runEventCallbacks(EventCallbackMap const& callbacks, SoEvent const* event)
{
    // Each callback is invoked with its userData, this viewer and the event.
    for (auto const& entry : callbacks)
        entry.first(entry.second, this, event);
}

double SoQtGeneralViewer::getLastRedrawSeconds() const
{
    return lastRedrawSeconds;
}

void SoQtGeneralViewer::redraw()
{
    auto const start = std::chrono::steady_clock::now();
    SoQtExaminerViewer::redraw();
    // Measured on the steady clock, so a change to the wall clock cannot skew it.
    lastRedrawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++redrawCount;
}

long SoQtGeneralViewer::getRedrawCount() const
{
    return redrawCount;
}

void SoQtGeneralViewer::sizeChanged(SbVec2s const& size)
{
    SoQtExaminerViewer::sizeChanged(size);
    for (auto const& entry : resizeCallbacks)
        entry.first(entry.second, this, size);
}

// ---------------------------------------------------------------------------------------------
// Events

SbBool SoQtGeneralViewer::processSoEvent(SoEvent const* event)
{
    // The scene sees the event first, and the pre-callbacks run whether or not the scene used it.
    bool handled = scene && scene->processSoEvent(event);
    runEventCallbacks(preEventCallbacks, event);

    // A viewer key returning true ends the event here, skipping both the examiner and the
    // post-callbacks.
    if (SO_KEY_PRESS_EVENT(event, ANY) && handleKeyPress(event, handled))
        return TRUE;
    if (event->isOfType(SoMouseButtonEvent::getClassTypeId())) {
        handleMouseButton(event, handled);
        // The examiner always sees mouse buttons, so that dragging keeps working.
        handled = false;
    }

    // Post-callbacks run for every event not ended above, even when the examiner was skipped.
    SbBool const result = handled ? TRUE : SoQtExaminerViewer::processSoEvent(event);
    runEventCallbacks(postEventCallbacks, event);
    return result;
}

// Acts on the viewer keys. Returns true when the event ends here; keys that let the event go on
// set handled instead.
bool SoQtGeneralViewer::handleKeyPress(SoEvent const* event, bool& handled)
{
    Modifier const modifier = decidingModifier(event);
    // For example, 12 steps give π/6, which is 30°.
    double const angle = 2.0 * M_PI / numCameraRotSteps;
    // Key A turns the opposite way of key D about the same axes.
    auto rotateOrMove = [&](float sign) {
        switch (modifier) {
        case Modifier::Alt:
            rotateCamera(SbVec3f(sign, 0.0f, 0.0f), angle);
            break;
        case Modifier::Ctrl:
            rotateCamera(SbVec3f(0.0f, sign, 0.0f), angle);
            break;
        case Modifier::Shift:
            rotateCamera(SbVec3f(0.0f, 0.0f, sign), angle);
            break;
        case Modifier::None:
            moveCamera(SbVec3f(sign * MOVE_STEP, 0.0f, 0.0f));
            break;
        }
    };
    // Alt+W zooms by 1.25 and Alt+S by 0.8, which undo each other; without Alt the two keys pan
    // vertically.
    auto zoomOrMove = [&](double zoomFactor, float sign) {
        if (modifier == Modifier::Alt)
            setCameraZoom(getCameraZoom() * zoomFactor);
        else
            moveCamera(SbVec3f(0.0f, sign * MOVE_STEP, 0.0f));
    };
    auto axisView = [&](SbVec3f const& direction, SbVec3f const& up, SbVec3f const& shiftUp) {
        // Shift swaps in the alternate up vector, for example y up instead of z up for X.
        setupCamera(direction, modifier == Modifier::Shift ? shiftUp : up);
    };

    switch (static_cast<SoKeyboardEvent const*>(event)->getKey()) {
    case SoKeyboardEvent::A:
        rotateOrMove(-1.0f);
        return true;
    case SoKeyboardEvent::D:
        rotateOrMove(1.0f);
        return true;
    case SoKeyboardEvent::W:
        zoomOrMove(ZOOM_IN_FACTOR, 1.0f);
        return true;
    case SoKeyboardEvent::S:
        zoomOrMove(ZOOM_OUT_FACTOR, -1.0f);
        return true;
    case SoKeyboardEvent::Q:
        moveCamera(SbVec3f(0.0f, 0.0f, MOVE_STEP));
        return true;
    case SoKeyboardEvent::E:
        moveCamera(SbVec3f(0.0f, 0.0f, -MOVE_STEP));
        return true;
    case SoKeyboardEvent::X:
        axisView(SbVec3f(-1.0f, 0.0f, 0.0f), SbVec3f(0.0f, 0.0f, 1.0f), SbVec3f(0.0f, 1.0f, 0.0f));
        return true;
    case SoKeyboardEvent::Y:
        axisView(SbVec3f(0.0f, -1.0f, 0.0f), SbVec3f(0.0f, 0.0f, 1.0f), SbVec3f(1.0f, 0.0f, 0.0f));
        return true;
    case SoKeyboardEvent::Z:
        axisView(SbVec3f(0.0f, 0.0f, -1.0f), SbVec3f(0.0f, 1.0f, 0.0f), SbVec3f(1.0f, 0.0f, 0.0f));
        return true;
    case SoKeyboardEvent::L:
        setUpLighting();
        return true;
    case SoKeyboardEvent::RETURN:
        setDecoration(!isDecoration());
        return true;
    case SoKeyboardEvent::F:
        toggleFpsCounter();
        handled = true;
        return false;
    case SoKeyboardEvent::B:
        toggleBackground();
        handled = true;
        return false;
    case SoKeyboardEvent::I:
        renderOffscreen();
        handled = true;
        return false;
    default:
        return false;
    }
}

// A released button 1 or 2 over the scene goes to the scene's pick hook (button 1 only outside
// viewing mode); a pick nobody consumed re-centres the view on the point while Ctrl is down.
void SoQtGeneralViewer::handleMouseButton(SoEvent const* event, bool handled)
{
    auto const* buttonEvent = static_cast<SoMouseButtonEvent const*>(event);
    SoMouseButtonEvent::Button const button = buttonEvent->getButton();
    // Only releases of buttons 1 and 2 count; presses and other buttons return here.
    if (buttonEvent->getState() != SoButtonEvent::UP
        || (button != SoMouseButtonEvent::BUTTON1 && button != SoMouseButtonEvent::BUTTON2))
        return;
    // The pick runs on the scene manager's root, not only on the scene.
    SoNode* const root = getSceneManager()->getSceneGraph();
    if (!root)
        return;

    SoRayPickAction pick(getViewportRegion());
    pick.setPoint(event->getPosition());
    pick.apply(root);
    SoPickedPoint const* point = pick.getPickedPoint();
    if (!point)
        return;

    // Button 2, or button 1 outside viewing mode, asks the scene, which without a scene counts as
    // not consumed; button 1 while viewing reuses the result of the scene's event handling.
    bool const consumed = (button == SoMouseButtonEvent::BUTTON2 || !isViewing())
                              ? scene && scene->processPickEvent(point)
                              : handled;
    if (!consumed && event->wasCtrlDown())
        recentreCamera(point->getPoint());
}

void SoQtGeneralViewer::toggleFpsCounter()
{
    // Whether the variable is set is the on/off state of the counter.
    if (std::getenv(FPS_COUNTER_VARIABLE))
        unsetenv(FPS_COUNTER_VARIABLE);
    else
        setenv(FPS_COUNTER_VARIABLE, "1", 1);
    scheduleRedraw();
}

void SoQtGeneralViewer::toggleBackground()
{
    whiteBackground = !whiteBackground;
    setBackgroundColor(whiteBackground ? SbColor(1.0f, 1.0f, 1.0f) : SbColor(0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Anti-aliasing

void SoQtGeneralViewer::setDefaultAntialiasingLevel(int n)
{
    QGLFormat format;
    format.setSampleBuffers(true);
    // Values are pinned to 1..12, so 0 becomes 1 and 16 becomes 12; the format applies to GL
    // widgets made after this call.
    format.setSamples(std::clamp(n, 1, MAX_ANTIALIASING_LEVEL));
    QGLFormat::setDefaultFormat(format);
}

int SoQtGeneralViewer::getDefaultAntialiasingLevel()
{
    return QGLFormat::defaultFormat().samples();
}

// ---------------------------------------------------------------------------------------------
// Screenshots

// Its GL context is Qt's: the renderer goes while the application and its display still exist.
SoOffscreenRenderer* SoQtGeneralViewer::getOSRenderer()
{
    if (!sharedOffscreenRenderer) {
        // The context is installed once, before the first renderer is made.
        OffscreenGLContext::install();
        // The 640×480 viewport is replaced on each render.
        sharedOffscreenRenderer = new SoOffscreenRenderer(SbViewportRegion(640, 480));
        // The routine runs while QCoreApplication is being destroyed.
        qAddPostRoutine(deleteSharedOffscreenRenderer);
    }
    return sharedOffscreenRenderer;
}

SoOffscreenRenderer const* SoQtGeneralViewer::findOSRenderer()
{
    // Unlike getOSRenderer, this never creates the renderer, so it returns null until one exists.
    return sharedOffscreenRenderer;
}

// "ps" and every extension the renderer can write, sorted, without duplicates.
QStringList SoQtGeneralViewer::screenshotFormats() const
{
    // "ps" is listed because writeRendering writes PostScript itself.
    QStringList formats("ps");
    SoOffscreenRenderer* renderer = getOSRenderer();
    for (int type = 0; type < renderer->getNumWriteFiletypes(); ++type) {
        SbPList extensions;
        SbString fullName;
        SbString description;
        renderer->getWriteFiletypeInfo(type, extensions, fullName, description);
        for (int i = 0; i < extensions.getLength(); ++i)
            formats << QString::fromLatin1(static_cast<char const*>(extensions[i]));
    }
    formats.sort();
    formats.removeDuplicates();
    return formats;
}

void SoQtGeneralViewer::renderOffscreen()
{
    // The previous choice is read before the list is reset, and "png" is used when there was none.
    QString const currentFormat = screenshotDialog->getExtension();
    QStringList const formats = screenshotFormats();
    SbVec2s const glSize = getGLSize();
    screenshotDialog->setGLSize(glSize[0], glSize[1]);
    screenshotDialog->setExtensions(formats, currentFormat.isEmpty() ? QString("png") : currentFormat);
    if (screenshotDialog->exec() != QDialog::Accepted)
        return;

    int width = 0;
    int height = 0;
    screenshotDialog->getImageSize(width, height);
    if (renderSceneOffscreen(width, height))
        writeScreenshot();
    else
        QMessageBox::critical(getBaseWidget(), "Screenshot failed", "Off-screen rendering failed", QMessageBox::Ok);

    // The index advances after every accepted dialog, whether or not the write succeeded.
    if (screenshotDialog->isIndexUsed())
        screenshotDialog->setIndex(screenshotDialog->getIndex() + 1);
}

// Renders the scene through the viewer's camera, adjusted to the image's aspect ratio. The
// viewer's headlight is not part of the graph: the scene's shaders light it.
bool SoQtGeneralViewer::renderSceneOffscreen(int width, int height)
{
    SoCamera* camera = getCamera();
    SoNode* sceneRoot = getSceneGraph();
    SoOffscreenRenderer* renderer = getOSRenderer();
    // Coin's viewport sizes are 16-bit; a larger request would wrap around.
    SbVec2s const maxSize = SoOffscreenRenderer::getMaximumResolution();
    // The size is checked before the narrowing casts to short below.
    if (!camera || !sceneRoot || width < 1 || height < 1 || width > maxSize[0] || height > maxSize[1])
        return false;

    // The camera goes ahead of the scene so that it applies; unref frees the wrapper, and the
    // camera and scene lose only the reference it added.
    SoSeparator* graph = new SoSeparator;
    graph->ref();
    graph->addChild(camera);
    graph->addChild(sceneRoot);

    renderer->setViewportRegion(SbViewportRegion(static_cast<short>(width), static_cast<short>(height)));
    renderer->setBackgroundColor(getBackgroundColor());

    int const mapping = camera->viewportMapping.getValue();
    // ADJUST_CAMERA fits the view to the image's aspect, as for a 2000×500 image; the old mapping
    // is restored afterwards.
    camera->viewportMapping = SoCamera::ADJUST_CAMERA;
    bool const rendered = renderer->render(graph);
    graph->unref();
    camera->viewportMapping = mapping;
    return rendered;
}

void SoQtGeneralViewer::writeScreenshot()
{
    QString const path = screenshotDialog->getFinalPath();
    QString const format = screenshotDialog->getExtension();
    // The prompt appears only for an existing file, and any answer but Yes cancels the write.
    if (QFileInfo::exists(path)
        && QMessageBox::question(getBaseWidget(), "Confirm overwrite", "Overwrite the existing file<br />" + path + "?",
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes)
        return;

    if (writeRendering(path, format))
        QMessageBox::information(getBaseWidget(), "Screenshot", "Output written to <br />" + path, QMessageBox::Ok);
    else
        QMessageBox::critical(getBaseWidget(), "Screenshot failed", "Could not write to fil e<br />" + path,
                              QMessageBox::Ok);
}

bool SoQtGeneralViewer::renderToFile(QString const& path, QString const& format, int width, int height)
{
    // This does the same render and write with no dialogs, returning false if either step fails.
    return renderSceneOffscreen(width, height) && writeRendering(path, format);
}

bool SoQtGeneralViewer::writeRendering(QString const& path, QString const& format) const
{
    SoOffscreenRenderer const* renderer = getOSRenderer();
    // Characters outside Latin-1 turn into '?' in the path given to Coin.
    QByteArray const asciiPath = path.toLatin1();
    // "ps" goes to writeToPostScript; any other format is passed as the filetype name for
    // writeToFile.
    return format == "ps"
               ? renderer->writeToPostScript(asciiPath.constData())
               : renderer->writeToFile(SbString(asciiPath.constData()), SbName(format.toLatin1().constData()));
}
