/*
 * Gives chart meshes their starting material, wraps raw bytes in engine meshes and draws one
 * retained mesh. A mesh from the factory belongs to the caller until a PLXSolidMesh takes it over
 * and deletes it. Drawing reads the device and shader constant singletons, and pairs its blend
 * push with a pop.
 */
#include "chart/draw/PLXMesh.h"

#include "chart/draw/PLXImmediateDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"

PLXMesh::PLXMesh() {
    m_Material.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_Material.m_vSpecularColor = MVRVector4(0.4f, 0.4f, 0.4f, 1.0f);
    m_Material.m_vSpecularPowerBumpiness = MVRVector2(64.0f, 0.5f);
}

MVRMesh* PLXMeshFactory::CreateMeshWithRawData(MVRVertexDeclaration* pDeclaration, unsigned char* pVertices,
                                               int iVertexBytes) {
    MVRMesh* pMesh = new MVRMesh(pDeclaration);
    if (pVertices != nullptr && iVertexBytes > 0) pMesh->FillRaw(pVertices, static_cast<unsigned>(iVertexBytes));
    return pMesh;
}

MVRIndexedMesh* PLXMeshFactory::CreateIndexedMeshWithRawData(MVRVertexDeclaration* pDeclaration,
                                                             unsigned char* pVertices, int iVertexBytes,
                                                             eMVRDataType indexType, unsigned char* pIndices,
                                                             int iIndexBytes) {
    MVRIndexedMesh* pMesh = new MVRIndexedMesh(pDeclaration, indexType);
    // A null pointer or a count of 0 or less becomes 0 bytes before the cast, so that -1 cannot
    // turn into about 4 billion. Vertices and indices are judged apart: either may be filled
    // without the other.
    const unsigned uiVertexBytes = pVertices != nullptr && iVertexBytes > 0 ? static_cast<unsigned>(iVertexBytes) : 0u;
    const unsigned uiIndexBytes = pIndices != nullptr && iIndexBytes > 0 ? static_cast<unsigned>(iIndexBytes) : 0u;
    if (uiVertexBytes != 0 || uiIndexBytes != 0)
        pMesh->FillRaw(uiVertexBytes ? pVertices : nullptr, uiVertexBytes, uiIndexBytes ? pIndices : nullptr,
                       uiIndexBytes, indexType);
    return pMesh;
}

PLXSolidMesh::PLXSolidMesh(MVRMesh* pMesh) : m_pMesh(pMesh) {}

PLXSolidMesh::~PLXSolidMesh() {
    delete m_pMesh;
    m_pMesh = nullptr;
}

void PLXSolidMesh::Render(MVRShaderEffect* pEffect, bool bOpaque) {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (m_pMesh == nullptr || pDevice == nullptr) return;
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(m_Material);
    // An opaque draw pushes the default state instead of pushing nothing, so that a blend left
    // current by the caller does not apply. Without a wall blend state the current blend stays,
    // and the pop is skipped as well.
    MVRBlendState* pBlend = bOpaque ? &pDevice->m_BlendStates[0] : PLXImmediateDraw::GetWallBlendState();
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    if (pEffect) pEffect->Activate();
    m_pMesh->Render();
    if (pBlend) PLXImmediateDraw::PopBlendState();
}
