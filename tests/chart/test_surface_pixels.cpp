// The surfaces as the driver draws them, read back from the pbuffer: the
// grid coloured by its palette, its wireframe, contours, skirts, overrides,
// clip planes and selection words; the free surface's gradient, culling,
// displacement, bands and selection words; the packed height maps against
// the float ones; and the base effect standing in without vertex textures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SurfaceTestSupport.h"
#include "chart/draw/PLXFreeSurfaceMesh.h"
#include "chart/draw/PLXGridMesh.h"
#include "chart/draw/PLXSparseTexture.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRLightTypes.h"

using namespace mvrtest;
using D = PLXImmediateDraw;

namespace {

PLXGridMeshDataScaleOffset Scale(float fHeightScale) {
    PLXGridMeshDataScaleOffset s;
    s.m_vScale = MVRVector3(1.0f, fHeightScale, 1.0f);
    s.m_vOffset = MVRVector3(0.0f, 0.0f, 0.0f);
    return s;
}

PLXGridDrawingProperties Mode(uint32_t mode) {
    PLXGridDrawingProperties p;
    p.m_eDrawMeshAs = mode;
    return p;
}

bool IsWhite(const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool IsDark(const Rgba& c) { return c.r < 40 && c.g < 40 && c.b < 40; }

// The grid of these tests: 5 × 4 cells over x −1.5..1.5, z −1..1.
constexpr int kCellsX = 5, kCellsZ = 4;
float CellX(int col) { return -1.5f + (col + 0.5f) * 0.6f; }
float CellZ(int row) { return -1.0f + (row + 0.5f) * 0.5f; }

class GridPixels : public SurfaceDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override {
        StartSurfaces(GetParam());
        if (!VertexTextures()) GTEST_SKIP() << "no vertex textures: see BaseEffectWithoutVertexTextures";
    }
    void TearDown() override {
        if (MVRGlobalShaderConstants::ms_Singleton)
            MVRGlobalShaderConstants::ms_Singleton->SetLight(
                0, MVRDirectionalLight{MVRVector4(0, 0, 0, 0), MVRColor4(0, 0, 0, 0)});
        StopSurfaces();
    }

    // Uneven heights on a 9 × 9 map, so that a mesh finer or coarser than
    // its data has vertices away from the texel centres and slopes to shade.
    void BindUnevenHeights() {
        std::vector<float> h;
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) h.push_back(3.0f * std::sin(0.7f * i) + 0.37f * j * j);
        BindHeights(9, 9, h, 30.0f);
    }
    // A light from the side, so that the normals show.
    void LightFromTheSide() {
        MVRGlobalShaderConstants::ms_Singleton->SetLight(
            0, MVRDirectionalLight{MVRVector4(0.6f, -0.3f, 0.75f, 0.0f), MVRColor4(1.0f, 0.9f, 0.8f, 1.0f)});
    }

    // Heights 0..10 along x (the palette red to blue), the same on every row.
    void BindRamp(float fTop = 10.0f) {
        std::vector<float> h;
        for (int j = 0; j <= kCellsZ; ++j)
            for (int i = 0; i <= kCellsX; ++i) h.push_back(fTop * i / kCellsX);
        BindHeights(kCellsX + 1, kCellsZ + 1, h, fTop);
    }
    void BindFlat(float fHeight) {
        BindHeights(kCellsX + 1, kCellsZ + 1, std::vector<float>((kCellsX + 1) * (kCellsZ + 1), fHeight), 10.0f);
    }
};

