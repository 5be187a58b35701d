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
#include "graphics/MVRTextureManager.h"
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

// Two neighbouring coordinates as floats: a double pair is converted in one
// step, a float pair is loaded as it is.
typedef float FloatPair __attribute__((vector_size(8)));
typedef double DoublePair __attribute__((vector_size(16)));

inline FloatPair PairAt(const float* p) {
    FloatPair f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

inline FloatPair PairAt(const double* p) {
    DoublePair d;
    std::memcpy(&d, p, sizeof d);
    return __builtin_convertvector(d, FloatPair);
}

inline void StoreTail(sIMLineVertex* pRecord, uint32_t uiSelection, uint32_t uiIndex) {
    const uint32_t tail[2] = {uiSelection, uiIndex};
    std::memcpy(reinterpret_cast<unsigned char*>(pRecord) + 48, tail, 8);
}

inline void StoreLanes(sIMLineVertex* pRecord, const LineLane& thisEnd, const LineLane& otherEnd,
                       const LineWords& params) {
    unsigned char* p = reinterpret_cast<unsigned char*>(pRecord);
    std::memcpy(p, &thisEnd, 16);
    std::memcpy(p + 16, &otherEnd, 16);
    std::memcpy(p + 32, &params, 16);
}

// The records of the n segments between neighbouring points. Everything is
// held in locals, so that the stores cannot be taken to change the arrays'
// next values, and each point is converted once and carried to the next
// segment; points come two at a time (one conversion and two shuffles give
// both other ends). Coord is float or double; colorOf(i) answers point i's
// ARGB colour (from an array, or one for all).
template <class Coord, class ColorOf>
void WriteSegments(const Coord* pX, const Coord* pY, const Coord* pZ, ColorOf colorOf, int n, float fSide,
                   float fWidth, uint32_t uiSelection, sIMLineVertex* pOut) {
    const uint32_t uiWidthBits = Bits(fWidth);
    const FloatPair side = {fSide, fSide};
    const LineLane zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // The across-line coordinate 0.0f is the word 0.
    LineLane thisEnd = {static_cast<float>(pX[0]), static_cast<float>(pY[0]), static_cast<float>(pZ[0]), 0.0f};
    uint32_t uiThis = PLXPackColorARGB(colorOf(0));
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const FloatPair x = PairAt(pX + k + 1), y = PairAt(pY + k + 1), z = PairAt(pZ + k + 1);
        const LineLane xy = __builtin_shufflevector(x, y, 0, 2, 1, 3);      // x1 y1 x2 y2
        const LineLane zs = __builtin_shufflevector(z, side, 0, 2, 1, 3);   // z1 s z2 s
        const LineLane first = __builtin_shufflevector(xy, zs, 0, 1, 4, 5);
        const LineLane second = __builtin_shufflevector(xy, zs, 2, 3, 6, 7);
        const uint32_t uiFirst = PLXPackColorARGB(colorOf(k + 1)), uiSecond = PLXPackColorARGB(colorOf(k + 2));
        StoreLanes(pOut + k, thisEnd, first, LineWords{0u, uiWidthBits, uiThis, uiFirst});
        StoreTail(pOut + k, uiSelection, static_cast<uint32_t>(k + 1));
        StoreLanes(pOut + k + 1, __builtin_shufflevector(first, zero, 0, 1, 2, 4), second,
                   LineWords{0u, uiWidthBits, uiFirst, uiSecond});
        StoreTail(pOut + k + 1, uiSelection, static_cast<uint32_t>(k + 2));
        thisEnd = __builtin_shufflevector(second, zero, 0, 1, 2, 4);
        uiThis = uiSecond;
    }
    if (k < n) {
        const LineLane otherEnd = {static_cast<float>(pX[k + 1]), static_cast<float>(pY[k + 1]),
                                   static_cast<float>(pZ[k + 1]), fSide};
        const uint32_t uiOther = PLXPackColorARGB(colorOf(k + 1));
        StoreLanes(pOut + k, thisEnd, otherEnd, LineWords{0u, uiWidthBits, uiThis, uiOther});
        StoreTail(pOut + k, uiSelection, static_cast<uint32_t>(k + 1));
    }
}

