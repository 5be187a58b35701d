// What the benchmarks that draw stand on: a headless context, the packages
// the build made, the OpenGL ES device with a primary target of the
// context's size (Graphics), and with the chart toolkit on it (Toolkit).
// bES2 makes the device report an ES 2 context (no instancing, no float or
// vertex textures). Device() is null when no context or package could be had.
#pragma once

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXVertexTypes.h"
#include "foundation/MVRFileSystem.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderCache.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "support/EGLContext.h"
#include "support/GraphicsDevice.h"
#include "support/Packages.h"

namespace mvrbench {

class Graphics {
public:
    Graphics(int iWidth, int iHeight, bool bES2 = false) {
        if (!m_Context.Create(iWidth, iHeight) || !mvrtest::MountBuiltPackages()) return;
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 0;
        es2.pExtensions = "";
        es2.iMaxVertexTextureUnits = 0;
        m_pDevice = mvrtest::StartGraphicsDevice(m_Target, iWidth, iHeight, bES2 ? &es2 : nullptr);
    }
    virtual ~Graphics() {
        mvrtest::StopGraphicsDevice(m_pDevice);
        MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    MVRGraphicsSubSystem* Device() const { return m_pDevice; }

    // An orthographic camera over [-1, 1]² (depth -10 to 10), identity view
    // and world, and "ScreenSize" of the target.
    void SetUnitCamera() {
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
        mvrtest::SetOrthogonalCamera(*m_pDevice, -1, 1, -1, 1);
        const float fWidth = static_cast<float>(m_Target.m_iWidth), fHeight = static_cast<float>(m_Target.m_iHeight);
        g.m_Constants[MVR_GSC_SCREEN_SIZE].Set(MVRVector4(fWidth, fHeight, 1.0f / fWidth, 1.0f / fHeight));
    }

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

// A program linked by plain GL calls from a vertex and a fragment source,
// with the engine's fixed attribute locations. 0 when it does not link.
inline GLuint LinkRawProgram(const char* pVertexSource, const char* pFragmentSource) {
    const GLenum kTypes[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const char* const apSources[2] = {pVertexSource, pFragmentSource};
    GLuint program = glCreateProgram();
    for (int i = 0; i < 2; ++i) {
        GLuint uiShader = glCreateShader(kTypes[i]);
        glShaderSource(uiShader, 1, &apSources[i], nullptr);
        glCompileShader(uiShader);
        glAttachShader(program, uiShader);
        glDeleteShader(uiShader);   // freed with the program
    }
    for (GLuint i = 0; i < 16; ++i) glBindAttribLocation(program, i, MVRGLES2Effect::s_apAttributeNames[i]);
    glLinkProgram(program);
    GLint iLinked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &iLinked);
    if (!iLinked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A raw reference program: a shader-cache file's sources compiled and linked
// by plain GL calls with the engine's fixed attribute locations, made
// current. 0 when the file is missing or the program does not link.
inline GLuint RawProgramFromCache(const char* pCacheFile) {
    MVRPreCompiledShader shader;
    if (!MVRShaderUtils::LoadPrecompiledShaderEffect(shader, pCacheFile)) return 0;
    const GLuint program =
        LinkRawProgram(reinterpret_cast<const char*>(shader.GetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX)),
                       reinterpret_cast<const char*>(shader.GetProgram(MVR_SHADER_PROGRAM_SLOT_FRAGMENT)));
    if (program) glUseProgram(program);
    return program;
}

// The attributes of instanced thick lines as a raw program reads them: one
// 56-byte segment record an instance from recordBuffer, the four quad
// corners (4 floats each) from cornerBuffer.
inline void BindInstancedLineAttributes(GLuint recordBuffer, GLuint cornerBuffer) {
    const GLsizei stride = sizeof(sIMLineVertex);
    struct Element {
        GLuint location;
        GLint size;
        GLenum type;
        GLboolean normalised;
        uintptr_t offset;
    };
    const Element kRecord[] = {{0, 4, GL_FLOAT, GL_FALSE, 0},          {1, 3, GL_FLOAT, GL_FALSE, 16},
                               {3, 3, GL_FLOAT, GL_FALSE, 28},         {11, 4, GL_UNSIGNED_BYTE, GL_TRUE, 40},
                               {12, 4, GL_UNSIGNED_BYTE, GL_TRUE, 44}};
    glBindBuffer(GL_ARRAY_BUFFER, recordBuffer);
    for (const Element& e : kRecord) {
        glEnableVertexAttribArray(e.location);
        glVertexAttribPointer(e.location, e.size, e.type, e.normalised, stride, reinterpret_cast<const void*>(e.offset));
        glVertexAttribDivisor(e.location, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(0));
    glVertexAttribDivisor(4, 0);
}

// The toolkit's instanced thick-lines program as a raw program, made
// current, with an identity-like view (depth squeezed into [0.45, 0.55]),
// "screenSize" of a square target of iSize pixels and a white material. 0
// when it is missing or does not link.
inline GLuint RawInstancedLinesProgram(int iSize) {
    const GLuint program = RawProgramFromCache("cache/shaders/plx_lines.fx.10000000.gles2.shader");
    if (program == 0) return 0;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0.5f, 1};
    const float fSize = static_cast<float>(iSize);
    glUniformMatrix4fv(glGetUniformLocation(program, "matWorldViewProj"), 1, GL_FALSE, identity);
    glUniform4f(glGetUniformLocation(program, "screenSize"), fSize, fSize, 1.0f / fSize, 1.0f / fSize);
    glUniform4f(glGetUniformLocation(program, "Material.m_DiffuseColor"), 1, 1, 1, 1);
    return program;
}

// The line quad of instanced thick lines: its four corners (end, across,
// side, 0) in cornerBuffer and the strip's indices in indexBuffer, both new.
inline void MakeLineQuadBuffers(GLuint& cornerBuffer, GLuint& indexBuffer) {
    const float corners[16] = {0, 0, 1, 0, 0, 1, -1, 0, 1, 0, -1, 0, 1, 1, 1, 0};
    const unsigned short indices[4] = {0, 1, 2, 3};
    glGenBuffers(1, &cornerBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
}

// Back to per-vertex attributes after BindInstancedLineAttributes.
inline void ResetInstancedLineAttributes() {
    for (GLuint location : {0u, 1u, 3u, 4u, 11u, 12u}) glVertexAttribDivisor(location, 0);
}

class Toolkit : public Graphics {
public:
    explicit Toolkit(int iSize, bool bES2 = false) : Graphics(iSize, iSize, bES2) {
        if (Device()) PLXImmediateDraw::Init(256);
    }
    ~Toolkit() override {
        if (Device()) PLXImmediateDraw::Shutdown();
    }
};

}  // namespace mvrbench
