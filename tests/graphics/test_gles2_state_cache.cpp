// The OpenGL ES state cache: inside a scene the backend issues only calls
// that change GL state, and after every operation GL holds exactly what it
// holds without the cache; outside a scene (and after Invalidate) every call
// is issued. A recording layer over the driver counts the calls.
#include "GLCallRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DrawingTestSupport.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2StateCache.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

using namespace mvrtest;

namespace {

MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

// Everything of the context the backend sets, read back from GL.
std::vector<int64_t> Snapshot() {
    std::vector<int64_t> s;
    auto i = [&](GLenum name) { s.push_back(CurrentInt(name)); };
    for (GLenum name : {GL_CURRENT_PROGRAM, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING,
                        GL_ACTIVE_TEXTURE, GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_DEPTH_FUNC, GL_BLEND_SRC_RGB,
                        GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB,
                        GL_BLEND_EQUATION_ALPHA, GL_TEXTURE_BINDING_2D})
        i(name);
    for (GLenum cap : {GL_CULL_FACE, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND}) s.push_back(glIsEnabled(cap));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.push_back(mask);
    GLfloat f[4] = {};
    glGetFloatv(GL_LINE_WIDTH, f);
    s.push_back(static_cast<int64_t>(f[0] * 1000));
    glGetFloatv(GL_BLEND_COLOR, f);
    for (float c : f) s.push_back(static_cast<int64_t>(c * 1000));
    for (GLuint a = 0; a < 16; ++a) {
        for (GLenum p : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_SIZE, GL_VERTEX_ATTRIB_ARRAY_TYPE,
                         GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, GL_VERTEX_ATTRIB_ARRAY_STRIDE,
                         GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, GL_VERTEX_ATTRIB_ARRAY_DIVISOR}) {
            GLint v = 0;
            glGetVertexAttribiv(a, p, &v);
            s.push_back(v);
        }
        void* pointer = nullptr;
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        s.push_back(static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer)));
    }
    // Every active uniform of the current program.
    const GLint program = CurrentInt(GL_CURRENT_PROGRAM);
    if (program != 0) {
        GLint uniforms = 0;
        glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint u = 0; u < uniforms; ++u) {
            char name[64] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(static_cast<GLuint>(program), static_cast<GLuint>(u), sizeof name, nullptr, &size,
                               &type, name);
            const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
            if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_INT || type == GL_BOOL) {
                GLint v = 0;
                glGetUniformiv(static_cast<GLuint>(program), location, &v);
                s.push_back(v);
            } else {
                GLfloat v[16] = {};
                glGetUniformfv(static_cast<GLuint>(program), location, v);
                for (float x : v) s.push_back(static_cast<int64_t>(x * 1e6));
            }
        }
    }
    return s;
}

// The state every pass of a comparison starts from.
void ResetContext() {
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint a = 0; a < 16; ++a) {
        glDisableVertexAttribArray(a);
        glVertexAttribDivisor(a, 0);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glBlendColor(0, 0, 0, 0);
    glLineWidth(1.0f);
}

void DrawBoxes(int n) {
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i % 10) * 0.35f - 1.8f, y = static_cast<float>(i / 10 % 10) * 0.28f - 1.4f,
                    z = static_cast<float>(i / 100) * 0.5f - 2.5f;
        MVRDebugDraw::RenderAABB(MVRVector3(x, y, z), MVRVector3(x + 0.2f, y + 0.2f, z + 0.2f));
    }
}

}  // namespace

class GLES2StateCache : public DrawingTest {
protected:
    void TearDown() override {
        GLCallRecorder::Stop();
        MVRGLES2StateCache::SetDisabled(false);
        m_pDevice->EndScene();
        DrawingTest::TearDown();
    }

    // A frame of n debug boxes inside a scene; the framebuffer read back.
    std::vector<uint8_t> BoxFrame(int n) {
        m_pDevice->BeginScene();
        ClearTo(0.0f, 0.0f, 0.25f);
        DrawBoxes(n);
        m_pDevice->EndScene();
        return m_Context.ReadAll();
    }
};

