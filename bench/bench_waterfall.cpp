// The waterfall series at 200 slices × 1,000 points, each against a reference
// in the same process:
//   - a same-shape update of new heights (UpdateMeshes with the same x
//     values, counts, slice range and thickness: no mesh rebuilt, the height
//     texture refilled in place, the height range scanned), glFinish, against
//     memcpy of its 800,000 height bytes; UpdateHeightCoordinates of the same
//     heights is reported beside it;
//   - a frame of that waterfall (clear, the forward-lighting draw: 200 fill
//     strips and 200 instanced stroke outlines, glFinish) against raw GLES
//     programs compiled from the same sources drawing the same strips and
//     line quads from the same buffers, one draw per slice for each, with the
//     uniform values the series left in its programs.
// Ratios: BM_WaterfallUpdate / BM_MemcpyWaterfallHeights (target 4),
// BM_WaterfallFrame / BM_RawWaterfallFrame (target 2).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchRatio.h"
#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXLinesMesh.h"
#include "chart/draw/PLXMesh.h"
#include "chart/scene/PLXWaterfallSceneEntity.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/gles2/MVRGLES2.h"
#include "graphics/gles2/MVRGLES2Effect.h"
#include "graphics/gles2/MVRGLES2Texture.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"

namespace {

constexpr int kSize = 256;
constexpr int kPoints = 1000;
constexpr int kSlices = 200;
constexpr size_t kHeightBytes = static_cast<size_t>(kPoints) * kSlices * sizeof(float);

// The toolkit on a pbuffer of kSize, a camera looking at the waterfall's box
// (x -150 .. 150, heights 0 .. 200, slices at z -150 .. 150) from the front,
// above and to the left, a blue-to-red palette for fill and strokes, and the
// series filled once.
class WaterfallBench {
public:
    WaterfallBench() : m_Toolkit(kSize) {
        if (!m_Toolkit.Device()) return;
        MVRGlobalShaderConstants& g = *MVRGlobalShaderConstants::ms_Singleton;
        g.m_MatrixStacks[MVR_MATRIX_MODE_PROJECTION].Top().SetOrthogonalProjection(-260, 260, -260, 260, 1, 2000);
        g.m_MatrixStacks[MVR_MATRIX_MODE_VIEW].Top().SetLookAt(MVRVector3(-300, 400, -600), MVRVector3(0, 80, 0),
                                                               MVRVector3(0, 1, 0));
        g.SetMatrixMode(MVR_MATRIX_MODE_WORLD);
        g.m_MatrixStacks[MVR_MATRIX_MODE_WORLD].Top() = MVRMatrix4::Identity;
        m_Toolkit.Device()->RefreshCommonShaderConstants();
        g.m_Constants[MVR_GSC_SCREEN_SIZE].Set(MVRVector4(kSize, kSize, 1.0f / kSize, 1.0f / kSize));

        std::vector<MVRGradientStop> stops(2);
        stops[0].m_vColor = MVRVector4(0.1f, 0.2f, 1.0f, 1.0f);
        stops[0].m_fOffset = 0.0f;
        stops[1].m_vColor = MVRVector4(1.0f, 0.2f, 0.1f, 1.0f);
        stops[1].m_fOffset = 1.0f;
        m_pPalette.reset(PLXImmediateDraw::CreateGradientTexture(64, stops));

        m_X.resize(kPoints);
        for (int i = 0; i < kPoints; ++i) m_X[static_cast<size_t>(i)] = -150.0f + 300.0f * i / (kPoints - 1);
        for (int f = 0; f < 2; ++f) m_Heights[f] = Heights(f * 7);
        m_Series.SetPaletteMode(PLX_WATERFALL_PALETTE_BY_HEIGHT);
        m_Series.SetStrokePaletteMode(PLX_WATERFALL_PALETTE_BY_SLICE);
        m_Series.SetClipMode(PLX_WATERFALL_CLIP_NONE);
        m_Series.SetFillTexture(m_pPalette.get());
        m_Series.SetStrokeTexture(m_pPalette.get());
        m_Series.SetStrokeProps(2.0f, static_cast<int>(0xFFFFFFFFu));
        Update(0);
    }
    ~WaterfallBench() { m_pPalette.reset(); }
    bool Ready() const { return m_Toolkit.Device() != nullptr && m_Series.m_pFillMesh && m_Series.m_pStrokeMesh; }
    void Update(int f) {
        m_Series.UpdateMeshes(m_X.data(), m_Heights[f].data(), kPoints, kSlices, -150.0f, 150.0f, 0.0f);
    }
    void Clear() { m_Toolkit.Device()->Clear(MVR_CLEAR_COLOR | MVR_CLEAR_DEPTH); }

