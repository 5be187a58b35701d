#include "chart/scene/PLXPoint3DSceneEntity.h"

#include <climits>
#include <new>
#include <stdexcept>

#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/PLXSeriesErrors.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderPassType.h"

namespace {

// The data value as the series reads it: through the calculator (the value
// widened to double, the coordinate a float) or as it is.
template <class T>
T Coordinate(T value, CoordinateCalculator* pCalculator) {
    if (pCalculator == nullptr) return value;
    const double dValue = static_cast<double>(value);
    float fCoordinate = 0.0f;
    pCalculator->ToCoordinate(&dValue, &fCoordinate, 1, 1, 0, 0, 0);
    return static_cast<T>(fCoordinate);
}

// What the vertices of one data update are made of.
template <class T>
struct VertexSource {
    const T* pX;
    const T* pY;
    const T* pZ;
    const int* pColors;
    const float* pSizes;
    CoordinateCalculator* const* apCalculators;
    T halfW, halfD;
    float fPointSize;
    uint32_t uiPointColor;
    const MVRSelectionHelper* pHelper;
    bool bPack;
};

// The vertex of each point: (x - W/2, y, z - D/2, 1) in the input's
// precision, (0, size), the colour as given, selection colours 0 and the
// helper's encoding of the index.
// When pCopy is given, each vertex is written there as well, in the same pass.
template <class T, bool bColors, bool bSizes, bool bConvert>
void WriteVertices(const VertexSource<T>& s, sIMVertex* pVertices, sIMVertex* pCopy, int iCount) {
    // Colours given ARGB, or packed (bytes 0 and 2 exchanged) for a sprite
    // mesh, which would convert them in the array itself.
    const bool bPack = s.bPack;
    // The selection colours count up from the first one unless the renderer
    // encodes them otherwise (then the helper encodes each).
    const MVRSelectionHelper* pHelper = s.pHelper;
    const bool bInOrder = pHelper != nullptr && pHelper->EncodesIDsInOrder();
    const uint32_t uiFirstID = pHelper != nullptr ? static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(0)) : 0u;
    for (int i = 0; i < iCount; ++i) {
        T x = s.pX[i], y = s.pY[i], z = s.pZ[i];
        if constexpr (bConvert) {
            x = Coordinate(x, s.apCalculators[0]);
            y = Coordinate(y, s.apCalculators[1]);
            z = Coordinate(z, s.apCalculators[2]);
        }
        sIMVertex v;
        v.m_Position[0] = static_cast<float>(x - s.halfW);
        v.m_Position[1] = static_cast<float>(y);
        v.m_Position[2] = static_cast<float>(z - s.halfD);
        v.m_Position[3] = 1.0f;
        v.m_TexCoord[0] = 0.0f;
        if constexpr (bSizes)
            v.m_TexCoord[1] = s.fPointSize * s.pSizes[i];
        else
            v.m_TexCoord[1] = s.fPointSize;
        uint32_t uiColor;
        if constexpr (bColors)
            uiColor = static_cast<uint32_t>(s.pColors[i]);
        else
            uiColor = s.uiPointColor;
        v.m_uiColor = bPack ? (uiColor & 0xFF00FF00u) | ((uiColor & 0xFFu) << 16) | ((uiColor >> 16) & 0xFFu) : uiColor;
        v.m_uiSelectionColorA = 0;
        v.m_uiSelectionColorB = pHelper == nullptr ? 0u
                                : bInOrder        ? uiFirstID + static_cast<uint32_t>(i)
                                                  : static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i));
        pVertices[i] = v;
        if (pCopy != nullptr) pCopy[i] = v;
    }
}

}  // namespace

PLXPoint3DSceneEntity::PLXPoint3DSceneEntity()
    : m_pMarker(nullptr),
      m_fPointSize(1.0f),
      m_iPointColor(0),
      m_MarkerType(PLX_POINT_MARKER_TYPE_SPRITE),
      m_pMarkerTexture(nullptr),
      m_pMarkerMesh(nullptr),
      m_bSupportTransparency(false),
      m_pVertices(nullptr),
      m_iVertexCount(0),
      m_uiMarkerGeneration(0) {}

