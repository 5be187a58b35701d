#include "chart/draw/PLXPointsMesh.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXRenderStates.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"

namespace {

const char* const kFrozenError = "This instance is frozen and no further modifications may be made";
const char* const kNotFrozenError =
    "Must call ImmediatePointsContext.Freeze() to complete the vertices before calling Draw()";

MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = Device();
    return pDevice != nullptr && pDevice->m_bInstancingSupported;
}

// An Android colour 0xAARRGGBB as a packed chart colour (bytes 0 and 2 exchanged).
uint32_t SwapRedBlue(uint32_t uiColor) {
    return (uiColor & 0xFF00FF00u) | ((uiColor & 0xFFu) << 16) | ((uiColor >> 16) & 0xFFu);
}

// The two triangles of a sprite: corners 0, 1, 2 and 0, 2, 3.
const float kSpriteCorners[6] = {0.0f, 1.0f, 2.0f, 0.0f, 2.0f, 3.0f};

}  // namespace

// ---------------------------------------------------------------------------
// PLXPointsMesh

PLXPointsMesh::PLXPointsMesh(float fPointSize) : m_fPointSize(fPointSize) {
    for (MVRPlane& plane : m_ClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
}

void PLXPointsMesh::SetOpacity(float fOpacity) { m_Material.m_vDiffuseColor.w = fOpacity; }

float PLXPointsMesh::GetOpacity() { return m_Material.m_vDiffuseColor.w; }

void PLXPointsMesh::SetClipPlane(const MVRPlane& plane, int iIndex) {
    m_ClipPlanes[iIndex].n = plane.n;
    m_ClipPlanes[iIndex].d = plane.d;
}

void PLXPointsMesh::ThrowFrozen() { throw std::invalid_argument(kFrozenError); }

void PLXPointsMesh::ThrowNotFrozen() { throw std::invalid_argument(kNotFrozenError); }

// ---------------------------------------------------------------------------
// PLXPointsInstancesMesh

PLXPointsInstancesMesh::PLXPointsInstancesMesh(float fPointSize, MVRIndexedMesh* pTemplate)
    : PLXPointsMesh(fPointSize), m_pTemplate(pTemplate), m_bTransparent(false), m_pInstances(nullptr) {
    PLXImmediateDraw::BeginInstances();
}

PLXPointsInstancesMesh::~PLXPointsInstancesMesh() {
    delete m_pInstances;
    m_pInstances = nullptr;
}

void PLXPointsInstancesMesh::CheckNotFrozen() const {
    if (IsFrozen()) ThrowFrozen();
}

void PLXPointsInstancesMesh::SetVertexColor(int iArgb) {
    CheckNotFrozen();
    PLXImmediateDraw::InstanceColorARGB(iArgb);
    m_bTransparent = true;
}

void PLXPointsInstancesMesh::SetVertex3(float x, float y, float z) {
    CheckNotFrozen();
    SetVertex4(x, y, z, m_fPointSize);
}

void PLXPointsInstancesMesh::SetVertex4(float x, float y, float z, float fSize) {
    CheckNotFrozen();
    PLXImmediateDraw::InstancePositionSize(MVRVector3(x, y, z), fSize);
}

void PLXPointsInstancesMesh::SetVertex4(float x, float y, float z, float fScaleX, float fScaleZ) const {
    CheckNotFrozen();
    PLXImmediateDraw::InstancePositionSizes(MVRVector3(x, y, z), fScaleX, fScaleZ);
}

void PLXPointsInstancesMesh::SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) {
    CheckNotFrozen();
    m_bTransparent = m_bTransparent || bTransparent;
    if (pVertices != nullptr) {
        PLXIndexedMeshInstance& current = PLXImmediateDraw::m_currInstance;
        for (int i = 0; i < iCount; ++i) {
            const sIMVertex& v = pVertices[i];
            current.m_uiColor = SwapRedBlue(v.m_uiColor);
            current.m_uiSelectionColorA = v.m_uiSelectionColorA;
            current.m_uiSelectionColorB = v.m_uiSelectionColorB;
            PLXImmediateDraw::InstancePositionSize(MVRVector3(v.m_Position[0], v.m_Position[1], v.m_Position[2]),
                                                   v.m_TexCoord[1]);
        }
    }
    Freeze();
}

