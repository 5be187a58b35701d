/*
 * Builds one flat tile of cells on the CPU, uploads it, and draws it repeatedly to cover the whole
 * grid, moving and scaling it through shader constants. The constructor fixes the tile counts
 * first, because the tile's vertices, its index ranges and the 16 draw-call groups are derived
 * from them. The first Render turns the drawing settings into the parameter block and hands over
 * to the second, which reads that block back to choose an effect and a mesh and then walks the
 * tiles. Cell colours are collected in a CPU array and reach the texture when
 * UpdateCellInfoMaskTexture runs. The index order (surface quads, then skirts side by side) is
 * shared knowledge between the mesh building, the groups and DrawRange, so it must change in all
 * of them together.
 */
#include "chart/draw/PLXGridMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "chart/draw/PLXRenderStates.h"
#include "chart/draw/PLXSparseTexture.h"
#include "engine/MVREngine.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsFactory.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRVertexDeclaration.h"

#include "chart/draw/PLXSurfaceSupport.h"

using plxsurface::BindDeclaration;
using plxsurface::HelperFirstId;
using plxsurface::NewWords;

namespace {

// The most vertices 16-bit indices address.
constexpr unsigned kMax16BitVertices = 65536u;

MVRGraphicsSubSystem* Device() { return MVRGraphicsSubSystem::ms_Singleton; }

// Without a device this answers false, which selects the 16-bit tile rule. The constructor stores
// the answer once, so that the tile sizes and the index format keep agreeing for the life of the
// mesh.
bool Device32BitIndices() { return Device() != nullptr && Device()->m_b32BitIndicesSupported; }

void Activate(MVRShaderEffect* pEffect) {
    if (pEffect != nullptr) pEffect->Activate();
}

// The quads of a tile place their corners from their own cell's centre, so
// the corners the quads around a grid point give it can differ in their last
// bits. Each takes the position of the first quad that names the point
// (corner c of quad q is vertex 4q + c; quad q is cell (q mod a, q / a), its
// corners 0-3 at the grid points (i, j), (i + 1, j), (i + 1, j + 1),
// (i, j + 1)), so that neighbouring cells share their corners exactly; a
// corner further than a thousandth of a cell from that position is left as
// it is.
void ShareCornerPositions(MVRCPUIndexedMesh& tile, unsigned a, unsigned b, float fCellX, float fCellZ) {
    const unsigned uiStride = tile.m_uiStride;
    // A stride of 16 bytes is the least that holds the four position floats copied below. Fewer
    // than 4ab vertices means the quads are not laid out as assumed, and the tile is then left
    // untouched.
    if (a == 0 || b == 0 || uiStride < 16u || tile.m_uiVertexCount < 4u * a * b) return;
    // One entry per grid point, holding the number of the vertex that named it first; UINT32_MAX
    // marks a point not met yet.
    std::vector<uint32_t> first(static_cast<size_t>(a + 1u) * (b + 1u), UINT32_MAX);
    const float fToleranceX = 0.001f * std::fabs(fCellX), fToleranceZ = 0.001f * std::fabs(fCellZ);
    for (uint32_t v = 0; v < 4u * a * b; ++v) {
        const uint32_t q = v / 4u, c = v % 4u;
        // With a = 3, vertex 18 is corner 2 of quad 4, which is cell (1, 1). Corner 2 adds one on
        // both axes, giving grid point (2, 2) and entry 2 × 4 + 2 = 10.
        const uint32_t i = q % a + (c == 1u || c == 2u ? 1u : 0u), j = q / a + (c >= 2u ? 1u : 0u);
        uint32_t& uiFirst = first[static_cast<size_t>(j) * (a + 1u) + i];
        float* pPosition = reinterpret_cast<float*>(tile.m_pVertexData + static_cast<size_t>(v) * uiStride);
        if (uiFirst == UINT32_MAX) {
            uiFirst = v;
            continue;
        }
        const float* pShared =
            reinterpret_cast<const float*>(tile.m_pVertexData + static_cast<size_t>(uiFirst) * uiStride);
        // Only x and z decide whether the corners match, but all four position floats are copied,
        // so that the later bitwise comparison succeeds. The texture coordinates stay as they are,
        // since they carry the quad's own cell centre.
        if (std::fabs(pPosition[0] - pShared[0]) <= fToleranceX && std::fabs(pPosition[2] - pShared[2]) <= fToleranceZ)
            std::memcpy(pPosition, pShared, 4 * sizeof(float));
    }
}

}  // namespace

// A running engine's type wins even if the device reports another one. With neither present the
// answer is false.
bool PLXIsGLES2Renderer() {
    if (MVREngine::ms_Singleton != nullptr) return MVREngine::ms_Singleton->m_RendererType == MVR_RENDERER_TYPE_GLES2;
    return Device() != nullptr && Device()->m_RendererType == MVR_RENDERER_TYPE_GLES2;
}

