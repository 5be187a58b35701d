#pragma once

// The composite series, built from the simpler ones as child entities:
//   PLXPointLine3DSceneEntity  a scatter series and a line series over the
//                              same points;
//   PLXImpulseSceneEntity      a scatter series of spheres and a columns
//                              series of unit cylinders over the same points.
// The composite itself draws nothing: the chart world collects its children
// into the draw lists. It owns its children, forwards data and settings to
// them, keeps their visibility in step with its own and gives them its
// entity id after each data update, so that a picked point reports the
// composite's id.

#include <memory>

#include "chart/scene/PLXColumnsSceneEntity.h"
#include "chart/scene/PLXLine3DSceneEntity.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"

class PLXPointLine3DSceneEntity : public PLXSceneEntity {
public:
    // Children in this order: scatter, line.
    PLXPointLine3DSceneEntity();
    // Deletes the scatter child, then the line child.
    ~PLXPointLine3DSceneEntity() override;

    PLXPointLine3DSceneEntity(const PLXPointLine3DSceneEntity&) = delete;
    PLXPointLine3DSceneEntity& operator=(const PLXPointLine3DSceneEntity&) = delete;

    void UpdateMeshes(float* pX, float* pY, float* pZ, int* pPointColors, int* pLineColors, float* pSizes,
                      int iCount);
    // Copies the visible flag into both children, nothing else.
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;

    void SetOpacity(float fOpacity);
    void SetMaterial(const MVRMaterial& material) override;
    float GetPointSize() const { return m_pScatter->GetPointSize(); }
    void SetPointSize(float fSize) { m_pScatter->SetPointSize(fSize); }
    ePLX_POINT_MARKER_TYPE GetPointMarkerType() const { return m_pScatter->GetPointMarkerType(); }
    void SetPointMarkerType(ePLX_POINT_MARKER_TYPE type) { m_pScatter->SetPointMarkerType(type); }
    MVRTexture* GetPointMarkerTexture() const { return m_pScatter->GetPointMarkerTexture(); }
    void SetPointMarkerTexture(MVRTexture* pTexture) { m_pScatter->SetPointMarkerTexture(pTexture); }
    MVRIndexedMesh* GetPointMarkerMesh() const { return m_pScatter->GetPointMarkerMesh(); }
    bool Borrows(const void* pObject) const override { return m_pScatter->Borrows(pObject); }
    void SetPointMarkerMesh(MVRIndexedMesh* pMesh) { m_pScatter->SetPointMarkerMesh(pMesh); }
    bool GetPointSupportTransparency() const { return m_pScatter->GetSupportTransparency(); }
    void SetPointSupportTransparency(bool bSupport) { m_pScatter->SetSupportTransparency(bSupport); }
    // The scatter's point colour and the line's colour alike.
    void SetStrokeColor(int iArgb);
    float GetLineStrokeThickness() const { return m_pLine->GetStrokeThickness(); }
    void SetLineStrokeThickness(float fThickness) { m_pLine->SetStrokeThickness(fThickness); }
    bool GetIsLineStrips() const { return m_pLine->GetIsLineStrips(); }
    void SetIsLineStrips(bool bStrips) { m_pLine->SetIsLineStrips(bStrips); }
    bool GetIsLineAntialiased() const { return m_pLine->GetIsAntialiased(); }
    void SetIsLineAntialiased(bool bAntiAliased) { m_pLine->SetIsAntialiased(bAntiAliased); }
    // The two children, owned by the composite (never null).
    PLXPoint3DSceneEntity* GetPointEntity() const { return m_pScatter.get(); }
    PLXLine3DSceneEntity* GetLineEntity() const { return m_pLine.get(); }

    std::unique_ptr<PLXPoint3DSceneEntity> m_pScatter;
    std::unique_ptr<PLXLine3DSceneEntity> m_pLine;
};

class PLXImpulseSceneEntity : public PLXSceneEntity {
public:
    // Children in this order: scatter (instanced unit spheres), columns
    // (unit cylinders, no height map).
    PLXImpulseSceneEntity();
    // Deletes the scatter child, then the columns child.
    ~PLXImpulseSceneEntity() override;

    PLXImpulseSceneEntity(const PLXImpulseSceneEntity&) = delete;
    PLXImpulseSceneEntity& operator=(const PLXImpulseSceneEntity&) = delete;

    void UpdateMeshes(float* pX, float* pY, float* pZ, int* pPointColors, float* pSizes, int* pColumnColors,
                      int iCount);
    // Copies the visible flag into both children, nothing else.
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;

    void SetOpacity(float fOpacity);
    void SetMaterial(const MVRMaterial& material) override;
    float GetPointSize() const { return m_pScatter->GetPointSize(); }
    void SetPointSize(float fSize) { m_pScatter->SetPointSize(fSize); }
    void SetPointMarkerMesh(MVRIndexedMesh* pMesh) { m_pScatter->SetPointMarkerMesh(pMesh); }
    bool Borrows(const void* pObject) const override { return m_pScatter->Borrows(pObject); }
    bool GetSupportTransparency() const { return m_pScatter->GetSupportTransparency(); }
    void SetSupportTransparency(bool bSupport) { m_pScatter->SetSupportTransparency(bSupport); }
    int GetPointColor() const { return m_pScatter->GetPointColor(); }
    void SetPointColor(int iArgb) { m_pScatter->SetPointColor(iArgb); }
    float GetColumnSize() const { return m_pColumns->GetInstanceSize(); }
    void SetColumnSize(float fSize) { m_pColumns->SetInstanceSize(fSize); }
    int GetColumnColor() const { return m_pColumns->GetColor(); }
    void SetColumnColor(int iArgb) { m_pColumns->SetColor(iArgb); }

    std::unique_ptr<PLXPoint3DSceneEntity> m_pScatter;
    std::unique_ptr<PLXColumnsSceneEntity> m_pColumns;
};