    static std::vector<float> Heights(int iPhase) {
        std::vector<float> h(static_cast<size_t>(kPoints) * kSlices);
        for (int k = 0; k < kSlices; ++k)
            for (int i = 0; i < kPoints; ++i)
                h[static_cast<size_t>(k) * kPoints + i] =
                    100.0f + 80.0f * std::sin(0.02f * (i + iPhase)) * std::cos(0.05f * k);
        return h;
    }

private:
    mvrbench::Toolkit m_Toolkit;   // made first, gone last

public:
    std::unique_ptr<MVRTexture> m_pPalette;
    std::vector<float> m_X;
    std::vector<float> m_Heights[2];
    PLXWaterfallSceneEntity m_Series;
};

void BM_WaterfallUpdate(benchmark::State& state) {
    WaterfallBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or meshes");
        return;
    }
    PLXSolidMesh* pFill = bench.m_Series.m_pFillMesh;
    PLXLinesMesh* pStroke = bench.m_Series.m_pStrokeMesh;
    MVRTexture* pHeights = bench.m_Series.m_HeightTexture.get();
    int f = 0;
    for (auto _ : state) {
        bench.Update(f ^= 1);
        glFinish();
    }
    if (bench.m_Series.m_pFillMesh != pFill || bench.m_Series.m_pStrokeMesh != pStroke ||
        bench.m_Series.m_HeightTexture.get() != pHeights)
        state.SkipWithError("a same-shape update made new objects");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kHeightBytes));
}
BENCHMARK(BM_WaterfallUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WaterfallHeightCoordinates(benchmark::State& state) {
    WaterfallBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or meshes");
        return;
    }
    int f = 0;
    for (auto _ : state) {
        f ^= 1;
        bench.m_Series.UpdateHeightCoordinates(bench.m_Heights[f].data(), kPoints, kSlices);
        glFinish();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kHeightBytes));
}
BENCHMARK(BM_WaterfallHeightCoordinates)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemcpyWaterfallHeights(benchmark::State& state) {
    mvrbench::MemcpyWarmBlocks(state, kHeightBytes);
}
BENCHMARK(BM_MemcpyWaterfallHeights)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WaterfallFrame(benchmark::State& state) {
    WaterfallBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or meshes");
        return;
    }
    auto frame = [&] {
        bench.Clear();
        bench.m_Series.Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);
        glFinish();
    };
    PLXImmediateDraw::BeginScene();
    frame();
    for (auto _ : state) frame();
    PLXImmediateDraw::EndScene();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSlices);
}
BENCHMARK(BM_WaterfallFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the raw reference -----------------------------------------------------------

// A new program from the sources of the series' linked program, with the
// engine's attribute locations. 0 when it does not link.
GLuint CopyProgram(GLuint source) {
    GLuint shaders[2] = {0, 0};
    GLsizei iCount = 0;
    glGetAttachedShaders(source, 2, &iCount, shaders);
    if (iCount != 2) return 0;
    std::string sources[2];   // vertex, fragment
    for (GLuint uiShader : shaders) {
        GLint iType = 0, iLength = 0;
        glGetShaderiv(uiShader, GL_SHADER_TYPE, &iType);
        glGetShaderiv(uiShader, GL_SHADER_SOURCE_LENGTH, &iLength);
        std::string& strSource = sources[iType == GL_VERTEX_SHADER ? 0 : 1];
        strSource.assign(static_cast<size_t>(iLength > 0 ? iLength : 1), '\0');
        glGetShaderSource(uiShader, iLength, nullptr, &strSource[0]);
    }
    return mvrbench::LinkRawProgram(sources[0].c_str(), sources[1].c_str());
}

// Every active uniform of the copy gets the value the source program holds
// (floats, vectors, matrices and sampler units). The location of the slice
// offset, which the reference writes per slice, is returned.
GLint CopyUniforms(GLuint source, GLuint copy) {
    glUseProgram(copy);
    GLint iUniforms = 0;
    glGetProgramiv(copy, GL_ACTIVE_UNIFORMS, &iUniforms);
    GLint iSliceOffset = -1;
    for (GLint u = 0; u < iUniforms; ++u) {
        char name[128];
        GLint iSize = 0;
        GLenum type = 0;
        glGetActiveUniform(copy, static_cast<GLuint>(u), sizeof name, nullptr, &iSize, &type, name);
        const GLint iTo = glGetUniformLocation(copy, name), iFrom = glGetUniformLocation(source, name);
        if (iTo < 0 || iFrom < 0 || iSize != 1) continue;
        if (std::strcmp(name, "WaterFallSliceOffsset") == 0) iSliceOffset = iTo;
        GLfloat f[16] = {};
        GLint i = 0;
        switch (type) {
            case GL_FLOAT: glGetUniformfv(source, iFrom, f); glUniform1fv(iTo, 1, f); break;
            case GL_FLOAT_VEC2: glGetUniformfv(source, iFrom, f); glUniform2fv(iTo, 1, f); break;
            case GL_FLOAT_VEC3: glGetUniformfv(source, iFrom, f); glUniform3fv(iTo, 1, f); break;
            case GL_FLOAT_VEC4: glGetUniformfv(source, iFrom, f); glUniform4fv(iTo, 1, f); break;
            case GL_FLOAT_MAT4: glGetUniformfv(source, iFrom, f); glUniformMatrix4fv(iTo, 1, GL_FALSE, f); break;
            case GL_SAMPLER_2D: glGetUniformiv(source, iFrom, &i); glUniform1i(iTo, i); break;
            default: break;
        }
    }
    return iSliceOffset;
}

// The texture unit a sampler of the program reads.
GLint SamplerUnit(GLuint program, const char* pName) {
    const GLint iLocation = glGetUniformLocation(program, pName);
    GLint iUnit = -1;
    if (iLocation >= 0) glGetUniformiv(program, iLocation, &iUnit);
    return iUnit;
}

GLuint ProgramOf(MVRShaderEffect* pEffect) {
    auto* pPlatform = pEffect ? dynamic_cast<MVRGLES2Effect*>(pEffect->m_pPointer) : nullptr;
    return pPlatform ? pPlatform->m_uiProgram : 0;
}

GLuint BufferOf(MVRMesh* pMesh) {
    auto* pBuffer = pMesh ? dynamic_cast<MVRGLES2VertexBuffer*>(pMesh->GetVertexBuffer()) : nullptr;
    return pBuffer ? pBuffer->m_uiBufferName : 0;
}

GLuint TextureOf(MVRTexture* pTexture) {
    auto* pPlatform = pTexture ? dynamic_cast<MVRGLES2Texture*>(pTexture->m_pPointer) : nullptr;
    return pPlatform ? pPlatform->m_uiTextureName : 0;
}

// The same 200 fill strips (one non-indexed strip draw a slice, the 36-byte
// vertices of the series' fill buffer) and 200 stroke outlines (one
// instanced draw of the four-corner quad a slice over the series' 56-byte
// segment records), each slice with its slice offset, by plain GL calls and
// programs of their own. The render states are those the series draws with
// (back faces culled, default depth and the wall blend; the strokes with
// the coplanar lines state), set once a frame through the device.
void BM_RawWaterfallFrame(benchmark::State& state) {
    WaterfallBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("no OpenGL ES context, packages or meshes");
        return;
    }
    // One frame of the series leaves its uniform values in its programs.
    PLXImmediateDraw::BeginScene();
    bench.m_Series.Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    PLXImmediateDraw::EndScene();
    glFinish();
    const GLuint fillSource = ProgramOf(PLXImmediateDraw::GetWaterFallSolidShader(false));
    const GLuint strokeSource = ProgramOf(PLXImmediateDraw::GetWaterFallTexturedStrokeShader());
    const GLuint fillProgram = fillSource ? CopyProgram(fillSource) : 0;
    const GLuint strokeProgram = strokeSource ? CopyProgram(strokeSource) : 0;
    if (!fillProgram || !strokeProgram) {
        state.SkipWithError("the waterfall programs could not be copied");
        return;
    }
    const GLint fillOffset = CopyUniforms(fillSource, fillProgram);
    const GLint strokeOffset = CopyUniforms(strokeSource, strokeProgram);
    // The fill's palette runs over the height range (the fill program was
    // last handed the strokes' slice range, as the series writes the strokes'
    // range while the fill program is still current).
    {
        const PLXWaterfallSceneEntity& w = bench.m_Series;
        glUseProgram(fillProgram);
        glUniform4f(glGetUniformLocation(fillProgram, "WaterFallTexCoordCalcParams"), 0.0f, w.m_fHeightMin,
                    w.m_fHeightMax - w.m_fHeightMin, 0.5f / static_cast<float>(bench.m_pPalette->GetWidth()));
    }
    // The clip range the series wrote with its last slice offset.
    GLfloat clip[4] = {0, 0, 0, 0};
    if (fillOffset >= 0) glGetUniformfv(fillProgram, fillOffset, clip);
    struct Unit {
        GLint fill, stroke;
    };
    const Unit heights{SamplerUnit(fillProgram, "HeightMapTexture"), SamplerUnit(strokeProgram, "HeightMapTexture")};
    const Unit palette{SamplerUnit(fillProgram, "DiffuseTexture"), SamplerUnit(strokeProgram, "DiffuseTexture")};
    const GLuint heightTexture = TextureOf(bench.m_Series.m_HeightTexture.get());
    const GLuint paletteTexture = TextureOf(bench.m_pPalette.get());
    const GLuint fillBuffer = BufferOf(bench.m_Series.m_pFillMesh->m_pMesh);
    const GLuint recordBuffer = BufferOf(bench.m_Series.m_pStrokeMesh->m_pMesh.get());
    const GLsizei iFillVertices =
        static_cast<GLsizei>(bench.m_Series.m_pFillMesh->m_pMesh->GetVertexBuffer()->m_uiVertexCount);
    const GLsizei iSegments =
        static_cast<GLsizei>(bench.m_Series.m_pStrokeMesh->m_pMesh->GetVertexBuffer()->m_uiVertexCount);
    if (fillOffset < 0 || strokeOffset < 0 || heights.fill < 0 || heights.stroke < 0 || !heightTexture ||
        !paletteTexture || !fillBuffer || !recordBuffer || iFillVertices <= 0 || iSegments <= 0 ||
        bench.m_Series.m_pFillMesh->m_pMesh->m_RenderMode != MVR_RENDER_MODE_TRIANGLE_STRIP) {
        state.SkipWithError("the series' programs, textures or buffers are not as expected");
        return;
    }

    GLuint quad[2];   // corners, indices
    mvrbench::MakeLineQuadBuffers(quad[0], quad[1]);

    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const float fStep = 300.0f / static_cast<float>(kSlices - 1);
    auto bindTextures = [&](GLint iHeightUnit, GLint iPaletteUnit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(iHeightUnit));
        glBindTexture(GL_TEXTURE_2D, heightTexture);
        if (iPaletteUnit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(iPaletteUnit));
            glBindTexture(GL_TEXTURE_2D, paletteTexture);
        }
    };
    auto frame = [&] {
        bench.Clear();
        // Fill strips: position (0), colour (11) and selection colour B (13)
        // of the 36-byte vertex.
        pDevice->SetRasterizerState(pDevice->m_RasterizerStates[0]);
        pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[0]);
        pDevice->SetBlendState(*PLXImmediateDraw::GetWallBlendState(), nullptr, static_cast<int>(0xFFFFFFFFu));
        glUseProgram(fillProgram);
        bindTextures(heights.fill, palette.fill);
        for (GLuint location = 0; location < 16; ++location) glDisableVertexAttribArray(location);
        glBindBuffer(GL_ARRAY_BUFFER, fillBuffer);
        for (GLuint location : {0u, 11u, 13u}) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 0);
        }
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<const void*>(0));
        glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_TRUE, 36, reinterpret_cast<const void*>(24));
        glVertexAttribPointer(13, 4, GL_UNSIGNED_BYTE, GL_TRUE, 36, reinterpret_cast<const void*>(32));
        for (int k = 0; k < kSlices; ++k) {
            glUniform4f(fillOffset, static_cast<float>(k), -150.0f + k * fStep, clip[2], clip[3]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, iFillVertices);
        }
        // Stroke outlines: the segment record per instance (colours 2 and 3
        // as well), the quad's corners per vertex.
        pDevice->SetRasterizerState(*PLXImmediateDraw::GetCoplanarLinesRasterizerState());
        glUseProgram(strokeProgram);
        bindTextures(heights.stroke, palette.stroke);
        for (GLuint location = 0; location < 16; ++location) glDisableVertexAttribArray(location);
        mvrbench::BindInstancedLineAttributes(recordBuffer, quad[0]);
        glBindBuffer(GL_ARRAY_BUFFER, recordBuffer);
        for (GLuint location : {13u, 14u}) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, 56,
                                  reinterpret_cast<const void*>(location == 13u ? 48 : 52));
            glVertexAttribDivisor(location, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad[1]);
        for (int k = 0; k < kSlices; ++k) {
            glUniform4f(strokeOffset, static_cast<float>(k), -150.0f + k * fStep, clip[2], clip[3]);
            glDrawElementsInstanced(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr, iSegments);
        }
        glFinish();
    };
    // The reference must draw what the series draws.
    auto pixels = [] {
        std::vector<uint8_t> v(static_cast<size_t>(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, v.data());
        return v;
    };
    bench.Clear();
    PLXImmediateDraw::BeginScene();
    bench.m_Series.Draw(MVR_RENDER_PASS_FORWARD_LIGHTING);
    PLXImmediateDraw::EndScene();
    const std::vector<uint8_t> series = pixels();
    frame();
    const std::vector<uint8_t> raw = pixels();
    size_t uiDiffering = 0, uiDrawn = 0;
    for (size_t i = 0; i < series.size(); i += 4) {
        uiDiffering += std::memcmp(&series[i], &raw[i], 4) != 0;
        uiDrawn += std::memcmp(&series[i], &series[0], 4) != 0;
    }
    state.counters["drawn_px"] = static_cast<double>(uiDrawn);
    state.counters["differing_px"] = static_cast<double>(uiDiffering);
    if (uiDrawn < series.size() / 4 / 10 || uiDiffering > series.size() / 4 / 100) {
        state.SkipWithError("the raw frame does not draw the series' pixels");
        return;
    }
    for (auto _ : state) frame();
    mvrbench::ResetInstancedLineAttributes();
    for (GLuint location : {13u, 14u}) glVertexAttribDivisor(location, 0);
    glDeleteBuffers(2, quad);
    glUseProgram(0);
    glDeleteProgram(fillProgram);
    glDeleteProgram(strokeProgram);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSlices);
}
BENCHMARK(BM_RawWaterfallFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

MVR_BENCH_RATIO(BM_WaterfallUpdate, BM_MemcpyWaterfallHeights, 4.0,
                "same-shape update of 200 slices x 1,000 heights");
MVR_BENCH_RATIO(BM_WaterfallHeightCoordinates, BM_MemcpyWaterfallHeights, 0,
                "the same heights through UpdateHeightCoordinates");
MVR_BENCH_RATIO(BM_WaterfallFrame, BM_RawWaterfallFrame, 2.0, "a frame of 200 fill strips and 200 stroke outlines");
MVR_BENCHMARK_MAIN();