// Mode 1 is the solid fill alone, so the stroke and contour values below have no visible part
// until bits 2 or 4 are set in m_eDrawMeshAs.
PLXGridDrawingProperties::PLXGridDrawingProperties()
    : m_eDrawMeshAs(1),
      m_bUseGradient(true),
      m_bUseSolidCells(false),
      m_fStrokeThickness(1.0f),
      m_fContourThickness(2.0f),
      m_fContourInterval(20.0f),
      m_fContourOffset(0.1f),
      m_vWireframeStroke(0.0f, 0.0f, 0.0f, 1.0f),
      m_vContourColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_fHardNormals(1.0f),
      m_fHighlight(0.05f),
      m_fShininess(64.0f),
      m_fLightingAmount(0.8f),
      m_bDrawBackSide(true) {}

// A vertex is 32 bytes, four position floats and four texture-coordinate floats, so byte 24 is the
// third texture coordinate. pInfo must point to at least two floats.
void PLXGridCellCenterCalculatorCallback::ProcessQuad(void* pVertices, void* pInfo) {
    const float* pCentre = static_cast<const float*>(pInfo);
    uint8_t* p = static_cast<uint8_t*>(pVertices);
    for (int i = 0; i < 4; ++i, p += 32) std::memcpy(p + 24, pCentre, 2 * sizeof(float));
}

// The added one keeps the tile count at 1 or more, so the second division is defined even for zero
// cells. It also keeps a tile below the divisor: with 16-bit indices 127 cells make one tile of
// 127, and 128 make two of 64. The rounding can lose cells: 3000 cells with 32-bit indices give 47
// tiles of 63, which is 2961.
void PLXGridMesh::ComputeTiles(int iCells, bool b32BitIndices, int& iTiles, int& iCellsPerTile) {
    const int iDivisor = !b32BitIndices ? 128 : (iCells <= 2048 ? 513 : 65);
    iTiles = iCells / iDivisor + 1;
    iCellsPerTile = iCells / iTiles;
}

