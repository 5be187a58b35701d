// Text on Mesa's llvmpipe (headless EGL), on the ES 2 path and with ES 3
// instancing: a frame of 1,000 MVRText::Printf lines of 30 characters closed
// by End and glFinish, against a raw OpenGL ES reference that uploads the
// same bytes the batch holds (vertices, and indices without instancing) and
// draws the same quads with the same program and atlas, then glFinish.
//
// Without instancing a batch holds at most 16,384 glyphs (16-bit indices),
// so on the ES 2 path both sides draw the 16,384 glyphs the batch kept of
// the frame's 30,000 (the refusal's log line is switched off here).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/MVRText.h"
#include "engine/MVRTextureFont.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2GraphicsSubSystem.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "support/EGLContext.h"
#include "support/GraphicsDevice.h"
#include "support/Packages.h"

namespace {

// Side in pixels of the context, the target and the 2D mode alike. EngineFrame's 16 rows of 32
// pixels fill exactly this height.
constexpr int kSize = 512;
constexpr int kLines = 1000;

// The graphics start-up and the text system on the packages the build made.
class TextGraphics {
public:
    // Returning early leaves m_pDevice null, which Ready reports and the destructor checks. The
    // text system starts only after the device, and 2D mode is entered last, once the states are
    // set.
    explicit TextGraphics(bool bInstanced) {
        if (!m_Context.Create(kSize, kSize) || !mvrtest::MountBuiltPackages()) return;
        // Makes the start-up see major version 2 whatever the context offers. It is handed over
        // only for the run without instancing; the other run passes null.
        MVRGLES2ProbeOverride es2;
        es2.iMajorVersion = 2;
        es2.pExtensions = "";
        m_pDevice = mvrtest::StartGraphicsDevice(m_Target, kSize, kSize, bInstanced ? nullptr : &es2);
        MVRText::Initialize();
        m_pDevice->SetBlendState(m_pDevice->m_BlendStates[2], nullptr, -1);
        m_pDevice->SetRasterizerState(m_pDevice->m_RasterizerStates[2]);
        m_pDevice->SetDepthStencilState(m_pDevice->m_DepthStencilStates[6]);
        m_pDevice->Begin2DMode(kSize, kSize, false);
        // Switched off after start-up, so messages from there still appear, while the refusal of
        // surplus glyphs does not add logging to each timed frame. The destructor switches it on
        // again.
        MVRSetLoggingEnabled(false);
    }
    // Undoes the start-up in reverse: the text system goes while its device exists, and the
    // context goes last because releasing graphics objects needs it. The file system and context
    // calls also run after a constructor that returned early.
    ~TextGraphics() {
        MVRSetLoggingEnabled(true);
        if (m_pDevice) {
            m_pDevice->End2DMode();
            MVRText::Shutdown();
            mvrtest::StopGraphicsDevice(m_pDevice);
        }
        MVRFileSystem::ShutdownFileSystem();
        m_Context.Destroy();
    }
    bool Ready() const { return m_pDevice && MVRText::m_pDefaultFont; }
    // Asks the device instead of repeating the constructor's argument, so the glyph counts and the
    // reference follow the path really taken. It dereferences m_pDevice, so call it only once
    // Ready has returned true.
    bool Instanced() const { return m_pDevice->m_bInstancingSupported; }

private:
    mvrtest::EGLTestContext m_Context;
    MVRPrimaryTarget m_Target;
    MVRGraphicsSubSystem* m_pDevice = nullptr;
};

// One frame of text through the engine.
void EngineFrame() {
    MVRText::Begin();
    for (int i = 0; i < kLines; ++i)
        MVRText::Printf(static_cast<float>(i / 16 % 4 * 8), static_cast<float>(i % 16 * 32), "Series %04d value %8.3f ok.",
                        i, 3.141592 + i);
    MVRText::End();
    glFinish();
}

void BM_TextFrameOf1000PrintfLines(benchmark::State& state) {
    TextGraphics graphics(state.range(0) != 0);
    if (!graphics.Ready()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    // One frame before the loop keeps first-use work out of the timing.
    EngineFrame();
    for (auto _ : state) EngineFrame();
    const MVRTextureFont& font = *MVRText::m_pDefaultFont;
    // With instancing a glyph is one record; without it, four corner vertices, so 65,536 vertices
    // count as 16,384 glyphs.
    state.counters["glyphs"] = font.m_CPUMesh.m_uiVertexCount / (graphics.Instanced() ? 1 : 4);
}
BENCHMARK(BM_TextFrameOf1000PrintfLines)->Arg(0)->Arg(1)->ArgName("instanced")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same quads from the same bytes with plain OpenGL ES calls.
void BM_RawGLESFrameOfTheSameQuads(benchmark::State& state) {
    TextGraphics graphics(state.range(0) != 0);
    if (!graphics.Ready()) {
        state.SkipWithError("no OpenGL ES context or packages");
        return;
    }
    const bool bInstanced = graphics.Instanced();
    EngineFrame();   // fills the batch whose bytes the reference draws
    const MVRTextureFont& font = *MVRText::m_pDefaultFont;
    // A copy of its own, 44 bytes a record: 16 for the first attribute, 8 and 16 for the next two
    // and 4 for the colour-sized bytes at offset 40. The attribute table below must add up to the
    // same stride.
    const std::vector<uint8_t> vertices(font.m_CPUMesh.m_pVertexData,
                                        font.m_CPUMesh.m_pVertexData + font.m_CPUMesh.m_uiVertexCount * 44);
    const uint16_t* pIndices = static_cast<const uint16_t*>(font.m_CPUMesh.m_pIndexData);
    const std::vector<uint16_t> indices(pIndices, pIndices + font.m_CPUMesh.m_uiIndexCount);
    // This is a number of instances only when instancing is on; otherwise it counts corner
    // vertices and goes unused.
    const GLsizei iInstances = static_cast<GLsizei>(font.m_CPUMesh.m_uiVertexCount);

    // Program and texture are borrowed from the engine, so both sides run the same shader on the
    // same atlas. They are not this function's to delete.
    const MVRShaderEffect* pEffect = MVRText::GetAsciiShader(MVR_ASCII_SCREEN_SPACE);
    const GLuint program = static_cast<const MVRGLES2Effect*>(pEffect->m_pPointer)->m_uiProgram;
    const GLuint texture = static_cast<const MVRGLES2Texture*>(font.GetTexture()->m_pPointer)->m_uiTextureName;
    MVRMatrix4 matrix;
    std::memcpy(&matrix, MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_MAT_WORLD_VIEW_PROJ].GetRawData(),
                sizeof matrix);
    // The matrix is transposed here, once, because OpenGL ES 2 accepts only GL_FALSE for the
    // transpose argument of glUniformMatrix4fv.
    matrix.Transpose();
    const GLint iMatrix = glGetUniformLocation(program, "matWorldViewProj");
    const GLint iSampler = glGetUniformLocation(program, "DiffuseTexture");

    GLuint buffers[3] = {0, 0, 0};   // glyph records, indices, quad corners
    glGenBuffers(3, buffers);
    // Each corner number is repeated four times to fill one four-float attribute, 16 bytes a
    // vertex.
    const float afCorners[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    // As a strip, 0, 1, 3, 2 gives the triangles 0-1-3 and 1-3-2, which share the edge 1-3.
    const uint16_t aQuad[4] = {0, 1, 3, 2};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ARRAY_BUFFER, sizeof afCorners, afCorners, GL_STATIC_DRAW);

    const struct {
        GLuint location;
        GLint components;
        GLenum type;
        GLboolean normalised;
        uintptr_t offset;
    } attributes[] = {{0, 4, GL_FLOAT, GL_FALSE, 0}, {3, 2, GL_FLOAT, GL_FALSE, 16},
                      {4, 4, GL_FLOAT, GL_FALSE, 24}, {11, 4, GL_UNSIGNED_BYTE, GL_TRUE, 40}};
    // Sets all the state it depends on and uploads the batch again each time, since the upload is
    // part of what the engine's frame is compared with.
    auto frame = [&] {
        glUseProgram(program);
        glUniformMatrix4fv(iMatrix, 1, GL_FALSE, &matrix.m[0][0]);
        glUniform1i(iSampler, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_DYNAMIC_DRAW);
        for (const auto& a : attributes) {
            glEnableVertexAttribArray(a.location);
            glVertexAttribPointer(a.location, a.components, a.type, a.normalised, 44,
                                  reinterpret_cast<const void*>(a.offset));
            // Divisor 1 advances the record once a glyph instead of once a vertex. The call
            // belongs to ES 3, hence the condition.
            if (bInstanced) glVertexAttribDivisor(a.location, 1);
        }
        if (bInstanced) {
            // glVertexAttribPointer remembers the buffer bound when it is called, so binding the
            // corners now leaves the four record attributes on buffers[0].
            glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
            glEnableVertexAttribArray(5);
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
            glVertexAttribDivisor(5, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof aQuad, aQuad, GL_DYNAMIC_DRAW);
            glDrawElementsInstanced(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr, iInstances);
        } else {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                         GL_DYNAMIC_DRAW);
            // Six indices a glyph: a full batch of 16,384 draws 98,304.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    // Divisors outlast the buffers they were used with, so they go back to 0 before the engine
    // shuts down on this context.
    for (const auto& a : attributes)
        if (bInstanced) glVertexAttribDivisor(a.location, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(3, buffers);
    // Gives the same unit as the engine's benchmark, so equal counters show that both drew equally
    // many glyphs.
    state.counters["glyphs"] = bInstanced ? iInstances : static_cast<double>(indices.size() / 6);
}
BENCHMARK(BM_RawGLESFrameOfTheSameQuads)->Arg(0)->Arg(1)->ArgName("instanced")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
