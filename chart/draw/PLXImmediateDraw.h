#pragma once

// The chart layer's drawing toolkit: a static class (never instantiated)
// whose members hold every device resource the chart meshes, series and
// overlays share — the chart effects, vertex layouts, quad meshes, template
// sprites and models, named shader constants, the toolkit's own states and
// samplers, the three render-state stacks and the global builders — and the
// immediate drawing, selection-id and shader-parameter functions on top of
// them. Init creates the members, Shutdown frees them. Everything runs on
// the GL thread.
//
// Calls made before Init or after Shutdown find null members: they draw
// nothing and answer null or 0.
//
// The class is defined across files named for it and for what each holds:
// PLXImmediateDraw.cpp (Init in its steps, Shutdown, the getters),
// PLXImmediateDrawMembers.cpp (the tables of effects, constants,
// declarations and states, and the steps that make and free their members),
// PLXImmediateDrawBatches.cpp (the immediate batches, quads, billboards),
// PLXImmediateDrawStates.cpp (the state stacks and states),
// PLXImmediateDrawSelectionIds.cpp (selection ids and colours),
// PLXImmediateDrawPicking.cpp (the selection pass switch and the picking
// queries) and PLXImmediateDrawShaderParams.cpp (the effects' named
// constants and the texture-manager forwards).

#include <cstdint>
#include <vector>

#include "chart/draw/PLXVertexTypes.h"
#include "foundation/MVRColor.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRShaderMacro.h"
#include "graphics/MVRTextureManager.h"

class MVRBlendState;
class MVRDepthStencilState;
class MVRGraphicsSubSystem;
class MVRIndexedMesh;
class MVRMesh;
class MVRRasterizerState;
class MVRSamplerState;
class MVRShaderConstant;
class MVRShaderEffect;
class MVRTexture;
class MVRVertexDeclaration;
class PLXImmediateLinesMesh;
class PLXImmediateLitMesh;
class PLXImmediateMesh;
class PLXInstancesMesh;
class PLXSolidMesh;

// Template sprites.
enum ePLXTexture : int {
    PLX_TEXTURE_WHITE = 0,
    PLX_TEXTURE_CIRCLE = 1,
    PLX_TEXTURE_SQUARE = 2,
    PLX_TEXTURE_TRIANGLE = 3,
};

// Template models.
enum ePLXMesh : int {
    PLX_MESH_CUBE = 0,
    PLX_MESH_SPHERE = 1,
    PLX_MESH_PYRAMID = 2,
    PLX_MESH_CYLINDER = 3,
};

// The gradient ranges of the surface effects (48 bytes).
struct PLXGradientParams {
    MVRVector4 m_vYMinMaxFactor;
    MVRVector4 m_vXMinMaxFactor;
    MVRVector4 m_vZMinMaxFactor;
};
static_assert(sizeof(PLXGradientParams) == 48, "the gradient block is 48 bytes");

// The grid shader parameter block (144 bytes).
struct PLXGridParams {
    MVRVector4 m_vContourScale;
    MVRVector4 m_vContourOffset;
    MVRVector4 m_vContourThickness;
    MVRVector4 m_vContourColorX;
    MVRVector4 m_vContourColorY;
    MVRVector4 m_vContourColorZ;
    MVRVector4 m_vParams;
    MVRVector4 m_vSurfaceNormal;
    MVRVector4 m_vLighting;
};
static_assert(sizeof(PLXGridParams) == 144, "the grid block is 144 bytes");

// Effect flag bits of the toolkit's device-dependent variants.
enum : uint32_t {
    PLX_FLAG_PACKED_HEIGHTMAPS = 0x2000000,  // no float textures
    PLX_FLAG_NO_DERIVATIVES = 0x200000,      // no standard derivatives
    PLX_FLAG_INSTANCING = 0x10000000,        // instancing
};

// The toolkit's state stacks: the top is the state last applied. They borrow
// the states.
typedef std::vector<MVRBlendState*> PLXBlendStateStack;
typedef std::vector<MVRRasterizerState*> PLXRasterizerStateStack;
typedef std::vector<MVRDepthStencilState*> PLXDepthStencilStateStack;

class MVRSceneEntity;
class MVRSelectionPass;

