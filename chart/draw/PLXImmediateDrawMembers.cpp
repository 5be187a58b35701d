// The toolkit's member tables and the steps of Init and Shutdown that run
// over them (see PLXImmediateDrawMembers.h).
//
// Shutdown frees the kinds in this order:
//   1. the meshes and builders (PLXImmediateDraw.cpp): each is laid out by
//      a declaration below, and the instances batch repeats template mesh 0,
//      which may be a unit box the toolkit made, so they go first;
//   2. the effects, skipping every member that holds the device's base
//      effect (the stand-in: the device owns it and deletes it at its own
//      shut-down, so the toolkit must never free it);
//   3. the declarations, each with its platform declaration;
//   4. the named constants;
//   5. the samplers, rasterizer and blend states; the state stacks that may
//      still name them are emptied before step 1.
// Steps 3 to 5 depend on nothing of each other; within a table the rows are
// freed in table order.

#include "chart/draw/PLXImmediateDrawMembers.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderStates.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

using Toolkit = PLXImmediateDraw;
using namespace plx_effects;

constexpr uint32_t VC = MVR_SHADER_FLAG_VERTEX_COLOR;
constexpr uint32_t TC = MVR_SHADER_FLAG_TEXCOORD;
constexpr uint32_t CLIP = PLX_FLAG_CLIPPED;
constexpr uint32_t AA = PLX_FLAG_ANTIALIASED;
constexpr uint32_t DEPTH = PLX_FLAG_DEPTH_PASS;
constexpr uint32_t PLAIN = PLX_FLAG_PLAIN_SURFACE;
constexpr uint32_t VT = PLX_NEEDS_VERTEX_TEXTURES;
constexpr uint32_t VT_FLOAT = PLX_NEEDS_VERTEX_TEXTURES | PLX_NEEDS_FLOAT_TEXTURES;
constexpr uint32_t VT_PACKED = PLX_NEEDS_VERTEX_TEXTURES | PLX_NEEDS_NO_FLOAT_TEXTURES;

