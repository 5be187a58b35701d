/*
 * Hands a shader's vertex and fragment programs to an MVRGLES2Effect and takes the result of its
 * Init as the verdict. CheckShaderCompiles starts one ShaderCompileCheck on first use and sends
 * each shader to its Check, which needs the context that Start created. Failures return false with
 * the reason in rError.
 */
#include "CompileCheck.h"

#include "graphics/MVRShaderCache.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"

// Built with the sanitizers, the writer runs at build time without the test
// environment: Mesa's LLVM keeps allocations for the life of the process,
// which are not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libLLVM\n"; }

namespace {

// glGetString can return null, from which a std::string must not be built, so null becomes empty
// text.
std::string GLText(GLenum name) {
    const GLubyte* pText = glGetString(name);
    return pText ? reinterpret_cast<const char*>(pText) : "";
}

}  // namespace

bool ShaderCompileCheck::Start(std::string& rError) {
    if (!m_Context.Create(1, 1)) {
        rError = "no headless OpenGL ES context (Mesa's surfaceless platform) to compile the shaders on";
        return false;
    }
    // The strings are queried only after Create, since glGetString needs a current context.
    m_strDriver = GLText(GL_VERSION) + ", " + GLText(GL_RENDERER);
    return true;
}

bool ShaderCompileCheck::Check(const MVRPreCompiledShader& rShader, std::string& rError) {
    if (!m_Context.IsCurrent()) {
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
    // The error text also records a failed start: later calls skip this block and return the same
    // reason.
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
