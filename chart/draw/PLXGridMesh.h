#pragma once

// The surface of the grid (height-map) series: a regular grid of cells over a
// width × depth rectangle of the XZ plane, raised in the vertex shader by the
// height-map texture the series binds. The mesh holds no heights: one flat
// tile of cells with skirts along its border, drawn once per tile of the
// surface (moved and scaled by two shader constants); 16 draw-call groups,
// one per combination of outer edges a tile lies on, so that skirts are drawn
// only along the surface's outer border; the cell-info texture (per-cell
// colour overrides) and the indexing texture (per-cell selection ids); the
// grid parameter block; six clip planes. GL thread only.

#include <cstdint>
#include <memory>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXMesh.h"
#include "foundation/MVRGeometry.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRCPUIndexedMesh.h"
#include "graphics/MVRRenderPassType.h"

class MVRIndexedMesh;
class MVRSelectionHelper;
class MVRShaderConstant;
class MVRVertexDeclaration;
class PLXSparseTexture;

// Deletes a vertex declaration the surface meshes own together with its
// platform declaration.
struct PLXOwnedDeclarationDeleter {
    void operator()(MVRVertexDeclaration* pDeclaration) const;
};
using PLXOwnedDeclaration = std::unique_ptr<MVRVertexDeclaration, PLXOwnedDeclarationDeleter>;

// The drawing settings of both surface series.
struct PLXGridDrawingProperties {
    PLXGridDrawingProperties();
    // From a plain integer (Java's setDrawMeshAsInteger).
    void SetDrawMeshAsInteger(int iValue) { m_eDrawMeshAs = static_cast<uint32_t>(iValue); }

    // Bit 0 (1) solid fill, bit 1 (2) wireframe, bit 2 (4) contour lines,
    // bit 3 (8) skirts (grid only). The grid draws nothing without one of
    // bits 0-2.
    uint32_t m_eDrawMeshAs;
    bool m_bUseGradient;
    bool m_bUseSolidCells;
    float m_fStrokeThickness;
    float m_fContourThickness;
    float m_fContourInterval;
    float m_fContourOffset;
    MVRVector4 m_vWireframeStroke;
    MVRVector4 m_vContourColor;
    float m_fHardNormals;
    float m_fHighlight;
    float m_fShininess;
    float m_fLightingAmount;
    bool m_bDrawBackSide;
};

// y scales and offsets the heights; x and z scale and move the surface's
// tiles in the XZ plane.
struct PLXGridMeshDataScaleOffset {
    MVRVector3 m_vScale;
    MVRVector3 m_vOffset;
};

// The ranges drawn for one edge mask: the surface first, then the skirts of
// the borders the mask names.
struct PLXGridDrawCallRange {
    uint32_t m_uiFirstIndex;
    uint32_t m_uiIndexCount;
    float m_fNormalX, m_fNormalY, m_fNormalZ;
};
struct PLXGridDrawCallGroup {
    uint32_t m_uiRangeCount;
    PLXGridDrawCallRange m_aRanges[5];
};

// Edge-mask bits of a tile.
enum : unsigned {
    PLX_GRID_EDGE_MINUS_X = 1,
    PLX_GRID_EDGE_PLUS_X = 2,
    PLX_GRID_EDGE_MINUS_Z = 4,
    PLX_GRID_EDGE_PLUS_Z = 8,
};

// Writes the uv of the centre of a quad's cell into texture-coordinate z and
// w of its four 32-byte vertices.
class PLXGridCellCenterCalculatorCallback : public MVRCPUIndexedMeshAddQuadCallbackInterface {
public:
    void ProcessQuad(void* pVertices, void* pInfo) override;
};

class PLXGridMesh : public PLXMesh {
public:
    // Negative cell counts, or more cells than an int counts, raise
    // std::invalid_argument before anything is made. A null helper gives
    // cells the encoded (column, row) as their selection word.
    PLXGridMesh(int iCellsX, int iCellsZ, float fWidth, float fDepth, MVRSelectionHelper* pHelper);
    ~PLXGridMesh() override;

    PLXGridMesh(const PLXGridMesh&) = delete;
    PLXGridMesh& operator=(const PLXGridMesh&) = delete;

    virtual void SetOpacity(float fOpacity) { m_Material.m_vDiffuseColor.w = fOpacity; }
    virtual float GetOpacity() { return m_Material.m_vDiffuseColor.w; }