// What a pick found: the entity (borrowed), its element index + 1 (0 for
// nothing) and, for an entity with a height map, the cell's column and row.
struct PLXSelectionInfo {
    MVRSceneEntity* m_pEntity;
    unsigned int m_uiSelectionIndex;
    unsigned int m_uiHeightMapIndexI;
    unsigned int m_uiHeightMapIndexJ;
};

class PLXImmediateDraw {
public:
    PLXImmediateDraw() = delete;

    // --- Initialisation and shut-down -------------------------------------
    // The argument is not used.
    static void Init(int iUnused);
    static void Shutdown();

    // --- Accessors ----------------------------------------------------------
    static MVRShaderEffect* GetPointsShader(bool bClipped);
    static MVRShaderEffect* GetPointsSelectionShader();
    static MVRShaderEffect* GetPixelPointsShader(bool bClipped);
    static MVRShaderEffect* GetLinesShader() { return m_pLinesShader; }
    static MVRShaderEffect* GetAntiAliasLinesShader() { return m_pLinesAAShader; }
    static MVRShaderEffect* GetModelsInstanceShader() { return m_pModelsInstanceShader; }
    static MVRShaderEffect* GetInstanceColumnsHeightMapShader() { return m_pInstancesColumnsHeightmapShader; }
    static MVRShaderEffect* GetGridMeshShader(bool bClipped) {
        return bClipped ? m_pGridMeshClippedShader : m_pGridMeshShader;
    }
    // The fill of a grid surface that uses no palette, lines or clip planes.
    static MVRShaderEffect* GetGridMeshPlainShader() { return m_pGridMeshPlainShader; }
    // The same fill without cell colours.
    static MVRShaderEffect* GetGridMeshPlainUncolouredShader() { return m_pGridMeshPlainUncolouredShader; }
    static MVRShaderEffect* GetGridMeshContoursShader(bool bClipped) {
        return bClipped ? m_pGridMeshContoursClippedShader : m_pGridMeshContoursShader;
    }
    static MVRShaderEffect* GetGridMeshSkirtShader(bool bClipped) {
        return bClipped ? m_pGridMeshSkirtClippedShader : m_pGridMeshSkirtShader;
    }
    static MVRShaderEffect* GetFreeSurfaceShader(bool bClipped) {
        return bClipped ? m_pFreeSurfaceClippedShader : m_pFreeSurfaceShader;
    }
    static MVRShaderEffect* GetWaterFallSolidShader(bool bSelection) {
        return bSelection ? m_pWaterFallSolidSelectionShader : m_pWaterFallSolidShader;
    }
    static MVRShaderEffect* GetGridMeshSelectionShader() { return m_pGridMeshSelectionShader; }
    static MVRShaderEffect* GetGridMeshDepthShader() { return m_pGridMeshDepthShader; }
    static MVRShaderEffect* GetFreeSurfaceSelectionShader() { return m_pFreeSurfaceSelectionShader; }
    static MVRShaderEffect* GetFreeSurfaceDepthShader() { return m_pFreeSurfaceDepthShader; }
    static MVRShaderEffect* GetModelsTexturedColorShader() { return m_pModelsTexturedColorShader; }
    static MVRShaderEffect* GetModelsTexturedLitColorShader() { return m_pModelsTexturedLitColorShader; }
    // The two above without the texture: what they draw with the white texture bound.
    static MVRShaderEffect* GetModelsColorShader() { return m_pModelsColorShader; }
    static MVRShaderEffect* GetModelsLitColorShader() { return m_pModelsLitColorShader; }
    static MVRShaderEffect* GetModelsLitShader() { return m_pModelsLitShader; }
    static MVRShaderEffect* GetColumnsShader() { return m_pColumnsShader; }
    static MVRShaderEffect* GetColumnsSelectionShader() { return m_pColumnsSelectionShader; }
    static MVRShaderEffect* GetColumnsHeightMapShader() { return m_pColumnsHeightmapShader; }
    static MVRShaderEffect* GetWaterFallStrokeShader() { return m_pWaterFallStrokeShader; }
    static MVRShaderEffect* GetWaterFallTexturedStrokeShader() { return m_pWaterFallTexturedStrokeShader; }
    static MVRShaderEffect* GetWaterFallMarkersShader() { return m_pWaterFallMarkersShader; }
    static MVRShaderEffect* GetSelectionShader() { return m_pSelectionShader; }
    static MVRShaderEffect* GetModelsSelectionShader() { return m_pModelsSelectionShader; }
    static MVRShaderEffect* GetModelsSelectionInstanceShader() { return m_pModelsSelectionInstanceShader; }
    static MVRVertexDeclaration* GetDefaultVertexDeclaration() { return m_pDefaultVertexDeclaration; }
    static MVRVertexDeclaration* GetLitVertexDeclaration() { return m_pLitVertexDeclaration; }
    static MVRVertexDeclaration* GetLinesVertexDeclaration() { return m_pLinesVertexDeclaration; }
    static MVRVertexDeclaration* GetCompoundLinesVertexDeclaration() { return m_pLinesCompoundDeclaration; }
    static MVRVertexDeclaration* GetCompoundPointsVertexDeclaration() { return m_pPointsCompoundDeclaration; }
    static MVRIndexedMesh* GetLinesQuadMesh() { return m_pLinesQuadMesh; }
    static MVRIndexedMesh* GetPointsQuadMesh() { return m_pPointsQuadMesh; }
    // Index 0 to 3; any other index gives entry 0.
    static MVRTexture* GetTemplateTexture(ePLXTexture index);
    static MVRIndexedMesh* GetTemplateMesh(ePLXMesh index);
    // A holder's pointer to a template mesh it was lent (a points mesh's
    // template, a series' marker mesh): while it holds one of the toolkit's
    // template meshes, the toolkit's shut-down sets it to null before the
    // model goes, and the next start-up sets it to the same template made
    // again, so that no holder keeps a pointer into a freed model. Called
    // whenever the holder sets the pointer (any other mesh is not followed);
    // ForgetTemplateSlot when the holder goes.
    static void FollowTemplateSlot(MVRIndexedMesh** ppSlot);
    static void ForgetTemplateSlot(MVRIndexedMesh** ppSlot);

