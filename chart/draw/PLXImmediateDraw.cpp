#include "chart/draw/PLXImmediateDraw.h"

#include "chart/draw/PLXImmediateDrawMembers.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "engine/MVRModel.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFollowedSlots.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"


// --- Members ------------------------------------------------------------------
// The objects made at load; the pointers and flags are defined in the header.

namespace {
MVRMaterial MakeMaterial(float fSpecular, float fPower, float fBumpiness) {
    MVRMaterial m;
    m.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m.m_vSpecularColor = MVRVector4(fSpecular, fSpecular, fSpecular, 1.0f);
    m.m_vSpecularPowerBumpiness = MVRVector2(fPower, fBumpiness);
    return m;
}
}  // namespace

MVRShaderMacroResolver PLXImmediateDraw::m_PLX3DShaderMacroResolver;
MVRMaterial PLXImmediateDraw::m_DefaultMaterial = MakeMaterial(0.4f, 64.0f, 0.5f);
PLXBlendStateStack PLXImmediateDraw::m_pBlendStates;
PLXRasterizerStateStack PLXImmediateDraw::m_pRasterizerStates;
PLXDepthStencilStateStack PLXImmediateDraw::m_pDepthStencilStates;
PLXIndexedMeshInstance PLXImmediateDraw::m_currInstance;

// --- Init -----------------------------------------------------------------------

namespace {

// A four-vertex strip over a one-element declaration (position float4).
MVRIndexedMesh* MakeQuadMesh(MVRVertexDeclaration* pDeclaration, const float (*pVertices)[4]) {
    MVRCPUIndexedMesh cpu(pDeclaration, MVR_DATA_TYPE_UINT16);
    for (int i = 0; i < 4; ++i) cpu.AddVertex(pVertices[i]);
    for (unsigned i = 0; i < 4; ++i) cpu.AddIndex(i);
    MVRIndexedMesh* pMesh = new MVRIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT16);
    pMesh->Fill(cpu);
    pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_STRIP;
    return pMesh;
}

// The indexed mesh of a model's first static geometry; null when the model
// holds none (a missing file gives an empty model).
MVRIndexedMesh* FirstStaticGeometryMesh(MVRModel* pModel) {
    if (pModel->m_uiNumGeometries == 0 || pModel->m_pGeometries == nullptr) return nullptr;
    return pModel->m_pGeometries[0].m_pMesh;
}

// A unit box centred on the origin (edges 1), position and normal per vertex,
// each face counter-clockwise seen from outside.
MVRIndexedMesh* MakeUnitBox(MVRVertexDeclaration* pDeclaration) {
    MVRCPUIndexedMesh cpu(pDeclaration, MVR_DATA_TYPE_UINT16);
    static const float kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const float* n : kFaces) {
        // Two axes u, v in the face with u x v = n.
        float u[3], v[3];
        if (n[0] != 0) {
            u[0] = 0; u[1] = n[0]; u[2] = 0; v[0] = 0; v[1] = 0; v[2] = 1;
        } else if (n[1] != 0) {
            u[0] = 0; u[1] = 0; u[2] = n[1]; v[0] = 1; v[1] = 0; v[2] = 0;
        } else {
            u[0] = n[2]; u[1] = 0; u[2] = 0; v[0] = 0; v[1] = 1; v[2] = 0;
        }
        const unsigned uiFirst = cpu.m_uiVertexCount;
        static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const float* c : kCorners) {
            float vertex[6];
            for (int k = 0; k < 3; ++k) {
                vertex[k] = 0.5f * (n[k] + c[0] * u[k] + c[1] * v[k]);
                vertex[3 + k] = n[k];
            }
            cpu.AddVertex(vertex);
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) cpu.AddIndex(uiFirst + i);
    }
    MVRIndexedMesh* pMesh = new MVRIndexedMesh(pDeclaration, MVR_DATA_TYPE_UINT16);
    pMesh->Fill(cpu);
    pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    return pMesh;
}

}  // namespace

void PLXImmediateDraw::Init(int /*iUnused*/) {
    ++m_uiSceneSerial;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice == nullptr) {
        MVRPrintln("PLXImmediateDraw::Init: no graphics device, nothing created");
        return;
    }
    // 1. The split constants of devices without constant blocks.
    MakeConstants(*pDevice, PLX_NEEDS_NO_CONSTANT_BLOCKS);
    // 2. The chart's macro file, before the effects that resolve with it.
    m_PLX3DShaderMacroResolver.Load("Plexaro3D.smr");
    // 3. The effects, and the base effect for those the device cannot load.
    MakeEffects(*pDevice);
    // 4 to 8. The declarations, bound to the effects as loaded, and the quads.
    MakeDeclarations();
    InitQuads(pDevice->m_bInstancingSupported);
    // 9, 10. The builders and the full-screen quad.
    InitBuilders(*pDevice);
    // 11. Templates.
    InitTemplates();
    // 12. The current instance.
    m_currInstance = PLXIndexedMeshInstance();
    m_currInstance.m_fSize = 1.0f;
    m_currInstance.m_uiColor = 0xFFFFFFFFu;
    // 13. The always-present constants.
    MakeConstants(*pDevice, PLX_NEEDS_NOTHING);
    // 14. The instances batch over the cube.
    m_pInstancesMesh = new PLXInstancesMesh(m_apTemplateMeshes[0]);
    // 15, 16, 18. Blend and rasterizer states, samplers.
    MakeStates();
    // 17. The default material.
    m_DefaultMaterial = MakeMaterial(0.0f, 1024.0f, 1.0f);
    m_DefaultMaterial.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);
    // 19. The starting states.
    InitStartingStates(*pDevice);
}