void PLXPointsInstancesMesh::SetSelectionId(long long id) {
    CheckNotFrozen();
    PLXImmediateDraw::InstanceSelectionColor(id);
}

void PLXPointsInstancesMesh::SetOpacity(float fOpacity) {
    PLXPointsMesh::SetOpacity(fOpacity);
    if (fOpacity < 1.0f) m_bTransparent = true;
}

void PLXPointsInstancesMesh::Freeze() {
    delete m_pInstances;
    m_pInstances = PLXImmediateDraw::CreateInstancesMesh(m_pTemplate);
}

void PLXPointsInstancesMesh::Draw() {
    if (DeviceHasInstancing())
        Draw(PLXImmediateDraw::GetModelsInstanceShader(), false);
    else
        Draw(PLXImmediateDraw::GetModelsLitShader(), true);
}

void PLXPointsInstancesMesh::DrawForSelection() {
    if (DeviceHasInstancing())
        DrawOpaque(PLXImmediateDraw::GetModelsSelectionInstanceShader(), false);
    else
        DrawOpaque(PLXImmediateDraw::GetModelsSelectionShader(), true);
}

void PLXPointsInstancesMesh::Draw(MVRShaderEffect* pEffect) { Draw(pEffect, !DeviceHasInstancing()); }

void PLXPointsInstancesMesh::Draw(MVRShaderEffect* pEffect, bool bPerInstance) {
    Render(pEffect, bPerInstance, false);
}

void PLXPointsInstancesMesh::DrawOpaque(MVRShaderEffect* pEffect, bool bPerInstance) {
    Render(pEffect, bPerInstance, true);
}

void PLXPointsInstancesMesh::Render(MVRShaderEffect* pEffect, bool bPerInstance, bool bOpaque) {
    if (!IsFrozen()) ThrowNotFrozen();
    PLXGlobalShaderConstants::SetMaterial(m_Material);
    MVRBlendState* pBlend = nullptr;
    if (bOpaque)
        pBlend = PLXBlendStates::GetDefaultBlendState();
    else if (m_bTransparent || m_Material.m_vDiffuseColor.w < 1.0f)
        pBlend = PLXImmediateDraw::GetWallBlendState();
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    m_pInstances->Render(m_pTemplate, pEffect, bPerInstance);
    if (pBlend) PLXImmediateDraw::PopBlendState();
}

// ---------------------------------------------------------------------------
// PLXPointsNonInstancedMesh

PLXPointsNonInstancedMesh::PLXPointsNonInstancedMesh(float fPointSize, MVRTexture* pTexture)
    : PLXPointsMesh(fPointSize),
      m_pTexture(pTexture),
      m_pMesh(nullptr),
      m_bTransparent(false),
      m_pClipPlanes(new MVRShaderConstant("ClipPlanes", 96)),
      m_pSpareMesh(nullptr) {
    PLXImmediateDraw::BeginPoints(fPointSize);
}

PLXPointsNonInstancedMesh::~PLXPointsNonInstancedMesh() {
    delete m_pMesh;
    m_pMesh = nullptr;
    delete m_pClipPlanes;
    m_pClipPlanes = nullptr;
    delete m_pSpareMesh;
    m_pSpareMesh = nullptr;
}

void PLXPointsNonInstancedMesh::RecycleStorage(PLXPointsNonInstancedMesh& previous) {
    if (IsFrozen() || !previous.IsFrozen() || &previous == this) return;
    delete m_pSpareMesh;
    m_pSpareMesh = previous.m_pMesh;
    previous.m_pMesh = nullptr;
}

