#pragma once

// The waterfall series: a row of slices (spectra) one behind the other along
// z, each a curve over the same x values. One shared slice geometry in
// normalised height (0 base, 1 top) is built once and drawn per slice; the
// waterfall effects lift it to the slice's heights, read from one height-map
// texture (points per slice × slice count), and move it to the slice's z.
// The same holds for the outline strokes and the markers. Slices can be
// selected (drawn with another palette), coloured by height or by slice
// position, clipped to the positive or negative heights, and are drawn back
// to front for the world's main camera.

#include <memory>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCachedResource.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXSceneEntity.h"

class MVRIndexedMesh;
class MVRShaderConstant;
class MVRTexture;
class PLXLinesMesh;
class PLXPointsMesh;
class PLXSolidMesh;

// Fill: 0 none, 1 by height, other values by slice position. Strokes: 1 by
// height, other values by slice position.
enum ePLXWaterfallPaletteMode : int {
    PLX_WATERFALL_PALETTE_NONE = 0,
    PLX_WATERFALL_PALETTE_BY_HEIGHT = 1,
    PLX_WATERFALL_PALETTE_BY_SLICE = 2,
};

// 0 keeps heights <= 0, 1 heights >= 0, other values all.
enum ePLXWaterfallClipMode : int {
    PLX_WATERFALL_CLIP_POSITIVE = 0,
    PLX_WATERFALL_CLIP_NEGATIVE = 1,
    PLX_WATERFALL_CLIP_NONE = 2,
};

// The shared slice geometry. Each vertex is (x, h, z) with h 0 or 1, point
// index i as selection colour B and the entity id as colour A.
void FillFrontAndBackFaces(const float* pX, float fThickness, int iCount, int iEntityId);
void PopulateSliceMesh(const float* pX, int iCount, float fThickness, bool bThick, int iEntityId);
// Adds through the mesh's SetVertexColor / SetSelectionId / SetVertex4 (w =
// iWidth: the stroke width or the marker size).
template <class Mesh>
inline void PopulateStrokeMesh(Mesh* pMesh, const float* pX, int iCount, int iColor, float fWidth, float fThickness,
                        bool bThick, int iEntityId, bool bToBase) {
    if (pMesh == nullptr || iCount <= 0) return;
    const int n = iCount;
    const float zf = bThick ? fThickness / 2.0f : 0.0f, zb = -fThickness / 2.0f;
    auto add = [&](float x, float h, float z, int i) {
        pMesh->SetSelectionId(PLXImmediateDraw::EncodeSelectionId(iEntityId, i));
        pMesh->SetVertex4(x, h, z, fWidth);
    };
    pMesh->SetVertexColor(iColor);
    if (bToBase) add(pX[0], 0.0f, zf, 0);
    for (int i = 0; i < n; ++i) add(pX[i], 1.0f, zf, i);
    if (bToBase) add(pX[n - 1], 0.0f, zf, n - 1);
    if (!bThick) return;
    add(pX[n - 1], 0.0f, zb, n - 1);
    add(pX[n - 1], 1.0f, zb, n - 1);
    for (int i = n - 1; i >= 0; --i) {
        add(pX[i], 1.0f, zb, i);
        add(pX[i], 1.0f, zf, i);
        add(pX[i], 1.0f, zb, i);
    }
    add(pX[0], 0.0f, zb, 0);
    add(pX[0], 0.0f, zf, 0);
    add(pX[0], 0.0f, zb, 0);
    add(pX[n - 1], 0.0f, zb, n - 1);
    add(pX[n - 1], 0.0f, zf, n - 1);
    add(pX[0], 0.0f, zf, 0);
}


class PLXWaterfallSceneEntity : public PLXSceneEntity {
public:
    PLXWaterfallSceneEntity();
    ~PLXWaterfallSceneEntity() override;

    // heights: pointsPerSlice × sliceCount values, slice after slice.
    // Negative counts or a product beyond an int: std::invalid_argument and
    // nothing changes.
    void UpdateMeshes(float* pX, float* pHeights, int iPointsPerSlice, int iSliceCount, float fSliceStart,
                      float fSliceEnd, float fSliceThickness);
    // New heights only; the height range is not recomputed.
    void UpdateHeightCoordinates(float* pHeights, int iPointsPerSlice, int iSliceCount);

