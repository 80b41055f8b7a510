#pragma once
/** @file bench_gl.h What the benches that draw with OpenGL share: the GUI application, an offscreen OpenGL
 *  3.3 core context made current, and the drawing thread's own CPU time. Needs a display with OpenGL: run
 *  under xvfb-run with QT_QPA_PLATFORM=xcb. */
#include <ctime>
#include <memory>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include "viewer3d/camera.h"
#include "viewer3d/render_view.h"

namespace BenchGl {

/** Returns the calling thread's CPU time in milliseconds (a software rasteriser's workers left out). */
inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/** Makes the process's GUI application on first use; it lives to the end. */
inline void MakeApplication()
{
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

/** An offscreen surface with an OpenGL 3.3 core context (24-bit depth) current on it while it exists. Both
 *  are made by Open, after the application they need. */
struct TContext {
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;

    /** Makes the application, the surface and the context. @return false when no such context opens */
    bool Open()
    {
        MakeApplication();
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        Surface = std::make_unique<QOffscreenSurface>();
        Surface->setFormat(format);
        Surface->create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(format);
        return Context->create() && Context->makeCurrent(Surface.get()) &&
               Context->format().version() >= qMakePair(3, 3);
    }
    ~TContext()
    {
        if (Context)
            Context->doneCurrent();
    }
};

/** Returns a framebuffer of the size with a depth buffer, bound; the context must be current. */
inline std::unique_ptr<QOpenGLFramebufferObject> BoundFramebuffer(const QSize &size)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    auto fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    fbo->bind();
    return fbo;
}

/** Returns the view of the camera on a picture of the size, under one light. */
inline TRenderView ViewOf(const TOrbitCamera &camera, const QSize &size)
{
    const TRenderCamera c = camera.RenderCamera();
    TRenderView view;
    view.ViewMatrix = c.ViewMatrix();
    view.ProjectionMatrix = c.ProjectionMatrix(float(size.width()) / size.height());
    view.Lights = {TRenderLight()};
    return view;
}

/** The message of a bench skipped without a context. */
constexpr const char *NoContext = "no OpenGL 3.3 core context (run under xvfb-run with QT_QPA_PLATFORM=xcb)";

} // namespace BenchGl
