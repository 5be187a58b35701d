#include "chart/draw/PLXFreeSurfaceMesh.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "chart/draw/PLXRenderStates.h"
#include "chart/draw/PLXSparseTexture.h"
#include "chart/draw/PLXSurfaceSupport.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"

// x86-64 only: there float arithmetic is SSE by the ABI, so the lanes and the
// scalar code round alike (32-bit x86 may compute in x87 extended precision).
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLX_FREE_SURFACE_X86 1
#endif

namespace {

constexpr unsigned kMax16BitVertices = 65536u;
constexpr unsigned kFloatsPerVertex = 12;   // position, normal, texture coordinate: 4 floats each

MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

inline float Distance2(const float* pX, const float* pY, const float* pZ, size_t a, size_t b) {
    const float dx = pX[a] - pX[b], dy = pY[a] - pY[b], dz = pZ[a] - pZ[b];
    return dx * dx + dy * dy + dz * dz;
}

MVRShaderConstant* NewConstant(const char* pName, unsigned uiBytes) {
    MVRShaderConstant* p = new MVRShaderConstant();
    p->BindToName(pName, uiBytes);
    return p;
}

}  // namespace

bool PLXFreeSurfaceMesh::ms_bWideLanes = true;

PLXFreeSurfaceMesh::PLXFreeSurfaceMesh(int iWidth, int iHeight, MVRSelectionHelper* pHelper)
    : m_pSurfaceMesh(nullptr),
      m_iWidth(iWidth),
      m_iHeight(iHeight),
      m_GridParams(),
      m_vDataPositionOffset(0.0f, 0.0f, 0.0f, 0.0f),
      m_vDisplacementAxesConstraints(0.0f, 0.0f, 0.0f, 0.0f),
      m_pSelectionHelper(pHelper),
      m_uiCellInfoWidth(0),
      m_uiCellInfoHeight(0) {
    // Its constants and textures are made on the running engine's device.
    if (MVRShaderConstantsManager::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    if (iWidth < 2 || iHeight < 2)
        throw std::invalid_argument("PLXFreeSurfaceMesh: a surface needs at least 2 x 2 vertices");
    if (static_cast<long long>(iWidth) * iHeight > INT_MAX)
        throw std::invalid_argument("PLXFreeSurfaceMesh: more vertices than an int counts");

    m_pVertexDeclaration.reset(new MVRVertexDeclaration());
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_NORMAL, 0);
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 0);
    plxsurface::BindDeclaration(m_pVertexDeclaration.get(), PLXImmediateDraw::GetFreeSurfaceShader(false));

    for (MVRPlane& plane : m_aClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
    m_pClipPlanesConstant.reset(NewConstant("ClipPlanes", 96));
    m_pDataPositionOffsetConstant.reset(NewConstant("DataPositionOffset", 16));
    m_pDisplacementAxesConstraintsConstant.reset(NewConstant("DisplacementAxesConstraints", 16));

    // What a throw leaves built is freed by the members themselves.
    RecreateCellInfoTexture(static_cast<unsigned>(iWidth - 1), static_cast<unsigned>(iHeight - 1));
    RecreateIndexingTexture(static_cast<unsigned>(iWidth - 1), static_cast<unsigned>(iHeight - 1));
}

PLXFreeSurfaceMesh::~PLXFreeSurfaceMesh() = default;

void PLXFreeSurfaceMesh::DropSurface() {
    m_Bands.clear();
    m_pSurfaceMesh = nullptr;
}

void PLXFreeSurfaceMesh::RecreateCellInfoTexture(unsigned uiWidth, unsigned uiHeight) {
    m_puiCellInfo.reset();
    m_pCellInfoTexture.reset();
    m_puiCellInfo.reset(plxsurface::NewWords(static_cast<size_t>(uiWidth) * uiHeight,
                                             "PLXFreeSurfaceMesh::RecreateCellInfoTexture"));
    m_uiCellInfoWidth = uiWidth;
    m_uiCellInfoHeight = uiHeight;
    m_pCellInfoTexture.reset(new PLXSparseTexture(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, m_puiCellInfo.get()));
}

void PLXFreeSurfaceMesh::RecreateIndexingTexture(unsigned uiWidth, unsigned uiHeight) {
    m_pIndexingTexture.reset();
    std::unique_ptr<uint32_t[]> words(plxsurface::NewWords(static_cast<size_t>(uiWidth) * uiHeight,
                                                           "PLXFreeSurfaceMesh::RecreateIndexingTexture"));
    uint32_t* p = words.get();
    for (unsigned row = 0; row < uiHeight; ++row)
        for (unsigned col = 0; col < uiWidth; ++col)
            *p++ = m_pSelectionHelper != nullptr
                       ? static_cast<uint32_t>(plxsurface::HelperFirstId(m_pSelectionHelper)) + row * uiWidth + col
                       : static_cast<uint32_t>(PLXImmediateDraw::EncodeHeightmapIndices(static_cast<short>(col),
                                                                                       static_cast<short>(row)));
    m_pIndexingTexture.reset(new PLXSparseTexture(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, words.get()));
}

void PLXFreeSurfaceMesh::SetCellColorOverride(unsigned uiCol, unsigned uiRow, unsigned uiColor) {
    if (uiCol >= m_uiCellInfoWidth || uiRow >= m_uiCellInfoHeight) return;
    m_puiCellInfo[uiCol + static_cast<size_t>(uiRow) * m_uiCellInfoWidth] = uiColor;
}

void PLXFreeSurfaceMesh::UpdateCellInfoMaskTexture() {
    if (m_pCellInfoTexture) m_pCellInfoTexture->FillPixelsData(m_uiCellInfoWidth, m_uiCellInfoHeight, m_puiCellInfo.get());
}

void PLXFreeSurfaceMesh::SetClipPlane(const MVRPlane& plane, int iIndex) { plxsurface::SetClipPlane(m_aClipPlanes, plane, iIndex); }

bool PLXFreeSurfaceMesh::CheckClipPlanesUsed() const { return plxsurface::AnyClipPlaneUsed(m_aClipPlanes); }

