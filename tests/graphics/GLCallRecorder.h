// A thin recording layer over the GL calls the backend makes. Included by one
// test program (it defines the GL entry points it records, which take the
// place of the driver's for the library and the test alike, and forward to
// the driver's through dlsym(RTLD_NEXT)). While recording, every call is
// counted by name, and a call that sets what GL already holds is counted as
// redundant: the recorder asks the driver for the current value first.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>

#include "graphics/gles2/MVRGLES2.h"

namespace mvrtest {

// Counts GL calls by function name and, separately, those that would leave the GL state unchanged.
// Each wrapper below looks up the driver's function once, compares its arguments with the state
// read back from GL, reports to Note and then forwards the call with its arguments unchanged. The
// comparison has to come before the forwarding, since afterwards the state would match every time.
// A test calls Start, runs the drawing code, calls Stop and reads the counts, which stay until the
// next Start. Flag and maps are static and have no lock, so recording belongs on the thread that
// owns the GL context.
struct GLCallRecorder {
    static inline bool s_bRecording = false;
    static inline std::map<std::string, int> s_Calls;
    static inline std::map<std::string, int> s_Redundant;

    static void Start() {
        s_Calls.clear();
        s_Redundant.clear();
        s_bRecording = true;
    }
    static void Stop() { s_bRecording = false; }
    // Checks with count first, because operator[] on an unknown name would insert an entry with 0.
    // Redundant does the same.
    static int Calls(const std::string& name) { return s_Calls.count(name) ? s_Calls[name] : 0; }
    static int Redundant(const std::string& name) { return s_Redundant.count(name) ? s_Redundant[name] : 0; }
    static int TotalCalls() {
        int n = 0;
        for (const auto& c : s_Calls) n += c.second;
        return n;
    }
    static int TotalRedundant() {
        int n = 0;
        for (const auto& c : s_Redundant) n += c.second;
        return n;
    }
    // A redundant call goes into both maps, so for each name Redundant is at most Calls, and the
    // difference is the number of calls not found redundant. Outside recording nothing is counted,
    // though the wrapper still forwards the call.
    static void Note(const char* pName, bool bRedundant) {
        if (!s_bRecording) return;
        ++s_Calls[pName];
        if (bRedundant) ++s_Redundant[pName];
    }
};

template <class F>
F RealGL(const char* pName) {
    // RTLD_NEXT starts the search behind the object that contains this code. A search from the
    // beginning could find the wrapper itself, and it would then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, pName));
}

// The getters used for the comparisons have no wrapper here, so asking for state neither counts as
// a call nor re-enters the recorder.
inline GLint CurrentInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// The current program's value at a location, as floats (n of them).
inline bool UniformEquals(GLint location, const GLfloat* pNew, int n) {
    const GLint program = CurrentInt(GL_CURRENT_PROGRAM);
    // Without a program there is no uniform to read, and GL ignores a set at location -1, while
    // reading from it would raise a GL error that the code under test did not cause. Such calls
    // count as not redundant.
    if (program == 0 || location < 0) return false;
    // Sixteen floats hold a 4x4 matrix, the largest value compared here. The driver writes as many
    // floats as the uniform has, whatever n says, so the array must not shrink to n.
    GLfloat old[16] = {};
    glGetUniformfv(static_cast<GLuint>(program), location, old);
    // Compares bits, not numbers: 0.0 and -0.0 count as different, while a NaN with the same bits
    // counts as equal.
    return std::memcmp(old, pNew, sizeof(GLfloat) * static_cast<size_t>(n)) == 0;
}

}  // namespace mvrtest

// The static local makes the lookup happen once per wrapper, at its first call. #name turns the
// function name into the string for dlsym, so the two cannot drift apart.
#define MVR_GL_FORWARD(name, type) static const auto s_pReal = mvrtest::RealGL<type>(#name)

extern "C" {

GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    MVR_GL_FORWARD(glUseProgram, void (*)(GLuint));
    // The flag is tested first so that the state query is skipped outside recording. Queries can
    // be slow, and the wrappers are active for the whole program.
    mvrtest::GLCallRecorder::Note("glUseProgram",
                                  mvrtest::GLCallRecorder::s_bRecording &&
                                      mvrtest::CurrentInt(GL_CURRENT_PROGRAM) == static_cast<GLint>(program));
    s_pReal(program);
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    MVR_GL_FORWARD(glUniform1i, void (*)(GLint, GLint));
    bool bSame = false;
    if (mvrtest::GLCallRecorder::s_bRecording) {
        const GLint program = mvrtest::CurrentInt(GL_CURRENT_PROGRAM);
        GLint old = -1;
        // Samplers and plain integers are read back with glGetUniformiv, which needs a linked
        // program and a real location, hence the two conditions.
        if (program != 0 && location >= 0) glGetUniformiv(static_cast<GLuint>(program), location, &old);
        bSame = old == v0;
    }
    mvrtest::GLCallRecorder::Note("glUniform1i", bSame);
    s_pReal(location, v0);
}