PLXGridMesh::PLXGridMesh(int iCellsX, int iCellsZ, float fWidth, float fDepth, MVRSelectionHelper* pHelper)
    : m_iCellsX(iCellsX),
      m_iCellsZ(iCellsZ),
      m_iCellsPerTileX(0),
      m_iCellsPerTileZ(0),
      m_fWidth(fWidth),
      m_fDepth(fDepth),
      m_iTilesX(1),
      m_iTilesZ(1),
      m_pSelectionHelper(pHelper),
      m_iDataCellResolution(1),
      m_GridParams(),
      m_aDrawCallGroups(),
      m_iCellInfoWidth(0),
      m_iCellInfoHeight(0),
      m_bCellColorsShown(false),
      m_b32BitIndices(Device32BitIndices()) {
    // Its constants and textures are made on the running engine's device.
    if (MVRShaderConstantsManager::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    // Checked before the counts are cast to unsigned or multiplied into sizes, where a negative
    // value would turn into a huge one.
    if (iCellsX < 0 || iCellsZ < 0)
        throw std::invalid_argument("PLXGridMesh: the cell counts must not be negative");
    // The product is taken as long long, because an int multiplication would overflow before it
    // could be compared.
    if (static_cast<long long>(iCellsX) * iCellsZ > INT_MAX)
        throw std::invalid_argument("PLXGridMesh: more cells than an int counts");
    // An all-zero plane counts as unused, so a new mesh starts with the unclipped effects.
    for (MVRPlane& plane : m_aClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);

    // Two elements of four floats make the 32-byte vertex that ProcessQuad steps over with fixed
    // offsets. Adding or reordering elements here means changing that method too.
    m_pVertexDeclaration.reset(new MVRVertexDeclaration());
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 0);
    BindDeclaration(m_pVertexDeclaration.get(), PLXImmediateDraw::GetGridMeshShader(false));

    // Both axes must be settled before RecreateSolidMesh, which sizes the tile from the cells per
    // tile.
    ComputeTiles(iCellsX, m_b32BitIndices, m_iTilesX, m_iCellsPerTileX);
    ComputeTiles(iCellsZ, m_b32BitIndices, m_iTilesZ, m_iCellsPerTileZ);

    // 96 bytes are six planes of four 4-byte floats, the size Render uploads.
    m_pClipPlanesConstant.reset(new MVRShaderConstant());
    m_pClipPlanesConstant->BindToName("ClipPlanes", 96);

    // What a throw leaves built is freed by the members themselves.
    RecreateSolidMesh();
    // The two textures cover the whole grid, not one tile; the tiles find their part of them
    // through the texture offset and scale set in Render.
    RecreateCellInfoTexture(iCellsX, iCellsZ);
    RecreateIndexingTexture(iCellsX, iCellsZ);
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the complete types.
PLXGridMesh::~PLXGridMesh() = default;

void PLXOwnedDeclarationDeleter::operator()(MVRVertexDeclaration* pDeclaration) const {
    plxsurface::DeleteDeclaration(pDeclaration);
}

// The border has 2(a + b) cell edges, and a skirt quad of four vertices on each gives the 8(a +
// b). A tile of 126 × 126 cells has 63,504 + 2,016 = 65,520 vertices and still fits 16-bit
// indices; 127 × 127 has 64,516 + 2,032 = 66,548 and does not.
unsigned PLXGridMesh::GetTileVertexCount() const {
    const unsigned a = static_cast<unsigned>(m_iCellsPerTileX), b = static_cast<unsigned>(m_iCellsPerTileZ);
    return a == 0 || b == 0 ? 0u : 4u * a * b + 8u * (a + b);
}

// Depends on the cells per tile, the index width and the vertex declaration being set. The old
// meshes are dropped first, so the optional ones (skirts, shared corners) stay null if this run
// does not make them.
void PLXGridMesh::RecreateSolidMesh() {
    m_pTileMesh.reset();
    m_pSkirtMesh.reset();
    m_pSharedCornerTile.reset();

    const eMVRDataType indexType = m_b32BitIndices ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16;
    // The tile is built with 32-bit indices and narrowed on upload when the
    // device has only 16-bit ones.
    MVRCPUIndexedMesh cpu(m_pVertexDeclaration.get(), MVR_DATA_TYPE_UINT32);
    PLXGridCellCenterCalculatorCallback callback;
    // The tile is built at the width and depth of the entire surface; Render shrinks it by one
    // over the tile count when placing it.
    cpu.CreateGrid(m_fWidth, m_fDepth, m_iCellsPerTileX, m_iCellsPerTileZ, MVRVector4(0.0f, 0.0f, 1.0f, 1.0f), true,
                   &callback);
    // The test also protects the divisions that work out the cell size.
    if (m_iCellsPerTileX > 0 && m_iCellsPerTileZ > 0)
        ShareCornerPositions(cpu, static_cast<unsigned>(m_iCellsPerTileX), static_cast<unsigned>(m_iCellsPerTileZ),
                             m_fWidth / static_cast<float>(m_iCellsPerTileX),
                             m_fDepth / static_cast<float>(m_iCellsPerTileZ));

    m_pTileMesh.reset(new MVRIndexedMesh(m_pVertexDeclaration.get(), indexType));
    m_pTileMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    const unsigned n = cpu.m_uiVertexCount, m = cpu.m_uiIndexCount;
    const uint32_t* pIndices = static_cast<const uint32_t*>(cpu.m_pIndexData);
    // A tile without vertices leaves the tile mesh unfilled and the shared-corner tile null;
    // Render then finds a surface count of 0 and draws nothing.
    if (n != 0) {
        if (m_b32BitIndices) {
            m_pTileMesh->LockFill(cpu);
        } else {
            const unsigned a = static_cast<unsigned>(m_iCellsPerTileX), b = static_cast<unsigned>(m_iCellsPerTileZ);
            // A tile past 65,536 vertices (127 × 127 cells) keeps its skirts
            // apart: the surface quads come first and fit on their own.
            const bool bSplit = n > kMax16BitVertices;
            // For 127 × 127 cells the surface part is 64,516 vertices, so its highest index,
            // 64,515, fits in 16 bits. Without a split the whole tile goes into one mesh and the
            // loop for the remaining indices has nothing to do.
            const unsigned uiSurfaceVertices = bSplit ? 4u * a * b : n;
            const unsigned uiSurfaceIndices = bSplit ? 6u * a * b : m;
            std::vector<uint16_t> narrow(m);
            for (unsigned i = 0; i < uiSurfaceIndices; ++i) narrow[i] = static_cast<uint16_t>(pIndices[i]);
            // Skirt indices are rebased to the skirt mesh's own first vertex: 64,516 becomes 0 in
            // the case above. Left as they were, those past 65,535 would wrap round in the cast.
            for (unsigned i = uiSurfaceIndices; i < m; ++i)
                narrow[i] = static_cast<uint16_t>(pIndices[i] - (bSplit ? uiSurfaceVertices : 0u));
            const unsigned uiStride = cpu.m_uiStride;
            m_pTileMesh->FillRaw(cpu.m_pVertexData, uiSurfaceVertices * uiStride,
                                 reinterpret_cast<unsigned char*>(narrow.data()), uiSurfaceIndices * 2u,
                                 MVR_DATA_TYPE_UINT16);
            if (bSplit) {
                m_pSkirtMesh.reset(new MVRIndexedMesh(m_pVertexDeclaration.get(), MVR_DATA_TYPE_UINT16));
                m_pSkirtMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
                m_pSkirtMesh->FillRaw(cpu.m_pVertexData + static_cast<size_t>(uiSurfaceVertices) * uiStride, (n - uiSurfaceVertices) * uiStride,
                                      reinterpret_cast<unsigned char*>(narrow.data() + uiSurfaceIndices),
                                      (m - uiSurfaceIndices) * 2u, MVR_DATA_TYPE_UINT16);
            }
        }
        // Must follow ShareCornerPositions, since corners merge only where their position bits are
        // equal.
        RecreateSharedCornerTile(cpu);
    }
    // The ranges are computed from the cells per tile, so they are renewed with the tile.
    GenerateAllDrawCallGroups();
}

// Walks the surface indices and maps each old vertex to a merged one. Every early return leaves
// m_pSharedCornerTile null, as RecreateSolidMesh reset it, and Render then keeps to the ordinary
// tile mesh.
void PLXGridMesh::RecreateSharedCornerTile(const MVRCPUIndexedMesh& tile) {
    const unsigned a = static_cast<unsigned>(m_iCellsPerTileX), b = static_cast<unsigned>(m_iCellsPerTileZ);
    const unsigned uiStride = tile.m_uiStride, uiSurfaceIndices = 6u * a * b;
    if (a == 0 || b == 0 || tile.m_uiIndexCount < uiSurfaceIndices || uiStride < 16u) return;
    // Quad q (cell (q mod a, q / a)) has its corners 0-3 at the grid points
    // (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). The corners the quads
    // around a grid point give it are merged where their positions are the
    // same bits (x, y, z, w: all the fill without cell colours reads of a
    // vertex), so that every triangle keeps its exact corners: one vertex a
    // point once the tile's corners share their positions, up to four
    // otherwise.
    const size_t uiPoints = static_cast<size_t>(a + 1) * (b + 1);
    // Four slots per grid point, because at most four cells meet there.
    std::vector<uint32_t> merged(uiPoints * 4u, UINT32_MAX);   // the point's vertices so far
    std::vector<uint8_t> vertices;
    vertices.reserve(uiPoints * uiStride);
    std::vector<uint32_t> indices(uiSurfaceIndices);
    const uint32_t* pIndices = static_cast<const uint32_t*>(tile.m_pIndexData);
    for (unsigned k = 0; k < uiSurfaceIndices; ++k) {
        const uint32_t v = pIndices[k], q = v / 4u, c = v % 4u;
        // Surface indices must stay within the first ab quads; anything beyond would address a
        // grid point outside the merged table.
        if (v >= tile.m_uiVertexCount || q >= a * b) return;
        const uint32_t i = q % a + (c == 1u || c == 2u ? 1u : 0u), j = q / a + (c >= 2u ? 1u : 0u);
        const uint8_t* pVertex = tile.m_pVertexData + static_cast<size_t>(v) * uiStride;
        uint32_t* pMerged = &merged[(static_cast<size_t>(j) * (a + 1u) + i) * 4u];
        uint32_t uiIndex = UINT32_MAX;
        // Slots fill from the front, so the first empty one proves that no earlier vertex matched,
        // and the vertex is appended there. The comparison covers the 16 position bytes only: a
        // merged vertex keeps the cell centre of whichever quad came first, which is why Render
        // avoids this mesh while cell colours are shown.
        for (int n = 0; n < 4 && uiIndex == UINT32_MAX; ++n) {
            if (pMerged[n] == UINT32_MAX) {
                pMerged[n] = static_cast<uint32_t>(vertices.size() / uiStride);
                vertices.insert(vertices.end(), pVertex, pVertex + uiStride);
                uiIndex = pMerged[n];
            } else if (std::memcmp(&vertices[static_cast<size_t>(pMerged[n]) * uiStride], pVertex, 16) == 0) {
                uiIndex = pMerged[n];
            }
        }
        if (uiIndex == UINT32_MAX) return;   // more than four corners at one point: not a grid
        indices[k] = uiIndex;
    }
    // With fully shared corners 255 × 255 cells give 256 × 256 = 65,536 vertices, whose highest
    // index, 65,535, just fits; a 512 × 512 tile has 263,169 and takes 32-bit indices.
    const size_t uiVertices = vertices.size() / uiStride;
    // 16-bit indices whenever the vertices fit: every tile the tile rule
    // makes without 32-bit indices (at most 4 x 127 x 127), small ones with.
    const bool b16 = uiVertices <= kMax16BitVertices;
    m_pSharedCornerTile.reset(
        new MVRIndexedMesh(m_pVertexDeclaration.get(), b16 ? MVR_DATA_TYPE_UINT16 : MVR_DATA_TYPE_UINT32));
    m_pSharedCornerTile->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
    if (b16) {
        std::vector<uint16_t> narrow(indices.begin(), indices.end());
        m_pSharedCornerTile->FillRaw(vertices.data(), static_cast<unsigned>(vertices.size()),
                                     reinterpret_cast<unsigned char*>(narrow.data()), uiSurfaceIndices * 2u,
                                     MVR_DATA_TYPE_UINT16);
    } else {
        m_pSharedCornerTile->FillRaw(vertices.data(), static_cast<unsigned>(vertices.size()),
                                     reinterpret_cast<unsigned char*>(indices.data()), uiSurfaceIndices * 4u,
                                     MVR_DATA_TYPE_UINT32);
    }
}

// Index layout of a tile, for a = 4 and b = 3: the surface takes 0 to 71, then come the skirts at
// minus x from 72 (18 indices), minus z from 90 (24), plus x from 114 (18) and plus z from 132
// (24), ending at 156. The order of the sides differs from the order of the mask bits.
void PLXGridMesh::GenerateAllDrawCallGroups() {
    const uint32_t a = static_cast<uint32_t>(m_iCellsPerTileX), b = static_cast<uint32_t>(m_iCellsPerTileZ);
    for (unsigned uiMask = 0; uiMask < 16; ++uiMask) {
        PLXGridDrawCallGroup& g = m_aDrawCallGroups[uiMask];
        g = PLXGridDrawCallGroup();
        auto add = [&g](uint32_t uiFirst, uint32_t uiCount, float x, float y, float z) {
            g.m_aRanges[g.m_uiRangeCount++] = PLXGridDrawCallRange{uiFirst, uiCount, x, y, z};
        };
        // The surface must be range 0, since RenderSolidWithSkirts tells it from the skirts by
        // position. With four sides at most, the five entries of m_aRanges suffice.
        add(0, 6 * a * b, 0.0f, 0.0f, 0.0f);
        if (uiMask & PLX_GRID_EDGE_MINUS_X) add(6 * a * b, 6 * b, -1.0f, 0.0f, 0.0f);
        if (uiMask & PLX_GRID_EDGE_MINUS_Z) add(6 * a * b + 6 * b, 6 * a, 0.0f, 0.0f, -1.0f);
        if (uiMask & PLX_GRID_EDGE_PLUS_X) add(6 * a * b + 6 * b + 6 * a, 6 * b, 1.0f, 0.0f, 0.0f);
        if (uiMask & PLX_GRID_EDGE_PLUS_Z) add(6 * a * b + 12 * b + 6 * a, 6 * a, 0.0f, 0.0f, 1.0f);
    }
}

// Sizes below 1 are raised to 1, so that a grid without cells still has a texture for Render to
// bind. The shown-colours flag stays false until UpdateCellInfoMaskTexture scans the new words.
void PLXGridMesh::RecreateCellInfoTexture(int iWidth, int iHeight) {
    m_puiCellInfo.reset();
    m_pCellInfoTexture.reset();
    const int w = iWidth > 1 ? iWidth : 1, h = iHeight > 1 ? iHeight : 1;
    m_puiCellInfo.reset(NewWords(static_cast<size_t>(w) * static_cast<size_t>(h), "PLXGridMesh::RecreateCellInfoTexture"));
    m_iCellInfoWidth = w;
    m_iCellInfoHeight = h;
    m_bCellColorsShown = false;
    m_pCellInfoTexture.reset(new PLXSparseTexture(static_cast<unsigned>(w), static_cast<unsigned>(h),
                                                  MVR_TEXTURE_FORMAT_ARGB32, m_puiCellInfo.get()));
}

void PLXGridMesh::RecreateIndexingTexture(int iWidth, int iHeight) {
    m_pIndexingTexture.reset();
    const int w = iWidth > 1 ? iWidth : 1, h = iHeight > 1 ? iHeight : 1;
    std::unique_ptr<uint32_t[]> words(
        NewWords(static_cast<size_t>(w) * static_cast<size_t>(h), "PLXGridMesh::RecreateIndexingTexture"));
    // With a resolution r the mesh's cells come r × r to a data cell.
    const int r = m_iDataCellResolution, iDataWidth = (w + r - 1) / r;
    uint32_t* p = words.get();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // The data width is rounded up: 10 mesh cells at resolution 4 make 3 data cells. Mesh
            // cell (9, 5) then belongs to data cell (2, 1) and gets the helper's first id plus 1 ×
            // 3 + 2 = 5, the same word as its neighbours in that data cell.
            const int c = col / r, k = row / r;
            *p++ = m_pSelectionHelper != nullptr
                       ? static_cast<uint32_t>(HelperFirstId(m_pSelectionHelper) + k * iDataWidth + c)
                       : static_cast<uint32_t>(
                             PLXImmediateDraw::EncodeHeightmapIndices(static_cast<short>(c), static_cast<short>(k)));
        }
    }
    m_pIndexingTexture.reset(
        new PLXSparseTexture(static_cast<unsigned>(w), static_cast<unsigned>(h), MVR_TEXTURE_FORMAT_ARGB32, words.get()));
}

