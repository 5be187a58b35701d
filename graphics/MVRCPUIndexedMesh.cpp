/*
 * Keeps an array of 16-bit or 32-bit indices beside the vertices of MVRCPUMesh and builds indexed
 * faces, tangents, rectangles and grids on the pair. The array's element width follows Is16Bit(),
 * so the code that allocates, frees, reads or writes it branches on that first. Indices arrive
 * through AddIndex, which grows the array by way of ReserveIndices. CreateGrid runs on AddRect for
 * its cells, and AddRect hands flagged edges to AddTerrainSkirtQuad; both quad builders append to
 * what the mesh already holds. The face and tangent passes read the indices back and drop
 * triangles that point past the vertex count.
 */
#include "graphics/MVRCPUIndexedMesh.h"

#include <algorithm>
#include <cstring>

MVRCPUIndexedMesh::MVRCPUIndexedMesh(unsigned uiLegacyVertexFormat, eMVRDataType eIndexType)
    : MVRCPUMesh(uiLegacyVertexFormat),
      m_IndexType(eIndexType),
      m_pIndexData(nullptr),
      m_uiIndexCount(0),
      m_uiIndexCapacity(0) {}

MVRCPUIndexedMesh::MVRCPUIndexedMesh(MVRVertexDeclaration* pDeclaration, eMVRDataType eIndexType)
    : MVRCPUMesh(pDeclaration),
      m_IndexType(eIndexType),
      m_pIndexData(nullptr),
      m_uiIndexCount(0),
      m_uiIndexCapacity(0) {}

// The array is held as a void pointer, and delete[] needs the type that new[] was given, so b16
// must be the width in force at allocation. Null is accepted, as for a mesh that never received an
// index.
static void FreeIndices(void* pData, bool b16) {
    if (b16)
        delete[] static_cast<uint16_t*>(pData);
    else
        delete[] static_cast<uint32_t*>(pData);
}

MVRCPUIndexedMesh::~MVRCPUIndexedMesh() { FreeIndices(m_pIndexData, Is16Bit()); }

// ---------------------------------------------------------------------------
// Indices

int MVRCPUIndexedMesh::GetIndex(unsigned uiIndex) const {
    // No range check: uiIndex must lie below the capacity, and the array must exist. A 16-bit
    // entry widens without a sign, so 65535 stays 65535.
    if (Is16Bit())
        return static_cast<const uint16_t*>(m_pIndexData)[uiIndex];
    return static_cast<int>(static_cast<const uint32_t*>(m_pIndexData)[uiIndex]);
}

// uiCount is room to add to the present capacity, not a total: with a capacity of 10, a call with
// 10 gives 20. The number of indices in use does not change.
void MVRCPUIndexedMesh::ReserveIndices(unsigned uiCount) {
    const unsigned uiNew = m_uiIndexCapacity + uiCount;
    void* pNew;
    if (Is16Bit()) {
        uint16_t* p = new uint16_t[uiNew];
        // The whole old capacity is copied, not just the entries counted so far, so anything
        // written beyond the count survives too.
        if (m_pIndexData && m_uiIndexCapacity)
            std::memcpy(p, m_pIndexData, m_uiIndexCapacity * sizeof(uint16_t));
        pNew = p;
    } else {
        uint32_t* p = new uint32_t[uiNew];
        if (m_pIndexData && m_uiIndexCapacity)
            std::memcpy(p, m_pIndexData, m_uiIndexCapacity * sizeof(uint32_t));
        pNew = p;
    }
    // The old array goes only after the copy. If new throws, the members still describe the old,
    // intact array.
    FreeIndices(m_pIndexData, Is16Bit());
    m_pIndexData = pNew;
    m_uiIndexCapacity = uiNew;
}

// Growing asks only for the shortfall, since ReserveIndices adds to the capacity. Entries between
// the old count and the new one are not initialised here, so the caller must fill them. Shrinking
// keeps the storage.
void MVRCPUIndexedMesh::SetIndicesCount(unsigned uiCount) {
    if (m_uiIndexCapacity < uiCount)
        ReserveIndices(uiCount - m_uiIndexCapacity);
    m_uiIndexCount = uiCount;
}