void PLXPointsNonInstancedMesh::CheckNotFrozen() const {
    if (IsFrozen()) ThrowFrozen();
}

void PLXPointsNonInstancedMesh::SetVertexColor(int iArgb) {
    CheckNotFrozen();
    PLXImmediateDraw::ColorARGB(iArgb);
    m_bTransparent = true;
}

void PLXPointsNonInstancedMesh::SetVertex4(float x, float y, float z, float /*w*/) {
    CheckNotFrozen();
    const float p[3] = {x, y, z};
    PLXImmediateDraw::PointVertex3fv(p);
}

void PLXPointsNonInstancedMesh::SetVertex3(float x, float y, float z) {
    CheckNotFrozen();
    SetVertex4(x, y, z, 0.0f);
}

void PLXPointsNonInstancedMesh::SetSelectionId(long long id) {
    CheckNotFrozen();
    PLXImmediateDraw::SelectionColor(id);
}

void PLXPointsNonInstancedMesh::SetOpacity(float fOpacity) {
    PLXPointsMesh::SetOpacity(fOpacity);
    if (fOpacity < 1.0f) m_bTransparent = true;
}

int PLXPointsNonInstancedMesh::CheckedPointCount(const sIMVertex* pVertices, int iCount) const {
    CheckNotFrozen();
    const int iPoints = pVertices != nullptr && iCount > 0 ? iCount : 0;
    const bool bOnePerPoint = DeviceHasInstancing() || m_fPointSize <= 0.0f;
    const long long llBytes = static_cast<long long>(iPoints) * (bOnePerPoint ? 36 : 216);
    if (llBytes > INT_MAX)
        throw std::invalid_argument("PLXPointsNonInstancedMesh::SetVertices: the vertices need more than 2 GB");
    return iPoints;
}

void PLXPointsNonInstancedMesh::SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) {
    const int iPoints = CheckedPointCount(pVertices, iCount);
    for (int i = 0; i < iPoints; ++i) pVertices[i].m_uiColor = SwapRedBlue(pVertices[i].m_uiColor);
    BuildFrozenMesh(pVertices, iPoints);
    m_bTransparent = m_bTransparent || bTransparent;
}

void PLXPointsNonInstancedMesh::SetPackedVertices(const sIMVertex* pVertices, int iCount, bool bTransparent) {
    const int iPoints = CheckedPointCount(pVertices, iCount);
    BuildFrozenMesh(pVertices, iPoints);
    m_bTransparent = m_bTransparent || bTransparent;
}

namespace {

// A recycled mesh is reused when its CPU copy holds the vertices without
// being more than twice their size.
bool Reusable(MVRMesh* pSpare, unsigned uiVertices) {
    const MVRPlatformVertexBuffer* pSpareBuffer = pSpare != nullptr ? pSpare->GetVertexBuffer() : nullptr;
    return pSpareBuffer != nullptr && pSpare->m_pVertexDeclaration == PLXImmediateDraw::GetDefaultVertexDeclaration() &&
           pSpareBuffer->m_uiCapacity / 2 <= uiVertices;
}

}  // namespace

sIMVertex* PLXPointsNonInstancedMesh::SpareStorage(unsigned uiVertices) {
    if (IsFrozen() || uiVertices == 0 || !Reusable(m_pSpareMesh, uiVertices)) return nullptr;
    // The upload must not grow the buffer (growing discards the CPU copy).
    MVRPlatformVertexBuffer* pBuffer = m_pSpareMesh->GetVertexBuffer();
    if (pBuffer->m_uiCapacity < uiVertices || m_pSpareMesh->m_pVertexDeclaration->m_uiVertexStride != sizeof(sIMVertex) ||
        m_pSpareMesh->m_pVertexDeclaration->m_uiInstanceStride != 0)
        return nullptr;
    return static_cast<sIMVertex*>(pBuffer->Lock(MVR_LOCK_WRITE));
}