namespace {

// Calls emit (a, b, c, slot) for the triangles kept, cell by cell, row by
// row (slot: 2 × the cell's number, + 1 for its second triangle), skip
// (slot) for those left out, and row (r) before the first triangle of each
// row of cells. Each edge's length
// is computed once: the horizontal edges of a row are kept for the next.
template <class Emit, class Row, class Skip>
void ForEachTriangle(uint32_t w, uint32_t h, const float* pX, const float* pY, const float* pZ,
                     std::vector<float>& scratch, Emit emit, Row row, Skip skip) {
    // A comparison with NaN fails, so a triangle touching a NaN vertex is
    // left out with the too-short ones.
    constexpr float kMin = 1e-5f;
    scratch.resize(2u * w);
    // The squared lengths of the horizontal edges above (AB) and below (CD)
    // the current row of cells.
    float* pUpper = scratch.data();
    float* pLower = scratch.data() + w;
    for (uint32_t col = 0; col + 1 < w; ++col) pUpper[col] = Distance2(pX, pY, pZ, col, col + 1);
    for (uint32_t r = 0; r + 1 < h; ++r) {
        row(r);
        const size_t uiRow = static_cast<size_t>(r) * w;
        float ac = Distance2(pX, pY, pZ, uiRow, uiRow + w);
        for (uint32_t col = 0; col + 1 < w; ++col) {
            const size_t A = uiRow + col, B = A + 1, C = A + w, D = C + 1;
            const float ab = pUpper[col];
            const float bd = Distance2(pX, pY, pZ, B, D);
            const float bc = Distance2(pX, pY, pZ, B, C);
            const float cd = Distance2(pX, pY, pZ, C, D);
            pLower[col] = cd;
            const size_t uiSlot = 2 * (static_cast<size_t>(r) * (w - 1) + col);
            if (bc > kMin && ab > kMin && ac > kMin)
                emit(C, A, B, uiSlot);
            else
                skip(uiSlot);
            if (cd > kMin && bc > kMin && bd > kMin)
                emit(D, C, B, uiSlot + 1);
            else
                skip(uiSlot + 1);
            ac = bd;
        }
        std::swap(pUpper, pLower);
    }
}

}  // namespace

namespace {

#ifdef PLX_FREE_SURFACE_X86

// x86 builds fill the surface in vector lanes, row by row; other builds
// keep the plain walk of ForEachTriangle (above) and one vertex at a time,
// whose results these lanes reproduce bit for bit.

// The face normals of one row of cells, in six planes (x, y, z of each
// cell's first triangle (C, A, B), then of its second (D, C, B)) with a zero
// cell on either side: cell c at slot c + 1, slots 0 and w zero. FillMesh
// keeps two such rows (the cells above and below the row of vertices it
// writes) and a row of zeros standing for the rows outside the grid. The
// zeros let every vertex add the normals of its six neighbouring triangles
// without asking which exist: a sum that starts at +0 is never −0, so adding
// a +0 normal changes none of its bits, and the sums are those of the
// triangles present, in the same order.
struct FacePlanes {
    float* m_pPlane[6];
};

// Rows 0 and 1 take turns for the rows of cells, row 2 stays zero.
void PrepareFaceRows(std::vector<float>& storage, uint32_t w, FacePlanes (&rows)[3]) {
    const size_t uiStride = static_cast<size_t>(w) + 1;
    storage.assign(18 * uiStride, 0.0f);
    for (size_t r = 0; r < 3; ++r)
        for (size_t k = 0; k < 6; ++k) rows[r].m_pPlane[k] = storage.data() + (6 * r + k) * uiStride;
}

// The unit normal (b − c) × (b − a) of triangle (a, b, c); a zero length
// gives a zero scale.
inline void FaceNormal(const float* pX, const float* pY, const float* pZ, size_t a, size_t b, size_t c, float* pN) {
    const float ux = pX[b] - pX[c], uy = pY[b] - pY[c], uz = pZ[b] - pZ[c];
    const float vx = pX[b] - pX[a], vy = pY[b] - pY[a], vz = pZ[b] - pZ[a];
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float fLength2 = nx * nx + ny * ny + nz * nz;
    const float fInverse = fLength2 > 0.0f ? 1.0f / std::sqrt(fLength2) : 0.0f;
    pN[0] = nx * fInverse;
    pN[1] = ny * fInverse;
    pN[2] = nz * fInverse;
}

// One cell whose corner A is vertex a (B = a + 1, C = a + w, D = C + 1):
// its face normals stored at slot i of the planes; bit 0 set when (C, A, B)
// is kept, bit 1 when (D, C, B) is. A triangle is kept when its three
// squared edges exceed 1e-5 (a NaN fails the comparison).
inline unsigned CellScalar(const float* pX, const float* pY, const float* pZ, size_t a, size_t w,
                           const FacePlanes& planes, size_t i) {
    constexpr float kMin = 1e-5f;
    const size_t A = a, B = A + 1, C = A + w, D = C + 1;
    const float ab = Distance2(pX, pY, pZ, A, B), ac = Distance2(pX, pY, pZ, A, C);
    const float bd = Distance2(pX, pY, pZ, B, D), bc = Distance2(pX, pY, pZ, B, C);
    const float cd = Distance2(pX, pY, pZ, C, D);
    const bool bFirst = bc > kMin && ab > kMin && ac > kMin, bSecond = cd > kMin && bc > kMin && bd > kMin;
    float n[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (bFirst) FaceNormal(pX, pY, pZ, C, A, B, n);
    if (bSecond) FaceNormal(pX, pY, pZ, D, C, B, n + 3);
    for (int k = 0; k < 6; ++k) planes.m_pPlane[k][i] = n[k];
    return (bFirst ? 1u : 0u) | (bSecond ? 2u : 0u);
}


// The same for four cells side by side, in SSE2 lanes: the same float
// operations in the same order (no multiply-add is fused: the library is
// built without FMA and the wide lanes below ask only for AVX), so the same
// bits. Bits 0-3: the first triangles kept, bits 4-7: the second ones.
struct Lanes3 {
    __m128 x, y, z;
};

inline Lanes3 Load3(const float* pX, const float* pY, const float* pZ, size_t i) {
    return Lanes3{_mm_loadu_ps(pX + i), _mm_loadu_ps(pY + i), _mm_loadu_ps(pZ + i)};
}

inline Lanes3 Sub3(const Lanes3& a, const Lanes3& b) {
    return Lanes3{_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

inline __m128 Length2(const Lanes3& d) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(d.x, d.x), _mm_mul_ps(d.y, d.y)), _mm_mul_ps(d.z, d.z));
}

// 1 / sqrt (l2) where l2 > 0, else 0.
inline __m128 InverseLength(__m128 l2) {
    return _mm_and_ps(_mm_cmpgt_ps(l2, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(l2)));
}

// The unit normal u × v where kept, +0 elsewhere.
inline void StoreFaceNormal(const Lanes3& u, const Lanes3& v, __m128 keep, float* pX, float* pY, float* pZ) {
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(u.y, v.z), _mm_mul_ps(u.z, v.y));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(u.z, v.x), _mm_mul_ps(u.x, v.z));
    const __m128 nz = _mm_sub_ps(_mm_mul_ps(u.x, v.y), _mm_mul_ps(u.y, v.x));
    const __m128 fInverse = InverseLength(Length2(Lanes3{nx, ny, nz}));
    _mm_storeu_ps(pX, _mm_and_ps(keep, _mm_mul_ps(nx, fInverse)));
    _mm_storeu_ps(pY, _mm_and_ps(keep, _mm_mul_ps(ny, fInverse)));
    _mm_storeu_ps(pZ, _mm_and_ps(keep, _mm_mul_ps(nz, fInverse)));
}

