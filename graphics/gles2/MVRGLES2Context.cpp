#include "graphics/gles2/MVRGLES2Context.h"

#include <EGL/egl.h>

#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2.h"

namespace {

// The size of the marker renderbuffer: small, and unlike any size an
// application gives a buffer of its own.
constexpr GLsizei kMarkerWidth = 3;
constexpr GLsizei kMarkerHeight = 5;

unsigned s_uiGeneration = 0;          // of the context entered last
EGLContext s_pContext = EGL_NO_CONTEXT;
GLuint s_uiMarker = 0;                // the renderbuffer left in that context

// The renderbuffer bound now, so that a probe leaves the binding as it was.
GLuint BoundRenderbuffer() {
    GLint iBound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &iBound);
    return static_cast<GLuint>(iBound);
}

// Whether the current context still holds the marker made in it.
bool MarkerIsHere() {
    if (s_uiMarker == 0 || !glIsRenderbuffer(s_uiMarker)) return false;
    const GLuint uiBound = BoundRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, s_uiMarker);
    GLint iWidth = 0, iHeight = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &iWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &iHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, uiBound);
    return iWidth == kMarkerWidth && iHeight == kMarkerHeight;
}

// A marker of the current context; it lives as long as the context (it is
// never deleted: a later device on this context looks for it).
GLuint MakeMarker() {
    GLuint uiMarker = 0;
    glGenRenderbuffers(1, &uiMarker);
    if (uiMarker == 0) return 0;
    const GLuint uiBound = BoundRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, uiMarker);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kMarkerWidth, kMarkerHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, uiBound);
    return uiMarker;
}

}  // namespace

void MVRGLES2EnterContext() {
    const EGLContext pContext = eglGetCurrentContext();
    const bool bSame = s_uiGeneration != 0 && pContext != EGL_NO_CONTEXT && pContext == s_pContext && MarkerIsHere();
    while (glGetError() != GL_NO_ERROR) {
    }
    if (bSame) return;
    ++s_uiGeneration;
    s_pContext = pContext;
    s_uiMarker = pContext != EGL_NO_CONTEXT ? MakeMarker() : 0;
    while (glGetError() != GL_NO_ERROR) {
    }
}

unsigned MVRGLES2CurrentContext() { return MVRGraphicsSubSystem::ms_Singleton ? s_uiGeneration : 0u; }