void MVRCPUIndexedMesh::AddIndex(unsigned uiIndex) {
    // Passing the capacity itself doubles it, so an empty mesh goes 10, 20, 40 and so on, and
    // repeated appends seldom copy.
    if (m_uiIndexCount >= m_uiIndexCapacity)
        ReserveIndices(m_uiIndexCapacity ? m_uiIndexCapacity : 10);
    if (Is16Bit())
        static_cast<uint16_t*>(m_pIndexData)[m_uiIndexCount] = static_cast<uint16_t>(uiIndex);
    else
        static_cast<uint32_t*>(m_pIndexData)[m_uiIndexCount] = uiIndex;
    ++m_uiIndexCount;
}

// Only the counts drop to zero; the index storage and its capacity stay for refilling.
void MVRCPUIndexedMesh::Clear() {
    m_uiVertexCount = 0;
    m_uiIndexCount = 0;
}

// ---------------------------------------------------------------------------
// Faces and tangents

void MVRCPUIndexedMesh::ComputeFacesInfo(eMVRRenderMode mode, std::vector<sTriangle>& faces,
                                         std::vector<std::vector<int>>& vertexFaces) {
    // Faces already in the vector keep their places; the size before the walk tells
    // MVRListVertexFaces where this mesh's faces begin.
    const size_t uiFirst = faces.size();
    const int n = static_cast<int>(m_uiIndexCount);
    // a, b and c are positions in the index array; GetIndex turns them into vertex numbers.
    auto face = [&](int a, int b, int c) {
        const int ia = GetIndex(a), ib = GetIndex(b), ic = GetIndex(c);
        // An index past the vertices (from a damaged file, say) would address
        // memory outside the mesh: such a face is left out. (A 32-bit index
        // above INT_MAX reads back negative and is compared unsigned.)
        if (static_cast<unsigned>(ia) >= m_uiVertexCount || static_cast<unsigned>(ib) >= m_uiVertexCount ||
            static_cast<unsigned>(ic) >= m_uiVertexCount)
            return;
        MVRAppendFace(faces, ia, ib, ic);
    };
    MVRWalkFaces(mode, n, false, face);
    MVRListVertexFaces(faces, uiFirst, m_uiVertexCount, vertexFaces);
}

