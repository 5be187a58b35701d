#include "graphics/MVRCPUMesh.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

MVRVector4 MVRCPUMesh::s_DefaultTextureOffsetScale(0.0f, 0.0f, 1.0f, 1.0f);

MVRCPUMesh::MVRCPUMesh(unsigned uiLegacyVertexFormat)
    : m_bOwnsDeclaration(true),
      m_pVertexData(nullptr),
      m_uiCapacity(0),
      m_uiVertexCount(0),
      m_uiStride(0),
      m_pVertexDeclaration(new MVRVertexDeclaration(uiLegacyVertexFormat)) {
    m_uiStride = m_pVertexDeclaration->m_uiVertexStride;
}

MVRCPUMesh::MVRCPUMesh(MVRVertexDeclaration& declaration) : MVRCPUMesh(&declaration) {}

MVRCPUMesh::MVRCPUMesh(MVRVertexDeclaration* pDeclaration)
    : m_bOwnsDeclaration(false),
      m_pVertexData(nullptr),
      m_uiCapacity(0),
      m_uiVertexCount(0),
      m_uiStride(pDeclaration->m_uiVertexStride),
      m_pVertexDeclaration(pDeclaration) {}

MVRCPUMesh::~MVRCPUMesh() {
    if (m_bOwnsDeclaration) {
        // The declaration does not delete its platform declaration itself.
        delete m_pVertexDeclaration->m_pPlatformDeclaration;
        m_pVertexDeclaration->m_pPlatformDeclaration = nullptr;
        delete m_pVertexDeclaration;
    }
    delete[] m_pVertexData;
}

// ---------------------------------------------------------------------------
// Storage

void MVRCPUMesh::Reallocate(unsigned uiNewCapacity, unsigned uiKeepVertices) {
    uint8_t* pNew = new uint8_t[static_cast<size_t>(uiNewCapacity) * m_uiStride];
    const unsigned uiKeep = std::min(uiKeepVertices, uiNewCapacity);
    if (m_pVertexData && uiKeep)
        std::memcpy(pNew, m_pVertexData, static_cast<size_t>(uiKeep) * m_uiStride);
    delete[] m_pVertexData;
    m_pVertexData = pNew;
    m_uiCapacity = uiNewCapacity;
}

void MVRCPUMesh::AddVertex(const float* pVertex) {
    if (m_uiVertexCount >= m_uiCapacity) {
        if (m_uiCapacity == 0)
            Reallocate(16, 0);
        else
            Reallocate(m_uiCapacity * 2, m_uiCapacity);
    }
    std::memcpy(VertexAt(m_uiVertexCount), pVertex, m_uiStride);
    ++m_uiVertexCount;
}

unsigned MVRCPUMesh::GrownCapacity(unsigned uiCapacity, uint64_t uiNeeded) {
    if (uiNeeded <= uiCapacity)
        return uiCapacity;
    uint64_t uiGrown = uiCapacity == 0 ? 16u : static_cast<uint64_t>(uiCapacity) * 2u;
    while (uiGrown < uiNeeded) uiGrown *= 2u;
    // AddVertex could not count that far either.
    if (uiGrown > 0xFFFFFFFFu)
        throw std::bad_alloc();
    return static_cast<unsigned>(uiGrown);
}

void MVRCPUMesh::ReserveForAppend(unsigned uiCount) {
    const unsigned uiCapacity = GrownCapacity(m_uiCapacity, static_cast<uint64_t>(m_uiVertexCount) + uiCount);
    if (uiCapacity == m_uiCapacity)
        return;
    // AddVertex keeps the whole old block when it grows; from an empty
    // buffer it keeps nothing.
    Reallocate(uiCapacity, m_uiCapacity);
}

uint8_t* MVRCPUMesh::AppendVertices(unsigned uiCount) {
    ReserveForAppend(uiCount);
    uint8_t* pFirst = VertexAt(m_uiVertexCount);
    m_uiVertexCount += uiCount;
    return pFirst;
}

void MVRCPUMesh::Reserve(unsigned uiCount) { Reallocate(m_uiCapacity + uiCount, m_uiCapacity); }

void MVRCPUMesh::SetVertexCount(unsigned uiCount) {
    if (m_uiCapacity < uiCount)
        Reallocate(uiCount, m_uiCapacity);
    m_uiVertexCount = uiCount;
}

