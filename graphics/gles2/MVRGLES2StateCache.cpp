/*
 * Filters the backend's GL state calls through one file-wide record of what was last set, and
 * drops those that would change nothing. Tracked state goes through Apply, which compares only
 * while Trusted() holds and records only inside a scene. What the record has no place for, such as
 * other buffer targets or attribute locations from 16 up, goes straight to GL. The uniform
 * generation is separate from the scene: it moves only with Invalidate, and so with SetDisabled
 * too. Nothing here locks, so the calls belong on the thread that has the context current.
 */
#include "graphics/gles2/MVRGLES2StateCache.h"

#include <cstring>

namespace {

constexpr int kAttributes = 16;

// A value the cache may or may not know.
template <class T>
struct Known {
    // While this is false the value means nothing: its initial 0 must not pass for a known 0, or
    // the first UseProgram(0) of a scene would be skipped.
    bool bKnown = false;
    T value{};
    bool Is(const T& v) const { return bKnown && value == v; }
    void Set(const T& v) {
        bKnown = true;
        value = v;
    }
};

// The buffer is part of the comparison because GL captures it with the pointer: offset 0 in buffer
// 3 and offset 0 in buffer 5 are different sources.
struct AttributePointer {
    GLuint uiBuffer;
    GLint iSize;
    GLenum type;
    GLboolean normalised;
    GLsizei stride;
    const void* pPointer;
    bool operator==(const AttributePointer& o) const {
        return uiBuffer == o.uiBuffer && iSize == o.iSize && type == o.type && normalised == o.normalised &&
               stride == o.stride && pPointer == o.pPointer;
    }
};

struct Attribute {
    Known<bool> enabled;
    Known<AttributePointer> pointer;
    Known<GLuint> divisor;
};

// The comparison is by bits, so 0.0 and -0.0 count as different, which costs one redundant call at
// most, and a NaN equals the same NaN.
struct BlendColour {
    GLfloat c[4];
    bool operator==(const BlendColour& o) const { return std::memcmp(c, o.c, sizeof c) == 0; }
};

struct BlendFactors {
    GLenum src, dst;
    bool operator==(const BlendFactors& o) const { return src == o.src && dst == o.dst; }
};

struct ContextState {
    Known<GLuint> program;
    Known<GLuint> arrayBuffer;
    Known<GLuint> elementBuffer;
    Attribute attributes[kAttributes];
    Known<GLenum> activeTexture;
    Known<bool> cullFace, scissorTest, depthTest, blend;
    Known<GLenum> cullMode, frontFace, depthFunc, blendEquation;
    Known<GLfloat> lineWidth;
    Known<GLboolean> depthMask;
    Known<BlendFactors> blendFactors;
    Known<BlendColour> blendColour;
};

ContextState s_State;
bool s_bInScene = false;
bool s_bDisabled = false;
uint32_t s_uiUniformGeneration = 1;

// A fresh ContextState has every bKnown false, so a field added to the struct is forgotten here
// without further code.
void Forget() { s_State = ContextState(); }

bool Trusted() { return s_bInScene && !s_bDisabled; }

// Issues the call unless the cache knows GL already holds the value; then
// remembers it (only inside a scene: outside, nothing is compared).
template <class T, class Issue>
void Apply(Known<T>& known, const T& value, Issue issue) {
    if (Trusted() && known.Is(value)) return;
    issue();
    // Recording goes on while the cache is disabled, though nothing is compared then. Outside a
    // scene nothing is recorded, so every entry stays unknown there; VertexAttribPointer relies on
    // that for the array buffer.
    if (s_bInScene) known.Set(value);
}

Known<bool>* Capability(GLenum capability) {
    switch (capability) {
        case GL_CULL_FACE: return &s_State.cullFace;
        case GL_SCISSOR_TEST: return &s_State.scissorTest;
        case GL_DEPTH_TEST: return &s_State.depthTest;
        case GL_BLEND: return &s_State.blend;
        default: return nullptr;
    }
}

}  // namespace

void MVRGLES2StateCache::BeginScene() {
    Forget();
    s_bInScene = true;
}

void MVRGLES2StateCache::EndScene() {
    Forget();
    s_bInScene = false;
}

void MVRGLES2StateCache::Invalidate() {
    Forget();
    ++s_uiUniformGeneration;
}

void MVRGLES2StateCache::SetDisabled(bool bDisabled) {
    // Both directions of the switch invalidate, so values recorded or uploaded under the old
    // setting are never compared under the new one.
    s_bDisabled = bDisabled;
    Invalidate();
}

bool MVRGLES2StateCache::IsDisabled() { return s_bDisabled; }

bool MVRGLES2StateCache::IsTrusted() { return Trusted(); }

uint32_t MVRGLES2StateCache::UniformGeneration() { return s_uiUniformGeneration; }

void MVRGLES2StateCache::UseProgram(GLuint uiProgram) {
    Apply(s_State.program, uiProgram, [&] { glUseProgram(uiProgram); });
}

// If program 7 is current, is deleted, and a new program also gets the name 7, UseProgram(7) would
// be skipped while GL still runs the old one. Forgetting the entry forces the call.
void MVRGLES2StateCache::ForgetProgram(GLuint uiProgram) {
    if (s_State.program.Is(uiProgram)) s_State.program = Known<GLuint>();
}

