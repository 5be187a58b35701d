// The surface meshes and their per-cell textures: the grid mesh's tile rule,
// index layout, draw-call groups and parameter block, the free surface's
// triangles and gradient rows, the effects each pass chooses, and the pixels
// both draw on the ES 3 path and through the capability override.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <limits>
#include <stdexcept>
#include <vector>

#include "SurfaceTestSupport.h"
#include "chart/draw/PLXFreeSurfaceMesh.h"
#include "chart/draw/PLXGridMesh.h"
#include "chart/draw/PLXSparseTexture.h"
#include "graphics/MVRShaderEffect.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

// Serves two roles below: as a height it marks a missing vertex, and as a clip plane component it
// makes a plane that must still count as used.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Leaves x and z unscaled and the offset at zero, so expected values in the tests follow from the
// mesh's own size and, where it matters, the height scale.
PLXGridMeshDataScaleOffset UnitScale(float fHeightScale = 0.1f) {
    PLXGridMeshDataScaleOffset s;
    s.m_vScale = MVRVector3(1.0f, fHeightScale, 1.0f);
    s.m_vOffset = MVRVector3(0.0f, 0.0f, 0.0f);
    return s;
}

// --- Tables (no drawing) --------------------------------------------------------

TEST(GridTileRule, TilesAndCellsPerTile) {
    // Tiles times cells may fall short of n, because all tiles of an axis have the same whole
    // number of cells. With 16-bit indices 255 gives 2 × 127 = 254 and 256 gives 3 × 85 = 255, one
    // cell over each time; with 32-bit indices 601 gives 2 × 300. The pairs 127/128 and 2048/2049
    // sit on either side of a step in the rule.
    struct Case {
        int n;
        bool b32;
        int tiles, cells;
    } cases[] = {{600, true, 2, 300},  {601, true, 2, 300},  {513, true, 2, 256},
                 {2048, true, 4, 512}, {2049, true, 32, 64}, {127, false, 1, 127},
                 {128, false, 2, 64},  {255, false, 2, 127}, {256, false, 3, 85}};
    for (const Case& c : cases) {
        int tiles = 0, cells = 0;
        PLXGridMesh::ComputeTiles(c.n, c.b32, tiles, cells);
        EXPECT_EQ(tiles, c.tiles) << c.n << (c.b32 ? " 32-bit" : " 16-bit");
        EXPECT_EQ(cells, c.cells) << c.n << (c.b32 ? " 32-bit" : " 16-bit");
    }
}

// Runs each test once per capability set. SurfaceDrawTest is not parameterised itself, so
// WithParamInterface is what supplies GetParam() to SetUp.
class SurfaceMeshes : public SurfaceDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override { StartSurfaces(GetParam()); }
    void TearDown() override { StopSurfaces(); }
};

TEST_P(SurfaceMeshes, SparseTextureHasOneTileRefilledInPlace) {
    uint32_t word = 0xFF00FF00u;
    PLXSparseTexture t(1, 1, MVR_TEXTURE_FORMAT_ARGB32, &word);
    MVRTexture* pTile = t.GetTextureElement(0, 0);
    ASSERT_NE(pTile, nullptr);
    EXPECT_EQ(t.GetTextureElement(0, 0), pTile);
    // An index past the single tile gives null instead of being clamped to the tile that exists.
    EXPECT_EQ(t.GetTextureElement(0, 1), nullptr);
    EXPECT_EQ(t.GetTextureElement(1, 0), nullptr);
    word = 0xFFFF0000u;
    t.FillPixelsData(1, 1, &word);
    // The same pointer after the refill means that a caller holding the tile need not fetch it
    // again when the cell colours change.
    EXPECT_EQ(t.GetTextureElement(0, 0), pTile);
    EXPECT_EQ(pTile->GetWidth(), 1u);
}