__attribute__((always_inline)) inline unsigned Cells4(const float* pX, const float* pY, const float* pZ, size_t a,
                                                      size_t w, const FacePlanes& planes, size_t i) {
    const __m128 vMin = _mm_set1_ps(1e-5f);
    const Lanes3 A = Load3(pX, pY, pZ, a), B = Load3(pX, pY, pZ, a + 1);
    const Lanes3 C = Load3(pX, pY, pZ, a + w), D = Load3(pX, pY, pZ, a + w + 1);
    const Lanes3 AB = Sub3(A, B), AC = Sub3(A, C), BD = Sub3(B, D), BC = Sub3(B, C), CD = Sub3(C, D);
    const __m128 ab = _mm_cmpgt_ps(Length2(AB), vMin), ac = _mm_cmpgt_ps(Length2(AC), vMin);
    const __m128 bd = _mm_cmpgt_ps(Length2(BD), vMin), bc = _mm_cmpgt_ps(Length2(BC), vMin);
    const __m128 cd = _mm_cmpgt_ps(Length2(CD), vMin);
    const __m128 first = _mm_and_ps(_mm_and_ps(bc, ab), ac), second = _mm_and_ps(_mm_and_ps(cd, bc), bd);
    // (C, A, B): u = A − B, v = A − C. (D, C, B): u = C − B, v = C − D.
    float* const* p = planes.m_pPlane;
    StoreFaceNormal(AB, AC, first, p[0] + i, p[1] + i, p[2] + i);
    StoreFaceNormal(Sub3(C, B), CD, second, p[3] + i, p[4] + i, p[5] + i);
    return static_cast<unsigned>(_mm_movemask_ps(first)) | (static_cast<unsigned>(_mm_movemask_ps(second)) << 4);
}

// The same for eight cells in AVX lanes. Bits 0-7: the first triangles
// kept, bits 8-15: the second ones.
#define PLX_AVX __attribute__((target("avx")))

struct Wide3 {
    __m256 x, y, z;
};

PLX_AVX inline Wide3 Load8(const float* pX, const float* pY, const float* pZ, size_t i) {
    return Wide3{_mm256_loadu_ps(pX + i), _mm256_loadu_ps(pY + i), _mm256_loadu_ps(pZ + i)};
}

PLX_AVX inline Wide3 Sub8(const Wide3& a, const Wide3& b) {
    return Wide3{_mm256_sub_ps(a.x, b.x), _mm256_sub_ps(a.y, b.y), _mm256_sub_ps(a.z, b.z)};
}

PLX_AVX inline __m256 Length2(const Wide3& d) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(d.x, d.x), _mm256_mul_ps(d.y, d.y)), _mm256_mul_ps(d.z, d.z));
}

PLX_AVX inline __m256 InverseLength(__m256 l2) {
    return _mm256_and_ps(_mm256_cmp_ps(l2, _mm256_setzero_ps(), _CMP_GT_OQ),
                         _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(l2)));
}

PLX_AVX inline void StoreFaceNormal(const Wide3& u, const Wide3& v, __m256 keep, float* pX, float* pY, float* pZ) {
    const __m256 nx = _mm256_sub_ps(_mm256_mul_ps(u.y, v.z), _mm256_mul_ps(u.z, v.y));
    const __m256 ny = _mm256_sub_ps(_mm256_mul_ps(u.z, v.x), _mm256_mul_ps(u.x, v.z));
    const __m256 nz = _mm256_sub_ps(_mm256_mul_ps(u.x, v.y), _mm256_mul_ps(u.y, v.x));
    const __m256 fInverse = InverseLength(Length2(Wide3{nx, ny, nz}));
    _mm256_storeu_ps(pX, _mm256_and_ps(keep, _mm256_mul_ps(nx, fInverse)));
    _mm256_storeu_ps(pY, _mm256_and_ps(keep, _mm256_mul_ps(ny, fInverse)));
    _mm256_storeu_ps(pZ, _mm256_and_ps(keep, _mm256_mul_ps(nz, fInverse)));
}

PLX_AVX inline __m256 Longer(__m256 l2, __m256 vMin) { return _mm256_cmp_ps(l2, vMin, _CMP_GT_OQ); }

PLX_AVX __attribute__((always_inline)) inline unsigned Cells8(const float* pX, const float* pY, const float* pZ,
                                                              size_t a, size_t w, const FacePlanes& planes, size_t i) {
    const __m256 vMin = _mm256_set1_ps(1e-5f);
    const Wide3 A = Load8(pX, pY, pZ, a), B = Load8(pX, pY, pZ, a + 1);
    const Wide3 C = Load8(pX, pY, pZ, a + w), D = Load8(pX, pY, pZ, a + w + 1);
    const Wide3 AB = Sub8(A, B), AC = Sub8(A, C), BD = Sub8(B, D), BC = Sub8(B, C), CD = Sub8(C, D);
    const __m256 ab = Longer(Length2(AB), vMin), ac = Longer(Length2(AC), vMin);
    const __m256 bd = Longer(Length2(BD), vMin), bc = Longer(Length2(BC), vMin);
    const __m256 cd = Longer(Length2(CD), vMin);
    const __m256 first = _mm256_and_ps(_mm256_and_ps(bc, ab), ac);
    const __m256 second = _mm256_and_ps(_mm256_and_ps(cd, bc), bd);
    float* const* p = planes.m_pPlane;
    StoreFaceNormal(AB, AC, first, p[0] + i, p[1] + i, p[2] + i);
    StoreFaceNormal(Sub8(C, B), CD, second, p[3] + i, p[4] + i, p[5] + i);
    return static_cast<unsigned>(_mm256_movemask_ps(first)) |
           (static_cast<unsigned>(_mm256_movemask_ps(second)) << 8);
}