// Reads the indices as a plain triangle list. Each triangle's tangent, the direction in which the
// first texture coordinate grows, is summed at its three vertices; a second pass makes each sum
// perpendicular to the normal and of unit length. Positions are read at offset 0 of the vertex.
void MVRCPUIndexedMesh::CalculateTangents() {
    const int iTangent = ElementOffset(MVR_DATA_USAGE_TANGENT);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    const int iNormal = ElementOffset(MVR_DATA_USAGE_NORMAL);
    if (iTangent < 0 || iUV < 0)
        return;
    std::vector<MVRVector3> acc(m_uiVertexCount, MVRVector3::Zero);
    // Testing k + 2 leaves out an incomplete last triangle (7 indices give two triangles) and,
    // unlike a count minus 2, does not wrap round for an empty mesh.
    for (unsigned k = 0; k + 2 < m_uiIndexCount; k += 3) {
        const unsigned i0 = static_cast<unsigned>(GetIndex(k));
        const unsigned i1 = static_cast<unsigned>(GetIndex(k + 1));
        const unsigned i2 = static_cast<unsigned>(GetIndex(k + 2));
        if (i0 >= m_uiVertexCount || i1 >= m_uiVertexCount || i2 >= m_uiVertexCount)
            continue;   // outside the vertices: left out, as in ComputeFacesInfo
        const MVRVector3 p0 = ReadVector3(i0, 0), p1 = ReadVector3(i1, 0), p2 = ReadVector3(i2, 0);
        const MVRVector2 t0 = ReadVector2(i0, iUV), t1 = ReadVector2(i1, iUV), t2 = ReadVector2(i2, iUV);
        const float ds1 = t1.x - t0.x, dt1 = t1.y - t0.y;
        const float ds2 = t2.x - t0.x, dt2 = t2.y - t0.y;
        const float r = ds1 * dt2 - ds2 * dt1;
        const float f = r == 0.0f ? 999999.0f : 1.0f / r;
        MVRVector3 e1, e2;
        e1.Subtract(p1, p0);
        e2.Subtract(p2, p0);
        // Solves the two edge equations for the u direction. With e1 = (2, 0, 0), e2 = (0, 2, 0)
        // and coordinates (0, 0), (1, 0), (0, 1), r is 1 and the tangent is (2, 0, 0). It is
        // summed at that length, so triangles with a more stretched texture weigh more.
        const MVRVector3 t((e1.x * dt2 - e2.x * dt1) * f, (e1.y * dt2 - e2.y * dt1) * f,
                           (e1.z * dt2 - e2.z * dt1) * f);
        acc[i0] += t;
        acc[i1] += t;
        acc[i2] += t;
    }
    for (unsigned v = 0; v < m_uiVertexCount; ++v) {
        // Without a normal element the accumulated tangent is kept as it is.
        const MVRVector3 n = iNormal >= 0 ? ReadVector3(v, iNormal) : MVRVector3::Zero;
        MVRVector3 t = acc[v];
        // Takes away the part along the normal, which must have unit length for this to be exact:
        // n = (0, 1, 0) and a sum of (3, 2, 0) leave (3, 0, 0).
        t.AddWeighted(n, -n.Dot(acc[v]));
        const float fLen2 = t.MagSquared();
        const float fRecip = fLen2 > 0.0f ? 1.0f / std::sqrt(fLen2) : 0.0f;
        // A vertex in no triangle, or one whose tangents cancel, has no direction and gets +z. The
        // test on fRecip catches a squared length that overflowed to infinity, whose reciprocal is
        // 0.
        if (fLen2 <= 0.0f || fRecip <= 0.0f)
            t = MVRVector3(0.0f, 0.0f, 1.0f);
        else
            t *= fRecip;
        WriteVector3(v, iTangent, t);
    }
}

// ---------------------------------------------------------------------------
// Rectangles, skirts, grids, box