TEST_F(GLES2StateCache, AThousandDebugBoxesMakeNoRedundantCall) {
    MVRGLES2StateCache::SetDisabled(true);
    const std::vector<uint8_t> plain = BoxFrame(1000);
    MVRGLES2StateCache::SetDisabled(false);
    BoxFrame(1000);   // the uniform values of the first frame are in the programs now

    // A scene starts from nothing known: its first box sets again what the
    // application may have changed since the last frame (a dozen calls).
    m_pDevice->BeginScene();
    ClearTo(0.0f, 0.0f, 0.25f);
    GLCallRecorder::Start();
    DrawBoxes(1);
    GLCallRecorder::Stop();
    EXPECT_LE(GLCallRecorder::TotalRedundant(), 12);
    GLCallRecorder::Start();
    DrawBoxes(1000);
    GLCallRecorder::Stop();
    m_pDevice->EndScene();

    EXPECT_EQ(GLCallRecorder::Calls("glDrawArrays"), 1000);
    EXPECT_EQ(GLCallRecorder::Redundant("glUseProgram"), 0);
    EXPECT_EQ(GLCallRecorder::Calls("glUseProgram"), 0);
    for (const char* uniform : {"glUniform1i", "glUniform1fv", "glUniform2fv", "glUniform3fv", "glUniform4fv",
                                "glUniformMatrix4fv"})
        EXPECT_EQ(GLCallRecorder::Redundant(uniform), 0) << uniform;
    EXPECT_EQ(GLCallRecorder::TotalRedundant(), 0);
    // The matrices change three times a box (placed, scaled, popped); the
    // attribute setup is made once.
    EXPECT_LE(GLCallRecorder::TotalCalls(), 1000 * 4) << GLCallRecorder::TotalCalls();
    // The frame drawn again, start to end, gives the pixels of the plain calls.
    EXPECT_EQ(BoxFrame(1000), plain);

    // Without the cache the same boxes make the redundant calls.
    MVRGLES2StateCache::SetDisabled(true);
    m_pDevice->BeginScene();
    GLCallRecorder::Start();
    DrawBoxes(1000);
    GLCallRecorder::Stop();
    m_pDevice->EndScene();
    EXPECT_GE(GLCallRecorder::Redundant("glUseProgram"), 1000);
    EXPECT_GE(GLCallRecorder::TotalCalls(), 1000 * 10);
}

TEST_F(GLES2StateCache, EveryOperationLeavesTheStateThePlainCallsLeave) {
    MVRGraphicsSubSystem& d = *m_pDevice;
    // Geometry made before both passes, so that both see the same names.
    MVRCPUMesh cpu(1u);
    cpu.CreateBox(0.5f, 0.5f, 0.5f, false);
    MVRMesh mesh(1, d.m_pDefaultEffect);
    mesh.Fill(cpu);
    MVRCPUIndexedMesh indexedCpu(1, MVR_DATA_TYPE_UINT16);
    indexedCpu.CreateBox(0.6f, 0.6f, 0.6f);
    MVRIndexedMesh indexed(1, d.m_pDefaultEffect, MVR_DATA_TYPE_UINT16);
    indexed.Fill(indexedCpu);
    MVRShaderConstant diffuse("Material.m_DiffuseColor", 16);
    MVRTexture* pWhite = MVRTextureManager::ms_Singleton->GetWhite();

    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"default effect", [&] { d.m_pDefaultEffect->Activate(); }},
        {"box", [&] { MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, 0), MVRVector3(0, 0, 1)); }},
        {"same box", [&] { MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, 0), MVRVector3(0, 0, 1)); }},
        {"mesh", [&] { mesh.Render(); }},
        {"indexed mesh", [&] { indexed.Render(); }},
        {"colour", [&] { diffuse.Set(MVRVector4(1.0f, 0.5f, 0.0f, 1.0f)); }},
        {"same colour", [&] { diffuse.Set(MVRVector4(1.0f, 0.5f, 0.0f, 1.0f)); }},
        {"mesh again", [&] { mesh.Render(); }},
        {"axis (textured effect)", [&] { MVRDebugDraw::RenderAxis(1.0f); }},
        {"sphere", [&] { MVRDebugDraw::RenderSphere(0.3f, nullptr); }},
        {"cylinder", [&] { MVRDebugDraw::RenderCylinder(0.5f, 0.2f, MVRVector3(1, 0, 0)); }},
        {"no culling", [&] { d.SetRasterizerState(d.m_RasterizerStates[0]); }},
        {"culling", [&] { d.SetRasterizerState(d.m_RasterizerStates[2]); }},
        {"culling again", [&] { d.SetRasterizerState(d.m_RasterizerStates[2]); }},
        {"depth off", [&] { d.SetDepthStencilState(d.m_DepthStencilStates[1]); }},
        {"depth on", [&] { d.SetDepthStencilState(d.m_DepthStencilStates[0]); }},
        {"blend", [&] { d.SetBlendState(d.m_BlendStates[1], nullptr, 0); }},
        {"blend again", [&] { d.SetBlendState(d.m_BlendStates[1], nullptr, 0); }},
        {"no blend", [&] { d.SetBlendState(d.m_BlendStates[0], nullptr, 0); }},
        {"texture", [&] { Globals().m_Constants[MVR_GSC_DIFFUSE_TEXTURE].SetTexture(pWhite); }},
        {"immediate quad",
         [&] {
             MVRImmediateDraw::Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
             MVRImmediateDraw::Color3f(0.0f, 1.0f, 0.0f);
             MVRImmediateDraw::Vertex2f(0.5f, 0.5f);
             MVRImmediateDraw::Vertex2f(1.5f, 0.5f);
             MVRImmediateDraw::Vertex2f(0.5f, 1.2f);
             MVRImmediateDraw::Vertex2f(1.5f, 1.2f);
             MVRImmediateDraw::End(d.m_pVertexColorEffect);
         }},
        {"upload again", [&] { mesh.Fill(cpu); }},
        {"mesh after upload", [&] { mesh.Render(); }},
        {"box after all", [&] { MVRDebugDraw::RenderAABB(MVRVector3(0, 0, 0), MVRVector3(1, 1, 1)); }},
    };

    std::vector<std::vector<int64_t>> expected;
    std::vector<uint8_t> expectedPixels;
    for (bool bCached : {false, true}) {
        MVRGLES2StateCache::SetDisabled(!bCached);
        d.m_pActiveEffect = nullptr;
        Globals().SetMaterial(MVRMaterial{MVRVector4(1, 1, 1, 1), MVRVector4(0, 0, 0, 1), MVRVector2(1, 0)});
        d.BeginScene();
        ResetContext();
        ClearTo(0.0f, 0.0f, 0.25f);
        for (size_t k = 0; k < operations.size(); ++k) {
            operations[k].second();
            const std::vector<int64_t> state = Snapshot();
            if (!bCached)
                expected.push_back(state);
            else
                EXPECT_EQ(state, expected[k]) << "after " << operations[k].first;
        }
        d.EndScene();
        if (!bCached)
            expectedPixels = m_Context.ReadAll();
        else
            EXPECT_EQ(m_Context.ReadAll(), expectedPixels);
    }
}

