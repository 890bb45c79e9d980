#pragma once

#include <orvista/OrvistaExport.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <memory>

class QOpenGLFramebufferObject;
class QSurface;

// The GL context of Coin's off-screen renderer, made through Qt: a QOpenGLContext on a
// QOffscreenSurface that draws into a framebuffer object. Coin's own GLX off-screen context is
// indirect, and Mesa's indirect GLX now and then fails to set it up, after which Coin crashes;
// a context of the same kind as the viewers' windows use does not.
class ORVISTA_EXPORT OffscreenGLContext
{
public:
    // Hands Coin these contexts for every off-screen rendering from now on. Safe to call again.
    static void install();

    ~OffscreenGLContext();

private:
    struct CoinHandle;

    OffscreenGLContext() = default;

    // Coin's handle of a context with a width x height framebuffer, or null when none can be made
    // (no GUI application, not its thread, or a driver that refuses): Coin then reports a failed
    // rendering.
    static void* create(unsigned int width, unsigned int height);
    static int makeCurrent(void* handle);
    static void reinstatePrevious(void* handle);
    static void destroy(void* handle);
    static OffscreenGLContext* of(void* handle);

    bool setUp(unsigned int width, unsigned int height);
    bool bind();
    void rememberCurrent();
    void restorePrevious();

    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> framebuffer;
    QOpenGLContext* previousContext = nullptr;
    QSurface* previousSurface = nullptr;
};