bool ProcessorHasAVX() {
    static const bool s_bAVX = __builtin_cpu_supports("avx");
    return s_bAVX;
}


// The indices of the triangles kept in one cell whose corner A is vertex a.
template <class T>
inline T* EmitCell(T* pOut, size_t a, size_t w, unsigned uiKept) {
    const T A = static_cast<T>(a), B = static_cast<T>(a + 1), C = static_cast<T>(a + w), D = static_cast<T>(a + w + 1);
    if (uiKept & 1u) {
        pOut[0] = C;
        pOut[1] = A;
        pOut[2] = B;
        pOut += 3;
    }
    if (uiKept & 2u) {
        pOut[0] = D;
        pOut[1] = C;
        pOut[2] = B;
        pOut += 3;
    }
    return pOut;
}

// The 24 indices of four cells from a whose eight triangles are all kept
// (the usual case): the offsets from a of (C, A, B, D, C, B) of each cell,
// made once a row, plus a in 16 or 32-bit lanes (the same wrap-around as
// the casts of EmitCell).
template <class T>
struct AllKept4 {
    static constexpr size_t kVectors = sizeof(T) * 24 / 16;   // 3 for 16-bit indices, 6 for 32-bit ones
    __m128i m_Offsets[kVectors];

    explicit AllKept4(size_t w) {
        alignas(16) T aOffsets[24];
        for (unsigned k = 0; k < 4; ++k) {
            T* p = aOffsets + 6 * k;
            p[0] = p[4] = static_cast<T>(k + w);   // C
            p[1] = static_cast<T>(k);              // A
            p[2] = p[5] = static_cast<T>(k + 1);   // B
            p[3] = static_cast<T>(k + w + 1);      // D
        }
        for (size_t v = 0; v < kVectors; ++v)
            m_Offsets[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(aOffsets) + v);
    }

    T* Store(T* pOut, size_t a) const {
        __m128i* p = reinterpret_cast<__m128i*>(pOut);
        if (sizeof(T) == 2) {
            const __m128i base = _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(a)));
            for (size_t v = 0; v < kVectors; ++v) _mm_storeu_si128(p + v, _mm_add_epi16(m_Offsets[v], base));
        } else {
            const __m128i base = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(a)));
            for (size_t v = 0; v < kVectors; ++v) _mm_storeu_si128(p + v, _mm_add_epi32(m_Offsets[v], base));
        }
        return pOut + 24;
    }
};

// The indices of four cells from a, as Cells4 answered (bits 0-3 the first
// triangles, 4-7 the second).
template <class T>
inline T* EmitCells4(T* pOut, size_t a, size_t w, unsigned uiKept, const AllKept4<T>& allKept) {
    if (uiKept == 0xFFu) return allKept.Store(pOut, a);
    for (unsigned k = 0; k < 4; ++k)
        pOut = EmitCell(pOut, a + k, w, ((uiKept >> k) & 1u) | (((uiKept >> (k + 4)) & 1u) << 1));
    return pOut;
}

// The cells of row r from column col on: their face normals into the row's
// planes, the indices of the triangles kept (three a triangle, cell by
// cell) from pOut on; returns the end of the indices written.
template <class T>
inline T* FillTriangleRowFrom(size_t col, uint32_t r, uint32_t w, const float* pX, const float* pY, const float* pZ,
                              const FacePlanes& planes, T* pOut, const AllKept4<T>& allKept) {
    const size_t uiCellsPerRow = w - 1, uiRow = static_cast<size_t>(r) * w;
    for (; col + 4 <= uiCellsPerRow; col += 4)
        pOut = EmitCells4(pOut, uiRow + col, w, Cells4(pX, pY, pZ, uiRow + col, w, planes, col + 1), allKept);
    for (; col < uiCellsPerRow; ++col)
        pOut = EmitCell(pOut, uiRow + col, w, CellScalar(pX, pY, pZ, uiRow + col, w, planes, col + 1));
    return pOut;
}

template <class T>
T* FillTriangleRow(uint32_t r, uint32_t w, const float* pX, const float* pY, const float* pZ, const FacePlanes& planes,
                   T* pOut) {
    return FillTriangleRowFrom(0, r, w, pX, pY, pZ, planes, pOut, AllKept4<T>(w));
}

// Vertices: position, the normalised sum of the normals of the (up to six)
// triangles around the vertex ((0, 0, 0) in none), the grid coordinate.
// Vertex (col, row) is A of cell (col, row), B of both triangles of cell
// (col − 1, row), C of both of cell (col, row − 1) and D of cell (col − 1,
// row − 1); the normals are added in that order, from the cells above
// (row − 1) and below (row).
struct VertexRow {
    uint32_t m_uiRow, m_uiWidth;
    const float *m_pX, *m_pY, *m_pZ;
    const FacePlanes* m_pAbove;
    const FacePlanes* m_pBelow;
    float m_fU, m_fV;   // 1 / (w − 1); row × 1 / (h − 1)
};

inline void VertexScalar(const VertexRow& q, uint32_t col, float* p) {
    float s[3];
    for (int k = 0; k < 3; ++k) {
        const float* b0 = q.m_pBelow->m_pPlane[k] + col;
        const float* b1 = q.m_pBelow->m_pPlane[k + 3] + col;
        const float* a0 = q.m_pAbove->m_pPlane[k] + col;
        const float* a1 = q.m_pAbove->m_pPlane[k + 3] + col;
        float sum = 0.0f;
        sum += b0[1];
        sum += b0[0];
        sum += b1[0];
        sum += a0[1];
        sum += a1[1];
        sum += a1[0];
        s[k] = sum;
    }
    const float fLength2 = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
    const float fInverse = fLength2 > 0.0f ? 1.0f / std::sqrt(fLength2) : 0.0f;
    const size_t i = static_cast<size_t>(q.m_uiRow) * q.m_uiWidth + col;
    p[0] = q.m_pX[i];
    p[1] = q.m_pY[i];
    p[2] = q.m_pZ[i];
    p[3] = 1.0f;
    p[4] = s[0] * fInverse;
    p[5] = s[1] * fInverse;
    p[6] = s[2] * fInverse;
    p[7] = 0.0f;
    p[8] = static_cast<float>(col) * q.m_fU;
    p[9] = q.m_fV;
    p[10] = p[11] = 0.0f;
}