sIMVertex* PLXPointsNonInstancedMesh::RecycledVertexStorage(int iCount) {
    if (iCount <= 0 || !(DeviceHasInstancing() || m_fPointSize <= 0.0f)) return nullptr;
    return SpareStorage(static_cast<unsigned>(iCount));
}

MVRMesh* PLXPointsNonInstancedMesh::MeshWithRawData(unsigned char* pBytes, int iBytes) {
    MVRVertexDeclaration* pDeclaration = PLXImmediateDraw::GetDefaultVertexDeclaration();
    MVRMesh* pSpare = m_pSpareMesh;
    m_pSpareMesh = nullptr;
    const unsigned uiVertices = iBytes > 0 ? static_cast<unsigned>(iBytes) / sizeof(sIMVertex) : 0u;
    if (Reusable(pSpare, uiVertices)) {
        pSpare->FillRaw(pBytes != nullptr && iBytes > 0 ? pBytes : nullptr, iBytes > 0 ? static_cast<unsigned>(iBytes) : 0u);
        return pSpare;
    }
    delete pSpare;
    return PLXMeshFactory::CreateMeshWithRawData(pDeclaration, pBytes, iBytes);
}

void PLXPointsNonInstancedMesh::BuildFrozenMesh(const sIMVertex* pVertices, int iCount) {
    if (DeviceHasInstancing() || m_fPointSize <= 0.0f) {
        m_pMesh = MeshWithRawData(reinterpret_cast<unsigned char*>(const_cast<sIMVertex*>(pVertices)),
                                  iCount * static_cast<int>(sizeof(sIMVertex)));
        m_pMesh->m_RenderMode = MVR_RENDER_MODE_POINT_LIST;
        return;
    }
    // Sprites without instancing: six corners a point, written straight into
    // the recycled buffer's CPU copy when it can take them (then uploaded
    // from there without a further copy), else into a new array.
    const size_t uiCorners = static_cast<size_t>(iCount) * 6;
    sIMVertex* pSpare = iCount > 0 ? SpareStorage(static_cast<unsigned>(uiCorners)) : nullptr;
    sIMVertex* pCorners = pSpare;
    if (iCount > 0 && pCorners == nullptr) pCorners = new (std::nothrow) sIMVertex[uiCorners];
    if (iCount > 0 && pCorners == nullptr) {
        MVRPrintln("PLXPointsNonInstancedMesh::SetVertices: out of memory for %d points, the mesh stays empty",
                   iCount);
        iCount = 0;
    }
    for (int i = 0; i < iCount; ++i) {
        sIMVertex* pOut = pCorners + static_cast<size_t>(i) * 6;
        for (int c = 0; c < 6; ++c) {
            pOut[c] = pVertices[i];
            pOut[c].m_TexCoord[0] = kSpriteCorners[c];
        }
    }
    m_pMesh = MeshWithRawData(reinterpret_cast<unsigned char*>(pCorners), iCount * 6 * static_cast<int>(sizeof(sIMVertex)));
    m_pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    if (pCorners != pSpare) delete[] pCorners;
}