    // --- Render-state stacks --------------------------------------------------
    static void PushBlendState(MVRBlendState& state);
    static void PushRasterizerState(MVRRasterizerState& state);
    static void PushDepthStencilState(MVRDepthStencilState& state);
    // Nothing on an empty stack; the new top (if any) is applied again.
    static void PopBlendState();
    static void PopRasterizerState();
    static void PopDepthStencilState();
    // The top of the stack; null when the stack is empty.
    static MVRBlendState* GetBlendState();
    static MVRRasterizerState* GetRasterizerState();
    static MVRDepthStencilState* GetDepthStencilState();
    static void BeginScene();
    static void EndScene();
    // Counts the scenes ended and the toolkit's starts and shut-downs: a
    // batch begun under one value and still open under another spans the
    // end of a frame (the frame's own drawing has reused the builders since).
    static unsigned GetSceneSerial() { return m_uiSceneSerial; }

    static void SetDefaultFaceCullingMode(bool bBackFaces) { m_bIsDefaultCullingBackFace = bBackFaces; }
    static MVRRasterizerState* GetDefaultRasterizerState() {
        return m_bIsDefaultCullingBackFace ? m_pBackFaceCullingRasterizerState : m_pFrontFaceCullingRasterizerState;
    }
    static MVRRasterizerState* GetCoplanarLinesRasterizerState() { return m_pCoplanarLinesRasterizerState; }
    static MVRBlendState* GetWallBlendState() { return m_pWallBlendState; }
    static MVRBlendState* GetWallBlendStateKeepSelectionBuffer() { return m_pWallBlendStateKeepSelectionBuffer; }
    static MVRBlendState* GetTextBlendState() { return m_pTextBlendState; }
    static MVRSamplerState* GetClampSampler() { return m_pClampSampler; }
    static MVRSamplerState* GetPointClampSampler() { return m_pPointClampSampler; }
    // Built-in depth-stencil states 0, 4, 5 and 6 (null without a device).
    static MVRDepthStencilState* GetDefaultDepthStencilState();
    static MVRDepthStencilState* GetDepthTestDisabledWriteEnabledState();
    static MVRDepthStencilState* GetDepthTestEnabledWriteDisabledState();
    static MVRDepthStencilState* GetDepthTestDisabledWriteDisabledState();
    static void SetDefaultMaterial();