// Four vertices' position, normal and grid coordinate rows (x, y, z, w of
// each) written vertex by vertex.
inline void StoreVertices4(__m128 px, __m128 py, __m128 pz, __m128 nx, __m128 ny, __m128 nz, __m128 tu, __m128 tv,
                           float* p) {
    __m128 pw = _mm_set1_ps(1.0f), nw = _mm_setzero_ps(), tz = _mm_setzero_ps(), tw = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(px, py, pz, pw);
    _MM_TRANSPOSE4_PS(nx, ny, nz, nw);
    _MM_TRANSPOSE4_PS(tu, tv, tz, tw);
    const __m128 out[12] = {px, nx, tu, py, ny, tv, pz, nz, tz, pw, nw, tw};
    for (int k = 0; k < 12; ++k) _mm_storeu_ps(p + 4 * k, out[k]);
}

inline void Vertices4(const VertexRow& q, uint32_t col, float* p) {
    __m128 s[3];
    for (int k = 0; k < 3; ++k) {
        const float* b0 = q.m_pBelow->m_pPlane[k] + col;
        const float* b1 = q.m_pBelow->m_pPlane[k + 3] + col;
        const float* a0 = q.m_pAbove->m_pPlane[k] + col;
        const float* a1 = q.m_pAbove->m_pPlane[k + 3] + col;
        __m128 sum = _mm_add_ps(_mm_setzero_ps(), _mm_loadu_ps(b0 + 1));
        sum = _mm_add_ps(sum, _mm_loadu_ps(b0));
        sum = _mm_add_ps(sum, _mm_loadu_ps(b1));
        sum = _mm_add_ps(sum, _mm_loadu_ps(a0 + 1));
        sum = _mm_add_ps(sum, _mm_loadu_ps(a1 + 1));
        s[k] = _mm_add_ps(sum, _mm_loadu_ps(a1));
    }
    const __m128 fInverse = InverseLength(Length2(Lanes3{s[0], s[1], s[2]}));
    const size_t i = static_cast<size_t>(q.m_uiRow) * q.m_uiWidth + col;
    const __m128 tu = _mm_mul_ps(
        _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(static_cast<int>(col)), _mm_set_epi32(3, 2, 1, 0))),
        _mm_set1_ps(q.m_fU));
    StoreVertices4(_mm_loadu_ps(q.m_pX + i), _mm_loadu_ps(q.m_pY + i), _mm_loadu_ps(q.m_pZ + i),
                   _mm_mul_ps(s[0], fInverse), _mm_mul_ps(s[1], fInverse), _mm_mul_ps(s[2], fInverse), tu,
                   _mm_set1_ps(q.m_fV), p);
}

PLX_AVX __attribute__((always_inline)) inline void Vertices8(const VertexRow& q, uint32_t col, float* p) {
    __m256 s[3];
    for (int k = 0; k < 3; ++k) {
        const float* b0 = q.m_pBelow->m_pPlane[k] + col;
        const float* b1 = q.m_pBelow->m_pPlane[k + 3] + col;
        const float* a0 = q.m_pAbove->m_pPlane[k] + col;
        const float* a1 = q.m_pAbove->m_pPlane[k + 3] + col;
        __m256 sum = _mm256_add_ps(_mm256_setzero_ps(), _mm256_loadu_ps(b0 + 1));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(b0));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(b1));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(a0 + 1));
        sum = _mm256_add_ps(sum, _mm256_loadu_ps(a1 + 1));
        s[k] = _mm256_add_ps(sum, _mm256_loadu_ps(a1));
    }
    const __m256 fInverse = InverseLength(Length2(Wide3{s[0], s[1], s[2]}));
    const size_t i = static_cast<size_t>(q.m_uiRow) * q.m_uiWidth + col;
    const int c = static_cast<int>(col);
    const __m256i columns = _mm256_setr_epi32(c, c + 1, c + 2, c + 3, c + 4, c + 5, c + 6, c + 7);
    const __m256 tu = _mm256_mul_ps(_mm256_cvtepi32_ps(columns), _mm256_set1_ps(q.m_fU));
    const __m256 px = _mm256_loadu_ps(q.m_pX + i), py = _mm256_loadu_ps(q.m_pY + i), pz = _mm256_loadu_ps(q.m_pZ + i);
    const __m256 nx = _mm256_mul_ps(s[0], fInverse), ny = _mm256_mul_ps(s[1], fInverse);
    const __m256 nz = _mm256_mul_ps(s[2], fInverse);
    const __m128 tv = _mm_set1_ps(q.m_fV);
    StoreVertices4(_mm256_castps256_ps128(px), _mm256_castps256_ps128(py), _mm256_castps256_ps128(pz),
                   _mm256_castps256_ps128(nx), _mm256_castps256_ps128(ny), _mm256_castps256_ps128(nz),
                   _mm256_castps256_ps128(tu), tv, p);
    StoreVertices4(_mm256_extractf128_ps(px, 1), _mm256_extractf128_ps(py, 1), _mm256_extractf128_ps(pz, 1),
                   _mm256_extractf128_ps(nx, 1), _mm256_extractf128_ps(ny, 1), _mm256_extractf128_ps(nz, 1),
                   _mm256_extractf128_ps(tu, 1), tv, p + 4 * kFloatsPerVertex);
}


inline void FillVertexRowFrom(uint32_t col, const VertexRow& q, float* p) {
    for (; col + 4 <= q.m_uiWidth; col += 4) Vertices4(q, col, p + static_cast<size_t>(col) * kFloatsPerVertex);
    for (; col < q.m_uiWidth; ++col) VertexScalar(q, col, p + static_cast<size_t>(col) * kFloatsPerVertex);
}

// The rows in eight-wide lanes, the last columns as the four-wide forms.
template <class T>
PLX_AVX T* FillTriangleRowWide(uint32_t r, uint32_t w, const float* pX, const float* pY, const float* pZ,
                               const FacePlanes& planes, T* pOut) {
    const size_t uiCellsPerRow = w - 1, uiRow = static_cast<size_t>(r) * w;
    const AllKept4<T> allKept(w);
    size_t col = 0;
    for (; col + 8 <= uiCellsPerRow; col += 8) {
        const unsigned uiKept = Cells8(pX, pY, pZ, uiRow + col, w, planes, col + 1);
        pOut = EmitCells4(pOut, uiRow + col, w, (uiKept & 0xFu) | ((uiKept >> 4) & 0xF0u), allKept);
        pOut = EmitCells4(pOut, uiRow + col + 4, w, ((uiKept >> 4) & 0xFu) | ((uiKept >> 8) & 0xF0u), allKept);
    }
    return FillTriangleRowFrom(col, r, w, pX, pY, pZ, planes, pOut, allKept);
}

