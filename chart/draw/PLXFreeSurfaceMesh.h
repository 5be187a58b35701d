#pragma once

// The surface of the free-surface series: an arbitrary grid of w × h
// vertices from three coordinate arrays (it can fold, wrap or close on
// itself). The (w − 1) × (h − 1) cells between neighbouring vertices are two
// triangles each; triangles with a (nearly) zero-length edge are left out.
// The vertex shader moves the vertices by a data-position offset and by the
// displacement map the series binds, limited per axis; colours come from the
// gradient palette and per-cell overrides, selection ids from an indexing
// texture, as in the grid mesh. GL thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/draw/PLXGridMesh.h"

class MVRIndexedMesh;
class MVRSelectionHelper;
class MVRShaderConstant;
class MVRVertexDeclaration;
class PLXSparseTexture;

// The palette settings of the free-surface series (value-initialised: zero).
struct PLXFreeSurfaceMeshPaletteParams {
    MVRVector3 m_vOrigin;
    MVRVector3 m_vMin;
    MVRVector3 m_vMax;
    MVRVector3 m_vAxialFactor;
    float m_fRadialFactor;
    float m_fAzimuthalFactor;
    float m_fPolarFactor;
    // 0: the minimum and maximum are relative to the origin; else absolute.
    uint32_t m_eMinMaxMode;
};

class PLXFreeSurfaceMesh : public PLXMesh {
public:
    // w and h below 2, or w × h beyond an int, raise std::invalid_argument
    // before anything is made.
    PLXFreeSurfaceMesh(int iWidth, int iHeight, MVRSelectionHelper* pHelper);
    ~PLXFreeSurfaceMesh() override;

    PLXFreeSurfaceMesh(const PLXFreeSurfaceMesh&) = delete;
    PLXFreeSurfaceMesh& operator=(const PLXFreeSurfaceMesh&) = delete;

    virtual void SetOpacity(float fOpacity) { m_Material.m_vDiffuseColor.w = fOpacity; }
    virtual float GetOpacity() { return m_Material.m_vDiffuseColor.w; }

    // Builds the surface from three arrays of w × h floats (vertex (col,
    // row) at row × w + col); with any array null the surface stays absent.
    // Without 32-bit indices a surface of more than 65,536 vertices is cut
    // into bands of whole rows (at most 65,536 vertices each, neighbours
    // sharing a row), one draw each; normals come from the whole grid.
    void FillMesh(const float* pX, const float* pY, const float* pZ);
    void Render(const PLXGridDrawingProperties& properties, const PLXFreeSurfaceMeshPaletteParams& palette,
                eMVRRenderPassType pass);

    // Cells outside the grid are not written.
    void SetCellColorOverride(unsigned uiCol, unsigned uiRow, unsigned uiColor);
    void UpdateCellInfoMaskTexture();
    void SetCoordinatesOffset(const MVRVector4& offset) { m_vDataPositionOffset = offset; }
    void SetDisplacementAxesConstraints(const MVRVector4& constraints) { m_vDisplacementAxesConstraints = constraints; }
    // Indexes outside 0 to 5 are not written.
    void SetClipPlane(const MVRPlane& plane, int iIndex);
    bool CheckClipPlanesUsed() const;
    void RecreateCellInfoTexture(unsigned uiWidth, unsigned uiHeight);
    void RecreateIndexingTexture(unsigned uiWidth, unsigned uiHeight);

    // The gradient rows the palette gives (min and max made relative to the
    // origin in mode 0).
    static PLXGradientParams GradientParamsOf(const PLXFreeSurfaceMeshPaletteParams& palette);
    // The triangle indices FillMesh keeps for the positions (three per
    // triangle, cell by cell), as 32-bit vertex numbers of the whole grid.
    static void BuildTriangles(int iWidth, int iHeight, const float* pX, const float* pY, const float* pZ,
                               std::vector<uint32_t>& indices, std::vector<uint32_t>* pRowStarts);
    // Whether FillMesh may work in eight-wide lanes (AVX) where the
    // processor has them, rather than four-wide ones; true unless a test
    // turns it off to check both. The results are the same bits either way.
    static bool ms_bWideLanes;

    // Declared first, gone last: the bands are built over it.
    PLXOwnedDeclaration m_pVertexDeclaration;   // with its platform declaration
    MVRIndexedMesh* m_pSurfaceMesh;     // the first band (owned through m_Bands); null until FillMesh
    std::vector<std::unique_ptr<MVRIndexedMesh>> m_Bands;   // drawn in order
    std::unique_ptr<PLXSparseTexture> m_pIndexingTexture;
    std::unique_ptr<PLXSparseTexture> m_pCellInfoTexture;
    std::unique_ptr<uint32_t[]> m_puiCellInfo;   // (w − 1) × (h − 1)
    int m_iWidth, m_iHeight;
    PLXGridParams m_GridParams;
    MVRVector4 m_vDataPositionOffset;
    std::unique_ptr<MVRShaderConstant> m_pDataPositionOffsetConstant;
    MVRVector4 m_vDisplacementAxesConstraints;
    std::unique_ptr<MVRShaderConstant> m_pDisplacementAxesConstraintsConstant;
    MVRPlane m_aClipPlanes[6];
    std::unique_ptr<MVRShaderConstant> m_pClipPlanesConstant;
    MVRSelectionHelper* m_pSelectionHelper;     // borrowed

private:
    void DropSurface();
    // The steps of FillMesh: the triangles, their normals and the vertices
    // into the buffers below, then the bands' upload.
    void FillTrianglesAndVertices(const float* pX, const float* pY, const float* pZ, bool bDirect16);
    void FillTrianglesPortable(const float* pX, const float* pY, const float* pZ, bool bDirect16);
    void FillVerticesPortable(const float* pX, const float* pY, const float* pZ);
    void UploadBands(bool b32, bool bDirect16);
    // The buffers of the last FillMesh, kept so that a surface refilled at
    // the same size touches no fresh memory (m_Normals: the face normals,
    // on x86 builds only those of the two rows of cells being walked).
    std::vector<float> m_Vertices, m_Normals;
    std::vector<uint32_t> m_Indices, m_RowStarts;
    std::vector<uint16_t> m_BandIndices;
    unsigned m_uiCellInfoWidth, m_uiCellInfoHeight;
};