TEST_P(SurfaceMeshes, RangesAndGroupsOfA600By40Grid) {
    // The flag is needed just while the constructor runs, which fixes the tiling and the index
    // type. Clearing it straight afterwards does not alter the finished mesh, as the checks below
    // show.
    m_pDevice->m_b32BitIndicesSupported = true;
    PLXGridMesh mesh(600, 40, 300.0f, 200.0f, nullptr);
    m_pDevice->m_b32BitIndicesSupported = false;
    EXPECT_EQ(mesh.m_iTilesX, 2);
    EXPECT_EQ(mesh.m_iTilesZ, 1);
    EXPECT_EQ(mesh.m_iCellsPerTileX, 300);
    EXPECT_EQ(mesh.m_iCellsPerTileZ, 40);
    // The tile has 50,720 vertices, which 16 bits could number, yet the indices are 32-bit: here
    // the type follows the device's capability, not the vertex count.
    EXPECT_EQ(mesh.m_pTileMesh->m_IndexType, MVR_DATA_TYPE_UINT32);
    EXPECT_EQ(mesh.m_pSkirtMesh, nullptr);
    // Each cell has four vertices of its own, 48,000 in all. The skirts add four per border cell
    // on two opposite sides at once, hence 8 × (300 + 40) = 2,720.
    EXPECT_EQ(VertexCountOf(*mesh.m_pTileMesh), 4u * 300 * 40 + 8u * 340);

    // Left tile: −X, −Z, +Z; right tile: +X, −Z, +Z.
    const PLXGridDrawCallGroup& left = mesh.m_aDrawCallGroups[13];
    // The group index is a mask of the tile's outer sides: 1 is −X, 2 is +X, and 4 and 8 are the
    // two Z sides. The left tile is 1 + 4 + 8 = 13, the right one 2 + 4 + 8 = 14, and a tile that
    // is the whole grid is 15.
    ASSERT_EQ(left.m_uiRangeCount, 4u);
    // Six indices for each of the 300 × 40 surface cells; the skirts' indices start after them.
    const uint32_t s = 72000;
    // The skirts lie in the index buffer as −X, −Z, +X, +Z, with 40 × 6 = 240 indices for an X
    // side and 300 × 6 = 1,800 for a Z side. The left tile has no +X skirt, so its last range
    // starts another 240 further on, past the indices it leaves out.
    const uint32_t expectLeft[4][2] = {{0, s}, {s, 240}, {s + 240, 1800}, {s + 240 + 1800 + 240, 1800}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left.m_aRanges[i].m_uiFirstIndex, expectLeft[i][0]) << i;
        EXPECT_EQ(left.m_aRanges[i].m_uiIndexCount, expectLeft[i][1]) << i;
    }
    EXPECT_EQ(left.m_aRanges[1].m_fNormalX, -1.0f);
    EXPECT_EQ(left.m_aRanges[2].m_fNormalZ, -1.0f);
    EXPECT_EQ(left.m_aRanges[3].m_fNormalZ, 1.0f);
    const PLXGridDrawCallGroup& right = mesh.m_aDrawCallGroups[14];
    ASSERT_EQ(right.m_uiRangeCount, 4u);
    EXPECT_EQ(right.m_aRanges[1].m_uiFirstIndex, s + 240);      // −Z comes before +X
    EXPECT_EQ(right.m_aRanges[2].m_uiFirstIndex, s + 240 + 1800);
    EXPECT_EQ(right.m_aRanges[2].m_fNormalX, 1.0f);
    // A tile with no outer side draws its surface range alone, and the entries after the count are
    // left at zero.
    EXPECT_EQ(mesh.m_aDrawCallGroups[0].m_uiRangeCount, 1u);
    EXPECT_EQ(mesh.m_aDrawCallGroups[0].m_aRanges[1].m_uiIndexCount, 0u);
    // The index layout: every index inside the vertices.
    for (uint32_t i : IndicesOf(*mesh.m_pTileMesh)) ASSERT_LT(i, VertexCountOf(*mesh.m_pTileMesh));
}

