#pragma once

// The free-surface series: Java hands it a w × h grid of vertex positions
// (three coordinate arrays), a w × h grid of displacement values and
// optional per-cell colours, plus the palette, a coordinates offset and
// per-axis displacement constraints; it draws one free surface mesh whose
// vertex shader moves the vertices by the displacement map. The mesh (kept
// while w and h stay) and the displacement map (refilled in place while its
// size stays) are cached. GL thread only.

#include <vector>

#include "chart/draw/PLXFreeSurfaceMesh.h"
#include "chart/scene/PLXCachedResource.h"
#include "chart/scene/PLXSceneEntity.h"

class PLXFreeSurfaceSceneEntity : public PLXSceneEntity {
public:
    PLXFreeSurfaceSceneEntity();
    ~PLXFreeSurfaceSceneEntity() override;

    void SetMaterial(const MVRMaterial& material) override;
    void Render() override;
    void RenderRaw() override;
    void OnEngineRestart() override;
    int GetKind() override;
    MVRTexture* GetHeightMap() override;
    bool Borrows(const void* pObject) const override { return pObject && m_pPaletteTexture == pObject; }

    // x, y, z and displacement: h rows of w floats; cell colours:
    // (w − 1) × (h − 1) words, cell (x, z) at z × (w − 1) + x, 0 for none.
    // w or h below 2, more points than an int counts, a missing coordinate
    // or displacement array or no world raise std::invalid_argument with
    // nothing changed.
    void UpdateMeshes(float* pX, float* pY, float* pZ, float* pDisplacement, int* pCellColors, int iWidth,
                      int iHeight);
    // The same sizes' rules; values must be at least w × h of them.
    void UpdateDisplacementCoordinates(float* pValues, int iWidth, int iHeight);
    void Render(eMVRRenderPassType pass);

    // A texture of the texture manager is given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetTexture(MVRTexture* pTexture);
    void SetGridDrawingProperties(const PLXGridDrawingProperties& properties) { m_DrawingProperties = properties; }
    void SetCoordinatesOffset(float x, float y, float z) { m_vCoordinatesOffset = MVRVector4(x, y, z, 0.0f); }
    void SetDisplacementPropagation(float x, float y, float z, bool bFlag) {
        m_vDisplacementConstraints = MVRVector4(x, y, z, bFlag ? 1.0f : 0.0f);
    }
    void SetPaletteParams(const PLXFreeSurfaceMeshPaletteParams& params) { m_PaletteParams = params; }
    PLXFreeSurfaceMesh* GetFreeSurfaceMesh() const { return m_MeshCache.get(); }

    PLXCachedResource<PLXFreeSurfaceMesh, PLXFreeSurfaceMeshResourceParams> m_MeshCache;
    PLXCachedResource<MVRTexture, PLXFreeSurfaceMeshDisplacementMapResourceParams> m_DisplacementCache;
    MVRVector4 m_vPackedFloatParams;
    MVRTexture* m_pPaletteTexture;   // borrowed
    PLXGridDrawingProperties m_DrawingProperties;
    // Zero until their setters (or the first displacement update) fill them.
    MVRVector4 m_vCoordinatesOffset;
    MVRVector4 m_vDisplacementConstraints;
    PLXFreeSurfaceMeshPaletteParams m_PaletteParams;
};
