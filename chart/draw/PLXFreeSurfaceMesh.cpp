#include "chart/draw/PLXFreeSurfaceMesh.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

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

float Distance2(const float* pX, const float* pY, const float* pZ, size_t a, size_t b) {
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

void PLXFreeSurfaceMesh::BuildTriangles(int iWidth, int iHeight, const float* pX, const float* pY, const float* pZ,
                                        std::vector<uint32_t>& indices, std::vector<uint32_t>* pRowStarts) {
    const uint32_t w = static_cast<uint32_t>(iWidth), h = static_cast<uint32_t>(iHeight);
    indices.clear();
    indices.reserve(6u * static_cast<size_t>(w - 1) * (h - 1));
    if (pRowStarts) pRowStarts->assign(h, 0u);
    // A comparison with NaN fails, so a triangle touching a NaN vertex is
    // left out with the too-short ones.
    constexpr float kMin = 1e-5f;
    for (uint32_t row = 0; row + 1 < h; ++row) {
        if (pRowStarts) (*pRowStarts)[row] = static_cast<uint32_t>(indices.size());
        for (uint32_t col = 0; col + 1 < w; ++col) {
            const size_t A = static_cast<size_t>(row) * w + col, B = A + 1, C = A + w, D = A + w + 1;
            const float ab = Distance2(pX, pY, pZ, A, B), ac = Distance2(pX, pY, pZ, A, C);
            const float bc = Distance2(pX, pY, pZ, B, C), bd = Distance2(pX, pY, pZ, B, D);
            const float cd = Distance2(pX, pY, pZ, C, D);
            if (bc > kMin && ab > kMin && ac > kMin) {
                indices.push_back(static_cast<uint32_t>(C));
                indices.push_back(static_cast<uint32_t>(A));
                indices.push_back(static_cast<uint32_t>(B));
            }
            if (cd > kMin && bc > kMin && bd > kMin) {
                indices.push_back(static_cast<uint32_t>(D));
                indices.push_back(static_cast<uint32_t>(C));
                indices.push_back(static_cast<uint32_t>(B));
            }
        }
    }
    if (pRowStarts) (*pRowStarts)[h - 1] = static_cast<uint32_t>(indices.size());
}

void PLXFreeSurfaceMesh::FillMesh(const float* pX, const float* pY, const float* pZ) {
    DropSurface();
    if (pX == nullptr || pY == nullptr || pZ == nullptr) return;
    MVRGraphicsSubSystem* pDevice = Device();
    const bool b32 = pDevice != nullptr && pDevice->m_b32BitIndicesSupported;
    const uint32_t w = static_cast<uint32_t>(m_iWidth), h = static_cast<uint32_t>(m_iHeight);
    const size_t n = static_cast<size_t>(w) * h;
    if (!b32 && n > kMax16BitVertices && 2u * w > kMax16BitVertices) {
        MVRPrintln("PLXFreeSurfaceMesh::FillMesh: rows of %u vertices do not fit 16-bit indices", w);
        return;
    }

    std::vector<uint32_t> indices, rowStarts;
    BuildTriangles(m_iWidth, m_iHeight, pX, pY, pZ, indices, &rowStarts);

    // Vertices: position, then the smooth normal (the normalised sum of the
    // unit normals of the vertex's triangles; (0, 0, 0) in none), then the
    // grid coordinate.
    std::vector<float> vertices(n * kFloatsPerVertex);
    const float fU = 1.0f / static_cast<float>(w - 1), fV = 1.0f / static_cast<float>(h - 1);
    float* p = vertices.data();
    for (uint32_t row = 0; row < h; ++row) {
        for (uint32_t col = 0; col < w; ++col, p += kFloatsPerVertex) {
            const size_t i = static_cast<size_t>(row) * w + col;
            p[0] = pX[i];
            p[1] = pY[i];
            p[2] = pZ[i];
            p[3] = 1.0f;
            p[4] = p[5] = p[6] = p[7] = 0.0f;
            p[8] = static_cast<float>(col) * fU;
            p[9] = static_cast<float>(row) * fV;
            p[10] = p[11] = 0.0f;
        }
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        float* a = &vertices[indices[t] * kFloatsPerVertex];
        float* b = &vertices[indices[t + 1] * kFloatsPerVertex];
        float* c = &vertices[indices[t + 2] * kFloatsPerVertex];
        // (b − c) × (b − a), as the CPU meshes compute face normals.
        const float ux = b[0] - c[0], uy = b[1] - c[1], uz = b[2] - c[2];
        const float vx = b[0] - a[0], vy = b[1] - a[1], vz = b[2] - a[2];
        float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float fLength = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (fLength > 0.0f) {
            nx /= fLength;
            ny /= fLength;
            nz /= fLength;
        }
        for (float* v : {a, b, c}) {
            v[4] += nx;
            v[5] += ny;
            v[6] += nz;
        }
    }
    for (p = vertices.data(); p != vertices.data() + vertices.size(); p += kFloatsPerVertex) {
        const float fLength = std::sqrt(p[4] * p[4] + p[5] * p[5] + p[6] * p[6]);
        if (fLength > 0.0f) {
            p[4] /= fLength;
            p[5] /= fLength;
            p[6] /= fLength;
        }
    }

    const unsigned uiStride = kFloatsPerVertex * sizeof(float);
    auto upload = [&](uint32_t uiFirstRow, uint32_t uiLastRow) {
        // Rows uiFirstRow..uiLastRow and the cells between them.
        const size_t uiFirstVertex = static_cast<size_t>(uiFirstRow) * w;
        const size_t uiVertexCount = static_cast<size_t>(uiLastRow - uiFirstRow + 1) * w;
        const uint32_t uiBegin = rowStarts[uiFirstRow], uiEnd = rowStarts[uiLastRow];
        MVRIndexedMesh* pMesh = new MVRIndexedMesh(m_pVertexDeclaration, b32 ? MVR_DATA_TYPE_UINT32 : MVR_DATA_TYPE_UINT16);
        pMesh->m_RenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
        unsigned char* pVertexBytes = reinterpret_cast<unsigned char*>(&vertices[uiFirstVertex * kFloatsPerVertex]);
        const unsigned uiVertexBytes = static_cast<unsigned>(uiVertexCount * uiStride);
        if (b32) {
            std::vector<uint32_t> band(indices.begin() + uiBegin, indices.begin() + uiEnd);
            for (uint32_t& i : band) i -= static_cast<uint32_t>(uiFirstVertex);
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(band.data()),
                           static_cast<unsigned>(band.size() * 4), MVR_DATA_TYPE_UINT32);
        } else {
            std::vector<uint16_t> band(uiEnd - uiBegin);
            for (uint32_t k = uiBegin; k < uiEnd; ++k)
                band[k - uiBegin] = static_cast<uint16_t>(indices[k] - uiFirstVertex);
            pMesh->FillRaw(pVertexBytes, uiVertexBytes, reinterpret_cast<unsigned char*>(band.data()),
                           static_cast<unsigned>(band.size() * 2), MVR_DATA_TYPE_UINT16);
        }
        m_Bands.push_back(pMesh);
    };
    if (b32 || n <= kMax16BitVertices) {
        upload(0, h - 1);
    } else {
        const uint32_t uiRowsPerBand = kMax16BitVertices / w;   // at least 2 (checked above)
        for (uint32_t uiFirst = 0; uiFirst + 1 < h; uiFirst += uiRowsPerBand - 1) {
            const uint32_t uiLast = uiFirst + uiRowsPerBand - 1 < h - 1 ? uiFirst + uiRowsPerBand - 1 : h - 1;
            upload(uiFirst, uiLast);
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
