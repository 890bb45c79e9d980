#include <orvista/OffscreenGLContext.h>

#include <Inventor/C/glue/gl.h>

#include <QGuiApplication>
#include <QOpenGLFramebufferObject>
#include <QThread>

// Coin's size query passes every off-screen handle to its GLX code, which reads its own context
// record through it: a pbuffer flag at byte 64, then display and configuration when the flag is
// set. A handle that starts with a zeroed record of ample size reads as "no pbuffer" there.
struct OffscreenGLContext::CoinHandle
{
    unsigned char zeroedGlxRecord[256] = {};
    OffscreenGLContext* context = nullptr;
};

void OffscreenGLContext::install()
{
    static cc_glglue_offscreen_cb_functions functions = {create, makeCurrent, reinstatePrevious, destroy};
    cc_glglue_context_set_offscreen_cb_functions(&functions);
}

OffscreenGLContext::~OffscreenGLContext()
{
    if (!framebuffer)
        return;
    rememberCurrent();
    if (context.makeCurrent(&surface))
        framebuffer.reset();
    restorePrevious();
}

void* OffscreenGLContext::create(unsigned int width, unsigned int height)
{
    // Qt's surfaces and contexts live in the GUI thread of a GUI application only.
    QGuiApplication const* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    auto made = std::unique_ptr<OffscreenGLContext>(new OffscreenGLContext);
    if (!made->setUp(width, height))
        return nullptr;
    CoinHandle* handle = new CoinHandle;
    handle->context = made.release();
    return handle;
}

int OffscreenGLContext::makeCurrent(void* handle)
{
    OffscreenGLContext* context = of(handle);
    context->rememberCurrent();
    return context->bind();
}

void OffscreenGLContext::reinstatePrevious(void* handle)
{
    of(handle)->restorePrevious();
}

void OffscreenGLContext::destroy(void* handle)
{
    delete of(handle);
    delete static_cast<CoinHandle*>(handle);
}

OffscreenGLContext* OffscreenGLContext::of(void* handle)
{
    return static_cast<CoinHandle*>(handle)->context;
}

bool OffscreenGLContext::setUp(unsigned int width, unsigned int height)
{
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.create())
        return false;
    rememberCurrent();
    bool made = false;
    if (context.makeCurrent(&surface)) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        framebuffer = std::make_unique<QOpenGLFramebufferObject>(static_cast<int>(width), static_cast<int>(height),
                                                                 format);
        made = framebuffer->isValid();
    }
    restorePrevious();
    return made;
}

bool OffscreenGLContext::bind()
{
    return context.makeCurrent(&surface) && framebuffer->bind();
}

void OffscreenGLContext::rememberCurrent()
{
    previousContext = QOpenGLContext::currentContext();
    previousSurface = previousContext ? previousContext->surface() : nullptr;
}

void OffscreenGLContext::restorePrevious()
{
    if (previousContext && previousSurface)
        previousContext->makeCurrent(previousSurface);
    else if (QOpenGLContext::currentContext() == &context)
        context.doneCurrent();
    previousContext = nullptr;
    previousSurface = nullptr;
}