// The new value is stored before the rebuild because RecreateIndexingTexture reads it from the
// member. An unchanged value returns early and spares refilling the whole texture.
void PLXGridMesh::SetDataCellResolution(int iResolution) {
    const int r = iResolution > 1 ? iResolution : 1;
    if (r == m_iDataCellResolution) return;
    m_iDataCellResolution = r;
    RecreateIndexingTexture(m_iCellsX, m_iCellsZ);
}

// Changes the CPU copy alone, so many cells can be set before one call of
// UpdateCellInfoMaskTexture. Being unsigned, a column or row that was negative at the caller
// arrives as a huge number and is rejected too.
void PLXGridMesh::SetCellColorOverride(unsigned uiCol, unsigned uiRow, unsigned uiColor) {
    if (uiCol >= static_cast<unsigned>(m_iCellsX) || uiRow >= static_cast<unsigned>(m_iCellsZ)) return;
    m_puiCellInfo[uiCol + static_cast<size_t>(uiRow) * static_cast<unsigned>(m_iCellsX)] = uiColor;
}

// Uploads all the words, then looks for a non-zero one. Zero stands for no colour, so once every
// override is set back to 0 and uploaded, Render can return to the lighter shared-corner tile.
void PLXGridMesh::UpdateCellInfoMaskTexture() {
    if (!m_pCellInfoTexture) return;
    m_pCellInfoTexture->FillPixelsData(static_cast<unsigned>(m_iCellInfoWidth),
                                       static_cast<unsigned>(m_iCellInfoHeight), m_puiCellInfo.get());
    const uint32_t* p = m_puiCellInfo.get();
    const size_t n = static_cast<size_t>(m_iCellInfoWidth) * static_cast<size_t>(m_iCellInfoHeight);
    m_bCellColorsShown = std::any_of(p, p + n, [](uint32_t w) { return w != 0u; });
}