// --- Effects, in load order ---------------------------------------------------
// member, {file, flags, + without float textures, + without derivatives,
// + with instancing, with the macro file}, needs.
const PLXEffectRow kEffects[] = {
    // Sprite points, thick lines, one-pixel points, plain selection colours.
    {&Toolkit::m_pPointsShader, {"plx_points.fx", 0, 0, 0, 0, false}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPointsClippedShader, {"plx_points.fx", CLIP, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPointsInstanceShader, {"plx_points.fx", C, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPointsClippedInstanceShader, {"plx_points.fx", CLIP | C, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPointsSelectionShader, {"plx_points.fx", S, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPointsInstanceSelectionShader, {"plx_points.fx", S | C, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pLinesShader, {"plx_lines.fx", 0, 0, 0, 0, false}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pLinesAAShader, {"plx_lines.fx", AA, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pLinesInstanceShader, {"plx_lines.fx", C, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pLinesAAInstanceShader, {"plx_lines.fx", AA | C, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPixelPointsShader, {"plx_pixel_points.fx", 0, 0, 0, 0, false}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPixelPointsClippedShader, {"plx_pixel_points.fx", CLIP, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pSelectionShader, {"plx_selection.fx", 0, 0, 0, 0, false}, PLX_NEEDS_NOTHING},
    // Models and batches. The untextured colour effects serve geometry whose
    // texture is the white one (the axis walls): the same pixels without a
    // texture fetch per fragment.
    {&Toolkit::m_pModelsTexturedColorShader, {"plx_models.fx", VC | TC, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsTexturedLitColorShader, {"plx_models.fx", N | VC | TC | L, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsColorShader, {"plx_models.fx", VC, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsLitColorShader, {"plx_models.fx", N | VC | L, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsLitShader, {"plx_models.fx", N | L, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsInstanceShader, {"plx_models.fx", C | N | VC | L, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsSelectionShader, {"plx_models.fx", S | TC, 0, 0, 0, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pModelsSelectionInstanceShader, {"plx_models.fx", S | C | N | VC | L, 0, 0, 0, true},
     PLX_NEEDS_NOTHING},
    // Columns, drawn one by one or instanced.
    {&Toolkit::m_pColumnsShader, {"plx_columns.fx", N | L, 0, 0, C, true}, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pColumnsSelectionShader, {"plx_columns.fx", S | N | L, 0, 0, C, true}, PLX_NEEDS_NOTHING},
    // Surfaces, height maps and waterfalls read vertex textures.
    {&Toolkit::m_pFreeSurfaceShader, {"plx_freesurface.fx", N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pFreeSurfaceSelectionShader, {"plx_freesurface.fx", S | N | L, P, 0, 0, true}, VT},
    {&Toolkit::m_pFreeSurfaceClippedShader, {"plx_freesurface.fx", CLIP | N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pFreeSurfaceDepthShader, {"plx_freesurface.fx", DEPTH | N | L, P, 0, 0, true}, VT},
    {&Toolkit::m_pColumnsHeightmapShader, {"plx_columnsheightmap.fx", N | TC | L, 0, 0, 0, true}, VT_FLOAT},
    {&Toolkit::m_pColumnsHeightmapShader, {"plx_columnsheightmap_packedfloat.fx", N | TC | L, 0, 0, 0, true},
     VT_PACKED},
    {&Toolkit::m_pGridMeshShader, {"plx_gridmesh.fx", N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshPlainShader, {"plx_gridmesh.fx", PLAIN | N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshPlainUncolouredShader,
     {"plx_gridmesh.fx", PLAIN | PLX_FLAG_NO_CELL_COLORS | N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshSelectionShader, {"plx_gridmesh.fx", S | N | L, P, 0, 0, true}, VT},
    {&Toolkit::m_pGridMeshDepthShader, {"plx_gridmesh.fx", DEPTH | N | L, P, 0, 0, true}, VT},
    // The clipped grid, contours and skirt effects load exactly the flags of
    // the unclipped ones.
    {&Toolkit::m_pGridMeshClippedShader, {"plx_gridmesh.fx", N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshContoursShader, {"plx_gridmesh_contours.fx", N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshContoursClippedShader, {"plx_gridmesh_contours.fx", N | L, P, D, 0, true}, VT},
    {&Toolkit::m_pGridMeshSkirtShader, {"plx_gridmesh_skirt.fx", N | L, P, 0, 0, true}, VT},
    {&Toolkit::m_pGridMeshSkirtClippedShader, {"plx_gridmesh_skirt.fx", N | L, P, 0, 0, true}, VT},
    {&Toolkit::m_pWaterFallSolidShader, {"plx_waterfall_solid.fx", 0, P, 0, 0, true}, VT},
    {&Toolkit::m_pWaterFallSolidSelectionShader, {"plx_waterfall_solid.fx", S, P, 0, 0, true}, VT},
    {&Toolkit::m_pWaterFallStrokeShader, {"plx_waterfall_stroke.fx", 0, P, 0, C, true}, VT},
    {&Toolkit::m_pWaterFallTexturedStrokeShader,
     {"plx_waterfall_stroke.fx", PLX_FLAG_TEXTURED_STROKE, P, 0, C, true}, VT},
    // Instanced markers also read a per-instance colour.
    {&Toolkit::m_pWaterFallMarkersShader, {"plx_waterfall_markers.fx", N | L, P, 0, C | VC, true}, VT},
    {&Toolkit::m_pInstancesColumnsHeightmapShader,
     {"plx_instancecolumnsheightmap.fx", N | TC | L, 0, 0, 0, false}, VT_FLOAT},
    {&Toolkit::m_pInstancesColumnsHeightmapShader,
     {"plx_instancecolumnsheightmap_packedfloat.fx", N | TC | L, 0, 0, 0, false}, VT_PACKED},
};

// --- Named constants, in the order Init binds them ----------------------------
// The twelve split rows of the grid and gradient blocks exist only on a
// device without constant blocks; Init binds them before the effects load.
const PLXConstantRow kConstants[] = {
    {&Toolkit::m_pGridParamsContourScale, "GridParams.ContourScale", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsContourOffset, "GridParams.ContourOffset", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsContourThickness, "GridParams.ContourThickness", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsContourColorX, "GridParams.ContourColorX", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsContourColorY, "GridParams.ContourColorY", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsContourColorZ, "GridParams.ContourColorZ", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsParams, "GridParams.Params", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsSurfaceNormal, "GridParams.SurfaceNormal", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGridParamsLighting, "GridParams.Lighting", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGradientParamsYMinMax, "GradientMinMax.YMinMaxFactor", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGradientParamsXMinMax, "GradientMinMax.XMinMaxFactor", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pGradientParamsZMinMax, "GradientMinMax.ZMinMaxFactor", 16, PLX_NEEDS_NO_CONSTANT_BLOCKS},
    {&Toolkit::m_pSelectionColorAConstant, "SelectionColorA", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pSelectionColorBConstant, "SelectionColorB", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pHeightMapTextureConstant, "HeightMapTexture", 12, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pHeightMapOffsetsTextureConstant, "HeightMapOffsetsTexture", 12, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pTextureDimensionsInvConstant, "TextureDimensionsInv", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pGradientMinMaxConstant, "GradientMinMax", 48, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pIndexingTextureConstant, "IndexingTexture", 12, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pCellInfoTextureConstant, "CellInfoTexture", 12, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pMeshSizeConstant, "MeshCellSize", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pPackedFloatParams, "PackedFloatParams", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pHeightMapScaleOffsetPosition, "MeshCellOfssetScalePosition", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pHeightMapScaleOffsetTexCoord, "MeshCellOfssetScaleTexCoord", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pHeightMapScaleOffsetHeights, "MeshCellOfssetScaleHeights", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pWorldXZOffsetSize, "WorldXZOffsetSize", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pLitAmbientColor, "AmbientLightColor", 16, PLX_NEEDS_NOTHING},
    {&Toolkit::m_pGridParams, "GridParams", 144, PLX_NEEDS_NOTHING},
};

// --- Vertex declarations --------------------------------------------------------

// One element of a record, per vertex or per instance.
void AddRecordElement(MVRVertexDeclaration& d, bool bPerInstance, eMVRDataType type, char cCount, eMVRDataUsage usage,
                      char cIndex) {
    if (bPerInstance)
        d.AddInstanceElement(type, cCount, usage, cIndex);
    else
        d.AddElement(type, cCount, usage, cIndex);
}

// The five elements of the 36-byte default record (sIMVertex).
void AddDefaultRecord(MVRVertexDeclaration& d, bool bPerInstance) {
    AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    for (char c = 0; c < 3; ++c) AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, c);
}

// The seven elements of the 56-byte lines record (sIMLineVertex).
void AddLinesRecord(MVRVertexDeclaration& d, bool bPerInstance) {
    AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_TEXCOORD, 0);
    for (char c = 0; c < 4; ++c) AddRecordElement(d, bPerInstance, MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, c);
}

void DefaultElements(MVRVertexDeclaration& d) { AddDefaultRecord(d, false); }
void LinesElements(MVRVertexDeclaration& d) { AddLinesRecord(d, false); }

// A compound declaration: the record per instance, the corner per vertex.
void PointsCompoundElements(MVRVertexDeclaration& d) {
    AddDefaultRecord(d, true);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
}
void LinesCompoundElements(MVRVertexDeclaration& d) {
    AddLinesRecord(d, true);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 1);
}

// The corner strips' one element.
void QuadElements(MVRVertexDeclaration& d) { d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0); }

// The 48-byte lit record (sIMLitVertex).
void LitElements(MVRVertexDeclaration& d) {
    d.AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 3, MVR_DATA_USAGE_NORMAL, 0);
    d.AddElement(MVR_DATA_TYPE_FLOAT, 2, MVR_DATA_USAGE_TEXCOORD, 0);
    for (char c = 0; c < 3; ++c) d.AddElement(MVR_DATA_TYPE_UBYTE, 4, MVR_DATA_USAGE_COLOR, c);
}

// Bound to the effects as loaded, before Init moves the instanced line
// effects into the plain line members.
const PLXDeclarationRow kDeclarations[] = {
    {&Toolkit::m_pDefaultVertexDeclaration, DefaultElements, &Toolkit::m_pPointsShader},
    {&Toolkit::m_pPointsCompoundDeclaration, PointsCompoundElements, &Toolkit::m_pPointsInstanceShader},
    {&Toolkit::m_pLinesVertexDeclaration, LinesElements, &Toolkit::m_pLinesAAShader},
    {&Toolkit::m_pLinesCompoundDeclaration, LinesCompoundElements, &Toolkit::m_pLinesAAInstanceShader},
    {&Toolkit::m_pLinesQuadDeclaration, QuadElements, nullptr},
    {&Toolkit::m_pPointsQuadDeclaration, QuadElements, nullptr},
    {&Toolkit::m_pLitVertexDeclaration, LitElements, &Toolkit::m_pModelsTexturedLitColorShader},
};

// --- States and samplers ----------------------------------------------------------

// One target's blending: enabled or not, the colour and alpha factors, both
// added, every channel written.
MVRRenderTargetBlendDescriptor Target(bool bEnable, int32_t iSrc, int32_t iDest, int32_t iSrcAlpha, int32_t iDestAlpha) {
    MVRRenderTargetBlendDescriptor t;
    t.BlendEnable = bEnable;
    t.SrcBlend = iSrc;
    t.DestBlend = iDest;
    t.BlendOp = MVR_BLEND_OP_ADD;
    t.SrcBlendAlpha = iSrcAlpha;
    t.DestBlendAlpha = iDestAlpha;
    t.BlendOpAlpha = MVR_BLEND_OP_ADD;
    t.RenderTargetWriteMask = 0xF;
    return t;
}

// Alpha blending into target 0 with the given alpha factors; targets 1 and 2
// (the selection outputs) take target 0's factors, not blended.
MVRBlendDescriptor AlphaBlend(int32_t iSrcAlpha, int32_t iDestAlpha) {
    MVRBlendDescriptor d;
    d.AlphaToCoverageEnable = false;
    d.IndependentBlendEnable = true;
    d.RenderTarget[0] = Target(true, MVR_BLEND_SRC_ALPHA, MVR_BLEND_INV_SRC_ALPHA, iSrcAlpha, iDestAlpha);
    for (int i = 1; i <= 2; ++i) {
        d.RenderTarget[i] = d.RenderTarget[0];
        d.RenderTarget[i].BlendEnable = false;
    }
    return d;
}

MVRBlendDescriptor WallBlend() { return AlphaBlend(MVR_BLEND_INV_DEST_ALPHA, MVR_BLEND_ONE); }
MVRBlendDescriptor TextBlend() { return AlphaBlend(MVR_BLEND_ZERO, MVR_BLEND_ZERO); }

// The wall blend; targets 1 and 2 blended so that they keep what they hold.
MVRBlendDescriptor WallBlendKeepSelection() {
    MVRBlendDescriptor d = WallBlend();
    for (int i = 1; i <= 2; ++i)
        d.RenderTarget[i] = Target(true, MVR_BLEND_ZERO, MVR_BLEND_ONE, MVR_BLEND_ZERO, MVR_BLEND_ONE);
    return d;
}

MVRRasterizerDescriptor Culling(int32_t iCullMode) {
    MVRRasterizerDescriptor d;
    d.CullMode = iCullMode;
    return d;
}
MVRRasterizerDescriptor CullBackFaces() { return Culling(MVR_CULL_BACK); }
MVRRasterizerDescriptor CullFrontFaces() { return Culling(MVR_CULL_FRONT); }
MVRRasterizerDescriptor CoplanarLines() {
    MVRRasterizerDescriptor d = Culling(MVR_CULL_NONE);
    d.DepthBias = 0;
    return d;
}

MVRSamplerDescriptor ClampSampler() { return MVRSamplerDescriptor(); }
MVRSamplerDescriptor PointClampSampler() {
    MVRSamplerDescriptor d;
    d.m_MinFilter = d.m_MagFilter = d.m_MipFilter = MVR_FILTER_POINT;
    return d;
}

const PLXBlendStateRow kBlendStates[] = {
    {&Toolkit::m_pWallBlendState, WallBlend},
    {&Toolkit::m_pTextBlendState, TextBlend},
    {&Toolkit::m_pWallBlendStateKeepSelectionBuffer, WallBlendKeepSelection},
};

const PLXRasterizerStateRow kRasterizerStates[] = {
    {&Toolkit::m_pBackFaceCullingRasterizerState, CullBackFaces},
    {&Toolkit::m_pFrontFaceCullingRasterizerState, CullFrontFaces},
    {&Toolkit::m_pCoplanarLinesRasterizerState, CoplanarLines},
};

const PLXSamplerRow kSamplers[] = {
    {&Toolkit::m_pClampSampler, ClampSampler},
    {&Toolkit::m_pPointClampSampler, PointClampSampler},
};

template <class Row, size_t Count>
PLXRows<Row> RowsOf(const Row (&rows)[Count]) {
    return PLXRows<Row>{rows, Count};
}

template <class State, class Descriptor>
void MakeStateRows(PLXRows<PLXStateRow<State, Descriptor>> rows) {
    for (const auto& row : rows) *row.m_ppMember = new State(row.m_pDescribe());
}

template <class Row>
void DeleteRows(PLXRows<Row> rows) {
    for (const Row& row : rows) MVRDeleteAndClear(*row.m_ppMember);
}

}  // namespace

PLXRows<PLXEffectRow> PLXToolkitEffectRows() { return RowsOf(kEffects); }
PLXRows<PLXConstantRow> PLXToolkitConstantRows() { return RowsOf(kConstants); }
PLXRows<PLXDeclarationRow> PLXToolkitDeclarationRows() { return RowsOf(kDeclarations); }
PLXRows<PLXBlendStateRow> PLXToolkitBlendStateRows() { return RowsOf(kBlendStates); }
PLXRows<PLXRasterizerStateRow> PLXToolkitRasterizerStateRows() { return RowsOf(kRasterizerStates); }
PLXRows<PLXSamplerRow> PLXToolkitSamplerRows() { return RowsOf(kSamplers); }

void PLXBindDeclaration(MVRVertexDeclaration& declaration, MVRShaderEffect* pEffect) {
    delete declaration.m_pPlatformDeclaration;
    declaration.m_pPlatformDeclaration = nullptr;
    if (MVRGraphicsFactory* pFactory = MVRGraphicsFactory::ms_Singleton)
        declaration.m_pPlatformDeclaration = pFactory->CreateDeclaration(declaration.m_Elements, pEffect);
    declaration.m_uiShaderFlags = declaration.CalculateShaderFlags();
}

bool PLXDeviceMeets(const MVRGraphicsSubSystem& device, uint32_t uiNeeds) {
    const struct {
        uint32_t uiNeed;
        bool bHas;
    } kChecks[] = {
        {PLX_NEEDS_VERTEX_TEXTURES, device.m_bVertexTexturesSupported},
        {PLX_NEEDS_FLOAT_TEXTURES, device.m_bFloatTexturesSupported},
        {PLX_NEEDS_NO_FLOAT_TEXTURES, !device.m_bFloatTexturesSupported},
        {PLX_NEEDS_NO_CONSTANT_BLOCKS, !device.m_bConstantBuffersSupported},
    };
    for (const auto& check : kChecks)
        if ((uiNeeds & check.uiNeed) != 0 && !check.bHas) return false;
    return true;
}

// --- Init's table steps ---------------------------------------------------------

void PLXImmediateDraw::MakeConstants(const MVRGraphicsSubSystem& device, uint32_t uiNeeds) {
    for (const PLXConstantRow& row : kConstants) {
        if (row.m_uiNeeds != uiNeeds || !PLXDeviceMeets(device, uiNeeds)) continue;
        *row.m_ppMember = new MVRShaderConstant();
        (*row.m_ppMember)->BindToName(row.m_pName, row.m_uiBytes);
    }
}

void PLXImmediateDraw::MakeEffects(MVRGraphicsSubSystem& device) {
    const bool bFloat = device.m_bFloatTexturesSupported;
    const bool bDerivatives = device.m_bStandardDerivativesSupported;
    const bool bInstancing = device.m_bInstancingSupported;
    for (const PLXEffectRow& row : kEffects) {
        if (!PLXDeviceMeets(device, row.m_uiNeeds)) continue;
        const PLXEffectRequest& request = row.m_Request;
        *row.m_ppMember = new MVRShaderEffect();
        (*row.m_ppMember)
            ->Load(request.m_pFile, request.FlagsFor(bFloat, bDerivatives, bInstancing),
                   request.m_bResolver ? &m_PLX3DShaderMacroResolver : nullptr, MVR_SHADER_COMPILE_OPTION);
    }
    // The stand-in of a member the device cannot load: the base effect.
    for (const PLXEffectRow& row : kEffects)
        if (*row.m_ppMember == nullptr) *row.m_ppMember = device.m_pDefaultEffect;
}

void PLXImmediateDraw::MakeDeclarations() {
    for (const PLXDeclarationRow& row : kDeclarations) {
        MVRVertexDeclaration* pDeclaration = new MVRVertexDeclaration();
        *row.m_ppMember = pDeclaration;
        row.m_pAddElements(*pDeclaration);
        if (row.m_ppBoundTo != nullptr) PLXBindDeclaration(*pDeclaration, *row.m_ppBoundTo);
    }
}

void PLXImmediateDraw::MakeStates() {
    MakeStateRows(RowsOf(kBlendStates));
    MakeStateRows(RowsOf(kRasterizerStates));
    MakeStateRows(RowsOf(kSamplers));
}

// --- Shutdown's table steps -------------------------------------------------------

void PLXImmediateDraw::FreeRows(const MVRShaderEffect* pStandIn) {
    for (const PLXEffectRow& row : kEffects) {
        if (*row.m_ppMember != pStandIn) delete *row.m_ppMember;
        *row.m_ppMember = nullptr;
    }
    for (const PLXDeclarationRow& row : kDeclarations) PLXDeleteDeclaration(*row.m_ppMember);
    DeleteRows(RowsOf(kConstants));
    DeleteRows(RowsOf(kSamplers));
    DeleteRows(RowsOf(kRasterizerStates));
    DeleteRows(RowsOf(kBlendStates));
}
