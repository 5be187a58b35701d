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

PLXFreeSurfaceMesh::PLXFreeSurfaceMesh(int iWidth, int iHeight, MVRSelectionHelper* pHelper)
    : m_pSurfaceMesh(nullptr),
      m_pIndexingTexture(nullptr),
      m_pCellInfoTexture(nullptr),
      m_puiCellInfo(nullptr),
      m_pVertexDeclaration(nullptr),
      m_iWidth(iWidth),
      m_iHeight(iHeight),
      m_GridParams(),
      m_vDataPositionOffset(0.0f, 0.0f, 0.0f, 0.0f),
      m_pDataPositionOffsetConstant(nullptr),
      m_vDisplacementAxesConstraints(0.0f, 0.0f, 0.0f, 0.0f),
      m_pDisplacementAxesConstraintsConstant(nullptr),
      m_pClipPlanesConstant(nullptr),
      m_pSelectionHelper(pHelper),
      m_uiCellInfoWidth(0),
      m_uiCellInfoHeight(0) {
    if (iWidth < 2 || iHeight < 2)
        throw std::invalid_argument("PLXFreeSurfaceMesh: a surface needs at least 2 x 2 vertices");
    if (static_cast<long long>(iWidth) * iHeight > INT_MAX)
        throw std::invalid_argument("PLXFreeSurfaceMesh: more vertices than an int counts");

    m_pVertexDeclaration = new MVRVertexDeclaration();
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_POSITION, 0);
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_NORMAL, 0);
    m_pVertexDeclaration->AddElement(MVR_DATA_TYPE_FLOAT, 4, MVR_DATA_USAGE_TEXCOORD, 0);
    plxsurface::BindDeclaration(m_pVertexDeclaration, PLXImmediateDraw::GetFreeSurfaceShader(false));

    for (MVRPlane& plane : m_aClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
    m_pClipPlanesConstant = NewConstant("ClipPlanes", 96);
    m_pDataPositionOffsetConstant = NewConstant("DataPositionOffset", 16);
    m_pDisplacementAxesConstraintsConstant = NewConstant("DisplacementAxesConstraints", 16);

    try {
        RecreateCellInfoTexture(static_cast<unsigned>(iWidth - 1), static_cast<unsigned>(iHeight - 1));
        RecreateIndexingTexture(static_cast<unsigned>(iWidth - 1), static_cast<unsigned>(iHeight - 1));
    } catch (...) {
        Free();
        throw;
    }
}

PLXFreeSurfaceMesh::~PLXFreeSurfaceMesh() { Free(); }

void PLXFreeSurfaceMesh::Free() {
    delete[] m_puiCellInfo;
    m_puiCellInfo = nullptr;
    delete m_pCellInfoTexture;
    m_pCellInfoTexture = nullptr;
    delete m_pIndexingTexture;
    m_pIndexingTexture = nullptr;
    DropSurface();
    plxsurface::DeleteDeclaration(m_pVertexDeclaration);
    for (MVRShaderConstant** pp :
         {&m_pClipPlanesConstant, &m_pDataPositionOffsetConstant, &m_pDisplacementAxesConstraintsConstant}) {
        delete *pp;
        *pp = nullptr;
    }
}

void PLXFreeSurfaceMesh::DropSurface() {
    for (MVRIndexedMesh*& p : m_Bands) {
        delete p;
        p = nullptr;
    }
    m_Bands.clear();
    m_pSurfaceMesh = nullptr;
}

void PLXFreeSurfaceMesh::RecreateCellInfoTexture(unsigned uiWidth, unsigned uiHeight) {
    delete[] m_puiCellInfo;
    m_puiCellInfo = nullptr;
    delete m_pCellInfoTexture;
    m_pCellInfoTexture = nullptr;
    m_puiCellInfo = plxsurface::NewWords(static_cast<size_t>(uiWidth) * uiHeight,
                                         "PLXFreeSurfaceMesh::RecreateCellInfoTexture");
    m_uiCellInfoWidth = uiWidth;
    m_uiCellInfoHeight = uiHeight;
    m_pCellInfoTexture = new PLXSparseTexture(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, m_puiCellInfo);
}

void PLXFreeSurfaceMesh::RecreateIndexingTexture(unsigned uiWidth, unsigned uiHeight) {
    delete m_pIndexingTexture;
    m_pIndexingTexture = nullptr;
    uint32_t* pWords = plxsurface::NewWords(static_cast<size_t>(uiWidth) * uiHeight,
                                            "PLXFreeSurfaceMesh::RecreateIndexingTexture");
    uint32_t* p = pWords;
    for (unsigned row = 0; row < uiHeight; ++row)
        for (unsigned col = 0; col < uiWidth; ++col)
            *p++ = m_pSelectionHelper != nullptr
                       ? static_cast<uint32_t>(plxsurface::HelperFirstId(m_pSelectionHelper)) + row * uiWidth + col
                       : static_cast<uint32_t>(PLXImmediateDraw::EncodeHeightmapIndices(static_cast<short>(col),
                                                                                       static_cast<short>(row)));
    m_pIndexingTexture = new PLXSparseTexture(uiWidth, uiHeight, MVR_TEXTURE_FORMAT_ARGB32, pWords);
    delete[] pWords;
}

