#pragma once

// An MVRCPUMesh with a growable array of 16- or 32-bit vertex indices. Its
// faces, rectangles and Clear work on the index list, so the base class's
// builders and normal and tangent computations build indexed geometry; it adds
// an indexed box, a terrain grid of cells with optional skirts, and a per-quad
// callback telling the caller where each quad's vertices landed.

#include "graphics/MVRCPUMesh.h"

// Called once per quad a builder appends. No virtual destructor: the mesh
// never deletes a callback.
class MVRCPUIndexedMeshAddQuadCallbackInterface {
public:
    // pVertices: the first of the quad's four vertices inside the mesh's vertex
    // data (valid until the mesh next grows); pUserData: what the builder
    // passes (the centre of the quad's texture rectangle, an MVRVector2).
    virtual void ProcessQuad(void* pVertices, void* pUserData) = 0;
};

// Edge and cell flags of the indexed AddRect.
enum : unsigned {
    MVR_QUAD_SKIRT_EDGE_01 = 0x1,   // skirt along c0 → c1
    MVR_QUAD_SKIRT_EDGE_12 = 0x2,   // c1 → c2
    MVR_QUAD_SKIRT_EDGE_23 = 0x4,   // c2 → c3
    MVR_QUAD_SKIRT_EDGE_30 = 0x8,   // c3 → c0
    MVR_QUAD_SKIRT_ONLY = 0x10,     // no cell, only the skirts
};

class MVRCPUIndexedMesh : public MVRCPUMesh {
public:
    // eIndexType MVR_DATA_TYPE_UINT16 stores 16-bit indices (only the low 16
    // bits of each index are kept); any other type stores 32-bit indices. The
    // width never changes.
    MVRCPUIndexedMesh(unsigned uiLegacyVertexFormat, eMVRDataType eIndexType);
    MVRCPUIndexedMesh(MVRVertexDeclaration* pDeclaration, eMVRDataType eIndexType);
    ~MVRCPUIndexedMesh() override;

    // Faces read from the index list (triangle list, fan or strip; any other
    // mode, the quad list included, has none). Faces naming a vertex beyond the
    // vertex count are left out.
    void ComputeFacesInfo(eMVRRenderMode mode, std::vector<sTriangle>& faces,
                          std::vector<std::vector<int>>& vertexFaces) override;
    // Appends the four corners c0 (−w/2, −h/2), c1, c2, c3 of the rectangle
    // transformed by the affine m, with texture coordinates growing towards +x
    // and +y from (U, V), and the triangles (c2, c1, c0), (c0, c3, c2); then
    // the skirts of the edge bits. With MVR_QUAD_SKIRT_ONLY the cell itself is
    // left out. bQuad is not used.
    void AddRect(const MVRMatrix4& m, float fWidth, float fHeight, bool bQuad, const MVRVector4& uvRect,
                 unsigned uiFlags, MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback) override;
    // Vertex and index counts to 0; the allocations stay.
    void Clear() override;

    using MVRCPUMesh::CreateGrid;
    // A grid of cellsX × cellsZ indexed cells in the y = 0 plane, row by row,
    // each cell with its part of uvRect, then (with bSkirt) skirt quads along
    // the four borders. The callback sees every cell and skirt quad in order.
    void CreateGrid(float fWidth, float fDepth, int iCellsX, int iCellsZ, const MVRVector4& uvRect, bool bSkirt,
                    MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback);
    // The vertical quad hanging from the edge p0 → p1: four vertices with the
    // same positions, the fourth float 1 on the upper and 0 on the lower edge.
    void AddTerrainSkirtQuad(const MVRVector3& p0, const MVRVector3& p1, const MVRVector2& uv0,
                             const MVRVector2& uv1, MVRCPUIndexedMeshAddQuadCallbackInterface* pCallback,
                             void* pUserData);
    // 24 vertices and 36 indices, faces (and flat normals) pointing into the
    // box: for views from inside.
    void CreateBox(float fWidth, float fHeight, float fDepth);
    // Tangents from the index list read as a triangle list, made
    // perpendicular to the vertex normals.
    void CalculateTangents();

    // The index at position i, zero-extended.
    int GetIndex(unsigned uiIndex) const;
    void SetIndicesCount(unsigned uiCount);
    // Reallocates to capacity + n indices (always, n = 0 included).
    void ReserveIndices(unsigned uiCount);
    // Appends an index, growing the array by its capacity (10 at first).
    void AddIndex(unsigned uiIndex);
    bool Is16Bit() const { return m_IndexType == MVR_DATA_TYPE_UINT16; }

    // Read directly by the GPU indexed mesh.
    eMVRDataType m_IndexType;
    void* m_pIndexData;            // uint16_t[] or uint32_t[] of m_uiIndexCapacity (array new)
    unsigned m_uiIndexCount;
    unsigned m_uiIndexCapacity;
};