TEST_P(SurfaceMeshes, OneTileDrawsAllFourSkirtsInOrder) {
    PLXGridMesh mesh(4, 3, 4.0f, 3.0f, nullptr);
    const PLXGridDrawCallGroup& g = mesh.m_aDrawCallGroups[15];
    ASSERT_EQ(g.m_uiRangeCount, 5u);
    const float normals[5][3] = {{0, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}};
    // With all four skirts the ranges follow one another without a gap, so each must start where
    // the last ended. For 4 × 3 cells they start at 0, 72, 90, 114 and 132, and the total is 156.
    uint32_t uiNext = 0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.m_aRanges[i].m_uiFirstIndex, uiNext) << i;
        uiNext += g.m_aRanges[i].m_uiIndexCount;
        EXPECT_EQ(g.m_aRanges[i].m_fNormalX, normals[i][0]);
        EXPECT_EQ(g.m_aRanges[i].m_fNormalZ, normals[i][2]);
    }
    EXPECT_EQ(uiNext, mesh.m_pTileMesh->GetIndexCount());
    // The tile vertex: the cell centre's uv in texture-coordinate z, w.
    struct V {
        float p[4], t[4];
    };
    // Four vertices a cell, row by row: cell (1, 1) is number 1 × 4 + 1 = 5, so its first vertex
    // is 20. The centre's uv is (1.5 / 4, 1.5 / 3) = (0.375, 0.5), whichever corner the vertex
    // stands on.
    const V v = MeshVertexOf<V>(*mesh.m_pTileMesh, 4 * 5);   // cell (1, 1)
    EXPECT_FLOAT_EQ(v.t[2], 1.5f / 4.0f);
    EXPECT_FLOAT_EQ(v.t[3], 1.5f / 3.0f);
}

// Without 32-bit indices a tile of 127 × 127 cells has 66,548 vertices: the
// skirts move to a mesh of their own, so that no index wraps.
TEST_P(SurfaceMeshes, TilesPast16BitIndicesKeepTheirSkirtsApart) {
    // 127 cells make one tile and 255 make two of 127, so both grids end up with the same tile and
    // the same expected counts.
    for (int n : {127, 255}) {
        PLXGridMesh mesh(n, n, 10.0f, 10.0f, nullptr);
        EXPECT_EQ(mesh.m_iCellsPerTileX, 127) << n;
        // This is the count with the skirts included, 64,516 + 2,032, even though they are stored
        // apart. The sum exceeds the 65,536 vertices that 16 bits can number, while each part
        // alone fits.
        EXPECT_EQ(mesh.GetTileVertexCount(), 66548u);
        ASSERT_NE(mesh.m_pSkirtMesh, nullptr) << n;
        EXPECT_EQ(VertexCountOf(*mesh.m_pTileMesh), 4u * 127 * 127);
        EXPECT_EQ(VertexCountOf(*mesh.m_pSkirtMesh), 8u * 254);
        EXPECT_EQ(mesh.m_pTileMesh->GetIndexCount(), 6u * 127 * 127);
        EXPECT_EQ(mesh.m_pSkirtMesh->GetIndexCount(), 6u * 2 * (127 + 127));
        for (MVRIndexedMesh* pMesh : {mesh.m_pTileMesh.get(), mesh.m_pSkirtMesh.get()}) {
            // The highest index must be exactly the last vertex, 64,515 for the tile and 2,031 for
            // the skirts. A wrapped index would leave the maximum short of the vertex count.
            uint32_t uiMax = 0;
            for (uint32_t i : IndicesOf(*pMesh)) uiMax = std::max(uiMax, i);
            EXPECT_EQ(uiMax + 1, VertexCountOf(*pMesh)) << n;
        }
    }
}

TEST_P(SurfaceMeshes, ParameterBlockOfTheDrawingProperties) {
    PLXGridDrawingProperties p;
    p.m_eDrawMeshAs = 8;   // skirts only: fills the block, draws nothing
    p.m_fContourInterval = 20.0f;
    {
        PLXGridMesh mesh(5, 5, 10.0f, 10.0f, nullptr);
        mesh.Render(p, UnitScale(1.0f), MVR_RENDER_PASS_FORWARD_LIGHTING);
        // A cell is 10 / 5 = 2 units wide, so x is 1 / 2; y is one over the contour interval, 1 /
        // 20.
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourScale.x, 0.5f);
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourScale.y, 0.05f);
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourOffset.x, 5.0001f);
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourOffset.y, 0.1001f);
        EXPECT_EQ(mesh.m_GridParams.m_vParams.y, 0.0f);
        EXPECT_EQ(mesh.m_GridParams.m_vParams.x, 1.0f);
        EXPECT_EQ(mesh.m_GridParams.m_vContourThickness.x, 0.0f);
        EXPECT_EQ(mesh.m_GridParams.m_vSurfaceNormal.x, 1.0f);
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vLighting.x, 0.8f);
    }
    {
        PLXGridMesh mesh(129, 4, 10.0f, 10.0f, nullptr);
        PLXGridMeshDataScaleOffset s = UnitScale(1.0f);
        s.m_vOffset.x = 2.0f;
        p.m_eDrawMeshAs = 2;
        mesh.Render(p, s, MVR_RENDER_PASS_FORWARD_LIGHTING);
        // The 129 cells are cut to two tiles of 64, so 128 are drawn. The shift of 5 that the odd
        // 5 × 5 grid showed is absent for an even count, which leaves the small bias minus the x
        // offset of 2.
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourOffset.x, 0.0001f - 2.0f);   // 128 is even
        // Mode 2 is what gives x a thickness; under mode 8 above it stayed 0.
        EXPECT_FLOAT_EQ(mesh.m_GridParams.m_vContourThickness.x, 1.5f);
        EXPECT_EQ(mesh.m_GridParams.m_vContourColorX.w, 1.0f);
    }
}

