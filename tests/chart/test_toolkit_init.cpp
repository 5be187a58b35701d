// The chart toolkit's Init and Shutdown on each capability set: which cache
// file every effect member loads (and which effects alias the device's base
// effect), the layouts, the quad meshes, templates and constants, the starting
// states, Shutdown's clean-up, and calls made while the toolkit is down.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ChartDrawTestSupport.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXMesh.h"
#include "engine/MVRModel.h"
#include "engine/MVRModelManager.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderUtils.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRVertexDeclaration.h"
#include "graphics/gles2/MVRGLES2VertexBuffer.h"
#include "support/LogCapture.h"

using namespace mvrtest;

namespace {

// The vertex program of a cache file in the mounted packages.
std::string CachedVertexProgram(const std::string& strCache) {
    MVRPreCompiledShader shader;
    // A file that does not load yields a marker text instead of an empty string, so the comparison
    // with a member's program fails and the failure message names the cache file.
    if (!MVRShaderUtils::LoadPrecompiledShaderEffect(shader, strCache.c_str())) return "<missing " + strCache + ">";
    // The program is read as zero-terminated text, and the returned string copies it before the
    // local shader object is destroyed.
    return reinterpret_cast<const char*>(shader.GetProgram(MVR_SHADER_PROGRAM_SLOT_VERTEX));
}

// "<file> <suffix>" of every effect that Init found missing from the cooked assets.
std::set<std::string> MissingEffects(LogCapture& log) {
    std::set<std::string> out;
    const std::string strPrefix = "Missing shader ";
    for (const std::string& strLine : log.Lines()) {
        // The prefix has to stand at the very start of the line; every other log line is skipped.
        if (strLine.compare(0, strPrefix.size(), strPrefix) != 0) continue;
        const std::string strRest = strLine.substr(strPrefix.size());
        // For "Missing shader a.fx 08000000 it needs ..." the entry is "a.fx 08000000". If " it
        // needs" is absent, find gives npos and substr keeps the whole rest. The set folds
        // repeated reports of one effect into one entry.
        out.insert(strRest.substr(0, strRest.find(" it needs")));
    }
    return out;
}

class ToolkitInit : public ChartDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    // Only the graphics start here. Each test calls Init itself, so that it can open a log capture
    // before it or run it more than once.
    void SetUp() override { StartGraphics(GetParam()); }
    void TearDown() override {
        // The toolkit goes down before the graphics because its effects, meshes and textures live
        // on that device. In the Init and Shutdown round test this call follows another Shutdown
        // directly, so Shutdown has to bear being called twice in a row.
        PLXImmediateDraw::Shutdown();
        StopGraphics();
    }
};