TEST_F(GLES2StateCache, OutsideAScenesAndAfterInvalidateEveryCallIsIssued) {
    MVRShaderEffect* pEffect = m_pDevice->m_pDefaultEffect;
    MVRShaderConstant world("matWorld", 64);
    pEffect->Activate();

    // Outside a scene: the program is selected for every constant set.
    GLCallRecorder::Start();
    for (int i = 0; i < 3; ++i) m_pDevice->RefreshCommonShaderConstants();
    GLCallRecorder::Stop();
    const int iOutside = GLCallRecorder::Calls("glUseProgram");
    EXPECT_GE(iOutside, 3);

    // Inside: once at most.
    m_pDevice->BeginScene();
    GLCallRecorder::Start();
    for (int i = 0; i < 3; ++i) m_pDevice->RefreshCommonShaderConstants();
    GLCallRecorder::Stop();
    EXPECT_LE(GLCallRecorder::Calls("glUseProgram"), 1);

    // Outside code changes the program and the buffers inside the scene and
    // says so: the next box sets them again and draws as before.
    ClearTo(0.0f, 0.0f, 0.25f);
    MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, 0), MVRVector3(1, 1, 0));
    const std::vector<uint8_t> before = m_Context.ReadAll();
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLuint a = 0; a < 16; ++a) glDisableVertexAttribArray(a);
    MVRGLES2StateCache::Invalidate();
    ClearTo(0.0f, 0.0f, 0.25f);
    MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, 0), MVRVector3(1, 1, 0));
    EXPECT_EQ(m_Context.ReadAll(), before);
    EXPECT_EQ(CurrentInt(GL_CURRENT_PROGRAM),
              static_cast<GLint>(static_cast<MVRGLES2Effect*>(pEffect->m_pPointer)->m_uiProgram));
    m_pDevice->EndScene();

    // The application draws between frames: the next scene forgets.
    glUseProgram(0);
    m_pDevice->BeginScene();
    ClearTo(0.0f, 0.0f, 0.25f);
    MVRDebugDraw::RenderAABB(MVRVector3(-1, -1, 0), MVRVector3(1, 1, 0));
    EXPECT_EQ(m_Context.ReadAll(), before);
    m_pDevice->EndScene();
}

TEST_F(GLES2StateCache, ADeletedBufferIsForgottenAndAReuploadKeepsTheBuffer) {
    m_pDevice->BeginScene();
    MVRCPUMesh cpu(1);
    cpu.CreateBox(1.0f, 1.0f, 1.0f, false);
    auto draw = [&](MVRMesh& mesh) {
        ClearTo(0.0f, 0.0f, 0.25f);
        m_pDevice->m_pDefaultEffect->Activate();
        mesh.Render();
        return m_Context.ReadAll();
    };
    std::unique_ptr<MVRMesh> first(new MVRMesh(1, m_pDevice->m_pDefaultEffect));
    first->Fill(cpu);
    const GLuint name = static_cast<MVRGLES2VertexBuffer*>(first->GetVertexBuffer())->m_uiBufferName;
    const std::vector<uint8_t> pixels = draw(*first);

    // The same bytes again: the same GL buffer, a new store, the same pixels.
    first->Fill(cpu);
    EXPECT_EQ(static_cast<MVRGLES2VertexBuffer*>(first->GetVertexBuffer())->m_uiBufferName, name);
    EXPECT_EQ(draw(*first), pixels);

    // Deleted while bound: GL resets the bindings; a new buffer (which may
    // get the same name) is bound and pointed at again.
    first.reset();
    MVRMesh second(1, m_pDevice->m_pDefaultEffect);
    second.Fill(cpu);
    EXPECT_EQ(draw(second), pixels);
    EXPECT_EQ(CurrentInt(GL_ARRAY_BUFFER_BINDING),
              static_cast<GLint>(static_cast<MVRGLES2VertexBuffer*>(second.GetVertexBuffer())->m_uiBufferName));
    m_pDevice->EndScene();
}