void PLXImmediateDraw::InitQuads(bool bInstancing) {
    // 5, 6. The corner strips of instanced lines and points.
    static const float kLinesQuad[4][4] = {{0, 0, 1, 0}, {0, 1, -1, 0}, {1, 0, -1, 0}, {1, 1, 1, 0}};
    m_pLinesQuadMesh = MakeQuadMesh(m_pLinesQuadDeclaration, kLinesQuad);
    static const float kPointsQuad[4][4] = {{3, 3, 3, 3}, {2, 2, 2, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    m_pPointsQuadMesh = MakeQuadMesh(m_pPointsQuadDeclaration, kPointsQuad);

    // 7. With instancing the plain line members hold the instanced effects.
    if (bInstancing) {
        delete m_pLinesAAShader;
        delete m_pLinesShader;
        m_pLinesAAShader = m_pLinesAAInstanceShader;
        m_pLinesShader = m_pLinesInstanceShader;
        m_pLinesAAInstanceShader = nullptr;
        m_pLinesInstanceShader = nullptr;
    }
}

void PLXImmediateDraw::InitBuilders(MVRGraphicsSubSystem& device) {
    // 9. The builders.
    g_pDrawMesh = new PLXImmediateMesh();
    g_pLinesMesh = new PLXImmediateLinesMesh();
    g_pDrawLitMesh = new PLXImmediateLitMesh();

    // 10. The full-screen quad, in pixels of the primary target.
    {
        const MVRPrimaryTarget* pTarget = device.GetPrimaryTarget();
        const float W = pTarget ? static_cast<float>(pTarget->m_iWidth) : 800.0f;
        const float H = pTarget ? static_cast<float>(pTarget->m_iHeight) : 600.0f;
        g_pDrawMesh->Begin(MVR_RENDER_MODE_TRIANGLE_STRIP);
        g_pDrawMesh->Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        g_pDrawMesh->m_Current.m_uiColor = 0xFFFFFFFFu;
        g_pDrawMesh->TexCoord2f(1.0f, 1.0f);
        g_pDrawMesh->Vertex4f(W, 0.0f, 0.0f, 1.0f);
        g_pDrawMesh->TexCoord2f(0.0f, 1.0f);
        g_pDrawMesh->Vertex4f(0.0f, 0.0f, 0.0f, 1.0f);
        g_pDrawMesh->TexCoord2f(1.0f, 0.0f);
        g_pDrawMesh->Vertex4f(W, H, 0.0f, 1.0f);
        g_pDrawMesh->TexCoord2f(0.0f, 0.0f);
        g_pDrawMesh->Vertex4f(0.0f, H, 0.0f, 1.0f);
        g_ImmediateDrawFullScreenQuadMesh = g_pDrawMesh->CreateMesh();
    }
}

void PLXImmediateDraw::InitTemplates() {
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    m_apTemplateTextures[0] = pTextures ? pTextures->GetWhite() : nullptr;
    m_apTemplateTextures[3] = pTextures ? pTextures->Aquire("textures//TriangleSprite.dds", eDefaultTextureType(), false) : nullptr;
    m_apTemplateTextures[2] = pTextures ? pTextures->Aquire("textures//SquareSprite.dds", eDefaultTextureType(), false) : nullptr;
    m_apTemplateTextures[1] = pTextures ? pTextures->Aquire("textures//CircleSprite.dds", eDefaultTextureType(), false) : nullptr;
    static const char* const kModels[4] = {"models//UnitCube.dae.mvn", "models//UnitSphere.dae.mvn",
                                           "models//UnitPyramid.dae.mvn", "models//UnitCylinder.dae.mvn"};
    MVRModelManager* pModels = MVRModelManager::ms_Singleton;
    for (int i = 0; i < 4; ++i) {
        MVRModel* pModel = pModels ? pModels->Aquire(kModels[i]) : nullptr;
        m_apTemplateMeshes[i] = pModel ? FirstStaticGeometryMesh(pModel) : nullptr;
        if (m_apTemplateMeshes[i] == nullptr) {
            // A template slot is never left null: a unit box stands in.
            MVRPrintln("PLXImmediateDraw: model %s has no static geometry, a unit box stands in", kModels[i]);
            if (m_pFallbackTemplateDeclaration == nullptr) {
                m_pFallbackTemplateDeclaration = new MVRVertexDeclaration();
                m_pFallbackTemplateDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_POSITION, 0);
                m_pFallbackTemplateDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
                PLXBindDeclaration(*m_pFallbackTemplateDeclaration, m_pModelsLitShader);
            }
            m_apFallbackTemplateMeshes[i] = MakeUnitBox(m_pFallbackTemplateDeclaration);
            m_apTemplateMeshes[i] = m_apFallbackTemplateMeshes[i];
        }
    }
    RefillTemplateSlots();
    // The holders of the last session's managed textures (sprites, palettes)
    // get the same textures of this session's manager.
    if (pTextures) pTextures->RefillFollowedSlots();
}

void PLXImmediateDraw::InitStartingStates(MVRGraphicsSubSystem& device) {
    // 19. The starting states, applied and pushed.
    device.SetRasterizerState(device.m_RasterizerStates[0]);
    m_pRasterizerStates.push_back(&device.m_RasterizerStates[0]);
    device.SetDepthStencilState(device.m_DepthStencilStates[0]);
    m_pDepthStencilStates.push_back(&device.m_DepthStencilStates[0]);
    device.SetBlendState(device.m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    m_pBlendStates.push_back(&device.m_BlendStates[0]);
}

// --- Shutdown -------------------------------------------------------------------

void PLXImmediateDraw::Shutdown() {
    ++m_uiSceneSerial;
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // The stacks point at the device's states and may point at the toolkit's,
    // which go below: empty them first.
    m_pBlendStates.clear();
    m_pRasterizerStates.clear();
    m_pDepthStencilStates.clear();
    FreeMeshes();
    FreeRows(pDevice ? pDevice->m_pDefaultEffect : nullptr);
}

// The meshes and builders, before the declarations they are laid out by; the
// instances batch before the template mesh it repeats.
void PLXImmediateDraw::FreeMeshes() {
    MVRDeleteAndClear(m_pInstancesMesh);
    MVRDeleteAndClear(m_pLinesQuadMesh);
    MVRDeleteAndClear(m_pPointsQuadMesh);
    MVRDeleteAndClear(g_ImmediateDrawFullScreenQuadMesh);
    MVRDeleteAndClear(g_pLinesMesh);
    MVRDeleteAndClear(g_pDrawMesh);
    MVRDeleteAndClear(g_pDrawLitMesh);
    // The toolkit's own template boxes; the other templates stay with their
    // managers, only the pointers go (the holders' too, until the next
    // start-up gives them the templates again).
    LetGoOfTemplateSlots();
    for (int i = 0; i < 4; ++i) {
        MVRDeleteAndClear(m_apFallbackTemplateMeshes[i]);
        m_apTemplateMeshes[i] = nullptr;
        m_apTemplateTextures[i] = nullptr;
    }
    PLXDeleteDeclaration(m_pFallbackTemplateDeclaration);
}

// --- Accessors ------------------------------------------------------------------

MVRShaderEffect* PLXImmediateDraw::GetPointsShader(bool bClipped) {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice != nullptr && pDevice->m_bInstancingSupported)
        return bClipped ? m_pPointsClippedInstanceShader : m_pPointsInstanceShader;
    return bClipped ? m_pPointsClippedShader : m_pPointsShader;
}

MVRShaderEffect* PLXImmediateDraw::GetPointsSelectionShader() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_bInstancingSupported ? m_pPointsInstanceSelectionShader
                                                                 : m_pPointsSelectionShader;
}