TEST_P(ToolkitInit, EveryEffectMemberLoadsItsCacheFile) {
    // The capture must be open before Init runs, since the missing-shader lines are logged during
    // Init.
    LogCapture log;
    PLXImmediateDraw::Init(256);
    const std::set<std::string> missing = MissingEffects(log);
    // The expectations branch on the flags the started device reports, not on the test parameter,
    // so they hold for whatever each capability set really switches on.
    const bool bInstancing = m_pDevice->m_bInstancingSupported;
    using D = PLXImmediateDraw;

    // The members whose variants the chart package carries: each runs the
    // program of exactly its cache file.
    struct Row {
        MVRShaderEffect* pEffect;
        const char* pCache;
    };
    // The hexadecimal part of a file name is the variant's flag word, and flags combine bit by
    // bit: the clipped 08000000 and the instanced 10000000 give 18000000, the selection 40000000
    // and the instanced 10000000 give 50000000. A variant with no flags has no such part in its
    // name.
    const Row rows[] = {
        {D::m_pPointsShader, "cache/shaders/plx_points.fx.gles2.shader"},
        {D::m_pPointsClippedShader, "cache/shaders/plx_points.fx.08000000.gles2.shader"},
        {D::m_pPointsInstanceShader, "cache/shaders/plx_points.fx.10000000.gles2.shader"},
        {D::m_pPointsClippedInstanceShader, "cache/shaders/plx_points.fx.18000000.gles2.shader"},
        {D::m_pPointsSelectionShader, "cache/shaders/plx_points.fx.40000000.gles2.shader"},
        {D::m_pPointsInstanceSelectionShader, "cache/shaders/plx_points.fx.50000000.gles2.shader"},
        // After the instancing swap the plain line members hold the instanced effects.
        {D::GetLinesShader(), bInstancing ? "cache/shaders/plx_lines.fx.10000000.gles2.shader"
                                          : "cache/shaders/plx_lines.fx.gles2.shader"},
        {D::GetAntiAliasLinesShader(), bInstancing ? "cache/shaders/plx_lines.fx.30000000.gles2.shader"
                                                   : "cache/shaders/plx_lines.fx.20000000.gles2.shader"},
        {D::m_pPixelPointsShader, "cache/shaders/plx_pixel_points.fx.gles2.shader"},
        {D::m_pPixelPointsClippedShader, "cache/shaders/plx_pixel_points.fx.08000000.gles2.shader"},
        {D::m_pSelectionShader, "cache/shaders/plx_selection.fx.gles2.shader"},
        {D::m_pModelsTexturedColorShader, "cache/shaders/plx_models.fx.00060000.gles2.shader"},
        {D::m_pModelsTexturedLitColorShader, "cache/shaders/plx_models.fx.00070001.gles2.shader"},
        {D::m_pModelsLitShader, "cache/shaders/plx_models.fx.00010001.gles2.shader"},
        {D::m_pModelsInstanceShader, "cache/shaders/plx_models.fx.10030001.gles2.shader"},
        {D::m_pModelsSelectionShader, "cache/shaders/plx_models.fx.40040000.gles2.shader"},
        {D::m_pModelsSelectionInstanceShader, "cache/shaders/plx_models.fx.50030001.gles2.shader"},
        {D::m_pColumnsShader, bInstancing ? "cache/shaders/plx_columns.fx.10010001.gles2.shader"
                                          : "cache/shaders/plx_columns.fx.00010001.gles2.shader"},
        {D::m_pColumnsSelectionShader, bInstancing ? "cache/shaders/plx_columns.fx.50010001.gles2.shader"
                                                   : "cache/shaders/plx_columns.fx.40010001.gles2.shader"},
    };
    for (const Row& row : rows) {
        // A null member ends the test here because the next lines dereference it. The two checks
        // after it only record a failure, so one run lists all the rows that differ.
        ASSERT_NE(row.pEffect, nullptr) << row.pCache;
        EXPECT_FALSE(row.pEffect->IsEmpty()) << row.pCache;
        // Comparing program texts catches a member loaded with the wrong flags, which a mere test
        // for a filled effect would let through.
        EXPECT_EQ(VertexProgram(row.pEffect), CachedVertexProgram(row.pCache)) << row.pCache;
    }
    // The swap moves the instanced effects into the plain line members and leaves these two null,
    // so an effect is held by one member only. Without instancing no swap happens and both stay
    // set.
    EXPECT_EQ(D::m_pLinesInstanceShader == nullptr, bInstancing);
    EXPECT_EQ(D::m_pLinesAAInstanceShader == nullptr, bInstancing);

    // Every effect the toolkit asks for is in the package.
    EXPECT_EQ(missing, std::set<std::string>());
    const bool bVertexTextures = m_pDevice->m_bVertexTexturesSupported;
    const bool bFloat = m_pDevice->m_bFloatTexturesSupported;
    // These are the two flag bits that depend on the device: 0x2000000 picks the packed-height
    // variants when float textures are absent, 0x10000000 the instanced ones. Both are 0 on a
    // device with float textures and no instancing.
    const uint32_t P = bFloat ? 0 : 0x2000000, C = bInstancing ? 0x10000000 : 0;
    // Flags of 0 must add neither suffix nor dot: plx_waterfall_solid.fx with 0 gives
    // cache/shaders/plx_waterfall_solid.fx.gles2.shader, while any other value puts a dot and its
    // suffix before .gles2.shader.
    auto cache = [](const std::string& strFile, uint32_t uiFlags) {
        return "cache/shaders/" + strFile + (uiFlags ? std::string(".") + MVRShaderUtils::FormulateSuffix(uiFlags) : std::string()) +
               ".gles2.shader";
    };
    // The waterfall's effects run the variants of the device's heights and
    // instancing.
    if (bVertexTextures) {
        // The names are built at run time because two device properties vary at once. For the
        // markers, float textures with instancing give 0x10000000 | 0x10001 | 0x20000 =
        // 0x10030001; packed heights without instancing give 0x2000000 | 0x10001 = 0x2010001. The
        // selection bit may be added with + since it overlaps neither value of P.
        const struct {
            MVRShaderEffect* pEffect;
            std::string strCache;
        } waterfall[] = {
            {D::m_pWaterFallSolidShader, cache("plx_waterfall_solid.fx", P)},
            {D::m_pWaterFallSolidSelectionShader, cache("plx_waterfall_solid.fx", P + 0x40000000)},
            {D::m_pWaterFallStrokeShader, cache("plx_waterfall_stroke.fx", P | C)},
            {D::m_pWaterFallTexturedStrokeShader, cache("plx_waterfall_stroke.fx", P | C | 0x80000)},
            {D::m_pWaterFallMarkersShader,
             cache("plx_waterfall_markers.fx", P | C | 0x10001 | (bInstancing ? 0x20000u : 0u))},
        };
        for (const auto& row : waterfall) {
            EXPECT_FALSE(row.pEffect->IsEmpty()) << row.strCache;
            EXPECT_EQ(VertexProgram(row.pEffect), CachedVertexProgram(row.strCache)) << row.strCache;
        }
    }
    // The surface effects are in the package: each member runs its variant.
    if (bVertexTextures) {
        // The program each member runs: its source's marker (the contours and
        // skirt programs are the grid program with one macro).
        const std::string kFree = "Free surface of the chart", kGrid = "Grid (height-map) surface";
        // An empty macro means that the program must define neither PLX_CONTOURS nor PLX_SKIRT.
        // The marker tells only the free surface family from the grid family; clipped, depth and
        // selection variants share it, which is why some of them get a define check of their own
        // below.
        const struct {
            MVRShaderEffect* pEffect;
            std::string strMarker, strMacro;
        } surfaces[] = {
            {D::m_pFreeSurfaceShader, kFree, ""},          {D::m_pFreeSurfaceSelectionShader, kFree, ""},
            {D::m_pFreeSurfaceClippedShader, kFree, ""},   {D::m_pFreeSurfaceDepthShader, kFree, ""},
            {D::m_pGridMeshShader, kGrid, ""},             {D::m_pGridMeshSelectionShader, kGrid, ""},
            {D::m_pGridMeshDepthShader, kGrid, ""},        {D::m_pGridMeshClippedShader, kGrid, ""},
            {D::m_pGridMeshContoursShader, kGrid, "PLX_CONTOURS"},
            {D::m_pGridMeshContoursClippedShader, kGrid, "PLX_CONTOURS"},
            {D::m_pGridMeshSkirtShader, kGrid, "PLX_SKIRT"}, {D::m_pGridMeshSkirtClippedShader, kGrid, "PLX_SKIRT"},
        };
        for (const auto& row : surfaces) {
            EXPECT_FALSE(row.pEffect->IsEmpty()) << row.strMarker;
            EXPECT_NE(VertexProgram(row.pEffect).find(row.strMarker), std::string::npos) << row.strMarker;
            // Both macros are tried on each row, so a contours effect must define PLX_CONTOURS and
            // also lack PLX_SKIRT. A row with an empty macro equals neither name and therefore
            // expects false twice.
            for (const char* pMacro : {"PLX_CONTOURS", "PLX_SKIRT"})
                EXPECT_EQ(HasDefine(row.pEffect, pMacro), row.strMacro == pMacro) << row.strMarker << " " << pMacro;
        }
        EXPECT_TRUE(HasDefine(D::m_pFreeSurfaceClippedShader, "PLX_CLIPPED"));
        EXPECT_TRUE(HasDefine(D::m_pGridMeshSelectionShader, "SELECTION_PASS"));
        // Without float textures the heights reach the shader packed, so the define has to be
        // there exactly when the device lacks them.
        EXPECT_EQ(HasDefine(D::m_pGridMeshShader, "PACKED_FLOAT"), !bFloat);
    }

    // These effects depend on textures read in the vertex stage. A device that cannot do this gets
    // its own default effect in each of the members, so callers never meet null while the toolkit
    // is up.
    MVRShaderEffect* const aliased[] = {
        D::m_pFreeSurfaceShader, D::m_pFreeSurfaceSelectionShader, D::m_pFreeSurfaceClippedShader,
        D::m_pFreeSurfaceDepthShader, D::m_pColumnsHeightmapShader, D::m_pGridMeshShader,
        D::m_pGridMeshSelectionShader, D::m_pGridMeshDepthShader, D::m_pGridMeshClippedShader,
        D::m_pGridMeshContoursShader, D::m_pGridMeshContoursClippedShader, D::m_pGridMeshSkirtShader,
        D::m_pGridMeshSkirtClippedShader, D::m_pWaterFallSolidShader, D::m_pWaterFallSolidSelectionShader,
        D::m_pWaterFallStrokeShader, D::m_pWaterFallTexturedStrokeShader, D::m_pWaterFallMarkersShader,
        D::m_pInstancesColumnsHeightmapShader};
    for (MVRShaderEffect* pEffect : aliased) {
        ASSERT_NE(pEffect, nullptr);
        // The equality is tested in both directions: all of the members alias the default effect
        // without vertex textures, and none of them does with them.
        EXPECT_EQ(pEffect == m_pDevice->m_pDefaultEffect, !bVertexTextures);
    }
    // The accessors have to hand out the same alias as the members, otherwise a caller would get a
    // different effect from the one checked above.
    EXPECT_EQ(D::GetGridMeshShader(false) == m_pDevice->m_pDefaultEffect, !bVertexTextures);
    EXPECT_EQ(D::GetWaterFallMarkersShader() == m_pDevice->m_pDefaultEffect, !bVertexTextures);
    // The accessors that follow the device.
    EXPECT_EQ(D::GetPointsShader(true), bInstancing ? D::m_pPointsClippedInstanceShader : D::m_pPointsClippedShader);
    EXPECT_EQ(D::GetPointsShader(false), bInstancing ? D::m_pPointsInstanceShader : D::m_pPointsShader);
    EXPECT_EQ(D::GetPointsSelectionShader(),
              bInstancing ? D::m_pPointsInstanceSelectionShader : D::m_pPointsSelectionShader);
    // Pixel points have no instanced variant in the table above, so the clipped member is expected
    // whatever the device supports.
    EXPECT_EQ(D::GetPixelPointsShader(true), D::m_pPixelPointsClippedShader);
}