    // --- Plain batch ------------------------------------------------------------
    static void Begin(eMVRRenderMode mode);
    static void Vertex4f(float x, float y, float z, float w);
    static void Vertex4fv(const float* v);
    static void Vertex3f(float x, float y, float z);
    static void Vertex3fv(const float* v);
    static void Vertex2f(float x, float y);
    static void Vertex2fv(const float* v);
    static void TexCoord2f(float u, float v);
    static void TexCoord2fv(const float* v);
    static void Color3f(float r, float g, float b);
    static void Color3fv(const float* v);
    static void Color4f(float r, float g, float b, float a);
    static void Color4fv(const float* v);
    static void ColorARGB(int iArgb);
    static void End();
    static void End(MVRShaderEffect* pEffect);
    static MVRMesh* CreateMesh();
    static PLXSolidMesh* CreateSolidMesh();

    // --- Lit batch ----------------------------------------------------------------
    static void BeginLit(eMVRRenderMode mode);
    static void LitVertex4f(float x, float y, float z, float w);
    static void LitVertex4fv(const float* v);
    static void LitVertex3f(float x, float y, float z);
    static void LitVertex3fv(const float* v);
    static void LitVertex2f(float x, float y);
    static void LitVertex2fv(const float* v);
    static void LitNormal3f(float x, float y, float z);
    static void LitNormal3fv(const float* v);
    static void LitTexCoord2f(float u, float v);
    static void LitTexCoord2fv(const float* v);
    static void LitColor3f(float r, float g, float b);
    static void LitColor3fv(const float* v);
    static void LitColor4f(float r, float g, float b, float a);
    static void LitColor4fv(const float* v);
    static void LitColorARGB(int iArgb);
    static void EndLit();
    static void EndLit(MVRShaderEffect* pEffect);
    static MVRMesh* CreateLitMesh();
    static PLXSolidMesh* CreateSolidLitMesh();

    // --- Points batch -------------------------------------------------------------
    static void BeginPoints(float fSize);
    static void SetPointsSize(float fSize) { g_fPointsSize = fSize; }
    static void PointVertex3fv(const float* p);
    // A negative count appends nothing.
    static void PointVertices(const sIMVertex* pVertices, int iCount);
    static void EndPoints();

    // --- Lines batch --------------------------------------------------------------
    static void BeginLines(float fThickness, bool bAntiAliased);
    static void BeginLineStrips(float fThickness, bool bAntiAliased);
    static void LineVertex3f(float x, float y, float z);
    static void LineVertex3fv(const float* v);
    static void LineColor3f(float r, float g, float b);
    static void LineColor3fv(const float* v);
    static void LineColor4f(float r, float g, float b, float a);
    static void LineColor4fv(const float* v);
    static void LineColorARGB(int iArgb);
    static void EndLines();
    static MVRIndexedMesh* CreateLinesMesh();

    // --- Instances batch ----------------------------------------------------------
    static void BeginInstances();
    static void InstanceColorARGB(int iArgb);
    static void InstancePositionSize(const MVRVector3& position, float fSize);
    static void InstancePositionSizes(const MVRVector3& position, float fScaleX, float fScaleZ);
    static void InstanceVertices(sIMVertex* pVertices, int iCount);
    static void EndInstances(MVRIndexedMesh* pTemplate, MVRShaderEffect* pEffect, bool bPerInstance);
    static PLXInstancesMesh* CreateInstancesMesh(MVRIndexedMesh* pTemplate);

    // --- Quads and billboards -----------------------------------------------------
    // A null effect draws nothing.
    static void RenderFullScreenQuad(MVRShaderEffect* pEffect);
    static void RenderFullScreenTexturedQuad(MVRShaderEffect* pEffect, const MVRVector4& rect);
    static void RenderBackgroundTexture(MVRTexture* pTexture);
    static void RenderUnitQuad(MVRShaderEffect* pEffect);
    static void BillBoardCornerVertex(const MVRVector3& right, const MVRVector3& up, float fHalfSize,
                                      const MVRVector3& centre, unsigned uiCorner, MVRColor3& colour);
    static void BillBoardQuad(const MVRVector3& right, const MVRVector3& up, float fHalfSize,
                              const MVRVector3& centre, MVRColor3& colour);