MVRShaderEffect* PLXImmediateDraw::GetPixelPointsShader(bool bClipped) {
    return bClipped ? m_pPixelPointsClippedShader : m_pPixelPointsShader;
}

MVRTexture* PLXImmediateDraw::GetTemplateTexture(ePLXTexture index) {
    const int i = static_cast<int>(index);
    return m_apTemplateTextures[i >= 0 && i < 4 ? i : 0];
}

MVRIndexedMesh* PLXImmediateDraw::GetTemplateMesh(ePLXMesh index) {
    const int i = static_cast<int>(index);
    return m_apTemplateMeshes[i >= 0 && i < 4 ? i : 0];
}

namespace {

// The holders' slots that hold a toolkit template, with its index. Never
// destroyed: holders may go while the program ends.
MVRFollowedSlots<MVRIndexedMesh, int>& TemplateSlots() {
    static auto* s_pSlots = new MVRFollowedSlots<MVRIndexedMesh, int>();
    return *s_pSlots;
}

}  // namespace

void PLXImmediateDraw::FollowTemplateSlot(MVRIndexedMesh** ppSlot) {
    if (!ppSlot) return;
    auto& slots = TemplateSlots();
    slots.Forget(ppSlot);
    if (!*ppSlot) return;
    for (int i = 0; i < 4; ++i)
        if (m_apTemplateMeshes[i] == *ppSlot) {
            slots.Follow(ppSlot, i);
            return;
        }
}

void PLXImmediateDraw::ForgetTemplateSlot(MVRIndexedMesh** ppSlot) { TemplateSlots().Forget(ppSlot); }

void PLXImmediateDraw::LetGoOfTemplateSlots() { TemplateSlots().LetGo(); }

void PLXImmediateDraw::RefillTemplateSlots() {
    TemplateSlots().Refill([](int i) { return m_apTemplateMeshes[i]; });
}