TEST_P(ToolkitInit, VertexLayoutsHaveTheirStridesAndPlatformDeclarations) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    const bool bInstancing = m_pDevice->m_bInstancingSupported;
    EXPECT_EQ(D::GetDefaultVertexDeclaration()->m_uiVertexStride, 36u);
    EXPECT_EQ(D::GetLinesVertexDeclaration()->m_uiVertexStride, 56u);
    EXPECT_EQ(D::GetLitVertexDeclaration()->m_uiVertexStride, 48u);
    // A compound layout has two strides, one for each stream. The instance record is as large as a
    // vertex of the plain layout, 36 bytes for points and 56 for lines, and the 16 bytes per
    // vertex are one quad corner of four floats.
    EXPECT_EQ(D::GetCompoundPointsVertexDeclaration()->m_uiInstanceStride, 36u);
    EXPECT_EQ(D::GetCompoundPointsVertexDeclaration()->m_uiVertexStride, 16u);
    EXPECT_EQ(D::GetCompoundLinesVertexDeclaration()->m_uiInstanceStride, 56u);
    for (MVRVertexDeclaration* pDeclaration :
         {D::GetDefaultVertexDeclaration(), D::GetLinesVertexDeclaration(), D::GetLitVertexDeclaration(),
          D::GetCompoundPointsVertexDeclaration(), D::GetCompoundLinesVertexDeclaration()})
        EXPECT_NE(pDeclaration->m_pPlatformDeclaration, nullptr);
    // Per-instance elements are marked only on an instancing device.
    const MVRVertexElement& first = D::GetCompoundLinesVertexDeclaration()->m_Elements[0];
    // The per-instance mark is a bit inside the usage index, so code that reads the index has to
    // mask it out. Without instancing the same layout is built with the bit clear.
    EXPECT_EQ((first.m_iUsageIndex & MVR_VERTEX_ELEMENT_PER_INSTANCE) != 0, bInstancing);
}