    // --- Selection ids ------------------------------------------------------------
    static void SplitSelectionId(long long id, int& iHigh, int& iLow);
    static long long EncodeSelectionId(int iHigh, int iLow);
    static void DecodeSelectionId(long long id, int& iHigh, int& iLow);
    static void DecodeSelectionId(long long id, int& iHigh, short& i, short& j);
    static int EncodeHeightmapIndices(short column, short row);
    static void SelectionColor(long long id);
    static void LineSelectionColor(long long id);
    static void LitMeshSelectionColor(unsigned long long id);
    static void InstanceSelectionColor(long long id);
    static void SetSelectionColorConstant(long long id);

    // --- Selection pass and picking queries -----------------------------------
    // The pass of type 11 of the engine callbacks' pipeline; the switch does
    // nothing (and reads false) without engine, callbacks or pass.
    static void SetIsEnabledSelectionPass(bool bEnabled);
    static bool GetIsEnabledSelectionPass();
    static MVRSelectionPass* GetSelectionPass();
    // What the last frame drawn with the selection pass left under the
    // pixel (x from the left, y from the top edge). GetSelectionID: the chart
    // entity's id in the high word and the element index in the low word, or
    // the raw selection id for another entity; 0 for nothing.
    static long long GetSelectionID(int iX, int iY);
    static PLXSelectionInfo GetSelectionInfo(int iX, int iY);
    // One record per distinct id of the block (background included), in
    // ascending order. The block is clamped to the selection image; a size
    // <= 0 gives an empty out.
    static void GatherSelectionInfoRect(int iX, int iY, int iWidth, int iHeight, std::vector<PLXSelectionInfo>& out);
    // The cell column and row of the low word of GetSelectionID; false for 0.
    static bool GetHeightmapIndices(int iX, int iY, short& i, short& j);

    // --- Shader parameters ----------------------------------------------------------
    static void SetHeightmapTexture(MVRTexture* pTexture);
    static void SetHeightmapOffsetsTexture(MVRTexture* pTexture);
    static void SetIndexingTexture(MVRTexture* pTexture);
    static void SetCellInfoTexture(MVRTexture* pTexture);
    static void SetTextureDimensions(int iWidth, int iHeight);
    static void SetHeightmapMeshSize(float fWidth, float fDepth);
    static void SetHeightmapOffsetScale(const MVRVector4& position, const MVRVector4& texCoord);
    static void SetHeightmapHeightsScaleAndOffset(float fScale, float fOffset);
    static void SetPackedFloatParams(const MVRVector4& params);
    static void SetWorldXZOffsetSize(const MVRVector4& value);
    static void SetLitAmbientColorConstant(const MVRVector3& rgb);
    static void SetGradientParams(const PLXGradientParams& params);
    static void SetGradientYMinMax(float fMin, float fMax);
    static void SetGridParams(const PLXGridParams& params);
    static MVRTexture* CreateHeightmapTexture(unsigned uiWidth, unsigned uiHeight, float* pHeights,
                                              MVRVector4& rParams);
    static MVRTexture* CreateHeightmapOffsetsTexture(unsigned uiWidth, unsigned uiHeight, float* pOffsets);
    static bool UpdateHeightmapTexture(MVRTexture* pTexture, float* pHeights, MVRVector4& rParams);
    static bool UpdateHeightmapOffsetTexture(MVRTexture* pTexture, float* pOffsets);
    static MVRTexture* CreateGradientTexture(unsigned uiSize, const std::vector<MVRGradientStop>& stops);

    // --- Members ------------------------------------------------------------------
    static MVRShaderMacroResolver m_PLX3DShaderMacroResolver;
    static MVRMaterial m_DefaultMaterial;
    static PLXBlendStateStack m_pBlendStates;
    static PLXRasterizerStateStack m_pRasterizerStates;
    static PLXDepthStencilStateStack m_pDepthStencilStates;
    static inline bool m_bIsDefaultCullingBackFace = false;
    static inline float g_fPointsSize = 1.0f;
    static inline unsigned m_uiSceneSerial = 0;