PLXPoint3DSceneEntity::~PLXPoint3DSceneEntity() {
    delete m_pMarker;
    m_pMarker = nullptr;
    delete[] m_pVertices;
    m_pVertices = nullptr;
}

void PLXPoint3DSceneEntity::CheckUpdate(int iCount) const {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    if (m_pWorld == nullptr)
        throw std::logic_error(kPLXSeriesNeedsWorld);
    if (iCount < 0) throw std::invalid_argument("PLXPoint3DSceneEntity: the point count is negative");
    // The bytes the marker's mesh uploads at once: six vertices a point for
    // sprites on a device without instancing, one otherwise.
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    const bool bSixPerPoint = m_MarkerType != PLX_POINT_MARKER_TYPE_MESH && m_fPointSize > 0.0f &&
                              !(pDevice != nullptr && pDevice->m_bInstancingSupported);
    const long long llBytes = static_cast<long long>(iCount) * (bSixPerPoint ? 216 : 36);
    if (llBytes > INT_MAX)
        throw std::invalid_argument("PLXPoint3DSceneEntity: the points need more vertex bytes than one buffer holds");
}

void PLXPoint3DSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, int* pColors, float* pSizes, int iCount) {
    CheckUpdate(iCount);
    if (iCount > 0 && (pX == nullptr || pY == nullptr || pZ == nullptr))
        throw std::invalid_argument("PLXPoint3DSceneEntity::UpdateMeshes: a coordinate array is null");
    CoordinateCalculator* const apNone[3] = {nullptr, nullptr, nullptr};
    UpdateMeshesInternal<float>(pX, pY, pZ, pColors, pSizes, iCount, apNone);
}

void PLXPoint3DSceneEntity::UpdateMeshesVec(const std::vector<double>& x, const std::vector<double>& y,
                                            const std::vector<double>& z, const std::vector<unsigned int>& colors,
                                            const std::vector<float>& sizes, PLXPoint3DSceneEntityParams& params) {
    if (x.size() > static_cast<size_t>(INT_MAX))
        throw std::invalid_argument("PLXPoint3DSceneEntity::UpdateMeshesVec: too many points");
    const int iCount = static_cast<int>(x.size());
    CheckUpdate(iCount);
    const size_t n = x.size();
    if (y.size() < n || z.size() < n || (!params.useDefaultColors && colors.size() < n) ||
        (!params.useDefaultScale && sizes.size() < n))
        throw std::invalid_argument("PLXPoint3DSceneEntity::UpdateMeshesVec: a vector is shorter than x");
    CoordinateCalculator* const apCalculators[3] = {params.m_xCoordinateCalculator, params.m_yCoordinateCalculator,
                                                    params.m_zCoordinateCalculator};
    UpdateMeshesInternal<double>(x.data(), y.data(), z.data(),
                                 params.useDefaultColors ? nullptr : reinterpret_cast<const int*>(colors.data()),
                                 params.useDefaultScale ? nullptr : sizes.data(), iCount, apCalculators);
}

