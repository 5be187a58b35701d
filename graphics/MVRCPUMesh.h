#pragma once

// The engine's vertex array in main memory: a growable buffer of vertices laid
// out by an MVRVertexDeclaration, filled vertex by vertex, from raw bytes or by
// the geometry builders (rectangles, grids, boxes, gems, spheres, cylinders),
// with per-vertex normals and tangents derived from the geometry. GPU meshes
// upload it; MVRCPUIndexedMesh (graphics/MVRCPUIndexedMesh.h) adds indices.
//
// Vertex access goes through the declaration's element offsets; the position
// is always the first three floats of a vertex, whatever the declaration says.

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRVertexDeclaration.h"

class MVRCPUIndexedMeshAddQuadCallbackInterface;

// Face order of a quad list, (i, i+1, i+2) and (i+3, i, i+2) per four vertices.
// Only the face computation of the CPU meshes knows it; nothing draws with it.
constexpr eMVRRenderMode MVR_RENDER_MODE_QUAD_LIST = static_cast<eMVRRenderMode>(9);

// One face of ComputeFacesInfo: three vertex indices, then the face's normal,
// tangent and binormal (all zero in a new face).
struct sTriangle {
    int m_aiVertices[3];
    MVRVector3 m_vNormal;
    MVRVector3 m_vTangent;
    MVRVector3 m_vBinormal;
};

// Appends the face (a, b, c) with zeroed normal, tangent and binormal.
inline void MVRAppendFace(std::vector<sTriangle>& faces, int a, int b, int c) {
    sTriangle t;
    t.m_aiVertices[0] = a;
    t.m_aiVertices[1] = b;
    t.m_aiVertices[2] = c;
    t.m_vNormal = MVRVector3::Zero;
    t.m_vTangent = MVRVector3::Zero;
    t.m_vBinormal = MVRVector3::Zero;
    faces.push_back(t);
}

// Walks the triangles of n corners drawn in the render mode, calling
// face(a, b, c) with corner positions: lists, fans, strips (odd triangles
// turned round, so that every face keeps the strip's winding) and, when
// bQuads, quad lists (two faces a group of four). Other modes give none.
template <typename FaceFunction>
void MVRWalkFaces(eMVRRenderMode mode, int n, bool bQuads, FaceFunction face) {
    switch (static_cast<int>(mode)) {
        case MVR_RENDER_MODE_TRIANGLE_LIST:
            for (int i = 0; i + 2 < n; i += 3) face(i, i + 1, i + 2);
            break;
        case MVR_RENDER_MODE_TRIANGLE_FAN:
            for (int i = 1; i + 1 < n; ++i) face(0, i, i + 1);
            break;
        case MVR_RENDER_MODE_TRIANGLE_STRIP:
            for (int i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0)
                    face(i, i + 1, i + 2);
                else
                    face(i + 2, i + 1, i);
            }
            break;
        case MVR_RENDER_MODE_QUAD_LIST:
            if (!bQuads) break;
            for (int i = 0; i + 3 < n; i += 4) {
                face(i, i + 1, i + 2);
                face(i + 3, i, i + 2);
            }
            break;
        default:
            break;
    }
}

// Sizes vertexFaces to the vertex count and lists, for every vertex, the
// faces from uiFirst on that use it.
inline void MVRListVertexFaces(const std::vector<sTriangle>& faces, size_t uiFirst, unsigned uiVertexCount,
                               std::vector<std::vector<int>>& vertexFaces) {
    vertexFaces.resize(uiVertexCount);
    for (size_t k = uiFirst; k < faces.size(); ++k)
        for (int c = 0; c < 3; ++c) vertexFaces[faces[k].m_aiVertices[c]].push_back(static_cast<int>(k));
}

class MVRCPUMesh {
public:
    // Creates (and owns) the declaration of the legacy vertex-format bits.
    explicit MVRCPUMesh(unsigned uiLegacyVertexFormat);
    // Borrow the caller's declaration, which must outlive the mesh.
    explicit MVRCPUMesh(MVRVertexDeclaration& declaration);
    explicit MVRCPUMesh(MVRVertexDeclaration* pDeclaration);
    MVRCPUMesh(const MVRCPUMesh&) = delete;
    MVRCPUMesh& operator=(const MVRCPUMesh&) = delete;