void PLXPointsNonInstancedMesh::Freeze() {
    if (IsFrozen()) return;
    PLXImmediateMesh* pBatch = PLXImmediateDraw::g_pDrawMesh;
    if (pBatch == nullptr || pBatch->m_pCPUMesh == nullptr) {
        BuildFrozenMesh(nullptr, 0);
        return;
    }
    // The batch holds one record a point as a point list, else six corners a
    // point; the frozen mesh is built from the first record of each point.
    const MVRCPUMesh& cpu = *pBatch->m_pCPUMesh;
    const unsigned uiPerPoint = pBatch->m_pMesh->m_RenderMode == MVR_RENDER_MODE_POINT_LIST ? 1u : 6u;
    const unsigned uiPoints = cpu.m_uiVertexCount / uiPerPoint;
    const bool bOnePerPoint = DeviceHasInstancing() || m_fPointSize <= 0.0f;
    if (cpu.m_uiStride < sizeof(sIMVertex) ||
        static_cast<long long>(uiPoints) * (bOnePerPoint ? 36 : 216) > INT_MAX) {
        MVRPrintln("PLXPointsNonInstancedMesh::Freeze: the batch of %u points does not fit one buffer, the mesh stays "
                   "empty",
                   uiPoints);
        BuildFrozenMesh(nullptr, 0);
        return;
    }
    if (uiPerPoint == 1 && (DeviceHasInstancing() || m_fPointSize <= 0.0f)) {
        BuildFrozenMesh(reinterpret_cast<const sIMVertex*>(cpu.m_pVertexData), static_cast<int>(uiPoints));
        return;
    }
    if (uiPerPoint == 6 && !bOnePerPoint) {
        // Sprites without instancing: the frozen mesh is a copy of the batch's
        // six corners a point, in the batch's order (0, 2, 1, 0, 3, 2).
        const size_t uiCorners = static_cast<size_t>(uiPoints) * 6u;
        std::vector<sIMVertex> corners;
        const unsigned char* pCorners = cpu.m_pVertexData;
        if (cpu.m_uiStride != sizeof(sIMVertex)) {
            try {
                corners.resize(uiCorners);
            } catch (const std::bad_alloc&) {
                MVRPrintln("PLXPointsNonInstancedMesh::Freeze: out of memory for %u points, the mesh stays empty",
                           uiPoints);
                BuildFrozenMesh(nullptr, 0);
                return;
            }
            for (size_t i = 0; i < uiCorners; ++i)
                std::memcpy(&corners[i], cpu.m_pVertexData + i * cpu.m_uiStride, sizeof(sIMVertex));
            pCorners = reinterpret_cast<const unsigned char*>(corners.data());
        }
        m_pMesh = MeshWithRawData(const_cast<unsigned char*>(pCorners),
                                  static_cast<int>(uiCorners * sizeof(sIMVertex)));
        m_pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
        return;
    }
    std::vector<sIMVertex> points;
    try {
        points.resize(uiPoints);
    } catch (const std::bad_alloc&) {
        MVRPrintln("PLXPointsNonInstancedMesh::Freeze: out of memory for %u points, the mesh stays empty", uiPoints);
        BuildFrozenMesh(nullptr, 0);
        return;
    }
    for (unsigned i = 0; i < uiPoints; ++i) {
        std::memcpy(&points[i], cpu.m_pVertexData + static_cast<size_t>(i) * uiPerPoint * cpu.m_uiStride,
                    sizeof(sIMVertex));
        points[i].m_TexCoord[0] = 0.0f;
    }
    BuildFrozenMesh(points.data(), static_cast<int>(uiPoints));
}

void PLXPointsNonInstancedMesh::SetClipPlane(const MVRPlane& plane, int iIndex) {
    m_ClipPlanes[iIndex].n = plane.n;
    m_ClipPlanes[iIndex].d = plane.d;
}

bool PLXPointsNonInstancedMesh::CheckClipPlanesUsed() const {
    for (const MVRPlane& plane : m_ClipPlanes) {
        // A NaN compares unequal to 0 as well.
        if (!(plane.n.x == 0.0f) || !(plane.n.y == 0.0f) || !(plane.n.z == 0.0f) || !(plane.d == 0.0f)) return true;
    }
    return false;
}

void PLXPointsNonInstancedMesh::CopyPointVertD3d9(const sIMVertex& source, sIMVertex& destination,
                                                  int iCorner) const {
    std::memcpy(destination.m_Position, source.m_Position, sizeof destination.m_Position);
    destination.m_TexCoord[0] = static_cast<float>(iCorner);
    destination.m_TexCoord[1] = source.m_TexCoord[1];
    destination.m_uiColor = source.m_uiColor;
    destination.m_uiSelectionColorA = source.m_uiSelectionColorA;
    destination.m_uiSelectionColorB = source.m_uiSelectionColorB;
}