template <class T>
void PLXPoint3DSceneEntity::UpdateMeshesInternal(const T* pX, const T* pY, const T* pZ, const int* pColors,
                                                 const float* pSizes, int iCount,
                                                 CoordinateCalculator* const apCalculators[3]) {
    const MVRVector3 dimensions = m_pWorld->GetWorldDimensions();
    const T halfW = static_cast<T>(dimensions.x) / static_cast<T>(2);
    const T halfD = static_cast<T>(dimensions.z) / static_cast<T>(2);

    // The vertex array first: when it cannot be had, nothing has changed.
    sIMVertex* pVertices = m_pVertices;
    if (pVertices == nullptr || m_iVertexCount != iCount) {
        pVertices = new (std::nothrow) sIMVertex[iCount > 0 ? iCount : 1];
        if (pVertices == nullptr) {
            MVRPrintln("PLXPoint3DSceneEntity: out of memory for %d points, the series keeps its data", iCount);
            return;
        }
    }

    // A marker of an earlier device lends nothing to the new one.
    if (m_pMarker != nullptr && CurrentMarker() == nullptr) {
        delete m_pMarker;
        m_pMarker = nullptr;
    }
    PLXPointMarker* pMarker = nullptr;
    try {
        pMarker = new PLXPointMarker(m_MarkerType, m_pMarkerTexture, m_pMarkerMesh, m_fPointSize);
    } catch (...) {
        delete m_pMarker;
        m_pMarker = nullptr;
        if (pVertices != m_pVertices) delete[] pVertices;
        throw;
    }
    // The new sprite mesh builds its GPU mesh in the old one's buffer.
    auto* pNewSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(pMarker->GetMesh());
    auto* pOldSprites = m_pMarker != nullptr ? dynamic_cast<PLXPointsNonInstancedMesh*>(m_pMarker->GetMesh()) : nullptr;
    if (pNewSprites != nullptr && pOldSprites != nullptr) pNewSprites->RecycleStorage(*pOldSprites);
    delete m_pMarker;
    m_pMarker = pMarker;
    m_uiMarkerGeneration = MVRGraphicsSubSystem::CurrentGeneration();
    if (pVertices != m_pVertices) {
        delete[] m_pVertices;
        m_pVertices = pVertices;
    }
    m_iVertexCount = iCount;

    const MVRSelectionHelper* pHelper = EnsureSelectionHelper(iCount);

    const bool bConvert = apCalculators[0] != nullptr && apCalculators[1] != nullptr && apCalculators[2] != nullptr;
    VertexSource<T> source{pX, pY, pZ, pColors, pSizes, apCalculators, halfW, halfD, m_fPointSize,
                           static_cast<uint32_t>(m_iPointColor), pHelper, false};
    // A sprite mesh converts the colours to the packed form in the array it
    // is given: they are written packed at once and handed over as they are,
    // which leaves the array and the mesh as the conversion would.
    auto* pSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(m_pMarker->GetMesh());
    source.bPack = pSprites != nullptr;
    // When the sprite mesh builds its GPU mesh in the old one's buffer, the
    // vertices are written into that buffer's CPU copy in the same pass and
    // handed over from there: the upload copies them no further.
    sIMVertex* pStorage = pSprites != nullptr ? pSprites->RecycledVertexStorage(iCount) : nullptr;
    // One loop for each combination of inputs, which are not tested per point.
    const int iForm = (pColors != nullptr ? 1 : 0) | (pSizes != nullptr ? 2 : 0) | (bConvert ? 4 : 0);
    switch (iForm) {
        case 0: WriteVertices<T, false, false, false>(source, pVertices, pStorage, iCount); break;
        case 1: WriteVertices<T, true, false, false>(source, pVertices, pStorage, iCount); break;
        case 2: WriteVertices<T, false, true, false>(source, pVertices, pStorage, iCount); break;
        case 3: WriteVertices<T, true, true, false>(source, pVertices, pStorage, iCount); break;
        case 4: WriteVertices<T, false, false, true>(source, pVertices, pStorage, iCount); break;
        case 5: WriteVertices<T, true, false, true>(source, pVertices, pStorage, iCount); break;
        case 6: WriteVertices<T, false, true, true>(source, pVertices, pStorage, iCount); break;
        default: WriteVertices<T, true, true, true>(source, pVertices, pStorage, iCount); break;
    }

    FillMarker(pVertices, pStorage, iCount);
}

