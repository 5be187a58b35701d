#include "chart/draw/PLXLinesMesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXRenderStates.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

namespace {

const char* const kFrozen = "This instance is frozen and no further modifications may be made";
const char* const kNaN = "Never send NaNs to the GPU";
const char* const kNotFrozen = "Must call PLXLinesMesh::Freeze() to complete the vertices before calling Draw()";
const char* const kTooFewPoints = "PLXLinesMesh expects a point count greater than or equal to 2";
const char* const kNegativeCount = "PLXLinesMesh expects a record count greater than or equal to 0";

// Segments one draw of 16-bit indices addresses (four corners each).
constexpr unsigned kSegmentsPer16BitPiece = 16384;

bool Instancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_bInstancingSupported;
}

bool Has32BitIndices() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_b32BitIndicesSupported;
}

// Byte counts handed to the mesh factory are ints: a product that does not
// fit is refused rather than wrapped.
bool FitsInt(uint64_t uiBytes) { return uiBytes <= static_cast<uint64_t>(std::numeric_limits<int>::max()); }

// A record is stored as three 16-byte lanes and one 8-byte tail (in memory
// order: this end and w; the other end and the side offset; the across-line
// coordinate, width and both colours; the selection colours): four stores
// where field by field the compiler emits about ten.
typedef float LineLane __attribute__((vector_size(16)));
typedef uint32_t LineWords __attribute__((vector_size(16)));
static_assert(offsetof(sIMLineVertex, m_OtherEnd) == 16 && offsetof(sIMLineVertex, m_Params) == 28 &&
                  offsetof(sIMLineVertex, m_uiSelectionColorA) == 48,
              "the lanes follow the record's layout");

inline uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

inline void StoreRecord(sIMLineVertex* pRecord, const LineLane& thisEnd, const LineLane& otherEnd,
                        const LineWords& params, const uint32_t (&tail)[2]) {
    unsigned char* p = reinterpret_cast<unsigned char*>(pRecord);
    std::memcpy(p, &thisEnd, 16);
    std::memcpy(p + 16, &otherEnd, 16);
    std::memcpy(p + 32, &params, 16);
    std::memcpy(p + 48, tail, 8);
}

// The four corners of a segment's quad without instancing, in order:
//   corner  end it sits at  across-line coordinate  sign of the side offset
//     0        this end              0                        +
//     1        other end             0                        -
//     2        this end              1                        -
//     3        other end             1                        +
// Each corner is the record with its ends (and their colours) exchanged
// when it sits at the other end, w 0, the side offset times the sign and
// the across-line coordinate set. The 224 bytes are fourteen 16-byte lanes
// (stored whole, as the records above).
void WriteCorners(const sIMLineVertex& record, sIMLineVertex* pOut) {
    uint32_t w[14];
    std::memcpy(w, &record, sizeof w);
    const uint32_t x0 = w[0], y0 = w[1], z0 = w[2], x1 = w[4], y1 = w[5], z1 = w[6];
    const uint32_t uiPlus = Bits(+1.0f * record.m_Params[0]), uiMinus = Bits(-1.0f * record.m_Params[0]);
    const uint32_t uiOne = Bits(1.0f), uiWidth = w[9], c0 = w[10], c1 = w[11], uiSelA = w[12], uiSelB = w[13];
    const LineWords lanes[14] = {
        {x0, y0, z0, 0u},         {x1, y1, z1, uiPlus},     {0u, uiWidth, c0, c1},    {uiSelA, uiSelB, x1, y1},
        {z1, 0u, x0, y0},         {z0, uiMinus, 0u, uiWidth}, {c1, c0, uiSelA, uiSelB}, {x0, y0, z0, 0u},
        {x1, y1, z1, uiMinus},    {uiOne, uiWidth, c0, c1}, {uiSelA, uiSelB, x1, y1}, {z1, 0u, x0, y0},
        {z0, uiPlus, uiOne, uiWidth}, {c1, c0, uiSelA, uiSelB}};
    unsigned char* p = reinterpret_cast<unsigned char*>(pOut);
    for (int i = 0; i < 14; ++i) std::memcpy(p + 16 * i, &lanes[i], 16);
}

