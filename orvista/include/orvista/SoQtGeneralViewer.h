#pragma once

#include <orvista/OrvistaExport.h>

#include <Inventor/Qt/viewers/SoQtExaminerViewer.h>
#include <Inventor/SbLinear.h>

#include <map>

class QString;
class QStringList;
class SoEvent;
class SoGeneralScene;
class SoOffscreenRenderer;
class SoPickedPoint;
class LightingDialog;
class ScreenshotDialog;

// Examiner viewer for SoGeneralScene graphs: keyboard camera controls, a zoom in pixels per
// scene unit, a pick hook into the scene, event and resize callbacks, a lighting dialog,
// screenshots through a shared off-screen renderer and a process-wide anti-aliasing level.
class ORVISTA_EXPORT SoQtGeneralViewer : public SoQtExaminerViewer
{
    SOQT_OBJECT_HEADER(SoQtGeneralViewer, SoQtExaminerViewer);

public:
    typedef void ResizeCB(void* userData, SoQtGeneralViewer* viewer, SbVec2s const& size);
    typedef void EventCB(void* userData, SoQtGeneralViewer* viewer, SoEvent const* event);

    // A browser examiner viewer with all decorations, no pop-up menu, the still draw style while
    // interacting and the feedback axes on.
    explicit SoQtGeneralViewer(QWidget* parent = nullptr, char const* name = nullptr, int embed = TRUE);
    ~SoQtGeneralViewer() override;

    // Shows the lighting dialog (modeless) once a scene is set.
    virtual void setUpLighting();

    // Pixels per scene unit at the focal plane, from the smaller side of the GL area.
    virtual double getCameraZoom() const;
    // Zooms to max(1e-10, zoom); a perspective camera moves along its view keeping the focal point.
    virtual void setCameraZoom(double zoom);
    // Swings the camera about its focal point to look along dir with the given up vector.
    virtual void setupCamera(SbVec3f dir, SbVec3f up);
    // Orbits the focal point about an axis given in the camera's own frame.
    virtual void rotateCamera(SbVec3f axis, double angle);
    // Shifts the view by (dx, dy) view fractions and moves forward by dz focal distances.
    virtual void moveCamera(SbVec3f const& d);

    // Steps per full turn of the rotation keys; n <= 0 restores the default of 12.
    virtual int getNumCameraRotSteps();
    virtual void setNumCameraRotSteps(int n);

    // Callbacks keyed by function: a function already registered keeps its first user data.
    virtual void addPreEventProcessCB(EventCB* callback, void* userData);
    virtual void removePreEventProcessCB(EventCB* callback);
    virtual void addPostEventProcessCB(EventCB* callback, void* userData);
    virtual void removePostEventProcessCB(EventCB* callback);

    virtual SoGeneralScene* getGeneralScene();
    // Shows the scene (null is ignored): new lighting dialog, GL line data, view all,
    // orthographic camera looking down -z.
    virtual void setSceneGraph(SoGeneralScene* scene);

    virtual void addResizeCB(ResizeCB* callback, void* userData);
    virtual void removeResizeCB(ResizeCB* callback);

    // Lets the scene refresh itself.
    virtual void update();

    // Plain viewer scene graph, bypassing the general-scene set-up.
    void setSceneGraph(SoNode* root) override;
    // Also tells the scene's shaders whether the new camera is perspective.
    void setCameraType(SoType type) override;

    // Handles the viewer keys, scene picks and callbacks before the examiner sees the event.
    SbBool processSoEvent(SoEvent const* event) override;

    // Key I: asks for file and size in the screenshot dialog, renders off screen and writes.
    void renderOffscreen();
    // The same rendering without asking: the scene through the viewer's camera at width x height
    // pixels, written to path in format ("ps" or an extension of the renderer's write file types).
    // False when the rendering or the writing fails.
    bool renderToFile(QString const& path, QString const& format, int width, int height);
    // The renderer shared by every viewer of the process, created on first use.
    static SoOffscreenRenderer* getOSRenderer();
    // The shared renderer if it exists yet, else null; never creates it.
    static SoOffscreenRenderer const* findOSRenderer();

    // Multisampling of every GL widget created afterwards; n is clamped to 1 ... 12.
    static void setDefaultAntialiasingLevel(int n);
    static int getDefaultAntialiasingLevel();

    // Seconds the last redraw of the viewer took (0 before the first): the cost of showing a
    // change, by which callers can pace their refreshes of large scenes.
    double getLastRedrawSeconds() const;
    // The number of redraws done so far: a caller that changed the scene knows by it when the
    // change has been drawn, and getLastRedrawSeconds() is then what drawing it cost.
    long getRedrawCount() const;

protected:
    void sizeChanged(SbVec2s const& size) override;
    // Times each redraw, the buffer swap included: with a software OpenGL most of a frame's cost
    // may lie there, where the rendering is finished.
    void redraw() override;

private:
    typedef std::map<EventCB*, void*> EventCallbackMap;
    typedef std::map<ResizeCB*, void*> ResizeCallbackMap;

    bool handleKeyPress(SoEvent const* event, bool& handled);
    void handleMouseButton(SoEvent const* event, bool handled);
    void runEventCallbacks(EventCallbackMap const& callbacks, SoEvent const* event);
    void toggleFpsCounter();
    void toggleBackground();
    void recentreCamera(SbVec3f const& focalPoint);
    SbVec3f focalPoint() const;
    int smallerGLSide() const;
    QStringList screenshotFormats() const;
    bool renderSceneOffscreen(int width, int height);
    void writeScreenshot();
    bool writeRendering(QString const& path, QString const& format) const;

    SoGeneralScene* scene;
    ScreenshotDialog* screenshotDialog;
    LightingDialog* lightingDialog;
    bool whiteBackground;
    int numCameraRotSteps;
    double lastRedrawSeconds = 0.0;
    long redrawCount = 0;
    ResizeCallbackMap resizeCallbacks;
    EventCallbackMap preEventCallbacks;
    EventCallbackMap postEventCallbacks;
};
