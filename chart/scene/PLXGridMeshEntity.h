#pragma once

// The surface (height-map grid) series: Java hands it a regular grid of
// w × h heights, optional per-point height offsets and per-cell colours, and
// the data and visible ranges of the axes; it draws one grid mesh whose
// vertex shader reads the heights from a height-map texture. The mesh, the
// height map and the offsets texture are cached and rebuilt only when their
// keys change. GL thread only.

#include <vector>

#include "chart/draw/PLXGridMesh.h"
#include "chart/scene/PLXCachedResource.h"
#include "chart/scene/PLXSceneEntity.h"

// A data range of one axis (the difference is the caller's, not computed).
struct PLXAxisRange {
    PLXAxisRange() : m_fMin(0.0f), m_fMax(0.0f), m_fDiff(0.0f) {}
    PLXAxisRange(float fMin, float fMax, float fDiff) : m_fMin(fMin), m_fMax(fMax), m_fDiff(fDiff) {}
    void Assign(float fMin, float fMax, float fDiff) {
        m_fMin = fMin;
        m_fMax = fMax;
        m_fDiff = fDiff;
    }

    float m_fMin;
    float m_fMax;
    float m_fDiff;
};

class PLXGridMeshEntity : public PLXSceneEntity {
public:
    PLXGridMeshEntity();
    ~PLXGridMeshEntity() override;

    void SetMaterial(const MVRMaterial& material) override;
    void Render() override;
    void RenderRaw() override;
    void OnEngineRestart() override;
    int GetKind() override;
    MVRTexture* GetHeightMap() override;
    bool Borrows(const void* pObject) const override { return pObject && m_pPaletteTexture == pObject; }

    // heights and offsets: h rows of w floats; cell colours: (w − 1) × (h − 1)
    // words, cell (x, z) at x × (h − 1) + z, 0 for none. The entity must be in
    // a world. w or h below 1, a resolution below 1, more points or mesh
    // cells than an int counts, null heights or no world raise
    // std::invalid_argument with nothing changed. Offsets on a device
    // without float textures raise the texture manager's std::logic_error
    // after the mesh, colours and heights are updated.
    void UpdateMeshes(float* pHeights, float* pOffsets, int* pCellColors, int iWidth, int iHeight,
                      ePLXGridMeshResolution resolution);
    // The vector forms refuse heights shorter than w × h and non-empty
    // offsets or colours shorter than w × h or (w − 1)(h − 1).
    void UpdateMeshesVec(const std::vector<float>& heights, const std::vector<float>& offsets,
                         const std::vector<unsigned>& cellColors, int iWidth, int iHeight,
                         ePLXGridMeshResolution resolution);
    void UpdateHeightCoordinates(float* pHeights, int iWidth, int iHeight);
    void UpdateHeightCoordinatesVec(const std::vector<float>& heights, int iWidth, int iHeight);
    void RenderInternal(eMVRRenderPassType pass);

    // A texture of the texture manager is given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetTexture(MVRTexture* pTexture);
    void SetMeshRange(const PLXAxisRange& x, const PLXAxisRange& y, const PLXAxisRange& z);
    void SetVisibleRange(const PLXAxisRange& x, const PLXAxisRange& y, const PLXAxisRange& z);
    void SetHeightmapScaleOffset(double dScale, double dOffset) {
        m_dHeightScale = dScale;
        m_dHeightOffset = dOffset;
    }
    void SetGridDrawingProperties(const PLXGridDrawingProperties& properties) { m_DrawingProperties = properties; }

    // The data scale and offset S the ranges give.
    PLXGridMeshDataScaleOffset ComputeDataScaleOffset() const;
    PLXGridMesh* GetGridMesh() const { return m_MeshCache.get(); }

    PLXCachedResource<PLXGridMesh, PLXGridMeshResourceParams> m_MeshCache;
    PLXCachedResource<MVRTexture, PLXGridHeightmapTextureResourceParams> m_HeightmapCache;
    PLXCachedResource<MVRTexture, PLXGridHeightmapOffsetsTextureResourceParams> m_OffsetsCache;
    MVRVector4 m_vPackedFloatParams;
    MVRTexture* m_pPaletteTexture;   // borrowed
    PLXGridDrawingProperties m_DrawingProperties;
    PLXAxisRange m_aMeshRanges[3];
    PLXAxisRange m_aVisibleRanges[3];
    double m_dHeightScale;
    double m_dHeightOffset;

private:
    // The offsets as the two-float texels of the offsets texture.
    std::vector<float> m_OffsetTexels;
};

// Refuses sizes from Java that the surfaces cannot hold: std::invalid_argument.
void PLXCheckGridSizes(const char* pWhat, int iWidth, int iHeight, int iResolution);