// The records of the n segments between neighbouring points (into pOut, and
// the same into pCopy when bCopy). Everything is held in locals, so that the
// stores cannot be taken to change the arrays' next values, and each point is
// converted once and carried to the next segment.
template <bool bCopy, class Coord, class ColorOf>
void WriteSegments(const Coord* pX, const Coord* pY, const Coord* pZ, ColorOf colorOf, int n, float fSide,
                   float fWidth, uint32_t uiSelection, sIMLineVertex* pOut, sIMLineVertex* pCopy) {
    uint32_t uiWidthBits;
    std::memcpy(&uiWidthBits, &fWidth, 4);
    // The across-line coordinate 0.0f is the word 0.
    LineLane thisEnd = {static_cast<float>(pX[0]), static_cast<float>(pY[0]), static_cast<float>(pZ[0]), 0.0f};
    uint32_t uiThis = PLXPackColorARGB(colorOf(0));
    for (int k = 0; k < n; ++k) {
        const LineLane otherEnd = {static_cast<float>(pX[k + 1]), static_cast<float>(pY[k + 1]),
                                   static_cast<float>(pZ[k + 1]), fSide};
        const uint32_t uiOther = PLXPackColorARGB(colorOf(k + 1));
        const LineWords params = {0u, uiWidthBits, uiThis, uiOther};
        const uint32_t tail[2] = {uiSelection, static_cast<uint32_t>(k + 1)};
        StoreRecord(pOut + k, thisEnd, otherEnd, params, tail);
        if constexpr (bCopy) StoreRecord(pCopy + k, thisEnd, otherEnd, params, tail);
        thisEnd = otherEnd;
        thisEnd[3] = 0.0f;
        uiThis = uiOther;
    }
}

}  // namespace

PLXLinesMesh::PLXLinesMesh(float fThickness, bool bStrips, bool bAntiAliased)
    : m_bTransparent(false),
      m_pMesh(nullptr),
      m_pTexture(nullptr),
      m_fThickness(fThickness),
      m_bStrips(bStrips),
      m_bAntiAliased(bAntiAliased),
      m_pSegments(nullptr),
      m_iSegmentCount(0) {
    if (bStrips)
        PLXImmediateDraw::BeginLineStrips(fThickness, bAntiAliased);
    else
        PLXImmediateDraw::BeginLines(fThickness, bAntiAliased);
}

PLXLinesMesh::~PLXLinesMesh() {
    delete m_pMesh;
    delete[] m_pSegments;
}

void PLXLinesMesh::ThrowIfFrozen() const {
    if (m_pMesh != nullptr) throw std::invalid_argument(kFrozen);
}

void PLXLinesMesh::SetVertexColor(int iArgb) {
    ThrowIfFrozen();
    PLXImmediateDraw::LineColorARGB(iArgb);
    m_bTransparent = true;
}

void PLXLinesMesh::SetVertex3(float x, float y, float z) { SetVertex4(x, y, z, 0.0f); }

void PLXLinesMesh::SetVertex4(float x, float y, float z, float /*w*/) {
    ThrowIfFrozen();
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) throw std::invalid_argument(kNaN);
    PLXImmediateDraw::LineVertex3f(x, y, z);
}

void PLXLinesMesh::SetSelectionId(long long id) {
    ThrowIfFrozen();
    PLXImmediateDraw::LineSelectionColor(id);
}

void PLXLinesMesh::SetOpacity(float fOpacity) {
    m_Material.m_vDiffuseColor.w = fOpacity;
    if (fOpacity < 1.0f) m_bTransparent = true;
}

void PLXLinesMesh::Freeze() {
    if (m_pMesh != nullptr) return;
    m_pMesh = PLXImmediateDraw::CreateLinesMesh();
}