void PLXGridMesh::SetClipPlane(const MVRPlane& plane, int iIndex) { plxsurface::SetClipPlane(m_aClipPlanes, plane, iIndex); }

bool PLXGridMesh::CheckClipPlanesUsed() const { return plxsurface::AnyClipPlaneUsed(m_aClipPlanes); }

// Textures, parameter block and height constants are set even when none of mode bits 0 to 2 is on;
// only the drawing itself is then skipped.
void PLXGridMesh::Render(const PLXGridDrawingProperties& P, const PLXGridMeshDataScaleOffset& S,
                         eMVRRenderPassType pass) {
    const uint32_t mode = P.m_eDrawMeshAs;
    // The wireframe spacing follows these capped counts, so an axis of 500 cells is ruled as if it
    // had 128.
    const int cx = m_iCellsX < 128 ? m_iCellsX : 128, cz = m_iCellsZ < 128 ? m_iCellsZ : 128;
    const float fStroke = (mode & 2) ? P.m_fStrokeThickness * 1.5f : 0.0f;
    const float fContour = (mode & 4) ? P.m_fContourThickness : 0.0f;
    const float fWire = (mode & 2) ? 1.0f : 0.0f;

    PLXImmediateDraw::SetIndexingTexture(m_pIndexingTexture->GetTextureElement(0, 0));
    PLXImmediateDraw::SetCellInfoTexture(m_pCellInfoTexture->GetTextureElement(0, 0));

    // The surface is laid out around the origin. With an even count the cell borders are already
    // multiples of the cell size; with an odd one they lie half a cell off. For width 10 and 5
    // cells they are at -5, -3, -1, 1, 3 and 5, and the shift by 5 turns them into 0, 2, 4 and so
    // on.
    const float ox = (cx % 2 == 1) ? m_fWidth * 0.5f * S.m_vScale.x : 0.0f;
    const float oz = (cz % 2 == 1) ? m_fDepth * 0.5f * S.m_vScale.z : 0.0f;
    PLXGridParams& g = m_GridParams;
    // The scales, the contour interval, the width and the depth are divisors and must not be zero
    // if the constants are to stay finite. An interval of 20 gives 0.05, one unit per 20 of
    // height.
    g.m_vContourScale = MVRVector4(static_cast<float>(cx) / m_fWidth / S.m_vScale.x, 1.0f / P.m_fContourInterval,
                                   static_cast<float>(cz) / m_fDepth / S.m_vScale.z, 1.0f);
    g.m_vContourOffset =
        MVRVector4(ox + 0.0001f - S.m_vOffset.x, P.m_fContourOffset + 0.0001f, oz + 0.0001f - S.m_vOffset.z, 0.0f);
    g.m_vContourThickness = MVRVector4(fStroke, fContour, fStroke, fStroke);
    // The fourth component is the wireframe flag, not an opacity: the second Render tests it
    // against 0.5 before it allows the plain fill.
    g.m_vContourColorX = MVRVector4(P.m_vWireframeStroke.x, P.m_vWireframeStroke.y, P.m_vWireframeStroke.z, fWire);
    g.m_vContourColorY = MVRVector4(P.m_vContourColor.x, P.m_vContourColor.y, P.m_vContourColor.z, 1.0f);
    g.m_vContourColorZ = g.m_vContourColorX;
    // The second Render reads x (gradient), y (solid fill) and w (solid cells) back from here to
    // choose its effect, so the order of the components matters to the C++ code as well.
    g.m_vParams = MVRVector4(P.m_bUseGradient ? 1.0f : 0.0f, (mode & 1) ? 1.0f : 0.0f, P.m_fHardNormals,
                             P.m_bUseSolidCells ? 1.0f : 0.0f);
    g.m_vSurfaceNormal = MVRVector4(1.0f, 0.0f, 0.0f, 1.0f);
    g.m_vLighting = MVRVector4(P.m_fLightingAmount, 0.0f, 0.0f, 0.0f);

    PLXImmediateDraw::SetGridParams(g);
    PLXImmediateDraw::SetHeightmapHeightsScaleAndOffset(S.m_vScale.y, S.m_vOffset.y);
    if (mode & 7u)
        Render((mode & 8) != 0, (mode & 4) != 0 && PLXIsGLES2Renderer(), pass, S.m_vScale.x, S.m_vScale.z,
               S.m_vOffset.x, S.m_vOffset.z);
}

