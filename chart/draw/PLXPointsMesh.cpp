/*
 * Keeps clouds of points for repeated drawing in two forms: instances of a template mesh, and
 * textured sprites or single pixels. Both are filled through the global batches of
 * PLXImmediateDraw, which the constructor or Restart begins, so one mesh should be filled and
 * frozen before the next is begun. Freezing turns the points into a GPU mesh; adding points then
 * throws, and drawing before it throws. The sprite mesh can also take whole arrays or let the
 * caller write into its buffer. It stores one record or six corners a point, depending on
 * instancing support and point size, and its draw follows the same choice.
 */
#include "chart/draw/PLXPointsMesh.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXImmediateMeshes.h"
#include "chart/draw/PLXRenderStates.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRCPUMesh.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"

namespace {

const char* const kFrozenError = "This instance is frozen and no further modifications may be made";
const char* const kNotFrozenError =
    "Must call ImmediatePointsContext.Freeze() to complete the vertices before calling Draw()";

MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

bool DeviceHasInstancing() {
    // Without a device the answer is no, which selects the six-corner layout for sized points.
    const MVRGraphicsSubSystem* pDevice = Device();
    return pDevice != nullptr && pDevice->m_bInstancingSupported;
}

// An Android colour 0xAARRGGBB as a packed chart colour (bytes 0 and 2 exchanged).
uint32_t SwapRedBlue(uint32_t uiColor) {
    // Alpha and green stay in place: 0xFF112233 becomes 0xFF332211. Applying it twice gives the
    // first value back.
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

void PLXPointsMesh::RestartBase(float fPointSize) {
    m_fPointSize = fPointSize;
    // A temporary PLXMesh supplies the default material, so a restarted mesh is also fully opaque
    // again.
    m_Material = PLXMesh().m_Material;
    for (MVRPlane& plane : m_ClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
}

void PLXPointsMesh::SetOpacity(float fOpacity) { m_Material.m_vDiffuseColor.w = fOpacity; }

float PLXPointsMesh::GetOpacity() { return m_Material.m_vDiffuseColor.w; }

void PLXPointsMesh::SetClipPlane(const MVRPlane& plane, int iIndex) {
    // iIndex must be 0 to 5. A plane of four zeros, as set by the constructor and RestartBase,
    // counts as unused.
    m_ClipPlanes[iIndex].n = plane.n;
    m_ClipPlanes[iIndex].d = plane.d;
}

void PLXPointsMesh::ThrowFrozen() { throw std::invalid_argument(kFrozenError); }

void PLXPointsMesh::ThrowNotFrozen() { throw std::invalid_argument(kNotFrozenError); }

// ---------------------------------------------------------------------------
// PLXPointsInstancesMesh

PLXPointsInstancesMesh::PLXPointsInstancesMesh(float fPointSize, MVRIndexedMesh* pTemplate)
    : PLXPointsMesh(fPointSize), m_pTemplate(pTemplate), m_bTransparent(false), m_pInstances(nullptr) {
    // The address of the member is registered, not just its value, so the destructor has to
    // withdraw it before the object's memory goes.
    PLXImmediateDraw::FollowTemplateSlot(&m_pTemplate);
    PLXImmediateDraw::BeginInstances();
}

PLXPointsInstancesMesh::~PLXPointsInstancesMesh() {
    PLXImmediateDraw::ForgetTemplateSlot(&m_pTemplate);
    delete m_pInstances;
    m_pInstances = nullptr;
}

void PLXPointsInstancesMesh::Restart(float fPointSize, MVRIndexedMesh* pTemplate) {
    RestartBase(fPointSize);
    m_pTemplate = pTemplate;
    // Followed again once the new template is in the slot.
    PLXImmediateDraw::FollowTemplateSlot(&m_pTemplate);
    m_bTransparent = false;
    delete m_pInstances;
    m_pInstances = nullptr;
    PLXImmediateDraw::BeginInstances();
}

void PLXPointsInstancesMesh::CheckNotFrozen() const {
    if (IsFrozen()) ThrowFrozen();
}

void PLXPointsInstancesMesh::SetVertexColor(int iArgb) {
    CheckNotFrozen();
    PLXImmediateDraw::InstanceColorARGB(iArgb);
    // Any vertex colour selects the wall blend, even one with full alpha. Only Restart clears the
    // flag.
    m_bTransparent = true;
}

void PLXPointsInstancesMesh::SetVertex3(float x, float y, float z) {
    CheckNotFrozen();
    // Points given without a size take the one of the mesh.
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
        // Colour and selection colours go straight into the current instance, because the call
        // that adds the point takes only position and size. They must be set before it. The size
        // comes from the second texture coordinate of each record.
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
    // Freezes in every case. With a null array the mesh gets just the points added to the batch
    // earlier; otherwise the array's points follow those.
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
    // Unlike the sprite mesh's Freeze, this one does not return early when already frozen: the old
    // instances are deleted and replaced by what the batch gives now.
    delete m_pInstances;
    m_pInstances = PLXImmediateDraw::CreateInstancesMesh(m_pTemplate);
}

void PLXPointsInstancesMesh::Draw() {
    // The effect and the flag go together: the instance effect with one instanced draw, or the
    // plain lit effect with a draw for each instance.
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

// The caller's effect must suit the device: an instancing one where instancing is supported, a
// plain one elsewhere.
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
      m_pClipPlanes(new MVRShaderConstant("ClipPlanes", 96)) {
    // The texture is borrowed. Its slot is registered by address here and withdrawn in the
    // destructor.
    MVRTextureManager::FollowSlot(&m_pTexture);
    PLXImmediateDraw::BeginPoints(fPointSize);
}

PLXPointsNonInstancedMesh::~PLXPointsNonInstancedMesh() {
    MVRTextureManager::ForgetSlot(&m_pTexture);
    delete m_pMesh;
    m_pMesh = nullptr;
}

void PLXPointsNonInstancedMesh::Restart(float fPointSize, MVRTexture* pTexture) {
    RestartBase(fPointSize);
    m_pTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pTexture);
    m_bTransparent = false;
    // The frozen mesh is put aside instead of deleted, so that the next fill can reuse its buffer.
    // A mesh is in m_pMesh or in m_pKeptMesh, not in both: freezing moves it one way, restarting
    // the other.
    if (m_pMesh != nullptr) {
        m_pKeptMesh.reset(m_pMesh);
        m_pMesh = nullptr;
    }
    PLXImmediateDraw::BeginPoints(fPointSize);
}

void PLXPointsNonInstancedMesh::CheckNotFrozen() const {
    if (IsFrozen()) ThrowFrozen();
}

// With instancing a sprite needs one record, as a shared quad supplies the corners. A size of 0 or
// less means pixel points, which are single vertices on any device. What remains is sprites
// without instancing, stored as six corners.
bool PLXPointsNonInstancedMesh::OneVertexPerPoint() const { return DeviceHasInstancing() || m_fPointSize <= 0.0f; }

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
    // A record takes 36 bytes and six corners take 216. The product is made in 64 bits so that it
    // cannot wrap: at most 59,652,323 points pass with one record each, or 9,942,053 with six. A
    // null array or a count of 0 or less becomes 0 points, which freezes an empty mesh.
    const long long llBytes = static_cast<long long>(iPoints) * (OneVertexPerPoint() ? 36 : 216);
    if (llBytes > INT_MAX)
        throw std::invalid_argument("PLXPointsNonInstancedMesh::SetVertices: the vertices need more than 2 GB");
    return iPoints;
}

void PLXPointsNonInstancedMesh::SetVertices(sIMVertex* pVertices, int iCount, bool bTransparent) {
    const int iPoints = CheckedPointCount(pVertices, iCount);
    // The colours are exchanged in the caller's own array, so handing the same array in again
    // would exchange them back. This comes after the check, which leaves the array untouched when
    // it throws. SetPackedVertices is for colours already in packed order and does not write to
    // its input.
    for (int i = 0; i < iPoints; ++i) pVertices[i].m_uiColor = SwapRedBlue(pVertices[i].m_uiColor);
    BuildFrozenMesh(pVertices, iPoints);
    m_bTransparent = m_bTransparent || bTransparent;
}

void PLXPointsNonInstancedMesh::SetPackedVertices(const sIMVertex* pVertices, int iCount, bool bTransparent) {
    const int iPoints = CheckedPointCount(pVertices, iCount);
    BuildFrozenMesh(pVertices, iPoints);
    m_bTransparent = m_bTransparent || bTransparent;
}

MVRMesh& PLXPointsNonInstancedMesh::UnfrozenMesh() {
    // Made on first use, or the mesh that Restart put aside. In the latter case it still holds the
    // earlier points until a write is committed.
    if (!m_pKeptMesh) m_pKeptMesh.reset(new MVRMesh(PLXImmediateDraw::GetDefaultVertexDeclaration()));
    return *m_pKeptMesh;
}

void PLXPointsNonInstancedMesh::FreezeAsItIs() {
    // The buffer keeps what it held when the room for a write could not be
    // made: the points of the last freeze, or none in a new mesh.
    UnfrozenMesh();
    // Ownership moves to m_pMesh, and from here on the mesh counts as frozen.
    m_pMesh = m_pKeptMesh.release();
}

sIMVertex* PLXPointsNonInstancedMesh::BeginVertices(int iCount) {
    CheckNotFrozen();
    const unsigned uiCount = iCount > 0 ? static_cast<unsigned>(iCount) : 0u;
    // The caller writes one record a point, which cannot serve the six-corner layout. The mesh is
    // frozen on this refusal, so CommitVertices must not follow a null returned for a positive
    // count: it would throw.
    if (!OneVertexPerPoint()) {
        MVRPrintln("PLXPointsNonInstancedMesh::BeginVertices: the mesh draws six corners a point, not one vertex");
        FreezeAsItIs();
        return nullptr;
    }
    sIMVertex* pVertices = UnfrozenMesh().BeginWrite<sIMVertex>(uiCount);
    // A null for 0 points is not a refusal. The mesh stays open, and CommitVertices with 0 still
    // has to freeze it.
    if (pVertices == nullptr && uiCount > 0) {
        MVRPrintln("PLXPointsNonInstancedMesh::BeginVertices: no room for %u points, the mesh keeps the points it had",
                   uiCount);
        FreezeAsItIs();
    }
    return pVertices;
}

void PLXPointsNonInstancedMesh::CommitVertices(int iCount, bool bTransparent) {
    CheckNotFrozen();
    MVRMesh& mesh = UnfrozenMesh();
    mesh.Commit(iCount > 0 ? static_cast<unsigned>(iCount) : 0u);
    // BeginVertices accepts only the layout of one vertex a point, so the mode is fixed here. It
    // is set each time because a reused mesh may last have held triangles.
    mesh.m_RenderMode = MVR_RENDER_MODE_POINT_LIST;
    FreezeAsItIs();
    m_bTransparent = m_bTransparent || bTransparent;
}

void PLXPointsNonInstancedMesh::BuildFrozenMesh(const sIMVertex* pVertices, int iCount) {
    BuildFrozenMeshFromRecords(reinterpret_cast<const unsigned char*>(pVertices), sizeof(sIMVertex), 1,
                               iCount > 0 && pVertices != nullptr ? static_cast<unsigned>(iCount) : 0u);
}

void PLXPointsNonInstancedMesh::BuildFrozenMeshFromRecords(const unsigned char* pRecords, unsigned uiStride,
                                                           unsigned uiPerPoint, unsigned uiPoints) {
    // One vertex a point as a point list, or six corners a point (two
    // triangles) as a triangle list, written once into the CPU copy of the
    // GPU mesh's buffer and uploaded from there.
    const bool bOnePerPoint = OneVertexPerPoint();
    const unsigned uiCorners = bOnePerPoint ? 1u : 6u;
    MVRMesh& mesh = UnfrozenMesh();
    // The callers have limited the total bytes to INT_MAX, so this product fits: 100 sprites of
    // six corners ask for 600 records. For 0 points a null span is accepted, and the commit of 0
    // records below empties a reused buffer.
    sIMVertex* pOut = mesh.BeginWrite<sIMVertex>(uiPoints * uiCorners);
    if (pOut == nullptr && uiPoints > 0) {
        MVRPrintln("PLXPointsNonInstancedMesh::SetVertices: no room for %u points, the mesh keeps the points it had",
                   uiPoints);
        FreezeAsItIs();
        return;
    }
    for (unsigned i = 0; i < uiPoints; ++i) {
        // The source is addressed in bytes because the batch may use a larger stride than
        // sIMVertex. With six records a point and a stride of 36, point 2 starts at byte 2 * 6 *
        // 36 = 432.
        const unsigned char* pPoint = pRecords + static_cast<size_t>(i) * uiPerPoint * uiStride;
        if (uiPerPoint == 6 && !bOnePerPoint) {
            // The batch's six corners a point, in its order, as they are.
            for (unsigned c = 0; c < 6; ++c)
                std::memcpy(pOut + static_cast<size_t>(i) * 6 + c, pPoint + static_cast<size_t>(c) * uiStride,
                            sizeof(sIMVertex));
            continue;
        }
        sIMVertex v;
        std::memcpy(&v, pPoint, sizeof v);
        // The first of six corners stands for the whole point here. Its first texture coordinate
        // holds a corner number, which a single record does not carry, so it is reset.
        if (uiPerPoint != 1) v.m_TexCoord[0] = 0.0f;
        if (bOnePerPoint) {
            pOut[i] = v;
            continue;
        }
        for (unsigned c = 0; c < 6; ++c) {
            sIMVertex& corner = pOut[static_cast<size_t>(i) * 6 + c];
            corner = v;
            // The six copies differ only in this corner number; they share one position, and the
            // size in the second coordinate stays as it was.
            corner.m_TexCoord[0] = kSpriteCorners[c];
        }
    }
    mesh.Commit(uiPoints * uiCorners);
    mesh.m_RenderMode = bOnePerPoint ? MVR_RENDER_MODE_POINT_LIST : MVR_RENDER_MODE_TRIANGLE_LIST;
    FreezeAsItIs();
}

void PLXPointsNonInstancedMesh::Freeze() {
    if (IsFrozen()) return;
    PLXImmediateMesh* pBatch = PLXImmediateDraw::g_pDrawMesh;
    if (pBatch == nullptr || pBatch->m_pCPUMesh == nullptr) {
        // An empty mesh is still a frozen one, so a later Draw shows nothing instead of throwing.
        BuildFrozenMesh(nullptr, 0);
        return;
    }
    // The batch holds one record a point as a point list, else six corners a
    // point; the frozen mesh is built from the first record of each point,
    // or from the six corners as they are when it draws six too.
    const MVRCPUMesh& cpu = *pBatch->m_pCPUMesh;
    // The layout is read from the batch itself and may differ from the one this mesh draws;
    // BuildFrozenMeshFromRecords converts between them.
    const unsigned uiPerPoint = pBatch->m_pMesh->m_RenderMode == MVR_RENDER_MODE_POINT_LIST ? 1u : 6u;
    // Whole points only: 13 records at six a point give 2 points, and the odd record is dropped.
    const unsigned uiPoints = cpu.m_uiVertexCount / uiPerPoint;
    // Each copy reads sizeof(sIMVertex) bytes, so a shorter stride would run past the last record.
    // The byte limit is the one CheckedPointCount applies to arrays, but here it is logged and not
    // thrown.
    if (cpu.m_uiStride < sizeof(sIMVertex) ||
        static_cast<long long>(uiPoints) * (OneVertexPerPoint() ? 36 : 216) > INT_MAX) {
        MVRPrintln("PLXPointsNonInstancedMesh::Freeze: the batch of %u points does not fit one buffer, the mesh stays "
                   "empty",
                   uiPoints);
        BuildFrozenMesh(nullptr, 0);
        return;
    }
    BuildFrozenMeshFromRecords(cpu.m_pVertexData, cpu.m_uiStride, uiPerPoint, uiPoints);
}

void PLXPointsNonInstancedMesh::SetClipPlane(const MVRPlane& plane, int iIndex) {
    // Allowed on a frozen mesh too, since the planes are no part of the vertices and DrawWith
    // uploads them at each draw.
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
    // The corner number replaces the source's first texture coordinate; the other fields are
    // carried over.
    destination.m_TexCoord[0] = static_cast<float>(iCorner);
    destination.m_TexCoord[1] = source.m_TexCoord[1];
    destination.m_uiColor = source.m_uiColor;
    destination.m_uiSelectionColorA = source.m_uiSelectionColorA;
    destination.m_uiSelectionColorB = source.m_uiSelectionColorB;
}

MVRTexture* PLXPointsNonInstancedMesh::SpriteTexture() const {
    // Sampling no texture reads black on OpenGL ES: an untextured sprite is
    // drawn with the white template, so it shows its colour. So is a sprite
    // whose texture was made on a GL context that is gone.
    const bool bUsable = m_pTexture != nullptr && m_pTexture->IsUsableOnCurrentContext();
    return bUsable ? m_pTexture : PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE);
}

void PLXPointsNonInstancedMesh::DrawFrozen() {
    const MVRPlatformVertexBuffer* pBuffer = m_pMesh->GetVertexBuffer();
    const unsigned uiRecords = pBuffer != nullptr ? pBuffer->m_uiVertexCount : 0u;
    // This must agree with OneVertexPerPoint, which chose the layout when the buffer was filled.
    // Here each record is one instance of the shared quad, so the mesh's point list mode plays no
    // part. Otherwise the buffer is drawn directly, as pixel points or as six-corner triangles.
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
    // Leaves before anything is pushed, so both state stacks stay balanced.
    if (pDevice == nullptr || pDiffuse == nullptr) return;
    pDiffuse->SetTexture(m_fPointSize > 0.0f ? SpriteTexture() : PLXImmediateDraw::GetTemplateTexture(PLX_TEXTURE_WHITE));
    PLXGlobalShaderConstants::SetMaterial(m_Material);
    // Selection pushes the default state so that ids are not drawn with a blend the caller left
    // current. A normal draw of an opaque mesh pushes nothing and keeps the caller's blend.
    MVRBlendState* pBlend = bSelection ? &pDevice->m_BlendStates[0]
                                       : (m_bTransparent ? PLXImmediateDraw::GetWallBlendState() : nullptr);
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    PLXImmediateDraw::PushRasterizerState(pDevice->m_RasterizerStates[2]);
    float afPlanes[24];
    for (int i = 0; i < 6; ++i) {
        // Four floats a plane, the normal and then d: plane 2 fills entries 8 to 11. The 24 floats
        // make the 96 bytes the constant was created with.
        afPlanes[i * 4 + 0] = m_ClipPlanes[i].n.x;
        afPlanes[i * 4 + 1] = m_ClipPlanes[i].n.y;
        afPlanes[i * 4 + 2] = m_ClipPlanes[i].n.z;
        afPlanes[i * 4 + 3] = m_ClipPlanes[i].d;
    }
    m_pClipPlanes->SetRaw(afPlanes, sizeof afPlanes);
    // Texture, material and planes are all set before the effect is activated, because nothing
    // here refreshes them in the active shader afterwards.
    if (pEffect) pEffect->Activate();
    DrawFrozen();
    PLXImmediateDraw::PopRasterizerState();
    if (pBlend) PLXImmediateDraw::PopBlendState();
}

void PLXPointsNonInstancedMesh::Draw() {
    if (!IsFrozen()) ThrowNotFrozen();
    const bool bClipped = CheckClipPlanesUsed();
    // The size picks sprites or pixels, and the clipping variant is asked for only when at least
    // one plane is set.
    DrawWith(m_fPointSize > 0.0f ? PLXImmediateDraw::GetPointsShader(bClipped)
                                 : PLXImmediateDraw::GetPixelPointsShader(bClipped),
             false);
}

void PLXPointsNonInstancedMesh::DrawForSelection() {
    if (!IsFrozen()) ThrowNotFrozen();
    // Pixel points are left out of the selection pass, so they cannot be picked.
    if (m_fPointSize <= 0.0f) return;
    DrawWith(PLXImmediateDraw::GetPointsSelectionShader(), true);
}

void PLXPointsNonInstancedMesh::Draw(MVRShaderEffect* pEffect) {
    if (!IsFrozen()) ThrowNotFrozen();
    // Differs from DrawWith in what it leaves to the caller: no rasterizer state is pushed and the
    // clip planes are not uploaded, so an effect that needs either must have it arranged
    // beforehand.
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