    // The tile rule of one axis of n cells: the tile count and the cells per
    // tile (tiles × cells per tile can be fewer than n).
    static void ComputeTiles(int iCells, bool b32BitIndices, int& iTiles, int& iCellsPerTile);

    // The mesh cells per data cell along each axis (the grid series'
    // resolution): mesh cell (c, k) takes the selection word of data cell
    // (c / r, k / r), so that ids stay in the helper's range and picks name
    // data cells. 1 after construction; values below 1 count as 1.
    void SetDataCellResolution(int iResolution);

    void RecreateSolidMesh();
    void RecreateCellInfoTexture(int iWidth, int iHeight);
    void RecreateIndexingTexture(int iWidth, int iHeight);
    void GenerateAllDrawCallGroups();

    // Cells outside the grid are not written.
    void SetCellColorOverride(unsigned uiCol, unsigned uiRow, unsigned uiColor);
    void UpdateCellInfoMaskTexture();
    // Indexes outside 0 to 5 are not written.
    void SetClipPlane(const MVRPlane& plane, int iIndex);
    // Any non-zero (or NaN) component of the six planes.
    bool CheckClipPlanesUsed() const;

    // Fills and uploads the parameter block, then draws the tiles.
    void Render(const PLXGridDrawingProperties& properties, const PLXGridMeshDataScaleOffset& scaleOffset,
                eMVRRenderPassType pass);
    // Draws the tiles with the block's current contents.
    void Render(bool bSkirts, bool bContours, eMVRRenderPassType pass, float fScaleX, float fScaleZ,
                float fOffsetX, float fOffsetZ);
    void RenderSolidWithSkirts(unsigned uiEdgeMask);

    // Vertices of one tile: 4ab + 8(a + b) for a × b cells.
    unsigned GetTileVertexCount() const;

    // Declared first, gone last: the meshes are built over it.
    PLXOwnedDeclaration m_pVertexDeclaration;   // with its platform declaration
    std::unique_ptr<MVRIndexedMesh> m_pTileMesh;
    // Without 32-bit indices a tile of more than 65,536 vertices keeps its
    // skirt quads here, indexed from their own first vertex; the skirt
    // ranges of the groups (from index 6ab on) are drawn from it. Null
    // otherwise.
    std::unique_ptr<MVRIndexedMesh> m_pSkirtMesh;
    // The tile's surface with its cells sharing their corners: one vertex a
    // grid point (the tile mesh's quads give a grid point's corners the same
    // position bits, so every triangle keeps its exact corners), and 6ab
    // indices drawing the tile's surface triangles in their order. The plain
    // fill (white or by the palette along the heights) reads a vertex's
    // position and, for the cell colour, its cell centre; while no cell has
    // a colour the centre finds nothing anywhere, and the tiles are drawn
    // from this one over a quarter of the vertices. Null for a tile without
    // cells.
    std::unique_ptr<MVRIndexedMesh> m_pSharedCornerTile;
    std::unique_ptr<PLXSparseTexture> m_pIndexingTexture;
    std::unique_ptr<PLXSparseTexture> m_pCellInfoTexture;
    std::unique_ptr<uint32_t[]> m_puiCellInfo;   // cellsX × cellsZ (at least 1 × 1)
    int m_iCellsX, m_iCellsZ;
    int m_iCellsPerTileX, m_iCellsPerTileZ;
    float m_fWidth, m_fDepth;
    int m_iTilesX, m_iTilesZ;
    MVRSelectionHelper* m_pSelectionHelper;   // borrowed
    int m_iDataCellResolution;
    PLXGridParams m_GridParams;
    MVRPlane m_aClipPlanes[6];
    std::unique_ptr<MVRShaderConstant> m_pClipPlanesConstant;
    PLXGridDrawCallGroup m_aDrawCallGroups[16];

private:
    void DrawRange(const PLXGridDrawCallRange& range);
    void RecreateSharedCornerTile(const MVRCPUIndexedMesh& tile);
    int m_iCellInfoWidth, m_iCellInfoHeight;
    // Whether the cell-info texture holds a colour override (set by its last
    // fill).
    bool m_bCellColorsShown;
    bool m_b32BitIndices;
};

// The renderer type the surfaces decide their contour drawing by: the
// engine's when it runs, else the graphics device's.
bool PLXIsGLES2Renderer();
