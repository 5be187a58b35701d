#include "chart/draw/PLXImmediateDraw.h"

#include <cmath>
#include <cstring>

#include "chart/draw/PLXEffectVariants.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "engine/MVRModel.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

// --- Members ------------------------------------------------------------------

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
bool PLXImmediateDraw::m_bIsDefaultCullingBackFace = false;
float PLXImmediateDraw::g_fPointsSize = 1.0f;
unsigned PLXImmediateDraw::m_uiSceneSerial = 0;
MVRShaderEffect* PLXImmediateDraw::m_pPointsShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPointsClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPointsInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPointsClippedInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPointsSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPointsInstanceSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pLinesShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pLinesAAShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pLinesInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pLinesAAInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPixelPointsShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pPixelPointsClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsTexturedColorShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsTexturedLitColorShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsColorShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsLitColorShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsLitShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pModelsSelectionInstanceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pColumnsShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pColumnsSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pFreeSurfaceShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pFreeSurfaceSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pFreeSurfaceClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pFreeSurfaceDepthShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pColumnsHeightmapShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshPlainShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshPlainUncolouredShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshDepthShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshContoursShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshContoursClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshSkirtShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pGridMeshSkirtClippedShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pWaterFallSolidShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pWaterFallSolidSelectionShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pWaterFallStrokeShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pWaterFallTexturedStrokeShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pWaterFallMarkersShader = nullptr;
MVRShaderEffect* PLXImmediateDraw::m_pInstancesColumnsHeightmapShader = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pDefaultVertexDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pPointsCompoundDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pLinesQuadDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pLinesCompoundDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pLinesVertexDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pPointsQuadDeclaration = nullptr;
MVRVertexDeclaration* PLXImmediateDraw::m_pLitVertexDeclaration = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourScale = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourOffset = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourThickness = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourColorX = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourColorY = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsContourColorZ = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsParams = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsSurfaceNormal = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParamsLighting = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGradientParamsYMinMax = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGradientParamsXMinMax = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGradientParamsZMinMax = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pSelectionColorAConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pSelectionColorBConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pHeightMapTextureConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pHeightMapOffsetsTextureConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pTextureDimensionsInvConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGradientMinMaxConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pIndexingTextureConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pCellInfoTextureConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pMeshSizeConstant = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pPackedFloatParams = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pHeightMapScaleOffsetPosition = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pHeightMapScaleOffsetTexCoord = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pHeightMapScaleOffsetHeights = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pWorldXZOffsetSize = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pLitAmbientColor = nullptr;
MVRShaderConstant* PLXImmediateDraw::m_pGridParams = nullptr;
MVRIndexedMesh* PLXImmediateDraw::m_pLinesQuadMesh = nullptr;
MVRIndexedMesh* PLXImmediateDraw::m_pPointsQuadMesh = nullptr;
MVRMesh* PLXImmediateDraw::g_ImmediateDrawFullScreenQuadMesh = nullptr;
PLXImmediateMesh* PLXImmediateDraw::g_pDrawMesh = nullptr;
PLXImmediateLinesMesh* PLXImmediateDraw::g_pLinesMesh = nullptr;
PLXImmediateLitMesh* PLXImmediateDraw::g_pDrawLitMesh = nullptr;
PLXInstancesMesh* PLXImmediateDraw::m_pInstancesMesh = nullptr;
PLXIndexedMeshInstance PLXImmediateDraw::m_currInstance;
MVRTexture* PLXImmediateDraw::m_apTemplateTextures[4] = {};
MVRIndexedMesh* PLXImmediateDraw::m_apTemplateMeshes[4] = {};
MVRIndexedMesh* PLXImmediateDraw::m_apFallbackTemplateMeshes[4] = {};
MVRVertexDeclaration* PLXImmediateDraw::m_pFallbackTemplateDeclaration = nullptr;
MVRBlendState* PLXImmediateDraw::m_pWallBlendState = nullptr;
MVRBlendState* PLXImmediateDraw::m_pTextBlendState = nullptr;
MVRBlendState* PLXImmediateDraw::m_pWallBlendStateKeepSelectionBuffer = nullptr;
MVRRasterizerState* PLXImmediateDraw::m_pBackFaceCullingRasterizerState = nullptr;
MVRRasterizerState* PLXImmediateDraw::m_pFrontFaceCullingRasterizerState = nullptr;
MVRRasterizerState* PLXImmediateDraw::m_pCoplanarLinesRasterizerState = nullptr;
MVRSamplerState* PLXImmediateDraw::m_pClampSampler = nullptr;
MVRSamplerState* PLXImmediateDraw::m_pPointClampSampler = nullptr;