TEST_P(SurfaceMeshes, SizesAndIndexesThatDoNotFitAreRefused) {
    EXPECT_THROW(PLXGridMesh(-1, 4, 1.0f, 1.0f, nullptr), std::invalid_argument);
    // 70,000 × 70,000 is 4.9 billion cells, more than a 32-bit count holds, so the size has to be
    // refused before a wrapped product is used to allocate anything.
    EXPECT_THROW(PLXGridMesh(70000, 70000, 1.0f, 1.0f, nullptr), std::invalid_argument);
    // A surface one vertex wide has no cell to build triangles from.
    EXPECT_THROW(PLXFreeSurfaceMesh(1, 4, nullptr), std::invalid_argument);
    EXPECT_THROW(PLXFreeSurfaceMesh(70000, 70000, nullptr), std::invalid_argument);

    PLXGridMesh mesh(3, 2, 1.0f, 1.0f, nullptr);
    // Column and row are checked separately. Column 3 of row 0 would otherwise land on index 3,
    // which is cell (0, 1), and row 2 on index 6, past the end of the six cells.
    mesh.SetCellColorOverride(3, 0, 0xFFFFFFFFu);
    mesh.SetCellColorOverride(0, 2, 0xFFFFFFFFu);
    // Row 1 × 3 columns + column 2 = index 5, the one entry that may change.
    mesh.SetCellColorOverride(2, 1, 0xFF00FF00u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mesh.m_puiCellInfo[i], i == 5 ? 0xFF00FF00u : 0u) << i;
    // Valid plane slots are 0 to 5; a number outside them is ignored without an exception.
    mesh.SetClipPlane(MVRPlane(1, 0, 0, 0), 6);
    mesh.SetClipPlane(MVRPlane(1, 0, 0, 0), -1);
    EXPECT_FALSE(mesh.CheckClipPlanesUsed());
    // One NaN component is enough for a plane to count as used, although its other components are
    // all zero.
    mesh.SetClipPlane(MVRPlane(0, kNaN, 0, 0), 5);
    EXPECT_TRUE(mesh.CheckClipPlanesUsed());

    // A 0-cell grid: an empty tile and 1 × 1 textures.
    PLXGridMesh empty(0, 7, 1.0f, 1.0f, nullptr);
    EXPECT_EQ(VertexCountOf(*empty.m_pTileMesh), 0u);
    // Width and height are raised to at least 1 independently, so 0 by 7 cells gives a texture of
    // 1 by 7.
    empty.RecreateCellInfoTexture(0, 7);
    EXPECT_EQ(empty.m_pCellInfoTexture->GetTextureElement(0, 0)->GetHeight(), 7u);
    EXPECT_EQ(empty.m_pCellInfoTexture->GetTextureElement(0, 0)->GetWidth(), 1u);

    // The free surface is sized in vertices, not cells: 4 × 3 vertices make 3 × 2 cells, so the
    // override limits and index 5 are the same as for the grid above.
    PLXFreeSurfaceMesh free(4, 3, nullptr);
    free.SetCellColorOverride(2, 1, 0xFF0000FFu);
    free.SetCellColorOverride(3, 0, 0xFFFFFFFFu);
    free.SetCellColorOverride(0, 2, 0xFFFFFFFFu);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(free.m_puiCellInfo[i], i == 5 ? 0xFF0000FFu : 0u) << i;
}

