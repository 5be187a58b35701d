#pragma once

// The columns series: one instance of a template mesh (a column shape) per
// data point, drawn through an instanced points mesh. In height-map mode the
// columns take their heights from a square height-map texture in the vertex
// shader instead of from the data, and take no part in picking.

#include <memory>

#include "chart/scene/PLXSceneEntity.h"
#include "foundation/MVRVector.h"

class MVRIndexedMesh;
class MVRShaderEffect;
class MVRTexture;
class PLXPointsInstancesMesh;

class PLXColumnsSceneEntity : public PLXSceneEntity {
public:
    explicit PLXColumnsSceneEntity(bool bUseHeightMap);
    // Deletes the height-map texture and the columns mesh, not the template.
    ~PLXColumnsSceneEntity() override;

    PLXColumnsSceneEntity(const PLXColumnsSceneEntity&) = delete;
    PLXColumnsSceneEntity& operator=(const PLXColumnsSceneEntity&) = delete;

    // Rebuilds the columns from count points; scales and colours (ARGB) may
    // be null. Without a template mesh nothing is drawn. The series must be
    // in a world (std::logic_error); a negative count or a null coordinate
    // array for a positive count is std::invalid_argument; both change
    // nothing.
    void UpdateMeshes(float* pX, float* pY, float* pZ, float* pScales, int* pColors, int iCount);
    // The first call makes a size x size height map from data; later calls
    // refill that texture in place at the first call's size. A size below 1,
    // null data, or (after the first call) a size below the first one, which
    // would read past the caller's data, is std::invalid_argument and
    // changes nothing.
    void UpdateHeightMap(int iSize, float* pData);

    void Render() override;
    // Only in the selection pass, and never in height-map mode.
    void RenderRaw() override;
    // The engine started again: the columns mesh and the height map of the
    // gone device are deleted, the template (Java's) forgotten and the
    // effects taken again; the next data update builds the columns anew.
    void OnEngineRestart() override;
    int GetKind() override { return 0; }
    PLXMesh* GetMesh() override;
    MVRTexture* GetHeightMap() override { return m_pHeightMap.get(); }
    // Applied to the current columns mesh; nothing without one.
    void SetOpacity(float fOpacity);
    void SetMaterial(const MVRMaterial& material) override;

    // Taking effect at the next data update.
    MVRIndexedMesh* GetInstanceMesh() const { return m_pInstanceMesh; }
    bool Borrows(const void* pObject) const override { return pObject && m_pInstanceMesh == pObject; }
    void SetInstanceMesh(MVRIndexedMesh* pMesh) { m_pInstanceMesh = pMesh; }
    float GetInstanceSize() const { return m_fInstanceSize; }
    void SetInstanceSize(float fSize) { m_fInstanceSize = fSize; }
    int GetColor() const { return m_iColor; }
    void SetColor(int iArgb) { m_iColor = iArgb; }

    std::unique_ptr<PLXPointsInstancesMesh> m_pColumnsMesh;
    MVRIndexedMesh* m_pInstanceMesh;          // borrowed template
    MVRShaderEffect* m_pEffect;
    MVRShaderEffect* m_pSelectionEffect;      // null in height-map mode
    float m_fInstanceSize;
    int m_iColor;                             // ARGB
    MVRVector4 m_vPackedFloatParams;
    std::unique_ptr<MVRTexture> m_pHeightMap;
    bool m_bUseHeightMap;
    int m_iHeightMapSize;                     // the first UpdateHeightMap's size

private:
    void BindHeightMap();
    // The toolkit's effects of this mode.
    void TakeEffects();
};