void PLXGridMesh::Render(bool bSkirts, bool bContours, eMVRRenderPassType pass, float fScaleX, float fScaleZ,
                         float fOffsetX, float fOffsetZ) {
    MVRGraphicsSubSystem* pDevice = Device();
    if (pDevice == nullptr || m_pTileMesh == nullptr) return;

    // SetClipPlane changes only the CPU array; this upload before each draw is what carries the
    // planes to the effects.
    m_pClipPlanesConstant->SetRaw(m_aClipPlanes, 96);

    const bool bClipped = CheckClipPlanesUsed();
    MVRShaderEffect* pEffect = PLXImmediateDraw::GetGridMeshShader(bClipped);
    // Skirts are switched off because RenderSolidWithSkirts activates effects of its own, which
    // would replace the contour effect chosen here.
    if (bContours) {
        pEffect = PLXImmediateDraw::GetGridMeshContoursShader(bClipped);
        bSkirts = false;
    }
    // A filled surface without solid cells, wireframe, contours, skirts or
    // clip planes (white or by its palette along the heights, the fill a
    // chart starts with) draws with the plain fill, which leaves that work
    // out. While no cell has a colour, it leaves out the cell colour too, and
    // its tiles are drawn from the tile whose cells share their corners: the
    // same triangles over a quarter of the vertices (one a grid point).
    const PLXGridParams& g = m_GridParams;
    const bool bSolidCells = g.m_vParams.x > 0.5f && g.m_vParams.w > 0.5f;
    MVRIndexedMesh* pSurface = m_pTileMesh.get();
    if (!bContours && !bSkirts && !bClipped && !bSolidCells && g.m_vParams.y > 0.5f &&
        !(g.m_vContourColorX.w > 0.5f) && PLXImmediateDraw::GetGridMeshPlainShader() != nullptr) {
        pEffect = PLXImmediateDraw::GetGridMeshPlainShader();
        // In the shared-corner tile a vertex has the centre of just one of the cells around it, so
        // it serves only while there are no cell colours to look up.
        if (!m_bCellColorsShown && m_pSharedCornerTile != nullptr && pDevice->m_bVertexTexturesSupported) {
            pSurface = m_pSharedCornerTile.get();
            if (PLXImmediateDraw::GetGridMeshPlainUncolouredShader() != nullptr)
                pEffect = PLXImmediateDraw::GetGridMeshPlainUncolouredShader();
        }
    }
    MVRBlendState* pBlend = PLXImmediateDraw::GetWallBlendState();
    // These passes overrule the choices above: their own effect, no skirts, and the ordinary tile
    // mesh, in which every cell still has its own four corners and centre.
    if (pass == MVR_RENDER_PASS_DEPTH || pass == MVR_RENDER_PASS_SELECTION) {
        pEffect = pass == MVR_RENDER_PASS_DEPTH ? PLXImmediateDraw::GetGridMeshDepthShader()
                                                : PLXImmediateDraw::GetGridMeshSelectionShader();
        pBlend = &pDevice->m_BlendStates[0];
        bSkirts = false;
        pSurface = m_pTileMesh.get();
    }
    static_assert(sizeof(m_aClipPlanes) == 96, "six planes of four floats");

    // Activated afresh, with all its constants: an effect that stays active
    // keeps its texture units' bindings only until a new texture binds
    // itself on the active unit (this mesh's own textures do when they are
    // made), and the heights, offsets and palette are read from them.
    pDevice->m_pActiveEffect = nullptr;
    Activate(pEffect);
    // The three pushes are undone at the end of the method. A return added in between would leave
    // the state stacks unbalanced.
    PLXImmediateDraw::PushRasterizerState(*PLXRasterizerStates::GetFillDoubleSideState());
    PLXImmediateDraw::PushDepthStencilState(*PLXDepthStencilStates::GetDefaultDepthState());
    if (pBlend) PLXImmediateDraw::PushBlendState(*pBlend);
    if (MVRGlobalShaderConstants::ms_Singleton) MVRGlobalShaderConstants::ms_Singleton->SetMaterial(m_Material);

    // The first Render has set these textures already, but this overload can also be called on its
    // own.
    PLXImmediateDraw::SetIndexingTexture(m_pIndexingTexture->GetTextureElement(0, 0));
    PLXImmediateDraw::SetCellInfoTexture(m_pCellInfoTexture->GetTextureElement(0, 0));
    PLXImmediateDraw::SetHeightmapMeshSize(m_fWidth, m_fDepth);
    pSurface->Enable();

    // Tile centres are spread evenly about the origin: width 10 with 4 tiles at scale 1 gives a
    // step of 2.5 and centres at -3.75, -1.25, 1.25 and 3.75.
    const float fTilesX = static_cast<float>(m_iTilesX), fTilesZ = static_cast<float>(m_iTilesZ);
    const float fStepX = m_fWidth / fTilesX * fScaleX, fStepZ = m_fDepth / fTilesZ * fScaleZ;
    const uint32_t uiSurfaceCount = 6u * static_cast<uint32_t>(m_iCellsPerTileX) * static_cast<uint32_t>(m_iCellsPerTileZ);
    float czT = -(fTilesZ - 1.0f) * 0.5f * fStepZ;
    for (int tz = 0; tz < m_iTilesZ; ++tz, czT += fStepZ) {
        float cxT = -(fTilesX - 1.0f) * 0.5f * fStepX;
        for (int tx = 0; tx < m_iTilesX; ++tx, cxT += fStepX) {
            // The first vector shrinks the full-size tile and moves it to its centre; the second
            // picks its share of the textures. Tile 1 of 4 along x covers a quarter of the range,
            // starting at 0.25.
            PLXImmediateDraw::SetHeightmapOffsetScale(
                MVRVector4(fScaleX / fTilesX, fScaleZ / fTilesZ, cxT + fOffsetX, czT + fOffsetZ),
                MVRVector4(1.0f / fTilesX, 1.0f / fTilesZ, static_cast<float>(tx) / fTilesX,
                           static_cast<float>(tz) / fTilesZ));
            if (!bSkirts) {
                // The same count suits either mesh, because the shared-corner tile keeps the 6ab
                // surface indices in their order. In the ordinary tile it stops just before the
                // skirts.
                if (uiSurfaceCount != 0) {
                    pSurface->Enable();
                    pSurface->RenderIndexTrianglesRange(0, uiSurfaceCount);
                }
            } else {
                // A tile can lie on several borders: the first tile of a 3 × 3 layout gets 1 + 4 =
                // 5, the middle one 0, and a single tile gets all four bits, 15.
                const unsigned uiMask = (tx == 0 ? PLX_GRID_EDGE_MINUS_X : 0u) |
                                        (tx == m_iTilesX - 1 ? PLX_GRID_EDGE_PLUS_X : 0u) |
                                        (tz == 0 ? PLX_GRID_EDGE_MINUS_Z : 0u) |
                                        (tz == m_iTilesZ - 1 ? PLX_GRID_EDGE_PLUS_Z : 0u);
                RenderSolidWithSkirts(uiMask);
            }
        }
    }

    PLXImmediateDraw::SetIndexingTexture(nullptr);
    // Popped under the same condition as it was pushed, in the reverse order of the pushes.
    if (pBlend) PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopDepthStencilState();
    PLXImmediateDraw::PopRasterizerState();
}