TEST_P(ToolkitInit, CornerStripsOfTheLinesAndPointsQuads) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    ASSERT_NE(D::GetLinesQuadMesh(), nullptr);
    ASSERT_NE(D::GetPointsQuadMesh(), nullptr);
    EXPECT_EQ(D::GetLinesQuadMesh()->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
    // Four indices in a strip make the two triangles of one quad; a triangle list would need six.
    EXPECT_EQ(D::GetLinesQuadMesh()->GetIndexCount(), 4u);
    struct V4 {
        float f[4];
    };
    // A corner is read back as four plain floats. One corner of each quad is sampled, with signs
    // and values that would differ if the corners or their components were written in another
    // order.
    const V4 c1 = MeshVertexOf<V4>(*D::GetLinesQuadMesh(), 1), p0 = MeshVertexOf<V4>(*D::GetPointsQuadMesh(), 0);
    EXPECT_EQ(c1.f[1], 1.0f);
    EXPECT_EQ(c1.f[2], -1.0f);
    EXPECT_EQ(p0.f[0], 3.0f);
    EXPECT_EQ(p0.f[3], 3.0f);
}

TEST_P(ToolkitInit, FullScreenQuadSpansThePrimaryTargetInPixels) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    ASSERT_NE(D::g_ImmediateDrawFullScreenQuadMesh, nullptr);
    // Positions are in pixels, not in clip space: vertex 0 lies on the right edge of the target
    // and vertex 2 at its full height. The quad therefore fits only a target of the size that Init
    // found.
    const sIMVertex q0 = MeshVertexOf<sIMVertex>(*D::g_ImmediateDrawFullScreenQuadMesh, 0);
    const sIMVertex q2 = MeshVertexOf<sIMVertex>(*D::g_ImmediateDrawFullScreenQuadMesh, 2);
    EXPECT_EQ(q0.m_Position[0], static_cast<float>(kWidth));
    EXPECT_EQ(q2.m_Position[1], static_cast<float>(kHeight));
    EXPECT_EQ(q0.m_uiColor, 0xFFFFFFFFu);
    EXPECT_EQ(D::g_ImmediateDrawFullScreenQuadMesh->m_RenderMode, MVR_RENDER_MODE_TRIANGLE_STRIP);
}