PLX_AVX void FillVertexRowWide(const VertexRow& q, float* p) {
    uint32_t col = 0;
    for (; col + 8 <= q.m_uiWidth; col += 8) Vertices8(q, col, p + static_cast<size_t>(col) * kFloatsPerVertex);
    FillVertexRowFrom(col, q, p);
}


// Row by row: the cells of row r (when there is one), then the vertices of
// row r, which need only the cells of rows r − 1 and r. The indices go to
// pOut, the first index of each row of cells to rowStarts (and the count
// last); returns the number of indices. bWide: eight-wide lanes.
template <class T>
size_t FillSurface(uint32_t w, uint32_t h, const float* pX, const float* pY, const float* pZ,
                   const FacePlanes (&rows)[3], T* pOut, std::vector<uint32_t>& rowStarts, float* pVertices,
                   bool bWide) {
    T* const pBegin = pOut;
    const FacePlanes& zeros = rows[2];
    const float fU = 1.0f / static_cast<float>(w - 1), fV = 1.0f / static_cast<float>(h - 1);
    for (uint32_t r = 0; r < h; ++r) {
        const FacePlanes& below = r + 1 < h ? rows[r & 1u] : zeros;
        const FacePlanes& above = r > 0 ? rows[(r - 1) & 1u] : zeros;
        rowStarts[r] = static_cast<uint32_t>(pOut - pBegin);
        const VertexRow q{r, w, pX, pY, pZ, &above, &below, fU, static_cast<float>(r) * fV};
        float* p = pVertices + static_cast<size_t>(r) * w * kFloatsPerVertex;
        if (bWide) {
            if (r + 1 < h) pOut = FillTriangleRowWide(r, w, pX, pY, pZ, below, pOut);
            FillVertexRowWide(q, p);
            continue;
        }
        if (r + 1 < h) pOut = FillTriangleRow(r, w, pX, pY, pZ, below, pOut);
        FillVertexRowFrom(0, q, p);
    }
    return static_cast<size_t>(pOut - pBegin);
}

#endif

}  // namespace

void PLXFreeSurfaceMesh::BuildTriangles(int iWidth, int iHeight, const float* pX, const float* pY, const float* pZ,
                                        std::vector<uint32_t>& indices, std::vector<uint32_t>* pRowStarts) {
    const uint32_t w = static_cast<uint32_t>(iWidth), h = static_cast<uint32_t>(iHeight);
    indices.clear();
    indices.reserve(6u * static_cast<size_t>(w - 1) * (h - 1));
    if (pRowStarts) pRowStarts->assign(h, 0u);
    std::vector<float> scratch;
    ForEachTriangle(
        w, h, pX, pY, pZ, scratch,
        [&indices](size_t a, size_t b, size_t c, size_t) {
            indices.push_back(static_cast<uint32_t>(a));
            indices.push_back(static_cast<uint32_t>(b));
            indices.push_back(static_cast<uint32_t>(c));
        },
        [&indices, pRowStarts](uint32_t r) {
            if (pRowStarts) (*pRowStarts)[r] = static_cast<uint32_t>(indices.size());
        },
        [](size_t) {});
    if (pRowStarts) (*pRowStarts)[h - 1] = static_cast<uint32_t>(indices.size());
}

void PLXFreeSurfaceMesh::FillMesh(const float* pX, const float* pY, const float* pZ) {
    if (pX == nullptr || pY == nullptr || pZ == nullptr) {
        DropSurface();
        return;
    }
    MVRGraphicsSubSystem* pDevice = Device();
    const bool b32 = pDevice != nullptr && pDevice->m_b32BitIndicesSupported;
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    const size_t n = static_cast<size_t>(w) * h;
    if (!b32 && n > kMax16BitVertices && 2u * w > kMax16BitVertices) {
        DropSurface();
        MVRPrintln("PLXFreeSurfaceMesh::FillMesh: rows of %u vertices do not fit 16-bit indices", w);
        return;
    }

    // One band of 16-bit indices (the usual case) is written as such at once.
    const bool bDirect16 = !b32 && n <= kMax16BitVertices;
    FillTrianglesAndVertices(pX, pY, pZ, bDirect16);
    UploadBands(b32, bDirect16);
}

void PLXFreeSurfaceMesh::FillTrianglesAndVertices(const float* pX, const float* pY, const float* pZ, bool bDirect16) {
    // Triangles and their unit normals ((b − c) × (b − a), as the CPU meshes
    // compute face normals; zero for a triangle left out), cell by cell.
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    const size_t uiCells = static_cast<size_t>(w - 1) * (h - 1);
    if (bDirect16)
        m_BandIndices.resize(6u * uiCells);
    else
        m_Indices.resize(6u * uiCells);
    m_RowStarts.assign(h, 0u);
#ifdef PLX_FREE_SURFACE_X86
    m_Vertices.resize(static_cast<size_t>(w) * h * kFloatsPerVertex);
    FacePlanes faceRows[3];
    PrepareFaceRows(m_Normals, w, faceRows);
    const bool bWide = ms_bWideLanes && ProcessorHasAVX();
    const size_t uiWritten =
        bDirect16 ? FillSurface(w, h, pX, pY, pZ, faceRows, m_BandIndices.data(), m_RowStarts, m_Vertices.data(), bWide)
                  : FillSurface(w, h, pX, pY, pZ, faceRows, m_Indices.data(), m_RowStarts, m_Vertices.data(), bWide);
    if (bDirect16)
        m_BandIndices.resize(uiWritten);
    else
        m_Indices.resize(uiWritten);
#else
    FillTrianglesPortable(pX, pY, pZ, bDirect16);
    FillVerticesPortable(pX, pY, pZ);
#endif
}