// The six indices v, v+1, v+2, v+2, v+1, v+3 of each segment's quad (v = 4 ×
// the segment); 16-bit indices count from the start of their piece.
template <class Index>
void WriteIndices(void* pData, unsigned uiSegments) {
    Index* p = static_cast<Index*>(pData);
    for (unsigned k = 0; k < uiSegments; ++k) {
        const uint32_t v = sizeof(Index) == 4 ? k * 4u : (k % kSegmentsPer16BitPiece) * 4u;
        const uint32_t aIndex[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
        for (unsigned i = 0; i < 6; ++i) p[static_cast<size_t>(k) * 6 + i] = static_cast<Index>(aIndex[i]);
    }
}

MVRVertexDeclaration* LinesDeclaration() { return PLXImmediateDraw::GetLinesVertexDeclaration(); }

// A GPU mesh SetVertices made for this toolkit's lines: an instance stream
// (a plain point-list mesh of records), or corners (an indexed triangle list
// with this index type).
bool IsInstanceStream(const MVRMesh* pMesh) {
    return pMesh != nullptr && pMesh->m_pVertexDeclaration == LinesDeclaration() &&
           pMesh->m_RenderMode == MVR_RENDER_MODE_POINT_LIST && dynamic_cast<const MVRIndexedMesh*>(pMesh) == nullptr;
}

MVRIndexedMesh* CornerMesh(MVRMesh* pMesh, eMVRDataType indexType) {
    MVRIndexedMesh* pIndexed = dynamic_cast<MVRIndexedMesh*>(pMesh);
    return pIndexed != nullptr && pIndexed->m_pVertexDeclaration == LinesDeclaration() &&
                   pIndexed->m_RenderMode == MVR_RENDER_MODE_TRIANGLE_LIST && pIndexed->m_IndexType == indexType
               ? pIndexed
               : nullptr;
}

void LogNoRoom(unsigned uiSegments) {
    MVRPrint("PLXLinesMesh: no memory for %u segments, the mesh keeps what it held", uiSegments);
}

}  // namespace

PLXLinesMesh::PLXLinesMesh(float fThickness, bool bStrips, bool bAntiAliased)
    : m_bTransparent(false),
      m_pMesh(),
      m_pTexture(nullptr),
      m_fThickness(fThickness),
      m_bStrips(bStrips),
      m_bAntiAliased(bAntiAliased),
      m_pSegments(nullptr),
      m_iSegmentCount(0),
      m_pScratch() {
    if (bStrips)
        PLXImmediateDraw::BeginLineStrips(fThickness, bAntiAliased);
    else
        PLXImmediateDraw::BeginLines(fThickness, bAntiAliased);
}

PLXLinesMesh::~PLXLinesMesh() { MVRTextureManager::ForgetSlot(&m_pTexture); }

void PLXLinesMesh::SetTexture(MVRTexture* pTexture) {
    m_pTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pTexture);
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
    m_pMesh.reset(PLXImmediateDraw::CreateLinesMesh());
}

bool PLXLinesMesh::IsOwnCopy(const sIMLineVertex* pRecords) const {
    if (m_pMesh == nullptr || pRecords == nullptr) return false;
    MVRPlatformVertexBuffer* pBuffer = m_pMesh->GetVertexBuffer();
    if (pBuffer == nullptr) return false;
    const uintptr_t uiStart = reinterpret_cast<uintptr_t>(pBuffer->Lock(MVR_LOCK_READ_ONLY));
    pBuffer->Unlock();
    const uintptr_t uiEnd = uiStart + static_cast<uintptr_t>(pBuffer->m_uiCapacity) * sizeof(sIMLineVertex);
    const uintptr_t uiRecords = reinterpret_cast<uintptr_t>(pRecords);
    return uiStart != 0 && uiRecords >= uiStart && uiRecords < uiEnd;
}