    void Render() override;
    void RenderRaw() override;
    int GetKind() override;
    void SetMaterial(const MVRMaterial& material) override;
    void OnEngineRestart() override;
    bool Borrows(const void* pObject) const override {
        return pObject && (m_pFillTexture == pObject || m_pStrokeTexture == pObject ||
                           m_pSelectedTexture == pObject || m_pMarkerTexture == pObject || m_pMarkerMesh == pObject);
    }

    // Textures of the texture manager are given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetFillTexture(MVRTexture* pTexture) { SetFollowed(m_pFillTexture, pTexture); }
    void SetStrokeTexture(MVRTexture* pTexture) { SetFollowed(m_pStrokeTexture, pTexture); }
    void SetSelectedTexture(MVRTexture* pTexture) { SetFollowed(m_pSelectedTexture, pTexture); }
    void SetPaletteMode(ePLXWaterfallPaletteMode mode) { m_ePaletteMode = mode; }
    void SetStrokePaletteMode(ePLXWaterfallPaletteMode mode) { m_eStrokePaletteMode = mode; }
    void SetClipMode(ePLXWaterfallClipMode mode) { m_eClipMode = mode; }
    void SetStrokeProps(float fThickness, int iColor);
    void SetPointMarkerProps(float fSize, int iColor, ePLX_POINT_MARKER_TYPE type, MVRTexture* pTexture,
                             MVRIndexedMesh* pMesh);

    // std::logic_error without marks or with i outside the slices.
    void SelectSlice(int i);
    void DeselectSlice(int i);
    bool isSliceSelected(int i);
    void DeselectAllSlices();

    // The element index of the selection range as (slice, point); before any
    // update (slice 0, point 0).
    void ConvertVertexIdToSliceIndexAndPointIndex(long long id, int& iSlice, int& iPoint);

    // Sets a texture pointer and follows it (MVRTextureManager::FollowSlot).
    static void SetFollowed(MVRTexture*& rpSlot, MVRTexture* pTexture);
    void UpdateTexCoordCalcParamsConstant(MVRTexture* pPalette, bool bByHeight);
    void RenderSolidSlice(PLXSolidMesh* pMesh, MVRTexture* pPalette, int i, int iCount, bool bReversed,
                          bool bSelection);
    void RenderStrokeSlice(PLXLinesMesh* pMesh, int iSlice);
    void RenderSliceMarkers(PLXPointMarker* pMarker, int iSlice);

    // Owned, yet raw: the benchmarks reach the two meshes as raw pointers.
    PLXSolidMesh* m_pFillMesh;                 // owned
    PLXLinesMesh* m_pStrokeMesh;               // owned
    std::unique_ptr<PLXPointMarker> m_pMarker;
    PLXHeightmapTextureResource m_HeightTexture;
    std::unique_ptr<MVRShaderConstant> m_pSliceOffsetConstant;   // "WaterFallSliceOffsset"
    std::unique_ptr<MVRShaderConstant> m_pPaletteParamsConstant; // "WaterFallTexCoordCalcParams"
    MVRTexture* m_pFillTexture;                // not owned
    MVRTexture* m_pStrokeTexture;              // not owned
    MVRTexture* m_pSelectedTexture;            // not owned
    std::unique_ptr<unsigned char[]> m_pSelectionMarks;  // one byte a slice
    int m_iSliceCount;
    float m_fSliceStart, m_fSliceEnd;
    float m_fSliceThickness;
    int m_iPointsPerSlice;
    float m_fHeightMin, m_fHeightMax;
    ePLXWaterfallPaletteMode m_ePaletteMode;
    ePLXWaterfallClipMode m_eClipMode;
    ePLXWaterfallPaletteMode m_eStrokePaletteMode;
    float m_fStrokeThickness;
    int m_iStrokeColor;
    float m_fMarkerSize;
    int m_iMarkerColor;
    ePLX_POINT_MARKER_TYPE m_eMarkerType;
    MVRTexture* m_pMarkerTexture;              // not owned
    MVRIndexedMesh* m_pMarkerMesh;             // not owned

private:
    // Deletes the fill, stroke and marker meshes.
    void DeleteSliceMeshes();
    void Render(int iPass);
    void WriteSliceOffset(int k, float z, float fClipMin, float fClipMax);
    MVRTexture* SlicePalette(int k) const;
    bool m_bUpdated;   // a first data update happened
};