void MVRCPUIndexedMesh::AddRect(const MVRMatrix4& m, float fWidth, float fHeight, bool /*bQuad*/,
                                const MVRVector4& uvRect, unsigned uiFlags,
                                MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback) {
    const int iColor = ElementOffset(MVR_DATA_USAGE_COLOR);
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    const float hw = fWidth * 0.5f, hh = fHeight * 0.5f;
    const float U = uvRect.x, V = uvRect.y, dU = uvRect.z, dV = uvRect.w;
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const MVRVector2 uv[4] = {MVRVector2(U, V), MVRVector2(U + dU, V), MVRVector2(U + dU, V + dV),
                              MVRVector2(U, V + dV)};
    // Midpoint of the texture rectangle, handed to the callback by address. It is a local, so the
    // pointer is good only during the call. U = 0.25 with dU = 0.5 gives 0.5.
    MVRVector2 centre = iUV >= 0 ? MVRVector2((2.0f * U + dU) * 0.5f, (2.0f * V + dV) * 0.5f) : MVRVector2::Zero;

    MVRVector3 corner[4];
    for (int c = 0; c < 4; ++c) {
        // The row vector (x, y, 0, 1) times m; m is affine, so w is 1.
        const float x = local[c][0], y = local[c][1];
        corner[c] = MVRVector3(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
                               x * m.m[0][2] + y * m.m[1][2] + m.m[3][2]);
    }

    if (!(uiFlags & MVR_QUAD_SKIRT_ONLY)) {
        // The four corners written in place: zero, the colour's white, the
        // position with w = 1, the texture coordinate (in the order a
        // scratch vertex would take them).
        uint8_t* pVertex = AppendVertices(4);
        const float white[3] = {1.0f, 1.0f, 1.0f};
        for (int c = 0; c < 4; ++c, pVertex += m_uiStride) {
            std::memset(pVertex, 0, m_uiStride);
            if (iColor >= 0)
                PutInVertex(pVertex, iColor, white, 3);
            const float p[4] = {corner[c].x, corner[c].y, corner[c].z, 1.0f};
            PutInVertex(pVertex, 0, p, 4);
            if (iUV >= 0)
                PutInVertex(pVertex, iUV, uv[c].v, 2);
        }
        // The count already includes the four new vertices, so n - 4 is corner 0. For n = 4 the
        // triangles are 2, 1, 0 and 0, 3, 2, both clockwise seen from local +z.
        const unsigned n = m_uiVertexCount;
        const unsigned indices[6] = {n - 2, n - 3, n - 4, n - 4, n - 1, n - 2};
        for (unsigned i : indices) AddIndex(i);
        // Called once the vertices and indices are both in place, with the first of the four
        // vertices.
        if (pCallback)
            pCallback->ProcessQuad(VertexAt(n - 4), &centre);
    }

    // Skirt edges take their corners from the local arrays, not from the mesh, so they work even
    // when the rectangle itself was left out.
    static const struct {
        unsigned bit;
        int a, b;
    } kEdges[4] = {{MVR_QUAD_SKIRT_EDGE_01, 0, 1},
                   {MVR_QUAD_SKIRT_EDGE_12, 1, 2},
                   {MVR_QUAD_SKIRT_EDGE_23, 2, 3},
                   {MVR_QUAD_SKIRT_EDGE_30, 3, 0}};
    for (const auto& e : kEdges)
        if (uiFlags & e.bit)
            AddTerrainSkirtQuad(corner[e.a], corner[e.b], uv[e.a], uv[e.b], pCallback, &centre);
}

// The two long edges share the same x, y and z; only w tells them apart, 1 for the first pair and
// 0 for the second. The quad therefore has no area until something acts on w.
void MVRCPUIndexedMesh::AddTerrainSkirtQuad(const MVRVector3& p0, const MVRVector3& p1, const MVRVector2& uv0,
                                            const MVRVector2& uv1,
                                            MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback,
                                            void* pUserData) {
    const int iUV = ElementOffset(MVR_DATA_USAGE_TEXCOORD);
    const struct {
        const MVRVector3* p;
        const MVRVector2* uv;
        float w;
    } kVertices[4] = {{&p0, &uv0, 1.0f}, {&p1, &uv1, 1.0f}, {&p1, &uv1, 0.0f}, {&p0, &uv0, 0.0f}};
    // Written in place; the rest of each vertex is zero.
    uint8_t* pVertex = AppendVertices(4);
    for (const auto& v : kVertices) {
        std::memset(pVertex, 0, m_uiStride);
        const float p[4] = {v.p->x, v.p->y, v.p->z, v.w};
        PutInVertex(pVertex, 0, p, 4);
        if (iUV >= 0)
            PutInVertex(pVertex, iUV, v.uv->v, 2);
        pVertex += m_uiStride;
    }
    const unsigned n = m_uiVertexCount;
    // For n = 4 this gives 0, 1, 2 and 2, 3, 0, following the order p0, p1, then back along the w
    // = 0 edge.
    const unsigned indices[6] = {n - 4, n - 3, n - 2, n - 2, n - 1, n - 4};
    for (unsigned i : indices) AddIndex(i);
    if (pCallback)
        pCallback->ProcessQuad(VertexAt(n - 4), pUserData);
}