void PLXGridMesh::DrawRange(const PLXGridDrawCallRange& range) {
    if (range.m_uiIndexCount == 0 || m_pTileMesh == nullptr) return;
    const uint32_t uiSurfaceCount = 6u * static_cast<uint32_t>(m_iCellsPerTileX) * static_cast<uint32_t>(m_iCellsPerTileZ);
    // The groups number indices as if the tile were one mesh. When the skirts are kept apart, the
    // surface count is subtracted: for 127 × 127 cells, index 96,774 of the tile is index 0 of the
    // skirt mesh.
    if (m_pSkirtMesh != nullptr && range.m_uiFirstIndex >= uiSurfaceCount) {
        m_pSkirtMesh->Enable();
        m_pSkirtMesh->RenderIndexTrianglesRange(range.m_uiFirstIndex - uiSurfaceCount, range.m_uiIndexCount);
        return;
    }
    m_pTileMesh->Enable();
    m_pTileMesh->RenderIndexTrianglesRange(range.m_uiFirstIndex, range.m_uiIndexCount);
}

// Draws one tile at the offset and scale Render has just set. The grid effect is activated again
// for range 0 because the skirts of the previous tile may have left theirs active.
void PLXGridMesh::RenderSolidWithSkirts(unsigned uiEdgeMask) {
    const PLXGridDrawCallGroup& g = m_aDrawCallGroups[uiEdgeMask & 15u];
    const bool bClipped = CheckClipPlanesUsed();
    for (uint32_t i = 0; i < g.m_uiRangeCount && i < 5; ++i) {
        const PLXGridDrawCallRange& r = g.m_aRanges[i];
        if (i == 0) {
            Activate(PLXImmediateDraw::GetGridMeshShader(bClipped));
        } else {
            Activate(PLXImmediateDraw::GetGridMeshSkirtShader(bClipped));
            // Each side has its own normal, so the block is uploaded again before each skirt
            // range. The last normal stays in m_GridParams until the first Render fills the block
            // anew.
            m_GridParams.m_vSurfaceNormal = MVRVector4(r.m_fNormalX, r.m_fNormalY, r.m_fNormalZ, 1.0f);
            PLXImmediateDraw::SetGridParams(m_GridParams);
        }
        DrawRange(r);
    }
}