// --- Init -----------------------------------------------------------------------

namespace {


MVRShaderEffect* LoadEffect(const char* pFile, uint32_t uiFlags, bool bResolver) {
    MVRShaderEffect* pEffect = new MVRShaderEffect();
    pEffect->Load(pFile, uiFlags, bResolver ? &PLXImmediateDraw::m_PLX3DShaderMacroResolver : nullptr,
                  MVR_SHADER_COMPILE_OPTION);
    return pEffect;
}

MVRShaderConstant* NewConstant(const char* pName, unsigned uiBytes) {
    MVRShaderConstant* pConstant = new MVRShaderConstant();
    pConstant->BindToName(pName, uiBytes);
    return pConstant;
}

void Bind(MVRVertexDeclaration* pDeclaration, MVRShaderEffect* pEffect) {
    delete pDeclaration->m_pPlatformDeclaration;
    pDeclaration->m_pPlatformDeclaration = nullptr;
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        pDeclaration->m_pPlatformDeclaration = pFactory->CreateDeclaration(pDeclaration->m_Elements, pEffect);
    pDeclaration->m_uiShaderFlags = pDeclaration->CalculateShaderFlags();
}

// One element of a record, per vertex or per instance.
void AddRecordElement(MVRVertexDeclaration& d, bool bPerInstance, eMVRDataType type, char cCount, eMVRDataUsage usage,
                      char cIndex) {
    if (bPerInstance)
        d.AddInstanceElement(type, cCount, usage, cIndex);
    else
        d.AddElement(type, cCount, usage, cIndex);
}

// The five elements of the 36-byte default record, per vertex or per instance.
void AddDefaultElements(MVRVertexDeclaration& d, bool bPerInstance) {
    auto add = [&](eMVRDataType type, char cCount, eMVRDataUsage usage, char cIndex) {
        AddRecordElement(d, bPerInstance, type, cCount, usage, cIndex);
    };
    add(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    add(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    add(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 0);
    add(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 1);
    add(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, 2);
}

void AddLinesElements(MVRVertexDeclaration& d, bool bPerInstance) {
    auto add = [&](eMVRDataType type, char cCount, eMVRDataUsage usage, char cIndex) {
        AddRecordElement(d, bPerInstance, type, cCount, usage, cIndex);
    };
    add(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    add(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    add(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TEXCOORD, 0);
    for (char c = 0; c < 4; ++c) add(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, c);
}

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

MVRBlendDescriptor BlendDescriptor(int32_t iSrcAlpha, int32_t iDestAlpha) {
    MVRBlendDescriptor d;
    d.AlphaToCoverageEnable = false;
    d.IndependentBlendEnable = true;
    MVRRenderTargetBlendDescriptor& t = d.RenderTarget[0];
    t.BlendEnable = true;
    t.SrcBlend = MVR_BLEND_SRC_ALPHA;
    t.DestBlend = MVR_BLEND_INV_SRC_ALPHA;
    t.BlendOp = MVR_BLEND_OP_ADD;
    t.SrcBlendAlpha = iSrcAlpha;
    t.DestBlendAlpha = iDestAlpha;
    t.BlendOpAlpha = MVR_BLEND_OP_ADD;
    t.RenderTargetWriteMask = 0xF;
    for (int i = 1; i <= 2; ++i) {
        d.RenderTarget[i] = t;
        d.RenderTarget[i].BlendEnable = false;
    }
    return d;
}

template <class T>
void DeleteAndNull(T*& p) {
    delete p;
    p = nullptr;
}

}  // namespace

void PLXImmediateDraw::Init(int /*iUnused*/) {
    ++m_uiSceneSerial;
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice == nullptr) {
        MVRPrintln("PLXImmediateDraw::Init: no graphics device, nothing created");
        return;
    }
    InitSplitConstants(*pDevice);
    // The chart's macro file, before the effects that resolve with it.
    m_PLX3DShaderMacroResolver.Load("Plexaro3D.smr");
    InitEffects(*pDevice);
    InitDeclarationsAndQuads(pDevice->m_bInstancingSupported);
    InitBuilders(*pDevice);
    InitTemplates();
    InitConstants();
    InitStates(*pDevice);
}

void PLXImmediateDraw::InitSplitConstants(MVRGraphicsSubSystem& device) {
    // 1. The split constants of devices without constant blocks.
    if (!device.m_bConstantBuffersSupported) {
        m_pGridParamsContourScale = NewConstant("GridParams.ContourScale", 16);
        m_pGridParamsContourOffset = NewConstant("GridParams.ContourOffset", 16);
        m_pGridParamsContourThickness = NewConstant("GridParams.ContourThickness", 16);
        m_pGridParamsContourColorX = NewConstant("GridParams.ContourColorX", 16);
        m_pGridParamsContourColorY = NewConstant("GridParams.ContourColorY", 16);
        m_pGridParamsContourColorZ = NewConstant("GridParams.ContourColorZ", 16);
        m_pGridParamsParams = NewConstant("GridParams.Params", 16);
        m_pGridParamsSurfaceNormal = NewConstant("GridParams.SurfaceNormal", 16);
        m_pGridParamsLighting = NewConstant("GridParams.Lighting", 16);
        m_pGradientParamsYMinMax = NewConstant("GradientMinMax.YMinMaxFactor", 16);
        m_pGradientParamsXMinMax = NewConstant("GradientMinMax.XMinMaxFactor", 16);
        m_pGradientParamsZMinMax = NewConstant("GradientMinMax.ZMinMaxFactor", 16);
    }
}

void PLXImmediateDraw::InitEffects(MVRGraphicsSubSystem& device) {
    const bool bInstancing = device.m_bInstancingSupported;
    // 3. The effects, each through its row of the variant table.
    using namespace plx_effects;
    const bool bFloat = device.m_bFloatTexturesSupported;
    const bool bDerivatives = device.m_bStandardDerivativesSupported;
    auto load = [&](const PLXEffectRequest& row) {
        return LoadEffect(row.m_pFile, row.FlagsFor(bFloat, bDerivatives, bInstancing), row.m_bResolver);
    };
    m_pPointsShader = load(kPoints);
    m_pPointsClippedShader = load(kPointsClipped);
    m_pPointsInstanceShader = load(kPointsInstance);
    m_pPointsClippedInstanceShader = load(kPointsClippedInstance);
    m_pPointsSelectionShader = load(kPointsSelection);
    m_pPointsInstanceSelectionShader = load(kPointsInstanceSelection);
    m_pLinesShader = load(kLines);
    m_pLinesAAShader = load(kLinesAA);
    m_pLinesInstanceShader = load(kLinesInstance);
    m_pLinesAAInstanceShader = load(kLinesAAInstance);
    m_pPixelPointsShader = load(kPixelPoints);
    m_pPixelPointsClippedShader = load(kPixelPointsClipped);
    m_pSelectionShader = load(kSelection);
    m_pModelsTexturedColorShader = load(kModelsTexturedColor);
    m_pModelsTexturedLitColorShader = load(kModelsTexturedLitColor);
    m_pModelsColorShader = load(kModelsColor);
    m_pModelsLitColorShader = load(kModelsLitColor);
    m_pModelsLitShader = load(kModelsLit);
    m_pModelsInstanceShader = load(kModelsInstance);
    m_pModelsSelectionShader = load(kModelsSelection);
    m_pModelsSelectionInstanceShader = load(kModelsSelectionInstance);
    m_pColumnsShader = load(kColumns);
    m_pColumnsSelectionShader = load(kColumnsSelection);
    if (device.m_bVertexTexturesSupported) {
        m_pFreeSurfaceShader = load(kFreeSurface);
        m_pFreeSurfaceSelectionShader = load(kFreeSurfaceSelection);
        m_pFreeSurfaceClippedShader = load(kFreeSurfaceClipped);
        m_pFreeSurfaceDepthShader = load(kFreeSurfaceDepth);
        m_pColumnsHeightmapShader = load(bFloat ? kColumnsHeightmap : kColumnsHeightmapPacked);
        m_pGridMeshShader = load(kGridMesh);
        m_pGridMeshPlainShader = load(kGridMeshPlain);
        m_pGridMeshPlainUncolouredShader = load(kGridMeshPlainUncoloured);
        m_pGridMeshSelectionShader = load(kGridMeshSelection);
        m_pGridMeshDepthShader = load(kGridMeshDepth);
        m_pGridMeshClippedShader = load(kGridMesh);
        m_pGridMeshContoursShader = load(kGridMeshContours);
        m_pGridMeshContoursClippedShader = load(kGridMeshContours);
        m_pGridMeshSkirtShader = load(kGridMeshSkirt);
        m_pGridMeshSkirtClippedShader = load(kGridMeshSkirt);
        m_pWaterFallSolidShader = load(kWaterFallSolid);
        m_pWaterFallSolidSelectionShader = load(kWaterFallSolidSelection);
        m_pWaterFallStrokeShader = load(kWaterFallStroke);
        m_pWaterFallTexturedStrokeShader = load(kWaterFallTexturedStroke);
        m_pWaterFallMarkersShader = load(kWaterFallMarkers);
        m_pInstancesColumnsHeightmapShader =
            load(bFloat ? kInstancesColumnsHeightmap : kInstancesColumnsHeightmapPacked);
    } else {
        // The base effect stands in (not owned by the toolkit).
        MVRShaderEffect* pBase = device.m_pDefaultEffect;
        for (MVRShaderEffect** pp :
             {&m_pFreeSurfaceShader, &m_pFreeSurfaceSelectionShader, &m_pFreeSurfaceClippedShader,
              &m_pFreeSurfaceDepthShader, &m_pColumnsHeightmapShader, &m_pGridMeshShader, &m_pGridMeshPlainShader,
              &m_pGridMeshPlainUncolouredShader, &m_pGridMeshSelectionShader, &m_pGridMeshDepthShader,
               &m_pGridMeshClippedShader, &m_pGridMeshContoursShader,
              &m_pGridMeshContoursClippedShader, &m_pGridMeshSkirtShader, &m_pGridMeshSkirtClippedShader,
              &m_pWaterFallSolidShader, &m_pWaterFallSolidSelectionShader, &m_pWaterFallStrokeShader,
              &m_pWaterFallTexturedStrokeShader, &m_pWaterFallMarkersShader, &m_pInstancesColumnsHeightmapShader})
            *pp = pBase;
    }
}

void PLXImmediateDraw::InitDeclarationsAndQuads(bool bInstancing) {
    // 4. Declarations.
    m_pDefaultVertexDeclaration = new MVRVertexDeclaration();
    AddDefaultElements(*m_pDefaultVertexDeclaration, false);
    Bind(m_pDefaultVertexDeclaration, m_pPointsShader);
    m_pPointsCompoundDeclaration = new MVRVertexDeclaration();
    AddDefaultElements(*m_pPointsCompoundDeclaration, true);
    m_pPointsCompoundDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
    Bind(m_pPointsCompoundDeclaration, m_pPointsInstanceShader);
    m_pLinesQuadDeclaration = new MVRVertexDeclaration();
    m_pLinesCompoundDeclaration = new MVRVertexDeclaration();
    m_pLinesVertexDeclaration = new MVRVertexDeclaration();
    AddLinesElements(*m_pLinesVertexDeclaration, false);
    Bind(m_pLinesVertexDeclaration, m_pLinesAAShader);
    AddLinesElements(*m_pLinesCompoundDeclaration, true);
    m_pLinesCompoundDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
    Bind(m_pLinesCompoundDeclaration, m_pLinesAAInstanceShader);
    m_pLinesQuadDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);

    // 5, 6. The corner strips of instanced lines and points.
    static const float kLinesQuad[4][4] = {{0, 0, 1, 0}, {0, 1, -1, 0}, {1, 0, -1, 0}, {1, 1, 1, 0}};
    m_pLinesQuadMesh = MakeQuadMesh(m_pLinesQuadDeclaration, kLinesQuad);
    m_pPointsQuadDeclaration = new MVRVertexDeclaration();
    m_pPointsQuadDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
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

    // 8. The lit declaration.
    m_pLitVertexDeclaration = new MVRVertexDeclaration();
    m_pLitVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pLitVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    m_pLitVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    for (char c = 0; c < 3; ++c) m_pLitVertexDeclaration->AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, c);
    Bind(m_pLitVertexDeclaration, m_pModelsTexturedLitColorShader);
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
    // 11. Templates.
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
                Bind(m_pFallbackTemplateDeclaration, m_pModelsLitShader);
            }
            m_apFallbackTemplateMeshes[i] = MakeUnitBox(m_pFallbackTemplateDeclaration);
            m_apTemplateMeshes[i] = m_apFallbackTemplateMeshes[i];
        }
    }
}