    // The effects, vertex declarations, named constants, states and samplers
    // are made and freed through one row each (PLXImmediateDrawMembers.cpp):
    // a new one is its member here, its row there and its getter above.
    static inline MVRShaderEffect* m_pPointsShader = nullptr;
    static inline MVRShaderEffect* m_pPointsClippedShader = nullptr;
    static inline MVRShaderEffect* m_pPointsInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pPointsClippedInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pPointsSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pPointsInstanceSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pLinesShader = nullptr;
    static inline MVRShaderEffect* m_pLinesAAShader = nullptr;
    static inline MVRShaderEffect* m_pLinesInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pLinesAAInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pPixelPointsShader = nullptr;
    static inline MVRShaderEffect* m_pPixelPointsClippedShader = nullptr;
    static inline MVRShaderEffect* m_pSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pModelsTexturedColorShader = nullptr;
    static inline MVRShaderEffect* m_pModelsTexturedLitColorShader = nullptr;
    static inline MVRShaderEffect* m_pModelsColorShader = nullptr;
    static inline MVRShaderEffect* m_pModelsLitColorShader = nullptr;
    static inline MVRShaderEffect* m_pModelsLitShader = nullptr;
    static inline MVRShaderEffect* m_pModelsInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pModelsSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pModelsSelectionInstanceShader = nullptr;
    static inline MVRShaderEffect* m_pColumnsShader = nullptr;
    static inline MVRShaderEffect* m_pColumnsSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pFreeSurfaceShader = nullptr;
    static inline MVRShaderEffect* m_pFreeSurfaceSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pFreeSurfaceClippedShader = nullptr;
    static inline MVRShaderEffect* m_pFreeSurfaceDepthShader = nullptr;
    static inline MVRShaderEffect* m_pColumnsHeightmapShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshPlainShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshPlainUncolouredShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshDepthShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshClippedShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshContoursShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshContoursClippedShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshSkirtShader = nullptr;
    static inline MVRShaderEffect* m_pGridMeshSkirtClippedShader = nullptr;
    static inline MVRShaderEffect* m_pWaterFallSolidShader = nullptr;
    static inline MVRShaderEffect* m_pWaterFallSolidSelectionShader = nullptr;
    static inline MVRShaderEffect* m_pWaterFallStrokeShader = nullptr;
    static inline MVRShaderEffect* m_pWaterFallTexturedStrokeShader = nullptr;
    static inline MVRShaderEffect* m_pWaterFallMarkersShader = nullptr;
    static inline MVRShaderEffect* m_pInstancesColumnsHeightmapShader = nullptr;

    static inline MVRVertexDeclaration* m_pDefaultVertexDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pPointsCompoundDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pLinesQuadDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pLinesCompoundDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pLinesVertexDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pPointsQuadDeclaration = nullptr;
    static inline MVRVertexDeclaration* m_pLitVertexDeclaration = nullptr;

    static inline MVRIndexedMesh* m_pLinesQuadMesh = nullptr;
    static inline MVRIndexedMesh* m_pPointsQuadMesh = nullptr;
    static inline MVRMesh* g_ImmediateDrawFullScreenQuadMesh = nullptr;

    static inline PLXImmediateMesh* g_pDrawMesh = nullptr;
    static inline PLXImmediateLinesMesh* g_pLinesMesh = nullptr;
    static inline PLXImmediateLitMesh* g_pDrawLitMesh = nullptr;
    static inline PLXInstancesMesh* m_pInstancesMesh = nullptr;
    static PLXIndexedMeshInstance m_currInstance;

    static inline MVRTexture* m_apTemplateTextures[4] = {};
    static inline MVRIndexedMesh* m_apTemplateMeshes[4] = {};
    // Unit boxes the toolkit made for template slots whose model gave no
    // mesh (owned; freed by Shutdown).
    static inline MVRIndexedMesh* m_apFallbackTemplateMeshes[4] = {};
    static inline MVRVertexDeclaration* m_pFallbackTemplateDeclaration = nullptr;