// White for slot 0 and any index out of range; the sprites come from the
// package; every mesh slot holds a mesh; the current instance starts white
// at size 1.
TEST_P(ToolkitInit, TemplateTexturesMeshesAndTheFirstInstance) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    MVRTexture* pWhite = MVRTextureManager::ms_Singleton->GetWhite();
    EXPECT_EQ(D::GetTemplateTexture(PLX_TEXTURE_WHITE), pWhite);
    // The indices 7 and -1 lie on either side of the valid range. The negative one matters because
    // a test against the upper bound alone would let it through as an array index.
    EXPECT_EQ(D::GetTemplateTexture(static_cast<ePLXTexture>(7)), pWhite);
    EXPECT_EQ(D::GetTemplateTexture(static_cast<ePLXTexture>(-1)), pWhite);
    for (ePLXTexture t : {PLX_TEXTURE_CIRCLE, PLX_TEXTURE_SQUARE, PLX_TEXTURE_TRIANGLE}) {
        ASSERT_NE(D::GetTemplateTexture(t), nullptr);
        EXPECT_EQ(D::GetTemplateTexture(t)->GetWidth(), 64u) << t;
    }
    for (ePLXMesh m : {PLX_MESH_CUBE, PLX_MESH_SPHERE, PLX_MESH_PYRAMID, PLX_MESH_CYLINDER}) {
        ASSERT_NE(D::GetTemplateMesh(m), nullptr) << m;
        EXPECT_GT(D::GetTemplateMesh(m)->GetIndexCount(), 0u) << m;
    }
    // An index outside the mesh table falls back to the cube, as textures fall back to white, so a
    // bad value from a caller still draws something.
    EXPECT_EQ(D::GetTemplateMesh(static_cast<ePLXMesh>(9)), D::GetTemplateMesh(PLX_MESH_CUBE));
    // The resolver turns a macro name into its flag bit, the same 0x10000000 that appears in the
    // file names of the instanced variants.
    EXPECT_EQ(D::m_PLX3DShaderMacroResolver.ResolveFlag("INSTANCED"), 0x10000000u);
    EXPECT_EQ(D::m_currInstance.m_fSize, 1.0f);
    EXPECT_EQ(D::m_currInstance.m_uiColor, 0xFFFFFFFFu);
}

// The split constants exist on these devices (no constant blocks), the
// blocks as well, bound by name in the registry.
TEST_P(ToolkitInit, ConstantsAreBoundByNameInTheRegistry) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    // The test is meant for devices without constant buffers, so it stops here if a capability set
    // ever turns them on.
    ASSERT_FALSE(m_pDevice->m_bConstantBuffersSupported);
    MVRShaderConstantsManager& registry = *MVRShaderConstantsManager::ms_Singleton;
    // The map is keyed by the pointers of the literals, not by their text, which is enough because
    // it is only walked through and never searched. The names must stay spelled exactly as here,
    // since the registry is asked for these very strings.
    const std::map<const char*, MVRShaderConstant*> named = {
        {"GridParams.ContourScale", D::m_pGridParamsContourScale},
        {"GradientMinMax.ZMinMaxFactor", D::m_pGradientParamsZMinMax},
        {"GridParams", D::m_pGridParams},
        {"GradientMinMax", D::m_pGradientMinMaxConstant},
        {"SelectionColorA", D::m_pSelectionColorAConstant},
        {"MeshCellOfssetScaleHeights", D::m_pHeightMapScaleOffsetHeights},
        {"AmbientLightColor", D::m_pLitAmbientColor}};
    for (const auto& n : named) {
        ASSERT_NE(n.second, nullptr) << n.first;
        // A constant is bound when its stored entry index is the one the registry gives for the
        // name; a constant that exists but points at another entry fails here.
        EXPECT_EQ(n.second->m_iEntryIndex, registry.FindEntryIndex(n.first, MVR_SHADER_CONSTANT_UNKNOWN)) << n.first;
    }
}