void MVRCPUMesh::FillRaw(const void* pBytes, unsigned uiByteCount) {
    // Only whole vertices are taken: the buffer grows by exactly their number
    // and exactly their bytes are copied, so a trailing partial vertex can
    // neither overrun the block nor leave a half-written vertex behind. With
    // no whole vertex there is nothing to add.
    if (m_uiStride == 0 || pBytes == nullptr)
        return;
    const unsigned uiVertices = uiByteCount / m_uiStride;
    if (uiVertices == 0)
        return;
    Reallocate(m_uiCapacity + uiVertices, m_uiCapacity);
    std::memcpy(VertexAt(m_uiVertexCount), pBytes, static_cast<size_t>(uiVertices) * m_uiStride);
    m_uiVertexCount += uiVertices;
}

void MVRCPUMesh::Clear() { m_uiVertexCount = 0; }

// ---------------------------------------------------------------------------
// Vertex access

int MVRCPUMesh::ElementOffset(eMVRDataUsage usage) const {
    return m_pVertexDeclaration->CalculateComponentsOffset(usage, 0);
}

std::vector<float> MVRCPUMesh::MakeScratchVertex(unsigned uiMinBytes) const {
    // Room past the stride for the widest element a builder writes (four
    // floats) at the last offset the declaration can give.
    const unsigned uiBytes = std::max(m_uiStride, uiMinBytes) + 16;
    return std::vector<float>((uiBytes + 3) / 4, 0.0f);
}

void MVRCPUMesh::PutFloats(std::vector<float>& scratch, int iOffset, const float* pIn, unsigned uiCount) {
    const size_t uiEnd = static_cast<size_t>(iOffset) + uiCount * sizeof(float);
    if (iOffset < 0 || uiEnd > scratch.size() * sizeof(float))
        return;
    std::memcpy(reinterpret_cast<uint8_t*>(scratch.data()) + iOffset, pIn, uiCount * sizeof(float));
}

void MVRCPUMesh::ReadFloats(unsigned uiIndex, int iOffset, float* pOut, unsigned uiCount) const {
    std::fill(pOut, pOut + uiCount, 0.0f);
    if (iOffset < 0 || static_cast<unsigned>(iOffset) >= m_uiStride)
        return;
    const size_t uiBytes = std::min<size_t>(uiCount * sizeof(float), m_uiStride - iOffset);
    std::memcpy(pOut, VertexAt(uiIndex) + iOffset, uiBytes);
}

void MVRCPUMesh::WriteFloats(unsigned uiIndex, int iOffset, const float* pIn, unsigned uiCount) {
    if (iOffset < 0 || static_cast<unsigned>(iOffset) >= m_uiStride)
        return;
    const size_t uiBytes = std::min<size_t>(uiCount * sizeof(float), m_uiStride - iOffset);
    std::memcpy(VertexAt(uiIndex) + iOffset, pIn, uiBytes);
}

// ---------------------------------------------------------------------------
// Faces, normals, texture space

void MVRCPUMesh::ComputeFacesInfo(eMVRRenderMode mode, std::vector<sTriangle>& faces,
                                  std::vector<std::vector<int>>& vertexFaces) {
    const size_t uiFirst = faces.size();
    MVRWalkFaces(mode, static_cast<int>(m_uiVertexCount), true,
                 [&](int a, int b, int c) { MVRAppendFace(faces, a, b, c); });
    MVRListVertexFaces(faces, uiFirst, m_uiVertexCount, vertexFaces);
}

void MVRCPUMesh::CalcNormals(bool bQuads) {
    const int iNormal = ElementOffset(MVR_DATA_USAGE_NORMAL);
    if (iNormal < 0)
        return;
    std::vector<sTriangle> faces;
    std::vector<std::vector<int>> vertexFaces;
    ComputeFacesInfo(bQuads ? MVR_RENDER_MODE_QUAD_LIST : MVR_RENDER_MODE_TRIANGLE_LIST, faces, vertexFaces);

    for (sTriangle& f : faces) {
        const MVRVector3 a = ReadVector3(f.m_aiVertices[0], 0);
        const MVRVector3 b = ReadVector3(f.m_aiVertices[1], 0);
        const MVRVector3 c = ReadVector3(f.m_aiVertices[2], 0);
        MVRVector3 bc, ba;
        bc.Subtract(b, c);
        ba.Subtract(b, a);
        f.m_vNormal.Cross(bc, ba);
        f.m_vNormal.Normalize();
    }
    for (unsigned v = 0; v < m_uiVertexCount && v < vertexFaces.size(); ++v) {
        // A vertex in no face gets the normalised zero vector (not finite).
        MVRVector3 sum = MVRVector3::Zero;
        for (int k : vertexFaces[v]) sum += faces[k].m_vNormal;
        sum.Normalize();
        WriteVector3(v, iNormal, sum);
    }
}