    // The virtual operations, in slot order. The builders call them through
    // the virtual table, so a builder run on an indexed mesh builds indexed
    // geometry.
    virtual ~MVRCPUMesh();
    // Appends to faces the faces of the vertices read in the given mode
    // (triangle list, fan, strip or MVR_RENDER_MODE_QUAD_LIST; any other mode
    // has none), resizes vertexFaces to the vertex count and appends each new
    // face's index to the lists of its three vertices.
    virtual void ComputeFacesInfo(eMVRRenderMode mode, std::vector<sTriangle>& faces,
                                  std::vector<std::vector<int>>& vertexFaces);
    // Appends a width × height rectangle of the local x-y plane, centred at the
    // origin and transformed by m: four vertices (one quad of the quad-list
    // order) when bQuad is set, else six (two triangles). uvRect is (U, V, dU,
    // dV). This class does not use the flags and the callback.
    virtual void AddRect(const MVRMatrix4& m, float fWidth, float fHeight, bool bQuad, const MVRVector4& uvRect,
                         unsigned uiFlags, MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback);
    // Vertex count to 0; the allocation stays.
    virtual void Clear();
    // Appends a triangle-list grid in the y = 0 plane, cellsX × cellsZ cells,
    // each vertex six floats: position (x, 0, z) then normal (0, 1, 0).
    virtual void CreateGrid(float fWidth, float fDepth, int iCellsX, int iCellsZ);
    // Per-vertex normals: the normalised sum of the normals of the vertex's
    // faces (quad-list faces when bQuads, else a triangle list). Nothing
    // without a normal element.
    virtual void CalcNormals(bool bQuads);
    // Per-vertex tangents from positions and texture coordinates. Nothing
    // without both a tangent and a texture coordinate element.
    virtual void CalcTextureSpace(bool bQuads);

    // Appends one vertex, copying stride bytes from pVertex; the capacity
    // starts at 16 vertices and doubles.
    void AddVertex(const float* pVertex);
    // Reallocates to capacity + n vertices (always, n = 0 included).
    void Reserve(unsigned uiCount);
    // Grows the allocation to exactly n vertices when it is smaller; the
    // vertex count becomes n (new vertices are uninitialised).
    void SetVertexCount(unsigned uiCount);
    // Appends the whole vertices held in uiByteCount bytes (a remainder
    // shorter than one vertex is ignored), reallocating for exactly them.
    void FillRaw(const void* pBytes, unsigned uiByteCount);
    // Multiplies every texture coordinate by (su, sv), then recomputes the
    // tangents; nothing without texture coordinates.
    void ScaleTexCoords(float fSu, float fSv);
    void DebugRender() {}

    // Shapes (appended; nothing is cleared first).
    // An axis-aligned box of six rectangles, each counter-clockwise seen from
    // outside: 24 vertices with bQuads, 36 without.
    void CreateBox(float fWidth, float fHeight, float fDepth, bool bQuads);
    // A faceted sphere of latitude bands whose heights follow the weights;
    // flat normals; with bColorBands the facets cycle red, green and blue in
    // the colour element.
    void CreateGem(float fRadius, std::vector<float>& bandWeights, int iSegments, bool bColorBands);
    // A UV sphere as triangle strips, one band after the other, scaled per
    // axis.
    void CreateSphere(float fRadius, int iSegments, int iRings, float fScaleX, float fScaleY, float fScaleZ);
    // A cylinder (or cone) along +y centred at the origin, with optional caps
    // and sides, turned so that +y lies along axis.
    void CreateCylinder(float fHeight, float fBottomRadius, float fTopRadius, int iSegments, bool bTopCap,
                        bool bBottomCap, bool bSides, const MVRVector3& axis);

    // Texture rectangle of the box faces: (0, 0, 1, 1).
    static MVRVector4 s_DefaultTextureOffsetScale;