// One starting entry on each stack, built-in state 0; the default
// material; the samplers.
TEST_P(ToolkitInit, StartingStatesMaterialAndSamplers) {
    PLXImmediateDraw::Init(256);
    using D = PLXImmediateDraw;
    EXPECT_EQ(D::m_pBlendStates.size(), 1u);
    // Addresses are compared, so the starting entry has to be the device's own built-in state and
    // not an equal copy of it.
    EXPECT_EQ(D::GetBlendState(), &m_pDevice->m_BlendStates[0]);
    EXPECT_EQ(D::GetRasterizerState(), &m_pDevice->m_RasterizerStates[0]);
    EXPECT_EQ(D::GetDepthStencilState(), &m_pDevice->m_DepthStencilStates[0]);
    EXPECT_EQ(D::m_DefaultMaterial.m_vSpecularPowerBumpiness.x, 1024.0f);
    EXPECT_FLOAT_EQ(D::m_DefaultMaterial.m_vSpecularColor.y, 0.2f);
    ASSERT_NE(D::GetClampSampler(), nullptr);
    ASSERT_NE(D::GetPointClampSampler(), nullptr);
}

// Init, Shutdown, Init, Shutdown: every member Shutdown frees is null again,
// the stacks are empty, the aliased base effect survives (the device deletes
// it at its own shut-down; a double delete or a leak fails the ASan tree).
TEST_P(ToolkitInit, ShutdownFreesEverythingAndInitRunsAgain) {
    using D = PLXImmediateDraw;
    // The second round shows that Init can start from what Shutdown left behind, not only from
    // members that were never set.
    for (int iRound = 0; iRound < 2; ++iRound) {
        PLXImmediateDraw::Init(256);
        ASSERT_NE(D::g_pDrawMesh, nullptr);
        PLXImmediateDraw::Shutdown();
        // The casts to const void* let pointers of unrelated types share one list. It samples each
        // kind of resource: meshes, effects, a layout, a blend state, a sampler, constants and a
        // template mesh.
        for (const void* p :
             {static_cast<const void*>(D::g_pDrawMesh), static_cast<const void*>(D::g_pLinesMesh),
              static_cast<const void*>(D::g_pDrawLitMesh), static_cast<const void*>(D::m_pInstancesMesh),
              static_cast<const void*>(D::m_pPointsShader), static_cast<const void*>(D::m_pLinesShader),
              static_cast<const void*>(D::m_pGridMeshShader), static_cast<const void*>(D::m_pWaterFallMarkersShader),
              static_cast<const void*>(D::m_pDefaultVertexDeclaration), static_cast<const void*>(D::m_pWallBlendState),
              static_cast<const void*>(D::m_pClampSampler), static_cast<const void*>(D::m_pGridParams),
              static_cast<const void*>(D::m_pGridParamsContourScale),
              static_cast<const void*>(D::g_ImmediateDrawFullScreenQuadMesh),
              static_cast<const void*>(D::GetTemplateMesh(PLX_MESH_CUBE))})
            EXPECT_EQ(p, nullptr);
        EXPECT_TRUE(D::m_pBlendStates.empty());
        EXPECT_TRUE(D::m_pRasterizerStates.empty());
        EXPECT_TRUE(D::m_pDepthStencilStates.empty());
    }
    ASSERT_NE(m_pDevice->m_pDefaultEffect, nullptr);
    // Reading the effect, and not just its pointer, touches its memory, so an address checker
    // reports it if Shutdown had deleted it through one of the aliases.
    EXPECT_FALSE(m_pDevice->m_pDefaultEffect->IsEmpty());
}

// The eight parameterised tests run once for each of the four sets. A further set needs no new
// expectations as long as the device has no constant buffers; with them the registry test stops at
// its first assertion.
INSTANTIATE_TEST_SUITE_P(Devices, ToolkitInit,
                         ::testing::Values(Caps::ES3, Caps::ES2, Caps::ES2_VERTEX_TEX, Caps::ES3_NO_VERTEX_TEX),
                         CapsParamName);