// n is the number of floats in one value. Only calls with count 1 are compared; an upload of
// several array elements is counted as a call but not as redundant, even if all its values are
// already set.
#define MVR_GL_UNIFORM_FV(name, n)                                                                        \
    GL_APICALL void GL_APIENTRY name(GLint location, GLsizei count, const GLfloat* value) {              \
        MVR_GL_FORWARD(name, void (*)(GLint, GLsizei, const GLfloat*));                                  \
        mvrtest::GLCallRecorder::Note(#name, mvrtest::GLCallRecorder::s_bRecording && count == 1 &&      \
                                                 mvrtest::UniformEquals(location, value, n));            \
        s_pReal(location, count, value);                                                                 \
    }
MVR_GL_UNIFORM_FV(glUniform1fv, 1)
MVR_GL_UNIFORM_FV(glUniform2fv, 2)
MVR_GL_UNIFORM_FV(glUniform3fv, 3)
MVR_GL_UNIFORM_FV(glUniform4fv, 4)
#undef MVR_GL_UNIFORM_FV

GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    MVR_GL_FORWARD(glUniformMatrix4fv, void (*)(GLint, GLsizei, GLboolean, const GLfloat*));
    bool bSame = false;
    if (mvrtest::GLCallRecorder::s_bRecording && count == 1) {
        // GL hands a matrix back column by column, so a transposed input is first rearranged into
        // that order. With transpose set, stored[1] comes from value[4]; without it, from
        // value[1]. Comparing the raw input would miss a redundant transposed upload.
        GLfloat stored[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) stored[r * 4 + c] = transpose ? value[c * 4 + r] : value[r * 4 + c];
        bSame = mvrtest::UniformEquals(location, stored, 16);
    }
    mvrtest::GLCallRecorder::Note("glUniformMatrix4fv", bSame);
    s_pReal(location, count, transpose, value);
}

GL_APICALL void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    MVR_GL_FORWARD(glBindBuffer, void (*)(GLenum, GLuint));
    bool bSame = false;
    if (mvrtest::GLCallRecorder::s_bRecording) {
        // The two targets have separate binding points: a buffer already bound for vertices still
        // has to be bound for indices, and that call is not redundant.
        const GLenum query = target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING : GL_ELEMENT_ARRAY_BUFFER_BINDING;
        bSame = mvrtest::CurrentInt(query) == static_cast<GLint>(buffer);
    }
    mvrtest::GLCallRecorder::Note("glBindBuffer", bSame);
    s_pReal(target, buffer);
}

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    MVR_GL_FORWARD(glEnableVertexAttribArray, void (*)(GLuint));
    // Stays 0 when not recording, which is harmless because Note then returns before it looks at
    // the result.
    GLint enabled = 0;
    if (mvrtest::GLCallRecorder::s_bRecording) glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    mvrtest::GLCallRecorder::Note("glEnableVertexAttribArray", enabled != 0);
    s_pReal(index);
}

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void* pointer) {
    MVR_GL_FORWARD(glVertexAttribPointer, void (*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*));
    bool bSame = false;
    if (mvrtest::GLCallRecorder::s_bRecording) {
        GLint v[5] = {};
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &v[0]);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &v[1]);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &v[2]);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &v[3]);
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &v[4]);
        void* p = nullptr;
        glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &p);
        // glVertexAttribPointer also captures the buffer bound to GL_ARRAY_BUFFER at the time of
        // the call. The same size, type, stride and offset with another buffer bound is therefore
        // a real change, and the captured buffer must be compared too. The normalized flags are
        // compared as true or false, not by their numbers.
        bSame = v[0] == size && static_cast<GLenum>(v[1]) == type && (v[2] != 0) == (normalized != 0) &&
                v[3] == stride && v[4] == mvrtest::CurrentInt(GL_ARRAY_BUFFER_BINDING) && p == pointer;
    }
    mvrtest::GLCallRecorder::Note("glVertexAttribPointer", bSame);
    s_pReal(index, size, type, normalized, stride, pointer);
}

