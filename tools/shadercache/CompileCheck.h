// Compiles and links every cache variant on the host's OpenGL ES driver (Mesa
// through a headless EGL context), exactly as the engine's OpenGL ES effect
// does on the device: same sources, same fixed attribute locations. A variant
// that fails to compile or link fails the writer, and so the build.
#pragma once

#include <string>

#include "support/EGLContext.h"

class MVRPreCompiledShader;

class ShaderCompileCheck {
public:
    ShaderCompileCheck() = default;
    ~ShaderCompileCheck() { m_Context.Terminate(); }

    ShaderCompileCheck(const ShaderCompileCheck&) = delete;
    ShaderCompileCheck& operator=(const ShaderCompileCheck&) = delete;

    // Makes the headless context current. False (with the reason) when the
    // driver gives none.
    bool Start(std::string& rError);

    // True when the vertex and fragment programs of the shader compile and
    // link; otherwise false with the reason (the driver's log is written to
    // the engine's log, on standard error).
    bool Check(const MVRPreCompiledShader& rShader, std::string& rError);

    // The driver that checked ("OpenGL ES 3.2 Mesa ..." and renderer).
    const std::string& Driver() const { return m_strDriver; }

private:
    mvrtest::EGLTestContext m_Context;
    std::string m_strDriver;
};

// The writer's check: one context for the whole run, started on first use
// (and kept until the process ends).
bool CheckShaderCompiles(const MVRPreCompiledShader& rShader, std::string& rError);