// Without a primary target the full-screen quad spans 800 x 600.
class ToolkitInitWithoutTarget : public ChartDrawTest {
protected:
    void SetUp() override { StartGraphics(Caps::ES3, false); }
    void TearDown() override {
        PLXImmediateDraw::Shutdown();
        StopGraphics();
    }
};

TEST_F(ToolkitInitWithoutTarget, FullScreenQuadOf800By600) {
    PLXImmediateDraw::Init(256);
    const sIMVertex q0 = MeshVertexOf<sIMVertex>(*PLXImmediateDraw::g_ImmediateDrawFullScreenQuadMesh, 0);
    const sIMVertex q3 = MeshVertexOf<sIMVertex>(*PLXImmediateDraw::g_ImmediateDrawFullScreenQuadMesh, 3);
    EXPECT_EQ(q0.m_Position[0], 800.0f);
    // The texture runs against the pixel rows: vertex 3 at y 600 has the second coordinate 0, and
    // vertex 0 has 1. An image drawn with this quad is upside down if one of the two directions is
    // changed alone.
    EXPECT_EQ(q0.m_TexCoord[0], 1.0f);
    EXPECT_EQ(q0.m_TexCoord[1], 1.0f);
    EXPECT_EQ(q3.m_Position[1], 600.0f);
    EXPECT_EQ(q3.m_TexCoord[1], 0.0f);
}

// The template meshes are the first static geometries of the unit models;
// a model without one leaves no null slot but a logged unit box that the
// toolkit makes and frees.
class ToolkitTemplates : public ChartDrawTest {
protected:
    void SetUp() override { StartGraphics(Caps::ES3); }
    void TearDown() override {
        PLXImmediateDraw::Shutdown();
        StopGraphics();
    }
};

TEST_F(ToolkitTemplates, FirstStaticGeometryOrALoggedUnitBox) {
    MVRModelManager& models = *MVRModelManager::ms_Singleton;
    // The models are taken before Init so that the test holds the same objects Init will get from
    // the manager; the change to the cube's count below has no effect otherwise.
    MVRModel* pCube = models.Aquire("models//UnitCube.dae.mvn");
    MVRModel* pSphere = models.Aquire("models//UnitSphere.dae.mvn");
    // Both counts must be above 0, or setting the cube's to 0 would change nothing and reading
    // entry 0 of the geometries further down would be invalid.
    ASSERT_GT(pCube->m_uiNumGeometries, 0u);
    ASSERT_GT(pSphere->m_uiNumGeometries, 0u);
    // The cube stands for a model without a static geometry.
    const uint32_t uiCubeGeometries = pCube->m_uiNumGeometries;
    pCube->m_uiNumGeometries = 0;
    LogCapture log;
    PLXImmediateDraw::Init(256);
    log.Stop();
    // The true count is put back before any check can leave the test, so that later users of the
    // model and its clean-up see all its geometries.
    pCube->m_uiNumGeometries = uiCubeGeometries;

    // The pointers are equal because the toolkit borrows the model's mesh rather than copying it.
    EXPECT_EQ(PLXImmediateDraw::GetTemplateMesh(PLX_MESH_SPHERE), pSphere->m_pGeometries[0].m_pMesh);
    EXPECT_EQ(PLXImmediateDraw::GetTemplateMesh(PLX_MESH_CYLINDER),
              models.Aquire("models//UnitCylinder.dae.mvn")->m_pGeometries[0].m_pMesh);
    MVRIndexedMesh* pBox = PLXImmediateDraw::GetTemplateMesh(PLX_MESH_CUBE);
    ASSERT_NE(pBox, nullptr);
    EXPECT_NE(pBox, pCube->m_pGeometries[0].m_pMesh);
    // A box has 6 faces of 2 triangles with 3 indices each, which makes 36.
    EXPECT_EQ(pBox->GetIndexCount(), 36u);
    EXPECT_EQ(log.Count("PLXImmediateDraw: model models//UnitCube.dae.mvn has no static geometry, a unit box "
                        "stands in"),
              1u);
    EXPECT_FALSE(log.Contains("UnitSphere.dae.mvn has no static geometry"));

    // The instances batch repeats the box: a unit of 32 pixels, centred.
    PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(1, 1, 1));
    Globals().m_Constants[MVR_GSC_LIGHT0].SetZeros(64);
    PLXImmediateDraw::BeginInstances();
    // The bytes are alpha, red, green, blue from the top: 0xFFFFFF00 is opaque with red and green
    // full and blue 0, read back as 255, 255, 0.
    PLXImmediateDraw::InstanceColorARGB(static_cast<int>(0xFFFFFF00u));
    PLXImmediateDraw::InstancePositionSize(MVRVector3(0, 0, 0), 1.0f);
    PLXImmediateDraw::EndInstances(nullptr, PLXImmediateDraw::GetModelsInstanceShader(), false);
    // A box of size 1 at the origin reaches 0.5 to each side, 16 of the 32 pixels per unit. The
    // point 0.45 lies 14.4 pixels out and is covered; 0.55 lies 17.6 pixels out and shows the
    // background.
    EXPECT_EQ(WorldPixel(0.45f, -0.45f), (Rgba{255, 255, 0, 255}));
    EXPECT_EQ(WorldPixel(0.55f, 0.0f), kBackground);
}