MVRTexture* PLXPointsNonInstancedMesh::SpriteTexture() const {
    // Sampling no texture reads black on OpenGL ES: an untextured sprite is
    // drawn with the white template, so it shows its colour.
    return m_pTexture != nullptr ? m_pTexture : PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE);
}

void PLXPointsNonInstancedMesh::DrawFrozen() {
    const MVRPlatformVertexBuffer* pBuffer = m_pMesh->GetVertexBuffer();
    const unsigned uiRecords = pBuffer != nullptr ? pBuffer->m_uiVertexCount : 0u;
    if (DeviceHasInstancing() && m_fPointSize > 0.0f) {
        MVRIndexedMesh* pQuad = PLXImmediateDraw::GetPointsQuadMesh();
        MVRVertexDeclaration* pDeclaration = PLXImmediateDraw::GetCompoundPointsVertexDeclaration();
        if (pQuad != nullptr && pDeclaration != nullptr && uiRecords > 0)
            pQuad->RenderInstances(*m_pMesh, *pDeclaration, static_cast<int>(uiRecords));
    } else if (uiRecords > 0) {
        m_pMesh->Render();
    }
}

void PLXPointsNonInstancedMesh::DrawWith(MVRShaderEffect* pEffect, bool bSelection) {
    MVRGraphicsSubSystem* pDevice = Device();
    MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture();
    if (pDevice == nullptr || pDiffuse == nullptr) return;
    pDiffuse->SetTexture(m_fPointSize > 0.0f ? SpriteTexture() : PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE));
    PLXGlobalShaderConstants::SetMaterial(m_Material);
    MVRBlendState* pBlend = bSelection ? &pDevice->m_BlendStates[0]
                                       : (m_bTransparent ? PLXImmediateDraw::GetWallBlendState() : nullptr);
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
    float afPlanes[24];
    for (int i = 0; i < 6; ++i) {
        afPlanes[i * 4 + 0] = m_ClipPlanes[i].n.x;
        afPlanes[i * 4 + 1] = m_ClipPlanes[i].n.y;
        afPlanes[i * 4 + 2] = m_ClipPlanes[i].n.z;
        afPlanes[i * 4 + 3] = m_ClipPlanes[i].d;
    }
    m_pClipPlanes->SetRaw(afPlanes, sizeof afPlanes);
    if (pEffect) pEffect->Activate();
    DrawFrozen();
    PLXImmediateDraw::PopRasterizerState();
    if (pBlend) PLXImmediateDraw::PopBlendState();
}

void PLXPointsNonInstancedMesh::Draw() {
    if (!IsFrozen()) ThrowNotFrozen();
    const bool bClipped = CheckClipPlanesUsed();
    DrawWith(m_fPointSize > 0.0f ? PLXImmediateDraw::GetPointsShader(bClipped)
                                 : PLXImmediateDraw::GetPixelPointsShader(bClipped),
             false);
}

void PLXPointsNonInstancedMesh::DrawForSelection() {
    if (!IsFrozen()) ThrowNotFrozen();
    if (m_fPointSize <= 0.0f) return;
    DrawWith(PLXImmediateDraw::GetPointsSelectionShader(), true);
}

void PLXPointsNonInstancedMesh::Draw(MVRShaderEffect* pEffect) {
    if (!IsFrozen()) ThrowNotFrozen();
    MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture();
    if (pDiffuse == nullptr) return;
    pDiffuse->SetTexture(m_fPointSize > 0.0f ? SpriteTexture() : PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE));
    PLXGlobalShaderConstants::SetMaterial(m_Material);
    MVRBlendState* pBlend = m_bTransparent ? PLXImmediateDraw::GetWallBlendState() : nullptr;
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    if (pEffect) pEffect->Activate();
    DrawFrozen();
    if (pBlend) PLXImmediateDraw::PopBlendState();
}