GL_APICALL void GL_APIENTRY glVertexAttribDivisor(GLuint index, GLuint divisor) {
    MVR_GL_FORWARD(glVertexAttribDivisor, void (*)(GLuint, GLuint));
    GLint old = -1;
    if (mvrtest::GLCallRecorder::s_bRecording) glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &old);
    mvrtest::GLCallRecorder::Note("glVertexAttribDivisor", old == static_cast<GLint>(divisor));
    s_pReal(index, divisor);
}

GL_APICALL void GL_APIENTRY glActiveTexture(GLenum texture) {
    MVR_GL_FORWARD(glActiveTexture, void (*)(GLenum));
    // GL reports the active unit as the enum, GL_TEXTURE0 plus the index, which is the form of the
    // argument, so the two compare directly.
    mvrtest::GLCallRecorder::Note("glActiveTexture", mvrtest::GLCallRecorder::s_bRecording &&
                                                         mvrtest::CurrentInt(GL_ACTIVE_TEXTURE) ==
                                                             static_cast<GLint>(texture));
    s_pReal(texture);
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    MVR_GL_FORWARD(glDrawArrays, void (*)(GLenum, GLint, GLsizei));
    // Draws set no state, so they are counted but not called redundant, even when the same draw is
    // repeated.
    mvrtest::GLCallRecorder::Note("glDrawArrays", false);
    s_pReal(mode, first, count);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    MVR_GL_FORWARD(glDrawElements, void (*)(GLenum, GLsizei, GLenum, const void*));
    mvrtest::GLCallRecorder::Note("glDrawElements", false);
    s_pReal(mode, count, type, indices);
}

// The parameter on is the state that the call would produce: glEnable is redundant if the
// capability is already on, glDisable if it is already off.
#define MVR_GL_CAPABILITY(name, on)                                                                       \
    GL_APICALL void GL_APIENTRY name(GLenum cap) {                                                       \
        MVR_GL_FORWARD(name, void (*)(GLenum));                                                          \
        mvrtest::GLCallRecorder::Note(#name, mvrtest::GLCallRecorder::s_bRecording &&                    \
                                                 (glIsEnabled(cap) != 0) == (on));                       \
        s_pReal(cap);                                                                                    \
    }
MVR_GL_CAPABILITY(glEnable, true)
MVR_GL_CAPABILITY(glDisable, false)
#undef MVR_GL_CAPABILITY

GL_APICALL void GL_APIENTRY glDepthFunc(GLenum func) {
    MVR_GL_FORWARD(glDepthFunc, void (*)(GLenum));
    mvrtest::GLCallRecorder::Note("glDepthFunc", mvrtest::GLCallRecorder::s_bRecording &&
                                                     mvrtest::CurrentInt(GL_DEPTH_FUNC) == static_cast<GLint>(func));
    s_pReal(func);
}

GL_APICALL void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    MVR_GL_FORWARD(glBlendFunc, void (*)(GLenum, GLenum));
    // glBlendFunc sets the colour and alpha factors together, while GL keeps them apart. All four
    // must match: if the alpha factors had been set differently through glBlendFuncSeparate, the
    // call would still change something.
    mvrtest::GLCallRecorder::Note("glBlendFunc",
                                  mvrtest::GLCallRecorder::s_bRecording &&
                                      mvrtest::CurrentInt(GL_BLEND_SRC_RGB) == static_cast<GLint>(sfactor) &&
                                      mvrtest::CurrentInt(GL_BLEND_SRC_ALPHA) == static_cast<GLint>(sfactor) &&
                                      mvrtest::CurrentInt(GL_BLEND_DST_RGB) == static_cast<GLint>(dfactor) &&
                                      mvrtest::CurrentInt(GL_BLEND_DST_ALPHA) == static_cast<GLint>(dfactor));
    s_pReal(sfactor, dfactor);
}

GL_APICALL void GL_APIENTRY glDepthMask(GLboolean flag) {
    MVR_GL_FORWARD(glDepthMask, void (*)(GLboolean));
    GLboolean old = GL_FALSE;
    // The write mask is read as a GLboolean so that it has the same type as the argument. It must
    // be read before the real call below overwrites it.
    if (mvrtest::GLCallRecorder::s_bRecording) glGetBooleanv(GL_DEPTH_WRITEMASK, &old);
    mvrtest::GLCallRecorder::Note("glDepthMask", mvrtest::GLCallRecorder::s_bRecording && old == flag);
    s_pReal(flag);
}

}  // extern "C"

#undef MVR_GL_FORWARD
