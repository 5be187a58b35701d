/*
 * Wraps one owned points mesh whose class is picked from the marker type at construction, and
 * forwards drawing, clip planes and opacity to it. The type also tells later calls which class the
 * mesh really is, so type and mesh must stay paired. The series restarts a marker for new data of
 * the same type and builds another when the type differs.
 */
#include "chart/scene/PLXPointMarker.h"

#include <stdexcept>

#include "chart/draw/PLXPointsMesh.h"
#include "graphics/MVRMaterial.h"

namespace {

PLXPointsMesh* CreatePointsMesh(ePLX_POINT_MARKER_TYPE type, MVRTexture* pTexture, MVRIndexedMesh* pMesh,
                                float fSize) {
    switch (type) {
        case PLX_POINT_MARKER_TYPE_SPRITE: return new PLXPointsNonInstancedMesh(fSize, nullptr);
        case PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE: return new PLXPointsNonInstancedMesh(fSize, pTexture);
        case PLX_POINT_MARKER_TYPE_MESH: return new PLXPointsInstancesMesh(fSize, pMesh);
    }
    // Reached for a value outside the three cases; the series has already deleted its old marker
    // by then, so it is left with none.
    throw std::logic_error("Unexpected point marker type!");
}

}  // namespace

PLXPointMarker::PLXPointMarker(ePLX_POINT_MARKER_TYPE type, MVRTexture* pTexture, MVRIndexedMesh* pMesh,
                               float fSize)
    : m_pMesh(CreatePointsMesh(type, pTexture, pMesh, fSize)), m_Type(type) {}

PLXPointMarker::~PLXPointMarker() {
    delete m_pMesh;
    m_pMesh = nullptr;
}

// The unchecked downcast is valid because CreatePointsMesh makes this class for both sprite types.
// Exactly one of GetSprites and GetInstances is non-null.
PLXPointsNonInstancedMesh* PLXPointMarker::GetSprites() {
    return m_Type == PLX_POINT_MARKER_TYPE_MESH ? nullptr : static_cast<PLXPointsNonInstancedMesh*>(m_pMesh);
}

PLXPointsInstancesMesh* PLXPointMarker::GetInstances() {
    return m_Type == PLX_POINT_MARKER_TYPE_MESH ? static_cast<PLXPointsInstancesMesh*>(m_pMesh) : nullptr;
}

void PLXPointMarker::Restart(MVRTexture* pTexture, MVRIndexedMesh* pMesh, float fSize) {
    if (PLXPointsNonInstancedMesh* pSprites = GetSprites())
        pSprites->Restart(fSize, m_Type == PLX_POINT_MARKER_TYPE_TEXTURED_SPRITE ? pTexture : nullptr);
    else
        GetInstances()->Restart(fSize, pMesh);
}

void PLXPointMarker::SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) {
    m_pMesh->SetVertices(pVertices, iCount, bTransparent);
}

void PLXPointMarker::Draw() { m_pMesh->Draw(); }

void PLXPointMarker::DrawForSelection() { m_pMesh->DrawForSelection(); }

void PLXPointMarker::SetOpacity(float fOpacity) { m_pMesh->SetOpacity(fOpacity); }

// Copies just these three vectors; everything else in the mesh's material stays as it was.
void PLXPointMarker::SetMaterial(const MVRMaterial& material) {
    m_pMesh->m_Material.m_vDiffuseColor = material.m_vDiffuseColor;
    m_pMesh->m_Material.m_vSpecularColor = material.m_vSpecularColor;
    m_pMesh->m_Material.m_vSpecularPowerBumpiness = material.m_vSpecularPowerBumpiness;
}

void PLXPointMarker::SetClipPlane(const MVRPlane& plane, int iIndex) { m_pMesh->SetClipPlane(plane, iIndex); }

bool PLXPointMarker::Borrows(const void* pObject) {
    // A plain sprite is built with a null texture, so without this test a null argument would
    // match it.
    if (!pObject) return false;
    if (PLXPointsNonInstancedMesh* pSprites = GetSprites())
        if (pSprites->m_pTexture == pObject) return true;
    PLXPointsInstancesMesh* pInstances = GetInstances();
    return pInstances && pInstances->m_pTemplate == pObject;
}