void PLXPoint3DSceneEntity::FillMarker(sIMVertex* pVertices, sIMVertex* pStorage, int iCount) {
    auto* pSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(m_pMarker->GetMesh());
    if (pSprites != nullptr)
        pSprites->SetPackedVertices(pStorage != nullptr ? pStorage : pVertices, iCount, m_bSupportTransparency);
    else
        m_pMarker->SetVertices(pVertices, iCount, m_bSupportTransparency);
    m_pMarker->GetMesh()->Freeze();
}

PLXPointMarker* PLXPoint3DSceneEntity::CurrentMarker() const {
    return m_uiMarkerGeneration == MVRGraphicsSubSystem::CurrentGeneration() ? m_pMarker : nullptr;
}

void PLXPoint3DSceneEntity::RebuildStaleMarker() {
    if (m_pMarker == nullptr || CurrentMarker() != nullptr || MVRGraphicsSubSystem::ms_Singleton == nullptr) return;
    // The marker as the last data update made it: its kind, size, borrowed
    // sprite texture or template mesh and material.
    PLXPointMarker* pStale = m_pMarker;
    PLXPointsMesh* pStaleMesh = pStale->GetMesh();
    auto* pStaleSprites = dynamic_cast<PLXPointsNonInstancedMesh*>(pStaleMesh);
    auto* pStaleInstances = dynamic_cast<PLXPointsInstancesMesh*>(pStaleMesh);
    PLXPointMarker* pMarker =
        new PLXPointMarker(pStale->GetType(), pStaleSprites != nullptr ? pStaleSprites->m_pTexture : nullptr,
                           pStaleInstances != nullptr ? pStaleInstances->m_pTemplate : nullptr,
                           pStaleMesh->m_fPointSize);
    pMarker->GetMesh()->m_Material = pStaleMesh->m_Material;
    delete pStale;
    m_pMarker = pMarker;
    m_uiMarkerGeneration = MVRGraphicsSubSystem::CurrentGeneration();
    if (m_pVertices == nullptr) return;
    // The ids of a helper of the selection manager of now.
    const MVRSelectionHelper* pHelper = EnsureSelectionHelper(m_iVertexCount);
    for (int i = 0; i < m_iVertexCount; ++i)
        m_pVertices[i].m_uiSelectionColorB =
            pHelper != nullptr ? static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i)) : 0u;
    FillMarker(m_pVertices, nullptr, m_iVertexCount);
}

void PLXPoint3DSceneEntity::Render() {
    if (PLXPointMarker* pMarker = CurrentMarker()) pMarker->Draw();
}

void PLXPoint3DSceneEntity::RenderRaw() {
    PLXPointMarker* pMarker = CurrentMarker();
    if (pMarker != nullptr && m_CurrentPass == MVR_RENDER_PASS_SELECTION) pMarker->DrawForSelection();
}

void PLXPoint3DSceneEntity::Update(float fDeltaTime) {
    RebuildStaleMarker();
    PLXPointMarker* pMarker = CurrentMarker();
    if (pMarker != nullptr && m_pWorld != nullptr) {
        for (int i = 0; i < 6; ++i) pMarker->SetClipPlane(m_pWorld->GetWorldClipPlane(i), i);
    }
    PLXSceneEntity::Update(fDeltaTime);
}

PLXMesh* PLXPoint3DSceneEntity::GetMesh() {
    PLXPointMarker* pMarker = CurrentMarker();
    return pMarker != nullptr ? pMarker->GetMesh() : nullptr;
}

void PLXPoint3DSceneEntity::SetMaterial(const MVRMaterial& material) {
    if (PLXPointMarker* pMarker = CurrentMarker()) pMarker->SetMaterial(material);
}

void PLXPoint3DSceneEntity::SetOpacity(float fOpacity) {
    if (PLXPointMarker* pMarker = CurrentMarker()) pMarker->SetOpacity(fOpacity);
}

void PLXPoint3DSceneEntity::SetSupportTransparency(bool bSupport) {
    m_bSupportTransparency = bSupport;
    SetZOrder(bSupport ? 1 : 0);
}