void PLXFreeSurfaceMesh::SetCellColorOverride(unsigned uiCol, unsigned uiRow, unsigned uiColor) {
    if (uiCol >= m_uiCellInfoWidth || uiRow >= m_uiCellInfoHeight) return;
    m_puiCellInfo[uiCol + static_cast<size_t>(uiRow) * m_uiCellInfoWidth] = uiColor;
}

void PLXFreeSurfaceMesh::UpdateCellInfoMaskTexture() {
    if (m_pCellInfoTexture) m_pCellInfoTexture->FillPixelsData(m_uiCellInfoWidth, m_uiCellInfoHeight, m_puiCellInfo);
}

void PLXFreeSurfaceMesh::SetClipPlane(const MVRPlane& plane, int iIndex) {
    if (iIndex < 0 || iIndex > 5) return;
    m_aClipPlanes[iIndex] = plane;
}

bool PLXFreeSurfaceMesh::CheckClipPlanesUsed() const {
    for (const MVRPlane& p : m_aClipPlanes)
        for (float f : {p.n.x, p.n.y, p.n.z, p.d})
            if (!(f == 0.0f)) return true;   // a NaN counts as used
    return false;
}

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

    // Triangles and their unit normals ((b − c) × (b − a), as the CPU meshes
    // compute face normals; zero for a triangle left out), two slots a cell.
    std::vector<uint32_t>& indices = m_Indices;
    std::vector<uint32_t>& rowStarts = m_RowStarts;
    const size_t uiCells = static_cast<size_t>(w - 1) * (h - 1);
    // One band of 16-bit indices (the usual case) is written as such at once.
    const bool bDirect16 = !b32 && n <= kMax16BitVertices;
    if (bDirect16)
        m_BandIndices.resize(6u * uiCells);
    else
        indices.resize(6u * uiCells);
    rowStarts.assign(h, 0u);
    m_Normals.resize(6u * uiCells);
    size_t uiWritten = 0;
    uint32_t* pOut32 = indices.data();
    uint16_t* pOut16 = m_BandIndices.data();
    float* pFaces = m_Normals.data();
    ForEachTriangle(
        w, h, pX, pY, pZ, m_EdgeScratch,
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
        [&](uint32_t r) { rowStarts[r] = static_cast<uint32_t>(uiWritten); },
        [&](size_t uiSlot) {
            float* pF = pFaces + 3 * uiSlot;
            pF[0] = pF[1] = pF[2] = 0.0f;
        });
    rowStarts[h - 1] = static_cast<uint32_t>(uiWritten);
    if (bDirect16)
        m_BandIndices.resize(uiWritten);
    else
        indices.resize(uiWritten);

    // Vertices: position, the normalised sum of the normals of the (up to
    // six) triangles around the vertex ((0, 0, 0) in none), the grid
    // coordinate. Vertex (col, row) is A of cell (col, row), B of both
    // triangles of cell (col − 1, row), C of both of cell (col, row − 1) and
    // D of cell (col − 1, row − 1).
    std::vector<float>& vertices = m_Vertices;
    vertices.resize(n * kFloatsPerVertex);
    const float fU = 1.0f / static_cast<float>(w - 1), fV = 1.0f / static_cast<float>(h - 1);
    const size_t uiCellsPerRow = w - 1;
    float* p = vertices.data();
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
        const uint32_t uiBegin = rowStarts[uiFirstRow], uiEnd = rowStarts[uiLastRow];
        if (m_Bands.size() <= k) {
            MVRIndexedMesh* pNew = new MVRIndexedMesh(m_pVertexDeclaration, indexType);
            pNew->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
            m_Bands.push_back(pNew);
        }
        MVRIndexedMesh* pMesh = m_Bands[k];
        unsigned char* pVertexBytes = reinterpret_cast<unsigned char*>(&vertices[uiFirstVertex * kFloatsPerVertex]);
        const unsigned uiVertexBytes = static_cast<unsigned>(uiVertexCount * uiStride);
        if (b32) {
            for (uint32_t i = uiBegin; i < uiEnd; ++i) indices[i] -= uiFirstVertex;
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(indices.data() + uiBegin),
                           (uiEnd - uiBegin) * 4u, MVR_DATA_TYPE_UINT32);
        } else {
            if (!bDirect16) {
                m_BandIndices.resize(uiEnd - uiBegin);
                uint16_t* pBand = m_BandIndices.data();
                for (uint32_t i = uiBegin; i < uiEnd; ++i)
                    *pBand++ = static_cast<uint16_t>(indices[i] - uiFirstVertex);
            }
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(m_BandIndices.data()),
                           (uiEnd - uiBegin) * 2u, MVR_DATA_TYPE_UINT16);
        }
    }
    m_pSurfaceMesh = m_Bands.empty() ? nullptr : m_Bands.front();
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

    for (MVRIndexedMesh* pBand : m_Bands) {
        if (pBand->GetIndexCount() == 0) continue;
        pBand->Render();
    }

    if (pBlend) PLXImmediateDraw::PopBlendState();
    PLXImmediateDraw::PopRasterizerState();
    PLXImmediateDraw::SetCellInfoTexture(nullptr);
    PLXImmediateDraw::SetIndexingTexture(nullptr);
    PLXImmediateDraw::PopDepthStencilState();
}