void PLXImmediateDraw::InitConstants() {
    // 12. The current instance.
    m_currInstance = PLXIndexedMeshInstance();
    m_currInstance.m_fSize = 1.0f;
    m_currInstance.m_uiColor = 0xFFFFFFFFu;

    // 13. The always-present constants.
    m_pSelectionColorAConstant = NewConstant("SelectionColorA", 16);
    m_pSelectionColorBConstant = NewConstant("SelectionColorB", 16);
    m_pHeightMapTextureConstant = NewConstant("HeightMapTexture", 12);
    m_pHeightMapOffsetsTextureConstant = NewConstant("HeightMapOffsetsTexture", 12);
    m_pTextureDimensionsInvConstant = NewConstant("TextureDimensionsInv", 16);
    m_pGradientMinMaxConstant = NewConstant("GradientMinMax", 48);
    m_pIndexingTextureConstant = NewConstant("IndexingTexture", 12);
    m_pCellInfoTextureConstant = NewConstant("CellInfoTexture", 12);
    m_pMeshSizeConstant = NewConstant("MeshCellSize", 16);
    m_pPackedFloatParams = NewConstant("PackedFloatParams", 16);
    m_pHeightMapScaleOffsetPosition = NewConstant("MeshCellOfssetScalePosition", 16);
    m_pHeightMapScaleOffsetTexCoord = NewConstant("MeshCellOfssetScaleTexCoord", 16);
    m_pHeightMapScaleOffsetHeights = NewConstant("MeshCellOfssetScaleHeights", 16);
    m_pWorldXZOffsetSize = NewConstant("WorldXZOffsetSize", 16);
    m_pLitAmbientColor = NewConstant("AmbientLightColor", 16);
    m_pGridParams = NewConstant("GridParams", 144);
}