void MVRGLES2StateCache::BindBuffer(GLenum target, GLuint uiBuffer) {
    // For a target that is neither of the two this refers to the array buffer's entry, so the
    // check below has to return before it is used; otherwise a uniform buffer would be recorded as
    // the array buffer.
    Known<GLuint>& binding = target == GL_ELEMENT_ARRAY_BUFFER ? s_State.elementBuffer : s_State.arrayBuffer;
    if (target != GL_ELEMENT_ARRAY_BUFFER && target != GL_ARRAY_BUFFER) {
        glBindBuffer(target, uiBuffer);
        return;
    }
    Apply(binding, uiBuffer, [&] { glBindBuffer(target, uiBuffer); });
}

void MVRGLES2StateCache::DeleteBuffer(GLuint uiBuffer) {
    // Deleting name 0 does nothing in GL, so a known binding of 0 stays valid and must not be
    // forgotten.
    if (uiBuffer == 0) return;
    glDeleteBuffers(1, &uiBuffer);
    // The bindings GL reset to 0, and the attribute arrays that took their
    // data from the buffer, are no longer what the cache remembers.
    if (s_State.arrayBuffer.Is(uiBuffer)) s_State.arrayBuffer = Known<GLuint>();
    if (s_State.elementBuffer.Is(uiBuffer)) s_State.elementBuffer = Known<GLuint>();
    for (Attribute& a : s_State.attributes)
        if (a.pointer.bKnown && a.pointer.value.uiBuffer == uiBuffer) a.pointer = Known<AttributePointer>();
}

void MVRGLES2StateCache::EnableVertexAttribArray(GLuint uiLocation) {
    if (uiLocation >= kAttributes) {
        glEnableVertexAttribArray(uiLocation);
        return;
    }
    Apply(s_State.attributes[uiLocation].enabled, true, [&] { glEnableVertexAttribArray(uiLocation); });
}

void MVRGLES2StateCache::VertexAttribPointer(GLuint uiLocation, GLint iSize, GLenum type, GLboolean normalised,
                                             GLsizei stride, const void* pPointer) {
    // The pointer state includes the array buffer bound at the call: it can
    // be compared only while that binding is known.
    if (uiLocation >= kAttributes || !s_State.arrayBuffer.bKnown) {
        glVertexAttribPointer(uiLocation, iSize, type, normalised, stride, pPointer);
        // GL now holds a pointer whose buffer is not known here. Keeping the older entry could
        // make a later call that matches it be skipped, although GL has moved on.
        if (uiLocation < kAttributes) s_State.attributes[uiLocation].pointer = Known<AttributePointer>();
        return;
    }
    const AttributePointer p{s_State.arrayBuffer.value, iSize, type, normalised, stride, pPointer};
    Apply(s_State.attributes[uiLocation].pointer, p,
          [&] { glVertexAttribPointer(uiLocation, iSize, type, normalised, stride, pPointer); });
}

void MVRGLES2StateCache::VertexAttribDivisor(GLuint uiLocation, GLuint uiDivisor) {
    if (uiLocation >= kAttributes) {
        glVertexAttribDivisor(uiLocation, uiDivisor);
        return;
    }
    Apply(s_State.attributes[uiLocation].divisor, uiDivisor, [&] { glVertexAttribDivisor(uiLocation, uiDivisor); });
}

void MVRGLES2StateCache::ActiveTexture(GLenum unit) {
    Apply(s_State.activeTexture, unit, [&] { glActiveTexture(unit); });
}

void MVRGLES2StateCache::SetCapability(GLenum capability, bool bEnabled) {
    auto issue = [&] {
        if (bEnabled)
            glEnable(capability);
        else
            glDisable(capability);
    };
    Known<bool>* pKnown = Capability(capability);
    if (!pKnown) {
        // An untracked capability is issued each time, inside a scene as well.
        issue();
        return;
    }
    Apply(*pKnown, bEnabled, issue);
}

void MVRGLES2StateCache::CullFace(GLenum mode) {
    Apply(s_State.cullMode, mode, [&] { glCullFace(mode); });
}

void MVRGLES2StateCache::FrontFace(GLenum mode) {
    Apply(s_State.frontFace, mode, [&] { glFrontFace(mode); });
}

void MVRGLES2StateCache::LineWidth(GLfloat fWidth) {
    Apply(s_State.lineWidth, fWidth, [&] { glLineWidth(fWidth); });
}

void MVRGLES2StateCache::DepthMask(GLboolean bWrite) {
    Apply(s_State.depthMask, bWrite, [&] { glDepthMask(bWrite); });
}

void MVRGLES2StateCache::DepthFunc(GLenum func) {
    Apply(s_State.depthFunc, func, [&] { glDepthFunc(func); });
}

void MVRGLES2StateCache::BlendFunc(GLenum src, GLenum dst) {
    Apply(s_State.blendFactors, BlendFactors{src, dst}, [&] { glBlendFunc(src, dst); });
}

void MVRGLES2StateCache::BlendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Apply(s_State.blendColour, BlendColour{{r, g, b, a}}, [&] { glBlendColor(r, g, b, a); });
}

void MVRGLES2StateCache::BlendEquation(GLenum mode) {
    Apply(s_State.blendEquation, mode, [&] { glBlendEquation(mode); });
}
