#pragma once

#include <cstdint>

#include "graphics/gles2/MVRGLES2.h"

// What the OpenGL ES backend last set in the context, so that it issues only
// the calls that change something: the current program, the array and
// element buffer bindings, the sixteen attribute arrays (enabled, pointer
// with its buffer, divisor), the active texture unit and the blend, depth and
// rasterizer state. Every call goes through here; a call is skipped only
// when the cache knows GL already holds that very value, so the GL state
// after every operation is the one the plain calls would leave.
//
// When the cache may be trusted: the application owns the context and may
// draw with it between the library's calls, so what the library set is known
// only while the library has the context to itself, inside a scene.
// BeginScene forgets everything and starts skipping; EndScene forgets
// everything and stops. Outside a scene every call is issued. Code that calls
// GL directly inside a scene (a test, a Java override that draws) calls
// Invalidate afterwards.
//
// Uniform values are state of the program objects the library owns; the
// effects keep what they uploaded per location (MVRGLES2Effect) and compare
// against it inside and outside scenes. Invalidate forgets those too
// (UniformGeneration changes).
class MVRGLES2StateCache {
public:
    static void BeginScene();
    static void EndScene();
    // Forgets the context state and every effect's uploaded uniform values.
    static void Invalidate();
    // Test seam: with bDisabled every call is issued and nothing is compared
    // (uniforms included), as without the cache.
    static void SetDisabled(bool bDisabled);
    static bool IsDisabled();
    // True inside a scene when not disabled: context state is compared.
    static bool IsTrusted();
    // Changes whenever uploaded uniform values may no longer be in the programs.
    static uint32_t UniformGeneration();

    static void UseProgram(GLuint uiProgram);
    // The program is about to be deleted: a current program stays current
    // in GL until another is used, but its name may come back.
    static void ForgetProgram(GLuint uiProgram);
    static void BindBuffer(GLenum target, GLuint uiBuffer);
    // glDeleteBuffers of one name; GL resets every binding of it to 0,
    // which the cache forgets.
    static void DeleteBuffer(GLuint uiBuffer);
    static void EnableVertexAttribArray(GLuint uiLocation);
    // Uses the array buffer bound now (as GL does).
    static void VertexAttribPointer(GLuint uiLocation, GLint iSize, GLenum type, GLboolean normalised,
                                    GLsizei stride, const void* pPointer);
    static void VertexAttribDivisor(GLuint uiLocation, GLuint uiDivisor);
    static void ActiveTexture(GLenum unit);

    // GL_CULL_FACE, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND.
    static void SetCapability(GLenum capability, bool bEnabled);
    static void CullFace(GLenum mode);
    static void FrontFace(GLenum mode);
    static void LineWidth(GLfloat fWidth);
    static void DepthMask(GLboolean bWrite);
    static void DepthFunc(GLenum func);
    static void BlendFunc(GLenum src, GLenum dst);
    static void BlendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    static void BlendEquation(GLenum mode);
};