#ifndef PLX_FREE_SURFACE_X86
void PLXFreeSurfaceMesh::FillTrianglesPortable(const float* pX, const float* pY, const float* pZ, bool bDirect16) {
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    const size_t uiCells = static_cast<size_t>(w - 1) * (h - 1);
    m_Normals.resize(6u * uiCells);
    size_t uiWritten = 0;
    uint32_t* pOut32 = m_Indices.data();
    uint16_t* pOut16 = m_BandIndices.data();
    float* pFaces = m_Normals.data();
    std::vector<float> edges;
    ForEachTriangle(
        w, h, pX, pY, pZ, edges,
        [&](size_t a, size_t b, size_t c, size_t uiSlot) {
            if (bDirect16) {
                pOut16[uiWritten] = static_cast<uint16_t>(a);
                pOut16[uiWritten + 1] = static_cast<uint16_t>(b);
                pOut16[uiWritten + 2] = static_cast<uint16_t>(c);
            } else {
                pOut32[uiWritten] = static_cast<uint32_t>(a);
                pOut32[uiWritten + 1] = static_cast<uint32_t>(b);
                pOut32[uiWritten + 2] = static_cast<uint32_t>(c);
            }
            uiWritten += 3;
            const float ux = pX[b] - pX[c], uy = pY[b] - pY[c], uz = pZ[b] - pZ[c];
            const float vx = pX[b] - pX[a], vy = pY[b] - pY[a], vz = pZ[b] - pZ[a];
            const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const float fLength2 = nx * nx + ny * ny + nz * nz;
            const float fInverse = fLength2 > 0.0f ? 1.0f / std::sqrt(fLength2) : 0.0f;
            float* pF = pFaces + 3 * uiSlot;
            pF[0] = nx * fInverse;
            pF[1] = ny * fInverse;
            pF[2] = nz * fInverse;
        },
        [&](uint32_t r) { m_RowStarts[r] = static_cast<uint32_t>(uiWritten); },
        [&](size_t uiSlot) {
            float* pF = pFaces + 3 * uiSlot;
            pF[0] = pF[1] = pF[2] = 0.0f;
        });
    m_RowStarts[h - 1] = static_cast<uint32_t>(uiWritten);
    if (bDirect16)
        m_BandIndices.resize(uiWritten);
    else
        m_Indices.resize(uiWritten);
}

void PLXFreeSurfaceMesh::FillVerticesPortable(const float* pX, const float* pY, const float* pZ) {
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    // Vertices: position, the normalised sum of the normals of the (up to
    // six) triangles around the vertex ((0, 0, 0) in none), the grid
    // coordinate. Vertex (col, row) is A of cell (col, row), B of both
    // triangles of cell (col − 1, row), C of both of cell (col, row − 1) and
    // D of cell (col − 1, row − 1).
    m_Vertices.resize(static_cast<size_t>(w) * h * kFloatsPerVertex);
    const float* pFaces = m_Normals.data();
    const float fU = 1.0f / static_cast<float>(w - 1), fV = 1.0f / static_cast<float>(h - 1);
    const size_t uiCellsPerRow = w - 1;
    float* p = m_Vertices.data();
    for (uint32_t row = 0; row < h; ++row) {
        const float v = static_cast<float>(row) * fV;
        for (uint32_t col = 0; col < w; ++col, p += kFloatsPerVertex) {
            const size_t i = static_cast<size_t>(row) * w + col;
            float sx = 0.0f, sy = 0.0f, sz = 0.0f;
            auto add = [&](size_t uiSlot) {
                const float* pF = pFaces + 3 * uiSlot;
                sx += pF[0];
                sy += pF[1];
                sz += pF[2];
            };
            const bool bCellRow = row + 1 < h, bCellCol = col + 1 < w;
            if (bCellRow && bCellCol) add(2 * (row * uiCellsPerRow + col));
            if (bCellRow && col > 0) {
                add(2 * (row * uiCellsPerRow + col - 1));
                add(2 * (row * uiCellsPerRow + col - 1) + 1);
            }
            if (row > 0 && bCellCol) {
                add(2 * ((row - 1) * uiCellsPerRow + col));
                add(2 * ((row - 1) * uiCellsPerRow + col) + 1);
            }
            if (row > 0 && col > 0) add(2 * ((row - 1) * uiCellsPerRow + col - 1) + 1);
            const float fLength2 = sx * sx + sy * sy + sz * sz;
            const float fInverse = fLength2 > 0.0f ? 1.0f / std::sqrt(fLength2) : 0.0f;
            p[0] = pX[i];
            p[1] = pY[i];
            p[2] = pZ[i];
            p[3] = 1.0f;
            p[4] = sx * fInverse;
            p[5] = sy * fInverse;
            p[6] = sz * fInverse;
            p[7] = 0.0f;
            p[8] = static_cast<float>(col) * fU;
            p[9] = v;
            p[10] = p[11] = 0.0f;
        }
    }
}
#endif

void PLXFreeSurfaceMesh::UploadBands(bool b32, bool bDirect16) {
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    const size_t n = static_cast<size_t>(w) * h;
    // The bands: one for the whole surface when its indices reach every
    // vertex, else runs of whole rows, neighbours sharing their last row.
    std::vector<std::pair<uint32_t, uint32_t>> bands;
    if (b32 || n <= kMax16BitVertices) {
        bands.emplace_back(0u, h - 1);
    } else {
        const uint32_t uiRowsPerBand = kMax16BitVertices / w;   // at least 2 (checked above)
        for (uint32_t uiFirst = 0; uiFirst + 1 < h; uiFirst += uiRowsPerBand - 1)
            bands.emplace_back(uiFirst, std::min(uiFirst + uiRowsPerBand - 1, h - 1));
    }
    // A refill of the same shape keeps the band meshes (and their buffers).
    if (m_Bands.size() != bands.size()) DropSurface();
    const eMVRDataType indexType = b32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16;
    const unsigned uiStride = kFloatsPerVertex * sizeof(float);
    for (size_t k = 0; k < bands.size(); ++k) {
        const uint32_t uiFirstRow = bands[k].first, uiLastRow = bands[k].second;
        const uint32_t uiFirstVertex = uiFirstRow * w;
        const size_t uiVertexCount = static_cast<size_t>(uiLastRow - uiFirstRow + 1) * w;
        const uint32_t uiBegin = m_RowStarts[uiFirstRow], uiEnd = m_RowStarts[uiLastRow];
        if (m_Bands.size() <= k) {
            m_Bands.emplace_back(new MVRIndexedMesh(m_pVertexDeclaration.get(), indexType));
            m_Bands.back()->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
        }
        MVRIndexedMesh* pMesh = m_Bands[k].get();
        unsigned char* pVertexBytes = reinterpret_cast<unsigned char*>(&m_Vertices[uiFirstVertex * kFloatsPerVertex]);
        const unsigned uiVertexBytes = static_cast<unsigned>(uiVertexCount * uiStride);
        if (b32) {
            for (uint32_t i = uiBegin; i < uiEnd; ++i) m_Indices[i] -= uiFirstVertex;
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(m_Indices.data() + uiBegin),
                           (uiEnd - uiBegin) * 4u, MVR_DATA_TYPE_UINT32);
        } else {
            if (!bDirect16) {
                m_BandIndices.resize(uiEnd - uiBegin);
                uint16_t* pBand = m_BandIndices.data();
                for (uint32_t i = uiBegin; i < uiEnd; ++i)
                    *pBand++ = static_cast<uint16_t>(m_Indices[i] - uiFirstVertex);
            }
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(m_BandIndices.data()),
                           (uiEnd - uiBegin) * 2u, MVR_DATA_TYPE_UINT16);
        }
    }
    m_pSurfaceMesh = m_Bands.empty() ? nullptr : m_Bands.front().get();
}