template <class Write>
bool PLXLinesMesh::WriteInstances(unsigned uiSegments, bool bFresh, Write write, sIMLineVertex*& pOut) {
    if (!FitsInt(static_cast<uint64_t>(uiSegments) * sizeof(sIMLineVertex))) {
        MVRPrint("PLXLinesMesh: %u segments are too many for one mesh", uiSegments);
        return false;
    }
    std::unique_ptr<MVRMesh> pNew;
    MVRMesh* pTarget = !bFresh && IsInstanceStream(m_pMesh.get()) ? m_pMesh.get() : nullptr;
    if (pTarget == nullptr) {
        pNew.reset(new MVRMesh(LinesDeclaration()));
        pNew->m_RenderMode = MVR_RENDER_MODE_POINT_LIST;
        pTarget = pNew.get();
    }
    // A refused write leaves the copy (and so the present mesh) as it was.
    sIMLineVertex* pSpan = pTarget->BeginWrite<sIMLineVertex>(uiSegments);
    if (pSpan == nullptr && uiSegments != 0) {
        LogNoRoom(uiSegments);
        return false;
    }
    if (uiSegments != 0) write(pSpan);
    pTarget->Commit(uiSegments);
    if (pNew != nullptr) m_pMesh = std::move(pNew);
    pOut = pSpan;
    return true;
}

template <class Write>
bool PLXLinesMesh::WriteCornerMesh(unsigned uiSegments, bool bFresh, Write write) {
    const uint64_t uiVertices = static_cast<uint64_t>(uiSegments) * 4u;
    const bool b32 = uiVertices > 65536u && Has32BitIndices();
    const eMVRDataType indexType = b32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16;
    const uint64_t uiIndices = static_cast<uint64_t>(uiSegments) * 6u;
    if (!FitsInt(uiVertices * sizeof(sIMLineVertex)) || !FitsInt(uiIndices * (b32 ? 4u : 2u))) {
        MVRPrint("PLXLinesMesh: %u segments are too many for one mesh", uiSegments);
        return false;
    }
    std::unique_ptr<MVRIndexedMesh> pNew;
    MVRIndexedMesh* pTarget = bFresh ? nullptr : CornerMesh(m_pMesh.get(), indexType);
    if (pTarget == nullptr) {
        pNew.reset(new MVRIndexedMesh(LinesDeclaration(), indexType));
        pNew->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
        pTarget = pNew.get();
    }
    // Room for the indices first (a mesh of this segment count has them
    // already), then for the corners: either refusal changes nothing that
    // is drawn, since the counts are set only once both are written.
    MVRPlatformIndexBuffer& indices = *pTarget->m_pIndexBuffer;
    const uint32_t uiIndexCount = static_cast<uint32_t>(uiIndices);
    const bool bIndices = indices.m_uiIndexCount != uiIndexCount;
    void* pIndexData = nullptr;
    if (bIndices && uiIndexCount != 0) {
        try {
            if (indices.m_uiCapacity < uiIndexCount)
                indices.Reserve(static_cast<int>(uiIndexCount - indices.m_uiCapacity));
            pIndexData = indices.Lock(MVR_LOCK_WRITE);
        } catch (const std::bad_alloc&) {
            pIndexData = nullptr;
        }
        if (pIndexData == nullptr) {
            LogNoRoom(uiSegments);
            return false;
        }
    }
    sIMLineVertex* pSpan = pTarget->BeginWrite<sIMLineVertex>(static_cast<unsigned>(uiVertices));
    if (pSpan == nullptr && uiVertices != 0) {
        LogNoRoom(uiSegments);
        return false;
    }
    if (bIndices) {
        if (pIndexData != nullptr) {
            if (b32)
                WriteIndices<uint32_t>(pIndexData, uiSegments);
            else
                WriteIndices<uint16_t>(pIndexData, uiSegments);
        }
        indices.m_uiIndexCount = uiIndexCount;
        indices.Unlock();
    }
    if (uiSegments != 0) write(pSpan);
    pTarget->Commit(static_cast<unsigned>(uiVertices));
    if (pNew != nullptr) m_pMesh = std::move(pNew);
    return true;
}

