/*
 * Sets up an OpenGL ES 2 context without a window, tears it down and reads its pixels back. Create
 * works on local handles and stores them in the members only once the context is current, so a
 * failed call leaves the object empty. Destroy takes a non-null m_display as the sign that there
 * is something to release, and Terminate builds on it. The read functions use whatever context is
 * current on the calling thread, so they need a successful Create first.
 */
#include "EGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace mvrtest {

void PinDriverLibraries() {
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) -> int {
            const char* pName = info->dlpi_name;
            // RTLD_NOLOAD only finds libraries that are already loaded, and RTLD_NODELETE then
            // keeps them in memory for good, so the returned handle is not needed.
            if (pName && (std::strstr(pName, "libLLVM") || std::strstr(pName, "_dri.so")))
                dlopen(pName, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues with the next library; another value would end the walk.
            return 0;
        },
        nullptr);
}

bool EGLTestContext::Create(int width, int height) {
    // A second Create on the same object first releases the old surface and context, whose handles
    // would otherwise be overwritten.
    Destroy();
    // An extension function has to be looked up at run time; if the lookup gives null, the code
    // below reports that there is no display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
        ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
        : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY) {
        fprintf(stderr, "EGLTestContext: no surfaceless display\n");
        return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        fprintf(stderr, "EGLTestContext: eglInitialize failed 0x%x\n", eglGetError());
        return false;
    }
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24,
        EGL_SAMPLE_BUFFERS, 0, EGL_SAMPLES, 0,
        EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is checked as well.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        fprintf(stderr, "EGLTestContext: no RGBA8888/D24 pbuffer config\n");
        eglTerminate(display);
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    // eglCreateContext uses the API bound to the thread, so the binding has to come first.
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    // Both creations are checked together here, so either handle may be missing, and the cleanup
    // tests each one.
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, surface, surface, context)) {
        fprintf(stderr, "EGLTestContext: context creation failed 0x%x\n", eglGetError());
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
        return false;
    }
    // Dithering is on by default in OpenGL ES and could alter the colours read back.
    glDisable(GL_DITHER);
    glViewport(0, 0, width, height);
    // This has to follow the context creation, since only loaded libraries can be pinned.
    PinDriverLibraries();
    m_display = display;
    m_surface = surface;
    m_context = context;
    m_width = width;
    m_height = height;
    return true;
}

void EGLTestContext::Destroy() {
    if (!m_display) return;
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    // A context or surface that is still current is only marked for deletion, so it is unbound
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_context) eglDestroyContext(display, static_cast<EGLContext>(m_context));
    if (m_surface) eglDestroySurface(display, static_cast<EGLSurface>(m_surface));
    // The null display makes a repeated call, such as the one from the destructor, return at once.
    m_display = m_surface = m_context = nullptr;
    m_width = m_height = 0;
}

void EGLTestContext::Terminate() {
    // Destroy clears m_display, so the handle is copied beforehand. For the same reason Terminate
    // has to be called instead of Destroy, not after it.
    EGLDisplay display = static_cast<EGLDisplay>(m_display);
    Destroy();
    if (display) {
        eglTerminate(display);
        eglReleaseThread();
    }
}

void EGLTestContext::ReadPixel(int x, int y, uint8_t rgba[4]) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::vector<uint8_t> EGLTestContext::ReadAll() const {
    std::vector<uint8_t> out(static_cast<size_t>(m_width) * m_height * 4);
    // An alignment of 1 packs the rows without padding, which is what the buffer size, four bytes
    // per pixel, assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace mvrtest