PLXGradientParams PLXFreeSurfaceMesh::GradientParamsOf(const PLXFreeSurfaceMeshPaletteParams& Q) {
    MVRVector3 vMin = Q.m_vMin, vMax = Q.m_vMax;
    if (Q.m_eMinMaxMode == 0) {
        vMin = MVRVector3(vMin.x - Q.m_vOrigin.x, vMin.y - Q.m_vOrigin.y, vMin.z - Q.m_vOrigin.z);
        vMax = MVRVector3(vMax.x - Q.m_vOrigin.x, vMax.y - Q.m_vOrigin.y, vMax.z - Q.m_vOrigin.z);
    }
    PLXGradientParams g;
    g.m_vYMinMaxFactor = MVRVector4(vMin.y, vMax.y, Q.m_vAxialFactor.y, Q.m_fAzimuthalFactor);
    g.m_vXMinMaxFactor = MVRVector4(vMin.x, vMax.x, Q.m_vAxialFactor.x, Q.m_fRadialFactor);
    g.m_vZMinMaxFactor = MVRVector4(vMin.z, vMax.z, Q.m_vAxialFactor.z, Q.m_fPolarFactor);
    return g;
}

void PLXFreeSurfaceMesh::Render(const PLXGridDrawingProperties& P, const PLXFreeSurfaceMeshPaletteParams& Q,
                                eMVRRenderPassType pass) {
    MVRGraphicsSubSystem* pDevice = Device();
    if (pDevice == nullptr) return;
    const uint32_t mode = P.m_eDrawMeshAs;
    const float fStroke = (mode & 2) ? P.m_fStrokeThickness * 1.5f : 0.0f;
    const float fContour = (mode & 4) ? P.m_fContourThickness : 0.0f;
    const float fWire = (mode & 2) ? 1.0f : 0.0f;

    MVRTexture* pIndexing = m_pIndexingTexture->GetTextureElement(0, 0);
    MVRTexture* pCellInfo = m_pCellInfoTexture->GetTextureElement(0, 0);
    PLXImmediateDraw::SetIndexingTexture(pIndexing);
    PLXImmediateDraw::SetCellInfoTexture(pCellInfo);
    PLXImmediateDraw::SetGradientParams(GradientParamsOf(Q));

    PLXGridParams& g = m_GridParams;
    g.m_vContourScale = MVRVector4(static_cast<float>(m_iWidth - 1), 1.0f / P.m_fContourInterval,
                                   static_cast<float>(m_iHeight - 1), 1.0f);
    g.m_vContourOffset = MVRVector4(0.0f, P.m_fContourOffset, 0.0f, 0.0f);
    g.m_vContourThickness = MVRVector4(fStroke, fContour, fStroke, fStroke);
    g.m_vContourColorX = MVRVector4(P.m_vWireframeStroke.x, P.m_vWireframeStroke.y, P.m_vWireframeStroke.z, fWire);
    g.m_vContourColorY = MVRVector4(P.m_vContourColor.x, P.m_vContourColor.y, P.m_vContourColor.z, 1.0f);
    g.m_vContourColorZ = g.m_vContourColorX;
    g.m_vParams = MVRVector4(P.m_bUseGradient ? 1.0f : 0.0f, (mode & 1) ? 1.0f : 0.0f, P.m_fHardNormals,
                             P.m_bUseSolidCells ? 1.0f : 0.0f);
    g.m_vSurfaceNormal = MVRVector4(1.0f, 0.0f, 0.0f, 1.0f);
    g.m_vLighting = MVRVector4(P.m_fLightingAmount, 0.0f, 0.0f, 0.0f);
    PLXImmediateDraw::SetGridParams(g);

    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(m_Material);
    static_assert(sizeof(m_aClipPlanes) == 96, "six planes of four floats");
    m_pClipPlanesConstant->SetRaw(m_aClipPlanes, 96);
    m_pDataPositionOffsetConstant->SetRaw(m_vDataPositionOffset.v, 16);
    m_pDisplacementAxesConstraintsConstant->SetRaw(m_vDisplacementAxesConstraints.v, 16);

    PLXImmediateDraw::SetCellInfoTexture(pCellInfo);
    PLXImmediateDraw::SetIndexingTexture(pIndexing);

    MVRShaderEffect* pEffect = PLXImmediateDraw::GetFreeSurfaceShader(CheckClipPlanesUsed());
    MVRBlendState* pBlend = PLXImmediateDraw::GetWallBlendState();
    if (pass == MVR_RENDER_PASS_DEPTH || pass == MVR_RENDER_PASS_SELECTION) {
        pEffect = pass == MVR_RENDER_PASS_DEPTH ? PLXImmediateDraw::GetFreeSurfaceDepthShader()
                                                : PLXImmediateDraw::GetFreeSurfaceSelectionShader();
        pBlend = &pDevice->m_BlendStates[0];
    }
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    if (pEffect) pEffect->Activate();
    PLXImmediateDraw::PushDepthStencilState(*PLXDepthStencilStates::GetDefaultDepthState());
    PLXImmediateDraw::PushRasterizerState(P.m_bDrawBackSide ? *PLXRasterizerStates::GetFillDoubleSideState()
                                                             : *PLXRasterizerStates::GetCullBackFacesState());

    for (const std::unique_ptr<MVRIndexedMesh>& pBand : m_Bands) {
        if (pBand->GetIndexCount() == 0) continue;
        pBand->Render();
    }

    if (pBlend) PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
    PLXImmediateDraw::SetCellInfoTexture(nullptr);
    PLXImmediateDraw::SetIndexingTexture(nullptr);
    PLXImmediateDraw::PopDepthStencilState();
}