void PLXImmediateDraw::InitStates(MVRGraphicsSubSystem& device) {
    // 14. The instances batch over the cube.
    m_pInstancesMesh = new PLXInstancesMesh(m_apTemplateMeshes[0]);

    // 15. Blend states.
    m_pWallBlendState = new MVRBlendState(BlendDescriptor(MVR_BLEND_INV_DEST_ALPHA, MVR_BLEND_ONE));
    m_pTextBlendState = new MVRBlendState(BlendDescriptor(MVR_BLEND_ZERO, MVR_BLEND_ZERO));
    {
        MVRBlendDescriptor d = BlendDescriptor(MVR_BLEND_INV_DEST_ALPHA, MVR_BLEND_ONE);
        for (int i = 1; i <= 2; ++i) {
            MVRRenderTargetBlendDescriptor& t = d.RenderTarget[i];
            t.BlendEnable = true;
            t.SrcBlend = MVR_BLEND_ZERO;
            t.DestBlend = MVR_BLEND_ONE;
            t.BlendOp = MVR_BLEND_OP_ADD;
            t.SrcBlendAlpha = MVR_BLEND_ZERO;
            t.DestBlendAlpha = MVR_BLEND_ONE;
            t.BlendOpAlpha = MVR_BLEND_OP_ADD;
            t.RenderTargetWriteMask = 0xF;
        }
        m_pWallBlendStateKeepSelectionBuffer = new MVRBlendState(d);
    }

    // 16. Rasterizer states.
    {
        MVRRasterizerDescriptor d;
        d.CullMode = MVR_CULL_BACK;
        m_pBackFaceCullingRasterizerState = new MVRRasterizerState(d);
        d.CullMode = MVR_CULL_FRONT;
        m_pFrontFaceCullingRasterizerState = new MVRRasterizerState(d);
        d.CullMode = MVR_CULL_NONE;
        d.DepthBias = 0;
        m_pCoplanarLinesRasterizerState = new MVRRasterizerState(d);
    }

    // 17. The default material.
    m_DefaultMaterial = MakeMaterial(0.0f, 1024.0f, 1.0f);
    m_DefaultMaterial.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);

    // 18. Samplers.
    {
        MVRSamplerDescriptor d;
        m_pClampSampler = new MVRSamplerState(d);
        d.m_MinFilter = d.m_MagFilter = d.m_MipFilter = MVR_FILTER_POINT;
        m_pPointClampSampler = new MVRSamplerState(d);
    }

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
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // 1. Samplers.
    DeleteAndNull(m_pPointClampSampler);
    DeleteAndNull(m_pClampSampler);
    // 2. The split constants (null when they were never made).
    for (MVRShaderConstant** pp :
         {&m_pGridParamsContourScale, &m_pGridParamsContourOffset, &m_pGridParamsContourThickness,
          &m_pGridParamsContourColorX, &m_pGridParamsContourColorY, &m_pGridParamsContourColorZ, &m_pGridParamsParams,
          &m_pGridParamsSurfaceNormal, &m_pGridParamsLighting, &m_pGradientParamsYMinMax, &m_pGradientParamsXMinMax,
          &m_pGradientParamsZMinMax})
        DeleteAndNull(*pp);
    // 3. The vertex-texture effects: deleted only when the toolkit loaded
    // them, never when they alias the device's base effect.
    MVRShaderEffect** const kVertexTextureEffects[] = {
        &m_pFreeSurfaceShader, &m_pFreeSurfaceSelectionShader, &m_pFreeSurfaceClippedShader,
        &m_pFreeSurfaceDepthShader, &m_pColumnsHeightmapShader, &m_pGridMeshShader, &m_pGridMeshPlainShader,
        &m_pGridMeshPlainUncolouredShader, &m_pGridMeshSelectionShader, &m_pGridMeshDepthShader,
        &m_pGridMeshClippedShader, &m_pGridMeshContoursShader,
        &m_pGridMeshContoursClippedShader, &m_pGridMeshSkirtShader, &m_pGridMeshSkirtClippedShader,
        &m_pWaterFallSolidShader, &m_pWaterFallSolidSelectionShader, &m_pWaterFallStrokeShader,
        &m_pWaterFallTexturedStrokeShader, &m_pWaterFallMarkersShader, &m_pInstancesColumnsHeightmapShader};
    const MVRShaderEffect* pBase = pDevice ? pDevice->m_pDefaultEffect : nullptr;
    for (MVRShaderEffect** pp : kVertexTextureEffects) {
        if (*pp != pBase) delete *pp;
        *pp = nullptr;
    }
    // 4.
    DeleteAndNull(m_pModelsLitShader);
    DeleteAndNull(m_pModelsLitColorShader);
    DeleteAndNull(m_pModelsColorShader);
    DeleteAndNull(m_pModelsTexturedLitColorShader);
    DeleteAndNull(m_pModelsTexturedColorShader);
    DeleteAndNull(m_pPackedFloatParams);
    DeleteAndNull(m_pGridParams);
    DeleteAndNull(m_pCoplanarLinesRasterizerState);
    DeleteAndNull(m_pBackFaceCullingRasterizerState);
    DeleteAndNull(m_pFrontFaceCullingRasterizerState);
    DeleteAndNull(m_pInstancesMesh);
    for (MVRShaderConstant** pp :
         {&m_pSelectionColorAConstant, &m_pSelectionColorBConstant, &m_pHeightMapTextureConstant,
          &m_pHeightMapOffsetsTextureConstant, &m_pTextureDimensionsInvConstant, &m_pGradientMinMaxConstant,
          &m_pIndexingTextureConstant, &m_pCellInfoTextureConstant, &m_pMeshSizeConstant,
          &m_pHeightMapScaleOffsetPosition, &m_pHeightMapScaleOffsetTexCoord, &m_pHeightMapScaleOffsetHeights,
          &m_pWorldXZOffsetSize, &m_pLitAmbientColor})
        DeleteAndNull(*pp);
    // 5.
    DeleteAndNull(m_pLinesQuadMesh);
    DeleteAndNull(m_pPointsQuadMesh);
    DeleteAndNull(g_ImmediateDrawFullScreenQuadMesh);
    DeleteAndNull(g_pLinesMesh);
    DeleteAndNull(g_pDrawMesh);
    DeleteAndNull(g_pDrawLitMesh);
    // The toolkit's own template boxes.
    for (int i = 0; i < 4; ++i) {
        if (m_apTemplateMeshes[i] == m_apFallbackTemplateMeshes[i]) m_apTemplateMeshes[i] = nullptr;
        DeleteAndNull(m_apFallbackTemplateMeshes[i]);
    }
    PLXDeleteDeclaration(m_pFallbackTemplateDeclaration);
    // 6.
    for (MVRShaderEffect** pp :
         {&m_pPointsInstanceSelectionShader, &m_pPointsSelectionShader, &m_pModelsSelectionInstanceShader,
          &m_pModelsSelectionShader, &m_pModelsInstanceShader, &m_pColumnsShader, &m_pColumnsSelectionShader,
          &m_pLinesAAInstanceShader, &m_pLinesInstanceShader, &m_pLinesAAShader, &m_pLinesShader,
          &m_pPixelPointsShader, &m_pPixelPointsClippedShader, &m_pSelectionShader, &m_pPointsInstanceShader,
          &m_pPointsClippedInstanceShader, &m_pPointsShader, &m_pPointsClippedShader})
        DeleteAndNull(*pp);
    // 7.
    for (MVRVertexDeclaration** pp :
         {&m_pLitVertexDeclaration, &m_pLinesQuadDeclaration, &m_pLinesCompoundDeclaration, &m_pLinesVertexDeclaration,
          &m_pPointsCompoundDeclaration, &m_pDefaultVertexDeclaration, &m_pPointsQuadDeclaration})
        PLXDeleteDeclaration(*pp);
    // 8.
    DeleteAndNull(m_pWallBlendState);
    DeleteAndNull(m_pWallBlendStateKeepSelectionBuffer);
    DeleteAndNull(m_pTextBlendState);
    // The templates stay with their managers; only the pointers go.
    for (int i = 0; i < 4; ++i) {
        m_apTemplateTextures[i] = nullptr;
        m_apTemplateMeshes[i] = nullptr;
    }
    // The stacks point at the device's states, which die with it: empty them.
    m_pBlendStates.clear();
    m_pRasterizerStates.clear();
    m_pDepthStencilStates.clear();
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