TEST_P(GridPixels, ColouredByThePaletteAlongTheHeights) {
    BindRamp();
    PLXGridMesh mesh(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_TRUE(Near(WorldPixel(-1.49f, 0.0f), kRed, 8));
    EXPECT_TRUE(Near(WorldPixel(1.49f, 0.0f), kBlue, 8));
    EXPECT_TRUE(Near(WorldPixel(0.0f, 0.5f), (Rgba{127, 0, 128, 255}), 4));
    EXPECT_EQ(WorldPixel(-1.7f, 0.0f), kBackground);
    EXPECT_EQ(WorldPixel(0.0f, 1.2f), kBackground);
    // Blue grows from left to right across the surface.
    int iLast = -1;
    for (int px = 17; px < 111; ++px) {
        const Rgba c = PixelAt(px, 48);
        EXPECT_GE(static_cast<int>(c.b), iLast) << px;
        iLast = c.b;
    }
}

TEST_P(GridPixels, WireframeOnTheCellBorders) {
    BindFlat(5.0f);
    PLXGridMesh mesh(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    mesh.Render(Mode(3), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    const Rgba purple = WorldPixel(CellX(2), CellZ(1));
    EXPECT_TRUE(Near(purple, (Rgba{127, 0, 128, 255}), 4));
    EXPECT_TRUE(IsDark(WorldPixel(-0.9f, CellZ(1)))) << WorldPixel(-0.9f, CellZ(1));   // col 0 | col 1
    EXPECT_TRUE(IsDark(WorldPixel(CellX(2), -0.5f))) << WorldPixel(CellX(2), -0.5f);   // row 0 | row 1

    // Wireframe alone: the cells' insides stay empty.
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Render(Mode(2), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(WorldPixel(CellX(2), CellZ(1)), kBackground);
    EXPECT_TRUE(IsDark(WorldPixel(-0.9f, CellZ(1))));
}

TEST_P(GridPixels, ContourLinesOnlyWithTheContourBit) {
    BindRamp(100.0f);
    PLXGridMesh mesh(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    auto whiteInRow = [] {
        int n = 0;
        for (int px = 0; px < kWidth; ++px) n += IsWhite(PixelAt(px, 48));
        return n;
    };
    mesh.Render(Mode(1), Scale(0.01f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(whiteInRow(), 0);
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Render(Mode(5), Scale(0.01f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    // Lines at the heights 19.9, 39.9, 59.9 and 79.9 (x −0.90, −0.30, 0.30, 0.90).
    const int n = whiteInRow();
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 24);
    EXPECT_TRUE(IsWhite(WorldPixel(-0.3f - 0.1f * 0.03f, 0.0f)) || IsWhite(WorldPixel(-0.32f, 0.0f)));
    EXPECT_FALSE(IsWhite(WorldPixel(0.0f, 0.0f)));
}

TEST_P(GridPixels, OverriddenCellAndClipPlane) {
    BindFlat(5.0f);
    PLXGridMesh mesh(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    mesh.SetCellColorOverride(2, 1, 0xFF00FF00u);
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_NE(WorldPixel(CellX(2), CellZ(1)), (Rgba{0, 255, 0, 255}));   // not before the refill
    mesh.UpdateCellInfoMaskTexture();
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(WorldPixel(CellX(2), CellZ(1)), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(Near(WorldPixel(CellX(1), CellZ(1)), (Rgba{127, 0, 128, 255}), 4));
    EXPECT_TRUE(Near(WorldPixel(CellX(2), CellZ(2)), (Rgba{127, 0, 128, 255}), 4));

    // Keep x >= 0.
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.SetClipPlane(MVRPlane(1.0f, 0.0f, 0.0f, 0.0f), 0);
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(WorldPixel(-0.75f, 0.0f), kBackground);
    EXPECT_NE(WorldPixel(0.75f, 0.0f), kBackground);
}

TEST_P(GridPixels, SelectionWritesTheCellWordWithoutBlending) {
    BindFlat(5.0f);
    PLXGridMesh mesh(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    mesh.SetOpacity(0.5f);
    ClearTo(0.0f, 0.0f, 0.0f);
    mesh.Render(Mode(9), Scale(0.1f), MVR_RENDER_PASS_SELECTION);
    // EncodeHeightmapIndices (3, 2) = 0x00030002, byte 0 first.
    EXPECT_EQ(D::EncodeHeightmapIndices(3, 2), 0x00030002);
    EXPECT_EQ(WorldPixel(CellX(3), CellZ(2)), (Rgba{2, 0, 3, 0}));
    EXPECT_EQ(WorldPixel(CellX(0), CellZ(0)), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(WorldPixel(CellX(4), CellZ(3)), (Rgba{3, 0, 4, 0}));
}

// With a selection helper the word of cell (col, row) is the helper's first
// id + row × cells a row + col: (3, 2) of a 10-wide grid with first id 100
// is 123.
TEST_P(GridPixels, SelectionWordsFromTheHelper) {
    BindHeights(11, 5, std::vector<float>(55, 5.0f), 10.0f);
    MVRSelectionManager manager;
    MVRSelectionHelper* pBefore = manager.RegisterHelper(nullptr, 99);
    MVRSelectionHelper* pHelper = manager.RegisterHelper(nullptr, 40);
    ASSERT_EQ(pHelper->m_iFirstID, 100);
    ASSERT_NE(pBefore, nullptr);
    PLXGridMesh mesh(10, 4, 3.0f, 2.0f, pHelper);
    ClearTo(0.0f, 0.0f, 0.0f);
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_SELECTION);
    EXPECT_EQ(WorldPixel(-1.5f + 3.5f * 0.3f, CellZ(2)), (Rgba{123, 0, 0, 0}));
    EXPECT_EQ(WorldPixel(-1.5f + 9.5f * 0.3f, CellZ(3)), (Rgba{139, 0, 0, 0}));
    // Two mesh cells a data cell: ids stay in the helper's range.
    mesh.SetDataCellResolution(2);
    ClearTo(0.0f, 0.0f, 0.0f);
    mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_SELECTION);
    EXPECT_EQ(WorldPixel(-1.5f + 7.5f * 0.3f, CellZ(3)), (Rgba{100 + 1 * 5 + 3, 0, 0, 0}));
}

// Skirts hang from the border down to the lowest height; seen from the side
// they fill what is otherwise an edge-on line. Tiles of 127 × 127 cells draw
// theirs from the separate skirt mesh.
TEST_P(GridPixels, SkirtsSeenFromTheSide) {
    ViewFromSide();
    for (int n : {kCellsX, 127, 255}) {
        std::vector<float> h(static_cast<size_t>(n + 1) * (n + 1), 10.0f);
        h[0] = 0.0f;   // the lowest height: the skirts reach y = 0
        BindHeights(n + 1, n + 1, h, 10.0f);
        PLXGridMesh mesh(n, n, 3.0f, 2.0f, nullptr);
        ClearTo(0.0f, 0.0f, 0.25f);
        mesh.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
        EXPECT_EQ(WorldPixel(0.5f, 0.5f), kBackground) << n;
        mesh.Render(Mode(9), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
        EXPECT_NE(WorldPixel(0.5f, 0.5f), kBackground) << n;
        EXPECT_NE(WorldPixel(1.45f, 0.2f), kBackground) << n;
        EXPECT_EQ(WorldPixel(0.5f, 1.2f), kBackground) << n;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, GridPixels, ::testing::Values(Caps::ES3, Caps::ES2_VERTEX_TEX), CapsParamName);

// --- Free surfaces ------------------------------------------------------------------

class FreeSurfacePixels : public SurfaceDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override {
        StartSurfaces(GetParam());
        if (!VertexTextures()) GTEST_SKIP() << "no vertex textures: see BaseEffectWithoutVertexTextures";
        ViewFromSide();
        m_Palette.m_vMin = MVRVector3(-1, -1, -1);
        m_Palette.m_vMax = MVRVector3(1, 1, 1);
        m_Palette.m_vAxialFactor = MVRVector3(0, 1, 0);
        m_Palette.m_eMinMaxMode = 1;
    }
    void TearDown() override { StopSurfaces(); }

    // A w × h sheet in the z = 0 plane over [x0, x1] × [y0, y1], with a zero
    // displacement map.
    void Sheet(PLXFreeSurfaceMesh& mesh, int w, int h, float x0, float x1, float y0, float y1) {
        m_X.clear();
        m_Y.clear();
        m_Z.assign(static_cast<size_t>(w) * h, 0.0f);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                m_X.push_back(x0 + (x1 - x0) * i / (w - 1));
                m_Y.push_back(y0 + (y1 - y0) * j / (h - 1));
            }
        mesh.FillMesh(m_X.data(), m_Y.data(), m_Z.data());
        BindHeights(w, h, std::vector<float>(static_cast<size_t>(w) * h, 0.0f), 1.0f);
    }

    PLXFreeSurfaceMeshPaletteParams m_Palette{};
    std::vector<float> m_X, m_Y, m_Z;
};

TEST_P(FreeSurfacePixels, SphereWithCollapsedPolesColouredByHeight) {
    const int w = 64, h = 33;
    std::vector<float> x, y, z;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const float phi = 6.2831853f * col / (w - 1), theta = 3.1415927f * row / (h - 1);
            x.push_back(std::cos(phi) * std::sin(theta));
            y.push_back(std::cos(theta));
            z.push_back(std::sin(phi) * std::sin(theta));
        }
    PLXFreeSurfaceMesh mesh(w, h, nullptr);
    mesh.FillMesh(x.data(), y.data(), z.data());
    ASSERT_NE(mesh.m_pSurfaceMesh, nullptr);
    // The poles' collapsed cells and the seam's zero-width ones are left out.
    EXPECT_LT(mesh.m_pSurfaceMesh->GetIndexCount(), 6u * 63 * 32);
    EXPECT_GT(mesh.m_pSurfaceMesh->GetIndexCount(), 6u * 63 * 30);
    BindHeights(w, h, std::vector<float>(static_cast<size_t>(w) * h, 0.0f), 1.0f);
    mesh.Render(Mode(1), m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
    const Rgba top = WorldPixel(0.0f, 0.9f), bottom = WorldPixel(0.0f, -0.9f), middle = WorldPixel(0.0f, 0.0f);
    EXPECT_GT(top.b, 220) << top;
    EXPECT_LT(top.r, 35) << top;
    EXPECT_GT(bottom.r, 220) << bottom;
    EXPECT_TRUE(Near(middle, (Rgba{127, 0, 128, 255}), 6)) << middle;
    EXPECT_EQ(WorldPixel(1.2f, 0.0f), kBackground);
    EXPECT_EQ(WorldPixel(0.75f, 0.75f), kBackground);
    // Mode 0 still draws.
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.Render(Mode(0), m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_NE(WorldPixel(0.0f, 0.0f), kBackground);
}

TEST_P(FreeSurfacePixels, BackFacesCulledOnlyWhenAsked) {
    PLXFreeSurfaceMesh a(3, 3, nullptr), b(3, 3, nullptr);
    PLXGridDrawingProperties p = Mode(1);
    auto drawn = [&](PLXFreeSurfaceMesh& mesh, float x0, float x1) {
        ClearTo(0.0f, 0.0f, 0.25f);
        Sheet(mesh, 3, 3, x0, x1, -1.0f, 1.0f);
        mesh.Render(p, m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
        return WorldPixel(0.0f, 0.0f) != kBackground;
    };
    EXPECT_TRUE(drawn(a, -1.0f, 1.0f));
    EXPECT_TRUE(drawn(b, 1.0f, -1.0f));   // mirrored: the other winding
    p.m_bDrawBackSide = false;
    EXPECT_NE(drawn(a, -1.0f, 1.0f), drawn(b, 1.0f, -1.0f));
}

TEST_P(FreeSurfacePixels, DisplacedAlongTheConstrainedAxis) {
    PLXFreeSurfaceMesh mesh(4, 4, nullptr);
    Sheet(mesh, 4, 4, -1.0f, 1.0f, -1.0f, 0.0f);
    BindHeights(4, 4, std::vector<float>(16, 0.75f), 1.0f);
    mesh.SetDisplacementAxesConstraints(MVRVector4(0.0f, 1.0f, 0.0f, 0.0f));
    mesh.Render(Mode(1), m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(WorldPixel(0.0f, -0.5f), kBackground);
    EXPECT_NE(WorldPixel(0.0f, 0.5f), kBackground);
    // The data position offset moves it back down.
    ClearTo(0.0f, 0.0f, 0.25f);
    mesh.SetCoordinatesOffset(MVRVector4(0.0f, -0.75f, 0.0f, 0.0f));
    mesh.Render(Mode(1), m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_NE(WorldPixel(0.0f, -0.5f), kBackground);
    EXPECT_EQ(WorldPixel(0.0f, 0.5f), kBackground);
}

// 90,000 vertices do not fit 16-bit indices: bands of whole rows, each
// drawn, the last rows too.
TEST_P(FreeSurfacePixels, LargeSurfaceDrawnInBands) {
    PLXFreeSurfaceMesh mesh(300, 300, nullptr);
    Sheet(mesh, 300, 300, -1.9f, 1.9f, -1.4f, 1.4f);
    ASSERT_EQ(mesh.m_Bands.size(), 2u);
    unsigned uiRows = 0;
    for (const auto& pBand : mesh.m_Bands) {
        EXPECT_LE(VertexCountOf(*pBand), 65536u);
        uint32_t uiMax = 0;
        for (uint32_t i : IndicesOf(*pBand)) uiMax = std::max(uiMax, i);
        EXPECT_EQ(uiMax + 1, VertexCountOf(*pBand));
        uiRows += VertexCountOf(*pBand) / 300;
    }
    EXPECT_EQ(uiRows, 301u);   // one row shared
    mesh.Render(Mode(1), m_Palette, MVR_RENDER_PASS_FORWARD_LIGHTING);
    for (float y : {-1.38f, 0.0f, 1.0f, 1.38f}) EXPECT_NE(WorldPixel(0.0f, y), kBackground) << y;
    EXPECT_TRUE(Near(WorldPixel(0.0f, 1.38f), kBlue, 12));
}

TEST_P(FreeSurfacePixels, SelectionWritesTheCellWord) {
    PLXFreeSurfaceMesh mesh(5, 4, nullptr);
    Sheet(mesh, 5, 4, -1.0f, 1.0f, -1.0f, 1.0f);
    ClearTo(0.0f, 0.0f, 0.0f);
    mesh.Render(Mode(1), m_Palette, MVR_RENDER_PASS_SELECTION);
    // Cell (2, 1): x −1 + 2.5 × 0.5, y −1 + 1.5 × 2 / 3.
    EXPECT_EQ(WorldPixel(0.25f, 0.0f), (Rgba{1, 0, 2, 0}));
    EXPECT_EQ(WorldPixel(-0.9f, -0.9f), (Rgba{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Caps, FreeSurfacePixels, ::testing::Values(Caps::ES3, Caps::ES2_VERTEX_TEX),
                         CapsParamName);

// --- Across capability sets -----------------------------------------------------------

class SurfaceCapabilities : public SurfaceDrawTest {};

std::vector<uint8_t> ReadAll() {
    std::vector<uint8_t> pixels(static_cast<size_t>(128) * 96 * 4);
    glReadPixels(0, 0, 128, 96, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A lit surface over the (0, 0, 64) clear: enough pixels drawn, and enough
// neighbours of other shades that the slopes show.
void ExpectLitSurface(const std::vector<uint8_t>& a) {
    int iDrawn = 0, iShades = 0;
    for (size_t i = 0; i + 4 <= a.size(); i += 4) {
        iDrawn += a[i + 2] != 64 || a[i] != 0;
        iShades += i >= 4 && a[i] != a[i - 4];
    }
    EXPECT_GT(iDrawn, 1500);
    EXPECT_GT(iShades, 100);
}

// A filled surface without palette, lines or clip planes draws with the
// plain fill; a clip plane that keeps everything sends the same surface
// through the full program. Both give the same bytes: lit from the side, so
// that the normals show, with a mesh finer than its data (its vertices away
// from the texel centres), uneven heights, one overridden cell, from above
// and from the side.
TEST_P(GridPixels, PlainFillDrawsTheBytesOfTheFullProgram) {
    BindUnevenHeights();
    LightFromTheSide();
    PLXGridMesh mesh(23, 19, 3.0f, 2.0f, nullptr);
    mesh.SetCellColorOverride(4, 3, 0xFF30A050u);
    mesh.UpdateCellInfoMaskTexture();
    PLXGridDrawingProperties p = Mode(1);
    p.m_bUseGradient = false;
    std::vector<uint8_t> images[2][2];
    for (int iClipped = 0; iClipped < 2; ++iClipped) {
        mesh.SetClipPlane(iClipped ? MVRPlane(0.0f, 0.0f, 0.0f, 1.0f) : MVRPlane(0.0f, 0.0f, 0.0f, 0.0f), 2);
        ASSERT_EQ(mesh.CheckClipPlanesUsed(), iClipped == 1);
        for (int iSide = 0; iSide < 2; ++iSide) {
            iSide ? ViewFromSide() : ViewFromAbove();
            ClearTo(0.0f, 0.0f, 0.25f);
            mesh.Render(p, Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
            images[iClipped][iSide] = ReadAll();
        }
    }
    for (int iSide = 0; iSide < 2; ++iSide) {
        SCOPED_TRACE(iSide);
        const std::vector<uint8_t>& a = images[0][iSide];
        ExpectLitSurface(a);
        EXPECT_TRUE(a == images[1][iSide]);
    }
}

// The program and the vertex buffer a draw left current.
GLuint CurrentProgram() {
    GLint iProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &iProgram);
    return static_cast<GLuint>(iProgram);
}
GLuint ProgramOf(MVRShaderEffect* pEffect) {
    return pEffect && pEffect->m_pPointer ? static_cast<MVRGLES2Effect*>(pEffect->m_pPointer)->m_uiProgram : 0u;
}
GLuint BoundVertexBuffer() {
    GLint iBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &iBuffer);
    return static_cast<GLuint>(iBuffer);
}
GLuint BufferOf(MVRIndexedMesh& mesh) { return static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer())->m_uiBufferName; }
const uint16_t* IndicesOf(MVRIndexedMesh& mesh) {
    return reinterpret_cast<const uint16_t*>(static_cast<MVRGLES2IndexBuffer*>(mesh.m_pIndexBuffer)->m_pShadowIndices);
}
const uint8_t* VerticesOf(MVRIndexedMesh& mesh) { return static_cast<MVRGLES2VertexBuffer*>(mesh.GetVertexBuffer())->m_pShadowData; }

// While no cell has a colour, the plain fill leaves the cell colour out (its
// own program) and draws its tiles from the tile whose cells share their
// corners: every surface triangle of it has the same corner positions, bit
// for bit, as the tile mesh's, over one vertex a grid point, and the frame has the
// bytes of the full program (a clip plane that keeps everything): one tile and several (300 x 130 cells: 3 x 2 tiles), meshes
// finer and coarser than their data, lit from the side, seen from above and
// from the side. A cell override sends the fill back to the tile mesh and
// shows (a corner block of cells, from above) with the coloured plain
// program; cleared again, the shared corners come back with the same bytes.
TEST_P(GridPixels, PlainFillWithoutCellColoursSharesTheCornersWithTheSameBytes) {
    BindUnevenHeights();
    LightFromTheSide();
    PLXGridDrawingProperties p = Mode(1);
    p.m_bUseGradient = false;
    const GLuint uiUncoloured = ProgramOf(D::GetGridMeshPlainUncolouredShader());
    const GLuint uiPlain = ProgramOf(D::GetGridMeshPlainShader());
    ASSERT_NE(uiUncoloured, 0u);
    ASSERT_NE(uiPlain, 0u);
    ASSERT_NE(uiUncoloured, uiPlain);
    const struct {
        int iCellsX, iCellsZ, iTilesX, iTilesZ;
    } kSizes[] = {{23, 19, 1, 1}, {7, 5, 1, 1}, {300, 130, 3, 2}};
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.iCellsX);
        PLXGridMesh mesh(size.iCellsX, size.iCellsZ, 3.0f, 2.0f, nullptr);
        ASSERT_EQ(mesh.m_iTilesX, size.iTilesX);
        ASSERT_EQ(mesh.m_iTilesZ, size.iTilesZ);
        const unsigned a = static_cast<unsigned>(mesh.m_iCellsPerTileX), b = static_cast<unsigned>(mesh.m_iCellsPerTileZ);
        ASSERT_NE(mesh.m_pSharedCornerTile, nullptr);
        MVRIndexedMesh& shared = *mesh.m_pSharedCornerTile;
        MVRIndexedMesh& tile = *mesh.m_pTileMesh;
        const unsigned uiShared = shared.GetVertexBuffer()->m_uiVertexCount;
        EXPECT_EQ(uiShared, (a + 1) * (b + 1));   // one vertex a grid point
        ASSERT_EQ(shared.GetIndexCount(), 6u * a * b);
        const unsigned uiStride = 32;
        for (unsigned k = 0; k < 6u * a * b; ++k) {
            const uint16_t s = IndicesOf(shared)[k], t = IndicesOf(tile)[k];
            ASSERT_LT(s, uiShared);
            ASSERT_EQ(std::memcmp(VerticesOf(shared) + s * uiStride, VerticesOf(tile) + t * uiStride, 16), 0) << k;
        }
        // [0] shared corners, [1] the full program, [2] an overridden cell,
        // [3] the override cleared; each from above and from the side.
        std::vector<uint8_t> images[4][2];
        for (int iRun = 0; iRun < 4; ++iRun) {
            SCOPED_TRACE(iRun);
            mesh.SetClipPlane(iRun == 1 ? MVRPlane(0.0f, 0.0f, 0.0f, 1.0f) : MVRPlane(0.0f, 0.0f, 0.0f, 0.0f), 2);
            if (iRun >= 2) {
                for (unsigned c = 0; c <= static_cast<unsigned>(size.iCellsX) / 4u; ++c)
                    for (unsigned r = 0; r <= static_cast<unsigned>(size.iCellsZ) / 4u; ++r)
                        mesh.SetCellColorOverride(c, r, iRun == 2 ? 0xFF30A050u : 0u);
                mesh.UpdateCellInfoMaskTexture();
            }
            for (int iSide = 0; iSide < 2; ++iSide) {
                iSide ? ViewFromSide() : ViewFromAbove();
                ClearTo(0.0f, 0.0f, 0.25f);
                mesh.Render(p, Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
                EXPECT_EQ(BoundVertexBuffer(), iRun == 0 || iRun == 3 ? BufferOf(shared) : BufferOf(tile));
                if (iRun != 1) {
                    EXPECT_EQ(CurrentProgram(), iRun == 2 ? uiPlain : uiUncoloured);
                }
                images[iRun][iSide] = ReadAll();
            }
        }
        for (int iSide = 0; iSide < 2; ++iSide) {
            SCOPED_TRACE(iSide);
            const std::vector<uint8_t>& a0 = images[0][iSide];
            ExpectLitSurface(a0);
            EXPECT_TRUE(a0 == images[1][iSide]);
            if (iSide == 0) {
                EXPECT_FALSE(a0 == images[2][iSide]);   // the corner block, seen from above
            }
            EXPECT_TRUE(a0 == images[3][iSide]);
        }
        // The selection pass draws the tile mesh: its cell words are per cell.
        mesh.Render(p, Scale(0.05f), MVR_RENDER_PASS_SELECTION);
        EXPECT_EQ(BoundVertexBuffer(), BufferOf(tile));
    }
}

// The fill a series starts with, by its palette along the heights, is the
// plain fill too: while no cell has a colour its tiles come from the tile
// whose cells share their corners, with the program that leaves the cell
// colour out, and the frame has the bytes of the full program (a clip plane
// that keeps everything); one tile and several, meshes finer and coarser
// than their data, lit from the side, from above and from the side. A cell
// colour sends it to the tile mesh with the coloured plain program, still
// with the full program's bytes; solid cells (the cell centre's height) take
// the full program.
TEST_P(GridPixels, PaletteFillSharesTheCornersWithTheBytesOfTheFullProgram) {
    BindUnevenHeights();
    LightFromTheSide();
    const PLXGridDrawingProperties p = Mode(1);
    ASSERT_TRUE(p.m_bUseGradient);
    const GLuint uiUncoloured = ProgramOf(D::GetGridMeshPlainUncolouredShader());
    const GLuint uiPlain = ProgramOf(D::GetGridMeshPlainShader());
    const GLuint uiFull = ProgramOf(D::GetGridMeshShader(false));
    const struct {
        int iCellsX, iCellsZ;
    } kSizes[] = {{23, 19}, {7, 5}, {300, 130}};
    for (const auto& size : kSizes) {
        SCOPED_TRACE(size.iCellsX);
        PLXGridMesh mesh(size.iCellsX, size.iCellsZ, 3.0f, 2.0f, nullptr);
        ASSERT_NE(mesh.m_pSharedCornerTile, nullptr);
        const GLuint uiShared = BufferOf(*mesh.m_pSharedCornerTile), uiTile = BufferOf(*mesh.m_pTileMesh);
        // [0] shared corners, [1] the full program; [2], [3] the same with a
        // cell colour; [4] solid cells.
        std::vector<uint8_t> images[5][2];
        for (int iRun = 0; iRun < 5; ++iRun) {
            SCOPED_TRACE(iRun);
            mesh.SetClipPlane(iRun % 2 == 1 ? MVRPlane(0.0f, 0.0f, 0.0f, 1.0f) : MVRPlane(0.0f, 0.0f, 0.0f, 0.0f), 2);
            if (iRun == 2) {
                mesh.SetCellColorOverride(1, 1, 0xFF30A050u);
                mesh.UpdateCellInfoMaskTexture();
            }
            PLXGridDrawingProperties q = p;
            q.m_bUseSolidCells = iRun == 4;
            for (int iSide = 0; iSide < 2; ++iSide) {
                iSide ? ViewFromSide() : ViewFromAbove();
                ClearTo(0.0f, 0.0f, 0.25f);
                mesh.Render(q, Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
                EXPECT_EQ(BoundVertexBuffer(), iRun == 0 ? uiShared : uiTile);
                if (iRun % 2 == 0) {
                    EXPECT_EQ(CurrentProgram(), iRun == 0 ? uiUncoloured : iRun == 2 ? uiPlain : uiFull);
                }
                images[iRun][iSide] = ReadAll();
            }
        }
        for (int iSide = 0; iSide < 2; ++iSide) {
            SCOPED_TRACE(iSide);
            ExpectLitSurface(images[0][iSide]);
            EXPECT_TRUE(images[0][iSide] == images[1][iSide]);
            EXPECT_TRUE(images[2][iSide] == images[3][iSide]);
            if (iSide == 0) {
                EXPECT_FALSE(images[0][iSide] == images[2][iSide]);   // the coloured cell, seen from above
                EXPECT_FALSE(images[0][iSide] == images[4][iSide]);   // one palette colour a cell
            }
        }
    }
}

// A mesh made while the fill's effect stays active from an earlier draw
// (its new textures bind themselves on the active unit) still draws from
// the bound heights and palette: the frame of a fresh activation.
TEST_P(GridPixels, AMeshMadeWhileTheFillStaysActiveDrawsTheBoundHeightsAndPalette) {
    BindUnevenHeights();
    for (bool bPalette : {false, true}) {
        SCOPED_TRACE(bPalette);
        PLXGridDrawingProperties p = Mode(1);
        p.m_bUseGradient = bPalette;
        std::vector<uint8_t> images[2];
        for (int iRun = 0; iRun < 2; ++iRun) {
            ViewFromSide();
            PLXGridMesh first(23, 19, 3.0f, 2.0f, nullptr);
            first.Render(p, Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
            PLXGridMesh second(300, 130, 3.0f, 2.0f, nullptr);
            if (iRun == 1) m_pDevice->m_pActiveEffect = nullptr;
            ClearTo(0.0f, 0.0f, 0.25f);
            second.Render(p, Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
            images[iRun] = ReadAll();
        }
        ExpectLitSurface(images[1]);
        EXPECT_TRUE(images[0] == images[1]);
    }
}

// Packed RGBA8 heights decode to the float ones: the same picture within 1.
TEST_F(SurfaceCapabilities, PackedHeightMapsMatchTheFloatPath) {
    std::vector<uint8_t> images[2];
    const Caps caps[2] = {Caps::ES3, Caps::ES2_VERTEX_TEX};
    for (int k = 0; k < 2; ++k) {
        StartSurfaces(caps[k]);
        EXPECT_EQ(m_pDevice->m_bFloatTexturesSupported, k == 0);
        std::vector<float> h;
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) h.push_back(3.0f * std::sin(0.7f * i) + 0.37f * j * j);
        BindHeights(9, 9, h, 30.0f);
        PLXGridMesh mesh(16, 16, 3.0f, 2.0f, nullptr);
        mesh.Render(Mode(1), Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
        ViewFromSide();
        mesh.Render(Mode(9), Scale(0.05f), MVR_RENDER_PASS_FORWARD_LIGHTING);
        images[k] = ReadAll();
        StopSurfaces();
    }
    int iWorst = 0, iDrawn = 0;
    for (size_t i = 0; i < images[0].size(); ++i) iWorst = std::max(iWorst, std::abs(images[0][i] - images[1][i]));
    for (size_t i = 2; i < images[0].size(); i += 4) iDrawn += images[0][i - 2] > 0;
    EXPECT_LE(iWorst, 1);
    EXPECT_GT(iDrawn, 2000);
}

// Without vertex textures the surfaces draw flat with the device's base
// effect, and nothing goes wrong in the driver.
TEST_F(SurfaceCapabilities, BaseEffectWithoutVertexTextures) {
    StartSurfaces(Caps::ES2);
    EXPECT_EQ(D::GetGridMeshShader(false), m_pDevice->m_pDefaultEffect);
    EXPECT_EQ(D::GetFreeSurfaceShader(true), m_pDevice->m_pDefaultEffect);
    BindHeights(6, 5, std::vector<float>(30, 5.0f), 10.0f);
    PLXGridMesh grid(kCellsX, kCellsZ, 3.0f, 2.0f, nullptr);
    grid.Render(Mode(9), Scale(0.1f), MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_NE(WorldPixel(0.0f, 0.0f), kBackground);
    grid.Render(Mode(1), Scale(0.1f), MVR_RENDER_PASS_SELECTION);
    PLXFreeSurfaceMesh free(3, 3, nullptr);
    std::vector<float> x = {-1, 0, 1, -1, 0, 1, -1, 0, 1}, y(9, 0.0f), z = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    free.FillMesh(x.data(), y.data(), z.data());
    PLXFreeSurfaceMeshPaletteParams q{};
    free.Render(Mode(1), q, MVR_RENDER_PASS_FORWARD_LIGHTING);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    StopSurfaces();
}

}  // namespace