    static inline MVRShaderConstant* m_pGridParamsContourScale = nullptr;
    static inline MVRShaderConstant* m_pGridParamsContourOffset = nullptr;
    static inline MVRShaderConstant* m_pGridParamsContourThickness = nullptr;
    static inline MVRShaderConstant* m_pGridParamsContourColorX = nullptr;
    static inline MVRShaderConstant* m_pGridParamsContourColorY = nullptr;
    static inline MVRShaderConstant* m_pGridParamsContourColorZ = nullptr;
    static inline MVRShaderConstant* m_pGridParamsParams = nullptr;
    static inline MVRShaderConstant* m_pGridParamsSurfaceNormal = nullptr;
    static inline MVRShaderConstant* m_pGridParamsLighting = nullptr;
    static inline MVRShaderConstant* m_pGradientParamsYMinMax = nullptr;
    static inline MVRShaderConstant* m_pGradientParamsXMinMax = nullptr;
    static inline MVRShaderConstant* m_pGradientParamsZMinMax = nullptr;
    static inline MVRShaderConstant* m_pSelectionColorAConstant = nullptr;
    static inline MVRShaderConstant* m_pSelectionColorBConstant = nullptr;
    static inline MVRShaderConstant* m_pHeightMapTextureConstant = nullptr;
    static inline MVRShaderConstant* m_pHeightMapOffsetsTextureConstant = nullptr;
    static inline MVRShaderConstant* m_pTextureDimensionsInvConstant = nullptr;
    static inline MVRShaderConstant* m_pGradientMinMaxConstant = nullptr;
    static inline MVRShaderConstant* m_pIndexingTextureConstant = nullptr;
    static inline MVRShaderConstant* m_pCellInfoTextureConstant = nullptr;
    static inline MVRShaderConstant* m_pMeshSizeConstant = nullptr;
    static inline MVRShaderConstant* m_pPackedFloatParams = nullptr;
    static inline MVRShaderConstant* m_pHeightMapScaleOffsetPosition = nullptr;
    static inline MVRShaderConstant* m_pHeightMapScaleOffsetTexCoord = nullptr;
    static inline MVRShaderConstant* m_pHeightMapScaleOffsetHeights = nullptr;
    static inline MVRShaderConstant* m_pWorldXZOffsetSize = nullptr;
    static inline MVRShaderConstant* m_pLitAmbientColor = nullptr;
    static inline MVRShaderConstant* m_pGridParams = nullptr;

    static inline MVRBlendState* m_pWallBlendState = nullptr;
    static inline MVRBlendState* m_pTextBlendState = nullptr;
    static inline MVRBlendState* m_pWallBlendStateKeepSelectionBuffer = nullptr;
    static inline MVRRasterizerState* m_pBackFaceCullingRasterizerState = nullptr;
    static inline MVRRasterizerState* m_pFrontFaceCullingRasterizerState = nullptr;
    static inline MVRRasterizerState* m_pCoplanarLinesRasterizerState = nullptr;
    static inline MVRSamplerState* m_pClampSampler = nullptr;
    static inline MVRSamplerState* m_pPointClampSampler = nullptr;

private:
    // The steps of Init, in order; the Make steps run over the member tables
    // (PLXImmediateDrawMembers.cpp). MakeConstants makes the rows whose
    // needs are exactly these bits (Init binds the split rows first).
    static void MakeConstants(const MVRGraphicsSubSystem& device, uint32_t uiNeeds);
    static void MakeEffects(MVRGraphicsSubSystem& device);
    static void MakeDeclarations();
    static void InitQuads(bool bInstancing);
    static void InitBuilders(MVRGraphicsSubSystem& device);
    static void InitTemplates();
    static void MakeStates();
    static void InitStartingStates(MVRGraphicsSubSystem& device);
    // The steps of Shutdown: the meshes and builders, then every table
    // (the effects that hold the stand-in are left to the device).
    static void FreeMeshes();
    // The holders' template slots: emptied at the shut-down, filled again
    // once the templates are made at the start-up.
    static void LetGoOfTemplateSlots();
    static void RefillTemplateSlots();
    static void FreeRows(const MVRShaderEffect* pStandIn);
};

// out := (byte 0, byte 1, byte 2, byte 3) / 255 of the value, x from the
// lowest byte.
void AssignColorsFromUint(unsigned uiValue, MVRVector4& out);

// Packed chart colours: R in the low byte, then G, B, A; float components
// times 255 truncated toward zero, without clamping.
uint32_t PLXPackColor(float r, float g, float b, float a);
// An Android colour 0xAARRGGBB with bytes 0 and 2 exchanged (inline: the
// series convert whole colour arrays with it).
inline uint32_t PLXPackColorARGB(int iArgb) {
    const uint32_t u = static_cast<uint32_t>(iArgb);
    return (u & 0xFF00FF00u) | ((u & 0xFFu) << 16) | ((u >> 16) & 0xFFu);
}