TEST(FreeSurfaceTriangles, CellsSplitIntoTwoTrianglesWithoutShortEdges) {
    // 3 × 2 vertices: x = col, z = row.
    std::vector<float> x = {0, 1, 2, 0, 1, 2}, y(6, 0.0f), z = {0, 0, 0, 1, 1, 1};
    std::vector<uint32_t> indices;
    PLXFreeSurfaceMesh::BuildTriangles(3, 2, x.data(), y.data(), z.data(), indices, nullptr);
    // Each cell is split along the diagonal between its next-row first corner and its own-row
    // second corner, 3 to 1 in the first cell. The order of the corners sets the winding and thus
    // the side the normals point to.
    EXPECT_EQ(indices, (std::vector<uint32_t>{3, 0, 1, 4, 3, 1, 4, 1, 2, 5, 4, 2}));

    // Vertices 0 and 1 coincide: (3, 0, 1) goes, (4, 3, 1) stays.
    std::vector<float> x2 = {1, 1, 2, 0, 1, 2};
    PLXFreeSurfaceMesh::BuildTriangles(3, 2, x2.data(), y.data(), z.data(), indices, nullptr);
    // The output vector still held the earlier triangles, so an exact match also shows that
    // BuildTriangles replaces its contents and does not append.
    EXPECT_EQ(indices, (std::vector<uint32_t>{4, 3, 1, 4, 1, 2, 5, 4, 2}));

    // A NaN vertex 4 removes every triangle it is a corner of.
    std::vector<float> y3 = {0, 0, 0, 0, kNaN, 0};
    PLXFreeSurfaceMesh::BuildTriangles(3, 2, x.data(), y3.data(), z.data(), indices, nullptr);
    EXPECT_EQ(indices, (std::vector<uint32_t>{3, 0, 1}));
}

TEST(FreeSurfaceGradient, RowsRelativeToTheOriginInMode0) {
    // The braces zero all fields, so the min/max mode starts as 0, the relative one.
    PLXFreeSurfaceMeshPaletteParams q{};
    q.m_vOrigin = MVRVector3(1, 2, 3);
    q.m_vMin = MVRVector3(0, 0, 0);
    q.m_vMax = MVRVector3(10, 10, 10);
    q.m_vAxialFactor = MVRVector3(0.25f, 0.5f, 0.75f);
    q.m_fRadialFactor = 2;
    q.m_fAzimuthalFactor = 3;
    q.m_fPolarFactor = 4;
    PLXGradientParams g = PLXFreeSurfaceMesh::GradientParamsOf(q);
    // In mode 0 the origin is subtracted from both limits: for y, 0 − 2 = −2 and 10 − 2 = 8. The
    // third component is the axis's own factor, and the fourth carries the azimuthal factor in the
    // y row, the radial one in x and the polar one in z.
    EXPECT_EQ(g.m_vYMinMaxFactor, MVRVector4(-2, 8, 0.5f, 3));
    EXPECT_EQ(g.m_vXMinMaxFactor, MVRVector4(-1, 9, 0.25f, 2));
    EXPECT_EQ(g.m_vZMinMaxFactor, MVRVector4(-3, 7, 0.75f, 4));
    q.m_eMinMaxMode = 1;
    g = PLXFreeSurfaceMesh::GradientParamsOf(q);
    // Mode 1 passes the limits through as they are; the factors do not depend on the mode.
    EXPECT_EQ(g.m_vYMinMaxFactor, MVRVector4(0, 10, 0.5f, 3));
}

// --- Effects and passes -----------------------------------------------------------

