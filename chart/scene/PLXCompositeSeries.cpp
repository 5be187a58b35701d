/*
 * Builds two composite series out of simpler ones by passing one set of points to two child
 * entities. The constructors create the children and register them as raw pointers, while the
 * unique_ptr members keep ownership. A data update fills both children first and then copies the
 * composite's entity id into them, so a changed id reaches them with the next update. Visibility
 * travels separately, through UpdateVisibility.
 */
#include "chart/scene/PLXCompositeSeries.h"

#include "chart/draw/PLXImmediateDraw.h"

// --- Point-line ---------------------------------------------------------------

PLXPointLine3DSceneEntity::PLXPointLine3DSceneEntity() : m_pScatter(std::make_unique<PLXPoint3DSceneEntity>()) {
    AddChildEntityInternal(m_pScatter.get());
    m_pLine = std::make_unique<PLXLine3DSceneEntity>();
    AddChildEntityInternal(m_pLine.get());
}

// The scatter child goes first (members would go in the other order).
PLXPointLine3DSceneEntity::~PLXPointLine3DSceneEntity() {
    m_pScatter.reset();
    m_pLine.reset();
}

void PLXPointLine3DSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, int* pPointColors, int* pLineColors,
                                             float* pSizes, int iCount) {
    m_pScatter->UpdateMeshes(pX, pY, pZ, pPointColors, pSizes, iCount);
    m_pLine->UpdateMeshes(pX, pY, pZ, pLineColors, iCount);
    m_pScatter->SetEntityId(GetEntityId());
    m_pLine->SetEntityId(GetEntityId());
}

// The camera and the mask are ignored: both children get the composite's flag as it stands, so a
// flag changed afterwards reaches them with the next call.
void PLXPointLine3DSceneEntity::UpdateVisibility(MVRCamera*, unsigned int) {
    m_pScatter->SetVisible(IsVisible());
    m_pLine->SetVisible(IsVisible());
}

void PLXPointLine3DSceneEntity::SetOpacity(float fOpacity) {
    m_pScatter->SetOpacity(fOpacity);
    m_pLine->SetOpacity(fOpacity);
}

void PLXPointLine3DSceneEntity::SetMaterial(const MVRMaterial& material) {
    m_pScatter->SetMaterial(material);
    m_pLine->SetMaterial(material);
}

void PLXPointLine3DSceneEntity::SetStrokeColor(int iArgb) {
    m_pScatter->SetPointColor(iArgb);
    m_pLine->SetLineColor(iArgb);
}

// --- Impulse ------------------------------------------------------------------

PLXImpulseSceneEntity::PLXImpulseSceneEntity() : m_pScatter(std::make_unique<PLXPoint3DSceneEntity>()) {
    m_pScatter->SetPointMarkerType(PLX_POINT_MARKER_TYPE_MESH);
    // The sphere and the cylinder below are borrowed from the toolkit; the composite hands them to
    // its children and never deletes them.
    m_pScatter->SetPointMarkerMesh(PLXImmediateDraw::GetTemplateMesh(PLX_MESH_SPHERE));
    AddChildEntityInternal(m_pScatter.get());
    // With false the columns use the plain columns effects, including one for selection, so they
    // can be picked like the spheres.
    m_pColumns = std::make_unique<PLXColumnsSceneEntity>(false);
    m_pColumns->SetInstanceMesh(PLXImmediateDraw::GetTemplateMesh(PLX_MESH_CYLINDER));
    AddChildEntityInternal(m_pColumns.get());
}

// The scatter child goes first (members would go in the other order).
PLXImpulseSceneEntity::~PLXImpulseSceneEntity() {
    m_pScatter.reset();
    m_pColumns.reset();
}

void PLXImpulseSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, int* pPointColors, float* pSizes,
                                         int* pColumnColors, int iCount) {
    m_pScatter->UpdateMeshes(pX, pY, pZ, pPointColors, pSizes, iCount);
    // The null scales give every column the same width, the column size; pSizes goes to the
    // spheres alone. With column size 0.5 and sizes 1 and 3, both columns stay 0.5. The columns
    // child throws when it is in no world, and by then the scatter has already been given the new
    // data.
    m_pColumns->UpdateMeshes(pX, pY, pZ, nullptr, pColumnColors, iCount);
    m_pColumns->SetEntityId(GetEntityId());
    m_pScatter->SetEntityId(GetEntityId());
}

void PLXImpulseSceneEntity::UpdateVisibility(MVRCamera*, unsigned int) {
    m_pScatter->SetVisible(IsVisible());
    m_pColumns->SetVisible(IsVisible());
}

// The columns child drops the value while it has no mesh, so the opacity should follow the first
// UpdateMeshes.
void PLXImpulseSceneEntity::SetOpacity(float fOpacity) {
    m_pScatter->SetOpacity(fOpacity);
    m_pColumns->SetOpacity(fOpacity);
}

void PLXImpulseSceneEntity::SetMaterial(const MVRMaterial& material) {
    m_pScatter->SetMaterial(material);
    m_pColumns->SetMaterial(material);
}
