#include "CompileCheck.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "graphics/MVRShaderCache.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"

// Built with the sanitizers, the writer runs at build time without the test
// environment: Mesa's LLVM keeps allocations for the life of the process,
// which are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libLLVM\n"; }

namespace {

// Keeps the driver and LLVM loaded after the context is gone, so that the
// leak report can still name (and suppress) them.
void PinDriverLibraries() {
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void*) -> int {
            const char* pName = info->dlpi_name;
            if (pName && (std::strstr(pName, "libLLVM") || std::strstr(pName, "_dri.so")))
                dlopen(pName, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

std::string GLText(GLenum name) {
    const GLubyte* pText = glGetString(name);
    return pText ? reinterpret_cast<const char*>(pText) : "";
}

}  // namespace

ShaderCompileCheck::~ShaderCompileCheck() {
    if (!m_pDisplay) return;
    EGLDisplay display = static_cast<EGLDisplay>(m_pDisplay);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_pContext) eglDestroyContext(display, static_cast<EGLContext>(m_pContext));
    if (m_pSurface) eglDestroySurface(display, static_cast<EGLSurface>(m_pSurface));
    eglTerminate(display);
    eglReleaseThread();
}

bool ShaderCompileCheck::Start(std::string& rError) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        rError = "no headless EGL display (Mesa's surfaceless platform) to compile the shaders on";
        return false;
    }
    m_pDisplay = display;
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        rError = "no OpenGL ES pbuffer configuration to compile the shaders on";
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface != EGL_NO_SURFACE) m_pSurface = surface;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context != EGL_NO_CONTEXT) m_pContext = context;
    if (!m_pSurface || !m_pContext || !eglMakeCurrent(display, surface, surface, context)) {
        rError = "no OpenGL ES context to compile the shaders on";
        return false;
    }
    PinDriverLibraries();
    m_strDriver = GLText(GL_VERSION) + ", " + GLText(GL_RENDERER);
    return true;
}

bool ShaderCompileCheck::Check(const MVRPreCompiledShader& rShader, std::string& rError) {
    if (!m_pContext) {
        rError = "the compile check has no context";
        return false;
    }
    MVRGLES2Effect effect;
    for (int iSlot : {MVR_SHADER_PROGRAM_SLOT_VERTEX, MVR_SHADER_PROGRAM_SLOT_FRAGMENT})
        effect.m_PreCompiledShader.SetProgram(iSlot, rShader.GetProgram(iSlot), rShader.GetProgramSize(iSlot));
    if (!effect.Init()) {
        rError = "does not compile or link on " + m_strDriver + " (the driver's log is above)";
        return false;
    }
    return true;
}

bool CheckShaderCompiles(const MVRPreCompiledShader& rShader, std::string& rError) {
    static ShaderCompileCheck* s_pCheck = nullptr;
    static std::string s_strStartError;
    if (!s_pCheck && s_strStartError.empty()) {
        ShaderCompileCheck* pCheck = new ShaderCompileCheck();
        if (pCheck->Start(s_strStartError))
            s_pCheck = pCheck;
        else
            delete pCheck;
    }
    if (!s_pCheck) {
        rError = s_strStartError;
        return false;
    }
    return s_pCheck->Check(rShader, rError);
}