TEST_P(SurfaceMeshes, EffectsOfModesPassesAndClipPlanes) {
    if (!VertexTextures()) GTEST_SKIP() << "the base effect stands in for every surface effect";
    BindHeights(3, 3, std::vector<float>(9, 1.0f), 1.0f);
    PLXGridMesh mesh(2, 2, 2.0f, 2.0f, nullptr);
    PLXGridDrawingProperties p;
    // The sizes are taken before the first draw and compared after the last, so a state pushed and
    // not popped in any of the passes shows up at the end.
    const size_t uiBlends = D::m_pBlendStates.size(), uiRasters = D::m_pRasterizerStates.size(),
                 uiDepths = D::m_pDepthStencilStates.size();
    auto drawnWith = [&](uint32_t mode, eMVRRenderPassType pass) {
        p.m_eDrawMeshAs = mode;
        // Cleared first so that null afterwards means nothing was drawn. Otherwise the effect of
        // the previous call would still be there, and with several draws in one call the last
        // one's effect is what remains.
        m_pDevice->m_pActiveEffect = nullptr;
        mesh.Render(p, UnitScale(), pass);
        return m_pDevice->m_pActiveEffect;
    };
    EXPECT_EQ(drawnWith(8, MVR_RENDER_PASS_FORWARD_LIGHTING), nullptr);   // skirts alone draw nothing
    EXPECT_EQ(drawnWith(0, MVR_RENDER_PASS_FORWARD_LIGHTING), nullptr);
    // The fill a series starts with (by its palette, no cell colours) is the
    // plain fill; solid cells take the full program.
    EXPECT_EQ(drawnWith(1, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshPlainUncolouredShader());
    // The lambda holds p by reference, so this setting stays in force for the calls that follow
    // until p is reset.
    p.m_bUseSolidCells = true;
    EXPECT_EQ(drawnWith(1, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshShader(false));
    p.m_bUseGradient = false;   // one colour: no solid cells to draw
    EXPECT_EQ(drawnWith(1, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshPlainUncolouredShader());
    p = PLXGridDrawingProperties();
    EXPECT_EQ(drawnWith(4, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshContoursShader(false));
    // With skirts the last range drawn is a skirt; contours drop the skirts.
    EXPECT_EQ(drawnWith(9, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshSkirtShader(false));
    EXPECT_EQ(drawnWith(13, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshContoursShader(false));
    EXPECT_EQ(drawnWith(9, MVR_RENDER_PASS_DEPTH), D::GetGridMeshDepthShader());
    EXPECT_EQ(drawnWith(15, MVR_RENDER_PASS_SELECTION), D::GetGridMeshSelectionShader());
    // Unless the two variants are different effects, the clipped checks below would prove nothing.
    EXPECT_NE(D::GetGridMeshShader(true), D::GetGridMeshShader(false));
    mesh.SetClipPlane(MVRPlane(kNaN, 0, 0, 0), 2);
    EXPECT_EQ(drawnWith(1, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshShader(true));
    EXPECT_EQ(drawnWith(9, MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetGridMeshSkirtShader(true));
    // The free surface: its pass effects, the clipped one with a NaN plane.
    PLXFreeSurfaceMesh free(3, 3, nullptr);
    std::vector<float> x = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, y(9, 0.0f), z = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    free.FillMesh(x.data(), y.data(), z.data());
    PLXFreeSurfaceMeshPaletteParams q{};
    auto freeDrawnWith = [&](eMVRRenderPassType pass) {
        m_pDevice->m_pActiveEffect = nullptr;
        free.Render(p, q, pass);
        return m_pDevice->m_pActiveEffect;
    };
    EXPECT_EQ(freeDrawnWith(MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetFreeSurfaceShader(false));
    EXPECT_EQ(freeDrawnWith(MVR_RENDER_PASS_SELECTION), D::GetFreeSurfaceSelectionShader());
    EXPECT_EQ(freeDrawnWith(MVR_RENDER_PASS_DEPTH), D::GetFreeSurfaceDepthShader());
    // The plane stays on the mesh, so this comes after the unclipped checks.
    free.SetClipPlane(MVRPlane(0, 0, kNaN, 0), 0);
    EXPECT_EQ(freeDrawnWith(MVR_RENDER_PASS_FORWARD_LIGHTING), D::GetFreeSurfaceShader(true));
    // The stacks are left as they were.
    EXPECT_EQ(D::m_pBlendStates.size(), uiBlends);
    EXPECT_EQ(D::m_pRasterizerStates.size(), uiRasters);
    EXPECT_EQ(D::m_pDepthStencilStates.size(), uiDepths);
    // GL keeps an error until it is read, so this one call also reports an error raised by an
    // earlier draw in the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Tests of this suite defined further down are included too: googletest combines tests and
// parameters when it registers them at start-up, not at this point in the source.
INSTANTIATE_TEST_SUITE_P(Caps, SurfaceMeshes, ::testing::Values(Caps::ES3, Caps::ES2_VERTEX_TEX, Caps::ES2),
                         CapsParamName);

}  // namespace

namespace {

std::string ReadSource(const std::string& strName) {
    // A file that cannot be opened yields an empty string and no error, so callers have to check
    // for that themselves.
    std::ifstream in(std::string(MVR_TEST_DATA_DIR) + "/../../assets/chart/" + strName);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DropLines(const std::string& str, int iCount) {
    size_t uiAt = 0;
    for (int i = 0; i < iCount && uiAt != std::string::npos; ++i) uiAt = str.find('\n', uiAt) + 1;
    return str.substr(uiAt);
}

// The contours and skirt programs are the grid program with one macro.
TEST(GridEffectSources, ContourAndSkirtProgramsFollowTheGridProgram) {
    for (const char* pSlot : {".vert", ".frag"}) {
        const std::string strGrid = ReadSource(std::string("plx_gridmesh.fx") + pSlot);
        // Without this, sources that are all missing would compare as equal and the test would
        // pass.
        ASSERT_FALSE(strGrid.empty());
        for (const char* pEffect : {"plx_gridmesh_contours.fx", "plx_gridmesh_skirt.fx"}) {
            const std::string strCopy = ReadSource(std::string(pEffect) + pSlot);
            // The copies have three leading lines of their own where the grid source has one;
            // after those the text must match character for character. A change to the grid
            // program therefore has to be repeated in both copies.
            EXPECT_EQ(DropLines(strCopy, 3), DropLines(strGrid, 1)) << pEffect << pSlot;
        }
    }
}

}  // namespace

namespace {

// Smooth normals: a flat sheet's are all (0, ±1, 0); beside a NaN vertex
// they come from the triangles that remain, and a vertex left in none gets
// (0, 0, 0).
TEST_P(SurfaceMeshes, NormalsFromTheTrianglesKept) {
    const int w = 4, h = 3;
    std::vector<float> x, y(w * h, 0.0f), z;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            x.push_back(static_cast<float>(i));
            z.push_back(static_cast<float>(j));
        }
    // Unlike the grid tile's vertex, this one has a normal between position and texture
    // coordinate.
    struct V {
        float p[4], n[4], t[4];
    };
    PLXFreeSurfaceMesh mesh(w, h, nullptr);
    mesh.FillMesh(x.data(), y.data(), z.data());
    ASSERT_NE(mesh.m_pSurfaceMesh, nullptr);
    // The sign depends on the triangles' winding, so it is read from the first vertex and the
    // others are held to it.
    const float fUp = MeshVertexOf<V>(*mesh.m_pSurfaceMesh, 0).n[1];
    EXPECT_NEAR(std::fabs(fUp), 1.0f, 1e-6f);
    for (int i = 0; i < w * h; ++i) {
        const V v = MeshVertexOf<V>(*mesh.m_pSurfaceMesh, static_cast<unsigned>(i));
        EXPECT_FLOAT_EQ(v.n[0], 0.0f) << i;
        EXPECT_FLOAT_EQ(v.n[1], fUp) << i;
        // The uv runs from 0 to 1 across the vertices, hence the division by w − 1 and h − 1:
        // vertex 5, in column 1 of row 1, gets (1/3, 1/2).
        EXPECT_FLOAT_EQ(v.t[0], static_cast<float>(i % w) / (w - 1)) << i;
        EXPECT_FLOAT_EQ(v.t[1], static_cast<float>(i / w) / (h - 1)) << i;
    }
    y[5] = kNaN;
    mesh.FillMesh(x.data(), y.data(), z.data());
    // The vertices keep their numbers when triangles are dropped, so the same index still finds
    // the same grid point.
    for (int i = 0; i < w * h; ++i) {
        const V v = MeshVertexOf<V>(*mesh.m_pSurfaceMesh, static_cast<unsigned>(i));
        if (i == 5 || i == 8) {   // 8's only triangles both touch 5
            // A plain 0 and not NaN: the missing height must not leak into the normals.
            EXPECT_EQ(v.n[1], 0.0f) << i;
            continue;
        }
        EXPECT_FLOAT_EQ(v.n[1], fUp) << i;
    }
    // 6 cells, 12 triangles; vertex 5 is a corner of 6 of them.
    EXPECT_EQ(mesh.m_pSurfaceMesh->GetIndexCount(), 3u * 6);
}

}  // namespace