    // Read directly by the GPU meshes' fill operations.
    bool m_bOwnsDeclaration;
    uint8_t* m_pVertexData;        // m_uiCapacity × m_uiStride bytes (array new)
    unsigned m_uiCapacity;         // vertices the buffer holds
    unsigned m_uiVertexCount;      // vertices in use
    unsigned m_uiStride;           // bytes per vertex, from the declaration at construction
    MVRVertexDeclaration* m_pVertexDeclaration;

protected:
    // A zero-filled scratch vertex covering the stride and at least
    // uiMinBytes bytes, as whole floats, with room to spare past the last
    // element: builders write the elements they know into it and append it
    // with AddVertex, which copies the stride.
    std::vector<float> MakeScratchVertex(unsigned uiMinBytes) const;
    // The capacity that AddVertex leaves after growing from uiCapacity until
    // uiNeeded vertices fit: 16 from an empty buffer, then doubling.
    static unsigned GrownCapacity(unsigned uiCapacity, uint64_t uiNeeded);
    // Grows the buffer once to the capacity that uiCount more AddVertex
    // calls would reach (nothing when they fit), keeping its contents.
    void ReserveForAppend(unsigned uiCount);
    // Appends uiCount vertices that the caller writes in place, every byte
    // of each stride; the buffer grows as uiCount AddVertex calls would grow
    // it. Answers the first new vertex.
    uint8_t* AppendVertices(unsigned uiCount);
    // Appends a whole vertex copied from pVertex where ReserveForAppend made
    // room for it.
    void AppendReserved(const void* pVertex) {
        std::memcpy(VertexAt(m_uiVertexCount), pVertex, m_uiStride);
        ++m_uiVertexCount;
    }
    // Writes floats into a vertex in place at a byte offset; bytes past the
    // stride are dropped (as a scratch vertex copied by AddVertex drops them).
    void PutInVertex(uint8_t* pVertex, int iOffset, const float* pIn, unsigned uiCount) const {
        if (iOffset < 0 || static_cast<unsigned>(iOffset) >= m_uiStride) return;
        const size_t uiBytes = uiCount * sizeof(float);
        const size_t uiRoom = m_uiStride - static_cast<unsigned>(iOffset);
        std::memcpy(pVertex + iOffset, pIn, uiBytes < uiRoom ? uiBytes : uiRoom);
    }

    // Element offsets of the declaration (usage index 0), -1 when absent.
    int ElementOffset(eMVRDataUsage usage) const;
    // Reallocates to exactly uiNewCapacity vertices keeping the first
    // uiKeepVertices vertices.
    void Reallocate(unsigned uiNewCapacity, unsigned uiKeepVertices);

    uint8_t* VertexAt(unsigned uiIndex) const { return m_pVertexData + static_cast<size_t>(uiIndex) * m_uiStride; }
    // Floats of vertex uiIndex at a byte offset; bytes past the stride are
    // neither read (they read as zero) nor written.
    void ReadFloats(unsigned uiIndex, int iOffset, float* pOut, unsigned uiCount) const;
    void WriteFloats(unsigned uiIndex, int iOffset, const float* pIn, unsigned uiCount);
    MVRVector3 ReadVector3(unsigned uiIndex, int iOffset) const {
        MVRVector3 v;
        ReadFloats(uiIndex, iOffset, v.v, 3);
        return v;
    }
    void WriteVector3(unsigned uiIndex, int iOffset, const MVRVector3& v) { WriteFloats(uiIndex, iOffset, v.v, 3); }
    MVRVector2 ReadVector2(unsigned uiIndex, int iOffset) const {
        MVRVector2 v;
        ReadFloats(uiIndex, iOffset, v.v, 2);
        return v;
    }
    void WriteVector2(unsigned uiIndex, int iOffset, const MVRVector2& v) { WriteFloats(uiIndex, iOffset, v.v, 2); }
    // Writes floats into a scratch vertex at a byte offset.
    static void PutFloats(std::vector<float>& scratch, int iOffset, const float* pIn, unsigned uiCount);
};