// Calls before Init (and after Shutdown) meet null members: they draw
// nothing, answer null or 0 and do not crash.
TEST(ToolkitDown, CallsFindNullMembersAndDoNothing) {
    using D = PLXImmediateDraw;
    // No fixture is used, so no device is started for this test. The inputs are valid memory,
    // which leaves the toolkit's null members as the only thing that the calls can stumble over.
    const float v[4] = {1, 2, 3, 1};
    sIMVertex vertices[2] = {};
    MVRColor3 white(1, 1, 1);
    // Each batch is run from its Begin to its End, because the calls between them would write into
    // a draw mesh that is null here.
    D::Begin(MVR_RENDER_MODE_TRIANGLE_LIST);
    D::Color3f(1, 0, 0);
    D::Vertex3fv(v);
    D::End();
    D::BeginLit(MVR_RENDER_MODE_TRIANGLE_LIST);
    D::LitVertex3fv(v);
    D::EndLit(nullptr);
    D::BeginPoints(4);
    D::PointVertex3fv(v);
    D::PointVertices(vertices, 2);
    D::EndPoints();
    D::BeginLines(3, true);
    D::LineColor3f(1, 1, 1);
    D::LineVertex3fv(v);
    D::LineVertex3f(0, 0, 0);
    D::EndLines();
    D::BeginInstances();
    D::InstancePositionSize(MVRVector3(0, 0, 0), 1);
    D::EndInstances(nullptr, nullptr, false);
    D::RenderFullScreenQuad(nullptr);
    D::RenderUnitQuad(nullptr);
    D::RenderBackgroundTexture(nullptr);
    D::BillBoardQuad(MVRVector3(1, 0, 0), MVRVector3(0, 1, 0), 1, MVRVector3(0, 0, 0), white);
    D::SelectionColor(5);
    D::LineSelectionColor(5);
    D::SetSelectionColorConstant(5);
    D::SetTextureDimensions(4, 2);
    D::SetGridParams(PLXGridParams());
    D::SetHeightmapOffsetsTexture(nullptr);
    // No Init has pushed a starting entry, so the blend stack is empty and the pop has to notice
    // that before it removes anything.
    D::PopBlendState();
    D::BeginScene();
    D::EndScene();
    // The factories answer null while the toolkit is down, so their callers have to check the
    // result before they use it.
    EXPECT_EQ(D::CreateMesh(), nullptr);
    EXPECT_EQ(D::CreateSolidMesh(), nullptr);
    EXPECT_EQ(D::CreateLitMesh(), nullptr);
    EXPECT_EQ(D::CreateLinesMesh(), nullptr);
    EXPECT_EQ(D::CreateInstancesMesh(nullptr), nullptr);
    EXPECT_EQ(D::GetBlendState(), nullptr);
    EXPECT_EQ(D::GetRasterizerState(), nullptr);
    EXPECT_EQ(D::GetDepthStencilState(), nullptr);
    // The fallback to white does not apply here, since the white texture itself is set up only by
    // Init.
    EXPECT_EQ(D::GetTemplateTexture(PLX_TEXTURE_CIRCLE), nullptr);
    EXPECT_EQ(D::GetPointsShader(false), nullptr);
    EXPECT_EQ(D::GetDefaultDepthStencilState(), nullptr);
    // The stop list is empty as well, so the call has to return before it reads a first stop or
    // asks for a device.
    EXPECT_EQ(D::CreateGradientTexture(4, {}), nullptr);
    // Nothing here set the culling mode: the default state culls front faces.
    EXPECT_FALSE(D::m_bIsDefaultCullingBackFace);
}

}  // namespace
