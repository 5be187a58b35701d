/*
 * Gathers vertices in CPU meshes and, at the end of a batch, uploads them to a paired mesh and
 * draws it. One class records textured-colour vertices from a current-vertex state; the other
 * turns each line segment into a quad of four vertices and six indices. Both append through the
 * same record function, which copes with a mesh stride that differs from the record size. Ending a
 * batch does not empty it, so the same vertices can still be drawn again or copied into a
 * standalone mesh.
 */
#include "graphics/MVRImmediateMesh.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRPrimaryTarget.h"
#include "graphics/MVRShaderEffect.h"

// The material is replaced in the global shader constants and not restored afterwards, so it stays
// in force for later draws until something else sets one.
void MVRSetDebugMaterial() {
    MVRMaterial material;
    material.m_vDiffuseColor = MVRVector4(1.0f, 1.0f, 1.0f, 1.0f);
    material.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);
    material.m_vSpecularPowerBumpiness = MVRVector2(1024.0f, 1.0f);
    MVRGlobalShaderConstants::ms_Singleton->SetMaterial(material);
}

void MVRAppendVertexRecord(MVRCPUMesh& mesh, const void* pRecord, size_t uiBytes) {
    if (mesh.m_uiStride == uiBytes) {
        mesh.AddVertex(static_cast<const float*>(pRecord));
        return;
    }
    // The buffer covers the larger of the two sizes, rounded up to whole floats, so AddVertex can
    // read a full stride. For a stride of 30 and a record of 28 bytes it holds 8 floats, and the
    // bytes after the 28th stay zero.
    std::vector<float> vertex((std::max<size_t>(mesh.m_uiStride, uiBytes) + 3) / 4, 0.0f);
    std::memcpy(vertex.data(), pRecord, std::min<size_t>(mesh.m_uiStride, uiBytes));
    mesh.AddVertex(vertex.data());
}

// ---------------------------------------------------------------------------
// MVRImmediateMesh

MVRImmediateMesh::MVRImmediateMesh()
    : m_pMesh(new MVRMesh(MVRImmediateDraw::GetTexturedColorDeclaration())),
      m_pCPUMesh(new MVRCPUMesh(MVRImmediateDraw::GetTexturedColorDeclaration())) {
    // Begin does not reset these values, so the colour and texture coordinate last set in one
    // batch also apply to the next.
    m_Current.m_Position = MVRVector4(0.0f, 0.0f, 0.0f, 1.0f);
    m_Current.m_TexCoord = MVRVector2(0.0f, 0.0f);
    m_Current.m_uiColor = 0xFFFFFFFFu;
}

// The struct is appended as raw bytes, so its field order must match the order of the elements in
// the textured-colour declaration.
void MVRImmediateMesh::AddCurrentVertex() { MVRAppendVertexRecord(*m_pCPUMesh, &m_Current, sizeof m_Current); }

MVRImmediateMesh::~MVRImmediateMesh() {
    delete m_pMesh;
    m_pMesh = nullptr;
    delete m_pCPUMesh;
    m_pCPUMesh = nullptr;
}

void MVRImmediateMesh::End() {
    m_pMesh->LockFill(*m_pCPUMesh);
    // An empty batch returns before the material and the active effect are touched.
    if (m_pCPUMesh->m_uiVertexCount == 0) return;
    MVRSetDebugMaterial();
    MVRShaderEffect* pEffect = MVRGraphicsSubSystem::ms_Singleton->m_pVertexColorTexturedEffect;
    if (pEffect) pEffect->Activate();
    m_pMesh->Render();
}

// Unlike the overload without arguments, this one leaves the material alone, and a null effect
// means the active one is used.
void MVRImmediateMesh::End(MVRShaderEffect* pEffect) {
    m_pMesh->LockFill(*m_pCPUMesh);
    if (m_pCPUMesh->m_uiVertexCount == 0) return;
    if (pEffect) pEffect->Activate();
    m_pMesh->Render();
}

MVRMesh* MVRImmediateMesh::CreateMesh() {
    MVRMesh* pMesh = new MVRMesh(MVRImmediateDraw::GetTexturedColorDeclaration());
    pMesh->Fill(*m_pCPUMesh);
    // The mode is taken from the draw mesh because Begin stores it there and not in the CPU mesh.
    pMesh->m_RenderMode = m_pMesh->m_RenderMode;
    return pMesh;
}

// ---------------------------------------------------------------------------
// MVRImmediateLinesMesh

eMVRDataType MVRImmediateLinesMesh::DeviceIndexType() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    // Without a device the choice falls back to 16-bit indices. The CPU and the draw mesh both
    // take their type from here, so their index formats agree.
    return pDevice && pDevice->m_b32BitIndicesSupported ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16;
}

MVRImmediateLinesMesh::MVRImmediateLinesMesh()
    : m_pMesh(new MVRIndexedMesh(MVRImmediateDraw::GetLinesDeclaration(), DeviceIndexType())),
      m_pCPUMesh(new MVRCPUIndexedMesh(MVRImmediateDraw::GetLinesDeclaration(), DeviceIndexType())),
      m_bWaiting(true),
      m_bStrip(false),
      m_uiPreviousColor(0xFFFFFFFFu),
      m_uiCurrentColor(0xFFFFFFFFu),
      m_vPreviousPosition(0.0f, 0.0f, 0.0f),
      m_fLineWidth(0.01f) {
    // Set once, as BeginLines and BeginLineStrips do not change it: strips are also stored as
    // separate quads.
    m_pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
}