bool PLXLinesMesh::ReplaceRecords(const sIMLineVertex* pRecords, unsigned uiCount) {
    const unsigned uiSegments = m_bStrips ? uiCount : uiCount - uiCount / 2;
    const size_t uiStep = m_bStrips ? 1u : 2u;
    const bool bFresh = IsOwnCopy(pRecords);
    if (Instancing()) {
        sIMLineVertex* pSpan = nullptr;
        return WriteInstances(uiSegments, bFresh, [&](sIMLineVertex* pOut) {
            if (uiStep == 1) {
                std::memcpy(pOut, pRecords, static_cast<size_t>(uiSegments) * sizeof(sIMLineVertex));
            } else {
                for (size_t k = 0; k < uiSegments; ++k) pOut[k] = pRecords[k * uiStep];
            }
        }, pSpan);
    }
    return WriteCornerMesh(uiSegments, bFresh, [&](sIMLineVertex* pOut) {
        for (size_t k = 0; k < uiSegments; ++k) WriteCorners(pRecords[k * uiStep], pOut + k * 4);
    });
}

void PLXLinesMesh::SetVertices(const sIMLineVertex* pRecords, int iCount, bool bTransparent) {
    if (iCount < 0) throw std::invalid_argument(kNegativeCount);
    if (!ReplaceRecords(pRecords, pRecords != nullptr ? static_cast<unsigned>(iCount) : 0u)) return;
    // The copy no longer holds SetData's records as they were.
    if (m_pSegments != m_pScratch.get()) {
        m_pSegments = nullptr;
        m_iSegmentCount = 0;
    }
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
    const float fWidth = m_bAntiAliased ? m_fThickness + 2.0f : m_fThickness;
    auto write = [&](sIMLineVertex* pOut) {
        WriteSegments(pX, pY, pZ, colorOf, n, -m_fThickness, fWidth, static_cast<uint32_t>(iSelection), pOut);
    };
    if (m_bStrips && Instancing()) {
        // The records are the instance stream as they are: written once,
        // into the GPU mesh's copy, which m_pSegments then shows.
        sIMLineVertex* pSpan = nullptr;
        if (!WriteInstances(static_cast<unsigned>(n), false, write, pSpan)) return;
        m_pScratch.reset();
        m_pSegments = pSpan;
        m_iSegmentCount = n;
        if (bTransparent) m_bTransparent = true;
        return;
    }
    // Corners and lists are made from the records, kept in the scratch
    // records while the count stays. Records of another count go to new
    // scratch records, which replace the old ones once the mesh has taken
    // them, so that a refusal keeps both as they were.
    const bool bReuse = m_pScratch != nullptr && m_pSegments == m_pScratch.get() && m_iSegmentCount == n;
    std::unique_ptr<sIMLineVertex[]> pNew;
    if (!bReuse) {
        pNew.reset(new (std::nothrow) sIMLineVertex[static_cast<size_t>(n)]);
        if (pNew == nullptr) {
            MVRPrint("PLXLinesMesh: no memory for %d segments", n);
            return;
        }
    }
    sIMLineVertex* pRecords = bReuse ? m_pScratch.get() : pNew.get();
    write(pRecords);
    if (!ReplaceRecords(pRecords, static_cast<unsigned>(n))) return;
    if (pNew != nullptr) {
        m_pScratch = std::move(pNew);
        m_pSegments = m_pScratch.get();
        m_iSegmentCount = n;
    }
    if (bTransparent) m_bTransparent = true;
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
        MVRIndexedMesh* pIndexed = dynamic_cast<MVRIndexedMesh*>(m_pMesh.get());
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
                pIndexed->RenderQuadParts(kSegmentsPer16BitPiece * 4u);
            }
        }
    }
    if (pBlend) PLXImmediateDraw::PopBlendState();
    if (pRasterizer) PLXImmediateDraw::PopRasterizerState();
}