// A unit vector perpendicular to n: (−n.y, n.x, 0) or (0, −n.z, n.y),
// normalised, as the plane space of the math layer chooses it.
static MVRVector3 Perpendicular(const MVRVector3& n) {
    if (std::fabs(static_cast<double>(n.z)) <= 0.707) {
        const float r = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
        return MVRVector3(-n.y * r, n.x * r, 0.0f);
    }
    const float r = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
    return MVRVector3(0.0f, -n.z * r, n.y * r);
}

void MVRCPUMesh::CalcTextureSpace(bool bQuads) {
    const int iTangent = ElementOffset(MVR_DATA_USAGE_TANGENT);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    const int iNormal = ElementOffset(MVR_DATA_USAGE_NORMAL);
    if (iTangent < 0 || iUV < 0)
        return;
    std::vector<sTriangle> faces;
    std::vector<std::vector<int>> vertexFaces;
    ComputeFacesInfo(bQuads ? MVR_RENDER_MODE_QUAD_LIST : MVR_RENDER_MODE_TRIANGLE_LIST, faces, vertexFaces);

    for (sTriangle& f : faces) {
        const MVRVector3 pa = ReadVector3(f.m_aiVertices[0], 0);
        const MVRVector3 pb = ReadVector3(f.m_aiVertices[1], 0);
        const MVRVector3 pc = ReadVector3(f.m_aiVertices[2], 0);
        const MVRVector2 ta = ReadVector2(f.m_aiVertices[0], iUV);
        const MVRVector2 tb = ReadVector2(f.m_aiVertices[1], iUV);
        const MVRVector2 tc = ReadVector2(f.m_aiVertices[2], iUV);
        for (int k = 0; k < 3; ++k) {
            const MVRVector3 e(pb.v[k] - pa.v[k], tb.x - ta.x, tb.y - ta.y);
            const MVRVector3 g(pc.v[k] - pa.v[k], tc.x - ta.x, tc.y - ta.y);
            MVRVector3 c;
            c.Cross(e, g);
            f.m_vTangent.v[k] = -c.y / c.x;
            f.m_vBinormal.v[k] = -c.z / c.x;
        }
    }
    for (unsigned v = 0; v < m_uiVertexCount && v < vertexFaces.size(); ++v) {
        MVRVector3 t = MVRVector3::Zero, s = MVRVector3::Zero;
        for (int k : vertexFaces[v]) {
            t += faces[k].m_vTangent;
            s += faces[k].m_vBinormal;
        }
        const float fT2 = t.MagSquared(), fS2 = s.MagSquared();
        MVRVector3 tangent;
        if (fT2 == 0.0f || fS2 == 0.0f || 1.0f / std::sqrt(fT2) == 0.0f || 1.0f / std::sqrt(fS2) == 0.0f) {
            // Without a normal element the fallback is taken about +z, the
            // normal of the rectangles' local plane.
            const MVRVector3 n = iNormal >= 0 ? ReadVector3(v, iNormal) : MVRVector3(0.0f, 0.0f, 1.0f);
            tangent = Perpendicular(n);
        } else {
            tangent = t;
            tangent.Normalize();
        }
        WriteVector3(v, iTangent, tangent);
    }
}

void MVRCPUMesh::ScaleTexCoords(float fSu, float fSv) {
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    if (iUV < 0)
        return;
    for (unsigned v = 0; v < m_uiVertexCount; ++v) {
        MVRVector2 uv = ReadVector2(v, iUV);
        uv.x *= fSu;
        uv.y *= fSv;
        WriteVector2(v, iUV, uv);
    }
    CalcTextureSpace(false);
}

// ---------------------------------------------------------------------------
// Rectangles and grids

void MVRCPUMesh::AddRect(const MVRMatrix4& m, float fWidth, float fHeight, bool bQuad, const MVRVector4& uvRect,
                         unsigned /*uiFlags*/, MVRCPUIndexedMeshAddQuadCallbackInterface* /*pCallback*/) {
    const int iColor = ElementOffset(MVR_DATA_USAGE_COLOR);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    std::vector<float> scratch = MakeScratchVertex(12);
    if (iColor >= 0) {
        const float white[3] = {1.0f, 1.0f, 1.0f};
        PutFloats(scratch, iColor, white, 3);
    }
    const float hw = fWidth * 0.5f, hh = fHeight * 0.5f;
    const float U = uvRect.x, V = uvRect.y, dU = uvRect.z, dV = uvRect.w;
    struct Corner {
        float x, y, u, v;
    };
    // The u coordinate decreases towards +x and v towards +y.
    const Corner corners[6] = {
        {-hw, -hh, U + dU, V + dV}, {hw, -hh, U, V + dV}, {hw, hh, U, V},
        {-hw, hh, U + dU, V},       {-hw, -hh, U + dU, V + dV}, {hw, hh, U, V},
    };
    const int iCount = bQuad ? 4 : 6;
    ReserveForAppend(static_cast<unsigned>(iCount));
    for (int n = 0; n < iCount; ++n) {
        const MVRVector3 p = m.TransformPoint(MVRVector3(corners[n].x, corners[n].y, 0.0f));
        PutFloats(scratch, 0, p.v, 3);
        if (iUV >= 0) {
            const float uv[2] = {corners[n].u, corners[n].v};
            PutFloats(scratch, iUV, uv, 2);
        }
        AppendReserved(scratch.data());
    }
}