MVRImmediateLinesMesh::~MVRImmediateLinesMesh() {
    delete m_pMesh;
    m_pMesh = nullptr;
    delete m_pCPUMesh;
    m_pCPUMesh = nullptr;
}

void MVRImmediateLinesMesh::AddLine(MVRVector3& from, MVRVector3& to) {
    AddLine(from, to, m_fLineWidth, static_cast<int>(m_uiPreviousColor), static_cast<int>(m_uiCurrentColor),
            m_fLineWidth);
}

void MVRImmediateLinesMesh::AddLine(const MVRVector3& from, const MVRVector3& to, float fWidth, int iColorA,
                                    int iColorB) {
    AddLine(from, to, fWidth, iColorA, iColorB, fWidth);
}

void MVRImmediateLinesMesh::AddLine(const MVRVector3& from, const MVRVector3& to, float fWidth, int iColorA,
                                    int iColorB, float fSecondWidth) {
    // Read before the vertices are appended, so it is the number of this segment's first vertex.
    const unsigned c = m_pCPUMesh->m_uiVertexCount;
    const float w = fWidth, w2 = fSecondWidth;
    const uint32_t a = static_cast<uint32_t>(iColorA), b = static_cast<uint32_t>(iColorB);
    // For a line from x = 0 to x = 10 with width 2, vertices 0 and 1 sit at 0 and name 10 as the
    // other end, while 2 and 3 sit at 10 and name 0. Each pair has side offsets -2 and 2, and the
    // end selector tells the pairs apart.
    const sMVRLineVertex vertices[4] = {
        {{from.x, from.y, from.z, 0.0f}, {to.x, to.y, to.z}, {w2, w2, 0.0f, 0.0f}, {-w, 0.0f, w}, a},
        {{from.x, from.y, from.z, 0.0f}, {to.x, to.y, to.z}, {w2, w2, 0.25f, 0.0f}, {w, 0.0f, w}, b},
        {{to.x, to.y, to.z, 0.0f}, {from.x, from.y, from.z}, {w2, w2, 0.0f, 0.25f}, {-w, 1.0f, w}, a},
        {{to.x, to.y, to.z, 0.0f}, {from.x, from.y, from.z}, {w2, w2, 0.25f, 0.25f}, {w, 1.0f, w}, b},
    };
    for (const sMVRLineVertex& v : vertices) MVRAppendVertexRecord(*m_pCPUMesh, &v, sizeof v);
    // 16-bit indices count from the first vertex of the current part of
    // kVerticesPer16BitDraw vertices (a segment never straddles two parts, as
    // the part size is a multiple of four), so that each part draws with its
    // own base vertex instead of wrapping onto the start of the batch.
    const unsigned uiBase = m_pCPUMesh->Is16Bit() ? c - c % kVerticesPer16BitDraw : 0u;
    // With 16-bit indices and c = 65540, the base is 65536 and i is 4, giving indices 6, 4, 5 and
    // 4, 6, 7. With 32-bit indices i stays 65540.
    const unsigned i = c - uiBase;
    for (unsigned uiIndex : {i + 2, i, i + 1, i, i + 2, i + 3}) m_pCPUMesh->AddIndex(uiIndex);
}

void MVRImmediateLinesMesh::End(int iWidth, int iHeight, MVRShaderEffect* pEffect) {
    m_pMesh->LockFill(*m_pCPUMesh);
    const unsigned uiVertices = m_pCPUMesh->m_uiVertexCount;
    if (uiVertices == 0) return;
    MVRSetDebugMaterial();
    if (!pEffect) pEffect = MVRImmediateDraw::GetLinesShader();
    // If either size is unusable both are replaced, so width and height come from the same source.
    if (iWidth <= 0 || iHeight <= 0) {
        const MVRPrimaryTarget* pTarget = MVRGraphicsSubSystem::ms_Singleton->GetPrimaryTarget();
        iWidth = pTarget ? pTarget->m_iWidth : 800;
        iHeight = pTarget ? pTarget->m_iHeight : 600;
    }
    const float fW = static_cast<float>(iWidth), fH = static_cast<float>(iHeight);
    // The reciprocals are stored next to the size: 1280 × 720 gives about 0.00078 and 0.00139.
    MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_SCREEN_SIZE].Set(
        MVRVector4(fW, fH, 1.0f / fW, 1.0f / fH));
    if (pEffect) pEffect->Activate();

    // With 16-bit indices, up to 65536 vertices, or 16384 segments, fit in a single draw.
    if (!m_pCPUMesh->Is16Bit() || uiVertices <= kVerticesPer16BitDraw) {
        m_pMesh->Render();
        return;
    }
    // The part size must equal the one AddLine used to compute its indices. A batch of 70000
    // vertices is split into 65536 and 4464.
    m_pMesh->RenderQuadParts(kVerticesPer16BitDraw);
}

MVRIndexedMesh* MVRImmediateLinesMesh::CreateMesh() {
    MVRIndexedMesh* pMesh = new MVRIndexedMesh(MVRImmediateDraw::GetLinesDeclaration(), DeviceIndexType());
    pMesh->Fill(*m_pCPUMesh);
    pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    return pMesh;
}