void MVRCPUIndexedMesh::CreateGrid(float fWidth, float fDepth, int iCellsX, int iCellsZ, const MVRVector4& uvRect,
                                   bool bSkirt, MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback) {
    // Without cells there is nothing to build (and the cell sizes would
    // divide by zero, the reservations go negative).
    if (iCellsX < 1 || iCellsZ < 1)
        return;
    const unsigned cx = static_cast<unsigned>(iCellsX), cz = static_cast<unsigned>(iCellsZ);
    // Four vertices for each cell, plus four for each of the 2·(cx + cz) border quads, counted
    // even without a skirt. A grid of 2 by 3 cells gives 24 + 40 = 64.
    const unsigned q = 4u * cx * cz + 8u * (cx + cz);
    Reserve(q);
    ReserveIndices(6u * q);

    // Local y onto +z: every cell lies in the y = 0 plane.
    MVRMatrix4 m = MVRMatrix4::Identity;
    m.Rotate(3.1415927f * 0.5f, 0.0f, 0.0f);
    const float cw = fWidth / static_cast<float>(iCellsX), cd = fDepth / static_cast<float>(iCellsZ);
    const float du = uvRect.z / static_cast<float>(iCellsX), dv = uvRect.w / static_cast<float>(iCellsZ);
    // Centre of the first cell, since AddRect builds around its origin: a width of 10 in 5 cells
    // starts at -4 and steps by 2 up to 4.
    const float fX0 = -fWidth * 0.5f + 0.5f * cw, fZ0 = -fDepth * 0.5f + 0.5f * cd;

    // Only the translation row changes between calls, so the rotation set above stays. The cell's
    // depth goes in as AddRect's height because local y now runs along z.
    auto cell = [&](float x, float z, float u, float v, unsigned uiFlags) {
        m.m[3][0] = x;
        m.m[3][1] = 0.0f;
        m.m[3][2] = z;
        AddRect(m, cw, cd, false, MVRVector4(u, v, du, dv), uiFlags, pCallback);
    };

    float z = fZ0, v = uvRect.y;
    for (int j = 0; j < iCellsZ; ++j) {
        float x = fX0, u = uvRect.x;
        for (int i = 0; i < iCellsX; ++i) {
            cell(x, z, u, v, 0);
            x += cw;
            u += du;
        }
        z += cd;
        v += dv;
    }
    if (!bSkirt)
        return;

    // Border passes: the fixed column or row by multiplication, the other
    // coordinate accumulated as for the cells.
    auto column = [&](int i, unsigned uiFlags) {
        const float x = -fWidth * 0.5f + (static_cast<float>(i) + 0.5f) * cw;
        const float u = uvRect.x + static_cast<float>(i) * du;
        // Repeating the running sums of the cell loop gives the same rounded values along the
        // border, where products could differ in the last bits.
        float zz = fZ0, vv = uvRect.y;
        for (int j = 0; j < iCellsZ; ++j) {
            cell(x, zz, u, vv, uiFlags);
            zz += cd;
            vv += dv;
        }
    };
    auto row = [&](int j, unsigned uiFlags) {
        const float zz = -fDepth * 0.5f + (static_cast<float>(j) + 0.5f) * cd;
        const float vv = uvRect.y + static_cast<float>(j) * dv;
        float x = fX0, u = uvRect.x;
        for (int i = 0; i < iCellsX; ++i) {
            cell(x, zz, u, vv, uiFlags);
            x += cw;
            u += du;
        }
    };
    // With the skirt-only flag the border cells are not drawn a second time. A corner cell is
    // visited by both a column and a row, each adding its own edge. All skirt quads follow all
    // cell quads in the arrays.
    column(0, MVR_QUAD_SKIRT_ONLY | MVR_QUAD_SKIRT_EDGE_30);              // −x
    row(0, MVR_QUAD_SKIRT_ONLY | MVR_QUAD_SKIRT_EDGE_01);                 // −z
    column(iCellsX - 1, MVR_QUAD_SKIRT_ONLY | MVR_QUAD_SKIRT_EDGE_12);    // +x
    row(iCellsZ - 1, MVR_QUAD_SKIRT_ONLY | MVR_QUAD_SKIRT_EDGE_23);       // +z
}

void MVRCPUIndexedMesh::CreateBox(float fWidth, float fHeight, float fDepth) {
    // Makes room for six sides of two triangles each before the base class does the building.
    ReserveIndices(36);
    MVRCPUMesh::CreateBox(fWidth, fHeight, fDepth, false);
}