void MVRCPUMesh::CreateGrid(float fWidth, float fDepth, int iCellsX, int iCellsZ) {
    if (iCellsX < 1 || iCellsZ < 1)
        return;
    const uint64_t uiTotal = 6u * static_cast<uint64_t>(iCellsX) * static_cast<uint64_t>(iCellsZ);
    if (uiTotal > 0xFFFFFFFFu - m_uiVertexCount)
        throw std::bad_alloc();
    // One growth to the capacity the appends would reach, then every vertex
    // written in place: six floats, position (x, 0, z) then normal (0, 1, 0);
    // past them (a wider stride) zero, as a zeroed scratch vertex would give.
    uint8_t* pOut = AppendVertices(static_cast<unsigned>(uiTotal));
    const unsigned uiStride = m_uiStride;
    const bool bExact = uiStride == 6 * sizeof(float);
    auto put = [&](float x, float z) {
        const float v[6] = {x, 0.0f, z, 0.0f, 1.0f, 0.0f};
        if (bExact) {
            std::memcpy(pOut, v, sizeof v);
        } else {
            std::memset(pOut, 0, uiStride);
            std::memcpy(pOut, v, std::min<size_t>(sizeof v, uiStride));
        }
        pOut += uiStride;
    };
    const float fStepX = fWidth / static_cast<float>(iCellsX);
    const float fStepZ = fDepth / static_cast<float>(iCellsZ);
#if defined(__SSE2__)
    // A cell of 24-byte vertices is 144 bytes, nine 16-byte blocks: from a
    // 16-byte aligned start every cell is aligned, and the cells go out with
    // streaming stores (the block is fresh; reading it in first would only
    // double the memory traffic).
    const bool bStream = bExact && (reinterpret_cast<uintptr_t>(pOut) & 15u) == 0;
#endif
    // The cell edges accumulate by repeated addition.
    float x0 = -fWidth * 0.5f;
    float x1 = x0 + fStepX;
    for (int i = 0; i < iCellsX; ++i) {
        float z0 = -fDepth * 0.5f;
        float z1 = z0 + fStepZ;
#if defined(__SSE2__)
        if (bStream) {
            for (int j = 0; j < iCellsZ; ++j) {
                // (x0, z0), (x0, z1), (x1, z1), (x0, z0), (x1, z1), (x1, z0),
                // each followed by the normal (0, 1, 0).
                float* p = reinterpret_cast<float*>(pOut);
                _mm_stream_ps(p + 0, _mm_setr_ps(x0, 0.0f, z0, 0.0f));
                _mm_stream_ps(p + 4, _mm_setr_ps(1.0f, 0.0f, x0, 0.0f));
                _mm_stream_ps(p + 8, _mm_setr_ps(z1, 0.0f, 1.0f, 0.0f));
                _mm_stream_ps(p + 12, _mm_setr_ps(x1, 0.0f, z1, 0.0f));
                _mm_stream_ps(p + 16, _mm_setr_ps(1.0f, 0.0f, x0, 0.0f));
                _mm_stream_ps(p + 20, _mm_setr_ps(z0, 0.0f, 1.0f, 0.0f));
                _mm_stream_ps(p + 24, _mm_setr_ps(x1, 0.0f, z1, 0.0f));
                _mm_stream_ps(p + 28, _mm_setr_ps(1.0f, 0.0f, x1, 0.0f));
                _mm_stream_ps(p + 32, _mm_setr_ps(z0, 0.0f, 1.0f, 0.0f));
                pOut += 36 * sizeof(float);
                z0 = z1;
                z1 = z0 + fStepZ;
            }
            x0 = x1;
            x1 = x0 + fStepX;
            continue;
        }
#endif
        for (int j = 0; j < iCellsZ; ++j) {
            put(x0, z0);
            put(x0, z1);
            put(x1, z1);
            put(x0, z0);
            put(x1, z1);
            put(x1, z0);
            z0 = z1;
            z1 = z0 + fStepZ;
        }
        x0 = x1;
        x1 = x0 + fStepX;
    }
#if defined(__SSE2__)
    if (bStream)
        _mm_sfence();
#endif
}