sIMLineVertex* PLXLinesMesh::LockForRefill(unsigned uiSegments) {
    if (m_pMesh == nullptr || uiSegments == 0) return nullptr;
    MVRPlatformVertexBuffer* pBuffer = m_pMesh->GetVertexBuffer();
    const MVRVertexDeclaration* pDeclaration = m_pMesh->m_pVertexDeclaration;
    MVRIndexedMesh* pIndexed = dynamic_cast<MVRIndexedMesh*>(m_pMesh);
    const unsigned uiRecords = Instancing() ? uiSegments : uiSegments * 4u;
    const bool bSameShape = Instancing() ? pIndexed == nullptr && m_pMesh->m_RenderMode == MVR_RENDER_MODE_POINT_LIST
                                         : pIndexed != nullptr && pIndexed->GetIndexCount() == uiSegments * 6u;
    if (!bSameShape || pBuffer->m_uiVertexCount != uiRecords || pBuffer->m_uiCapacity < uiRecords ||
        pDeclaration->m_uiVertexStride != sizeof(sIMLineVertex) || pDeclaration->m_uiInstanceStride != 0)
        return nullptr;
    return static_cast<sIMLineVertex*>(pBuffer->Lock(MVR_LOCK_WRITE));
}

void PLXLinesMesh::SetVertices(const sIMLineVertex* pRecords, int iCount, bool bTransparent) {
    if (iCount < 0) throw std::invalid_argument(kNegativeCount);
    const unsigned uiCount = pRecords != nullptr ? static_cast<unsigned>(iCount) : 0u;
    const unsigned uiSegments = m_bStrips ? uiCount : uiCount - uiCount / 2;
    const unsigned uiStep = m_bStrips ? 1u : 2u;
    MVRVertexDeclaration* pDeclaration = PLXImmediateDraw::GetLinesVertexDeclaration();

    // A mesh of the same segment count is refilled in place: the records (or
    // corners) are written straight into its CPU copy, which is uploaded into
    // the same GL buffer, and its indices, if any, stay as they are. A series
    // that updates every frame allocates nothing. Otherwise the new mesh is
    // built completely before the old one goes, so that a refusal leaves the
    // mesh as it was.
    if (sIMLineVertex* pOut = LockForRefill(uiSegments)) {
        if (Instancing() && uiStep == 1) {
            std::memcpy(pOut, pRecords, static_cast<size_t>(uiSegments) * sizeof(sIMLineVertex));
        } else if (Instancing()) {
            for (unsigned k = 0; k < uiSegments; ++k) pOut[k] = pRecords[static_cast<size_t>(k) * uiStep];
        } else {
            for (unsigned k = 0; k < uiSegments; ++k)
                WriteCorners(pRecords[static_cast<size_t>(k) * uiStep], pOut + static_cast<size_t>(k) * 4);
        }
        m_pMesh->GetVertexBuffer()->Unlock();
        if (bTransparent) m_bTransparent = true;
        return;
    }
    MVRMesh* pNew = nullptr;
    if (Instancing()) {
        const uint64_t uiBytes = static_cast<uint64_t>(uiSegments) * sizeof(sIMLineVertex);
        if (!FitsInt(uiBytes)) {
            MVRPrint("PLXLinesMesh: %u segments are too many for one mesh", uiSegments);
            return;
        }
        const sIMLineVertex* pUsed = pRecords;
        sIMLineVertex* pCompact = nullptr;
        if (!m_bStrips && uiSegments > 0) {
            pCompact = new (std::nothrow) sIMLineVertex[uiSegments];
            if (pCompact == nullptr) {
                MVRPrint("PLXLinesMesh: no memory for %u segments", uiSegments);
                return;
            }
            for (unsigned i = 0; i < uiSegments; ++i) pCompact[i] = pRecords[i * uiStep];
            pUsed = pCompact;
        }
        unsigned char* pBytes = reinterpret_cast<unsigned char*>(const_cast<sIMLineVertex*>(pUsed));
        pNew = PLXMeshFactory::CreateMeshWithRawData(pDeclaration, pBytes, static_cast<int>(uiBytes));
        pNew->m_RenderMode = MVR_RENDER_MODE_POINT_LIST;
        delete[] pCompact;
    } else {
        const uint64_t uiVertices = static_cast<uint64_t>(uiSegments) * 4u;
        const bool b32 = uiVertices > 65536u && Has32BitIndices();
        const unsigned uiIndexSize = b32 ? 4u : 2u;
        const uint64_t uiVertexBytes = uiVertices * sizeof(sIMLineVertex);
        const uint64_t uiIndexBytes = static_cast<uint64_t>(uiSegments) * 6u * uiIndexSize;
        if (!FitsInt(uiVertexBytes) || !FitsInt(uiIndexBytes)) {
            MVRPrint("PLXLinesMesh: %u segments are too many for one mesh", uiSegments);
            return;
        }
        sIMLineVertex* pCorners = new (std::nothrow) sIMLineVertex[static_cast<size_t>(uiVertices)];
        unsigned char* pIndices = new (std::nothrow) unsigned char[static_cast<size_t>(uiIndexBytes)];
        if ((uiVertices != 0 && pCorners == nullptr) || (uiIndexBytes != 0 && pIndices == nullptr)) {
            delete[] pCorners;
            delete[] pIndices;
            MVRPrint("PLXLinesMesh: no memory for %u segments", uiSegments);
            return;
        }
        uint16_t* p16 = reinterpret_cast<uint16_t*>(pIndices);
        uint32_t* p32 = reinterpret_cast<uint32_t*>(pIndices);
        for (unsigned k = 0; k < uiSegments; ++k) {
            const sIMLineVertex& record = pRecords[static_cast<size_t>(k) * uiStep];
            WriteCorners(record, pCorners + static_cast<size_t>(k) * 4);
            // 16-bit indices count from the start of their piece.
            const uint32_t v = b32 ? k * 4u : (k % kSegmentsPer16BitPiece) * 4u;
            const uint32_t aIndex[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
            for (unsigned i = 0; i < 6; ++i) {
                if (b32)
                    p32[static_cast<size_t>(k) * 6 + i] = aIndex[i];
                else
                    p16[static_cast<size_t>(k) * 6 + i] = static_cast<uint16_t>(aIndex[i]);
            }
        }
        MVRIndexedMesh* pIndexed = PLXMeshFactory::CreateIndexedMeshWithRawData(
            pDeclaration, reinterpret_cast<unsigned char*>(pCorners), static_cast<int>(uiVertexBytes),
            b32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16, pIndices, static_cast<int>(uiIndexBytes));
        pIndexed->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
        pNew = pIndexed;
        delete[] pCorners;
        delete[] pIndices;
    }
    delete m_pMesh;
    m_pMesh = pNew;
    if (bTransparent) m_bTransparent = true;
}

template <class Coord, class ColorOf>
void PLXLinesMesh::FillSegments(int iSelection, const Coord* pX, const Coord* pY, const Coord* pZ, ColorOf colorOf,
                                int iCount, bool bTransparent) {
    if (iCount < 2) throw std::invalid_argument(kTooFewPoints);
    const int n = iCount - 1;
    if (!FitsInt(static_cast<uint64_t>(n) * sizeof(sIMLineVertex))) {
        MVRPrint("PLXLinesMesh: %d segments are too many for one mesh", n);
        return;
    }
    if (m_pSegments == nullptr || m_iSegmentCount != n) {
        sIMLineVertex* pSegments = new (std::nothrow) sIMLineVertex[static_cast<size_t>(n)];
        if (pSegments == nullptr) {
            MVRPrint("PLXLinesMesh: no memory for %d segments", n);
            return;
        }
        delete[] m_pSegments;
        m_pSegments = pSegments;
        m_iSegmentCount = n;
    }
    const float fWidth = m_bAntiAliased ? m_fThickness + 2.0f : m_fThickness;
    // Strips on the instanced path: when the GPU mesh is refilled in place,
    // each record is written into its CPU copy in the same pass as into the
    // scratch records, and the copy is uploaded as it is.
    sIMLineVertex* pCopy = m_bStrips && Instancing() ? LockForRefill(static_cast<unsigned>(n)) : nullptr;
    if (pCopy != nullptr) {
        WriteSegments<true>(pX, pY, pZ, colorOf, n, -m_fThickness, fWidth, static_cast<uint32_t>(iSelection),
                            m_pSegments, pCopy);
        m_pMesh->GetVertexBuffer()->Unlock();
        if (bTransparent) m_bTransparent = true;
        return;
    }
    WriteSegments<false>(pX, pY, pZ, colorOf, n, -m_fThickness, fWidth, static_cast<uint32_t>(iSelection), m_pSegments,
                         nullptr);
    SetVertices(m_pSegments, n, bTransparent);
}

void PLXLinesMesh::SetData(int iSelection, const double* pX, const double* pY, const double* pZ, const int* pColors,
                           int iCount, bool bTransparent) {
    FillSegments(iSelection, pX, pY, pZ, [pColors](int i) { return pColors[i]; }, iCount, bTransparent);
}

void PLXLinesMesh::SetData(int iSelection, const double* pX, const double* pY, const double* pZ, int iColor,
                           int iCount, bool bTransparent) {
    FillSegments(iSelection, pX, pY, pZ, [iColor](int) { return iColor; }, iCount, bTransparent);
}

void PLXLinesMesh::SetData(int iSelection, const float* pX, const float* pY, const float* pZ, const int* pColors,
                           int iCount, bool bTransparent) {
    FillSegments(iSelection, pX, pY, pZ, [pColors](int i) { return pColors[i]; }, iCount, bTransparent);
}

void PLXLinesMesh::Draw() {
    DrawWith(m_bAntiAliased ? PLXImmediateDraw::GetAntiAliasLinesShader() : PLXImmediateDraw::GetLinesShader(), true);
}

void PLXLinesMesh::Draw(MVRShaderEffect* pEffect) { DrawWith(pEffect, false); }

void PLXLinesMesh::DrawWith(MVRShaderEffect* pEffect, bool bOwnRasterizerState) {
    if (m_pMesh == nullptr) throw std::invalid_argument(kNotFrozen);
    PLXGlobalShaderConstants::SetMaterial(m_Material);
    // Pushed and popped on the same decision, so the stacks keep their depths.
    MVRBlendState* pBlend = m_bTransparent || m_bAntiAliased || m_Material.m_vDiffuseColor.w < 1.0f
                                ? PLXImmediateDraw::GetWallBlendState()
                                : nullptr;
    MVRRasterizerState* pRasterizer = bOwnRasterizerState ? PLXImmediateDraw::GetCoplanarLinesRasterizerState() : nullptr;
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    if (pRasterizer) PLXImmediateDraw::PushRasterizerState(*pRasterizer);
    if (pEffect != nullptr) {
        pEffect->Activate();
        if (m_pTexture != nullptr) {
            if (MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture()) {
                pDiffuse->SetTexture(m_pTexture);
                pEffect->RefreshConstant(pDiffuse->m_iEntryIndex);
            }
        }
        MVRIndexedMesh* pIndexed = dynamic_cast<MVRIndexedMesh*>(m_pMesh);
        if (Instancing()) {
            MVRIndexedMesh* pQuad = PLXImmediateDraw::GetLinesQuadMesh();
            MVRVertexDeclaration* pCompound = PLXImmediateDraw::GetCompoundLinesVertexDeclaration();
            const int iInstances = static_cast<int>(m_pMesh->GetVertexBuffer()->m_uiVertexCount);
            if (pQuad != nullptr && pCompound != nullptr && iInstances > 0)
                pQuad->RenderInstances(*m_pMesh, *pCompound, iInstances);
        } else if (pIndexed != nullptr && pIndexed->GetIndexCount() > 0) {
            const unsigned uiVertices = pIndexed->GetVertexBuffer()->m_uiVertexCount;
            if (pIndexed->m_IndexType != MVR_DATA_TYPE_UINT16 || uiVertices <= kSegmentsPer16BitPiece * 4u) {
                pIndexed->Render();
            } else {
                // Piece by piece, each with its own base vertex.
                const unsigned uiIndicesPerPiece = kSegmentsPer16BitPiece * 6u;
                const unsigned uiIndices = pIndexed->GetIndexCount();
                for (unsigned uiFirst = 0, uiPiece = 0; uiFirst < uiIndices; uiFirst += uiIndicesPerPiece, ++uiPiece) {
                    const unsigned uiCount = uiIndices - uiFirst < uiIndicesPerPiece ? uiIndices - uiFirst
                                                                                     : uiIndicesPerPiece;
                    pIndexed->RenderIndexTrianglesRange(uiPiece * kSegmentsPer16BitPiece * 4u, uiFirst, uiCount);
                }
            }
        }
    }
    if (pBlend) PLXImmediateDraw::PopBlendState();
    if (pRasterizer) PLXImmediateDraw::PopRasterizerState();
}
