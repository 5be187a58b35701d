#include "chart/scene/PLXPoint3DSceneEntity.h"

#include <climits>
#include <cstring>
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
    const double dValue = static_cast<double>(value);
    float fCoordinate = 0.0f;
    pCalculator->ToCoordinate(&dValue, &fCoordinate, 1, 1, 0, 0, 0);
    return static_cast<T>(fCoordinate);
}

// The getters of one data update, one for each input and its form; the
// writer below is made for the forms present, so no point tests them.

// (x - W/2, y, z - D/2) in the input's precision, the values as they are.
template <class T>
struct GivenPositions {
    const T* pX;
    const T* pY;
    const T* pZ;
    T halfW, halfD;
    void operator()(int i, float* pOut) const {
        pOut[0] = static_cast<float>(pX[i] - halfW);
        pOut[1] = static_cast<float>(pY[i]);
        pOut[2] = static_cast<float>(pZ[i] - halfD);
    }
};

// The same with each value converted through its calculator first.
template <class T>
struct CalculatedPositions {
    GivenPositions<T> given;
    CoordinateCalculator* const* apCalculators;
    void operator()(int i, float* pOut) const {
        const T x = Coordinate(given.pX[i], apCalculators[0]);
        const T y = Coordinate(given.pY[i], apCalculators[1]);
        const T z = Coordinate(given.pZ[i], apCalculators[2]);
        pOut[0] = static_cast<float>(x - given.halfW);
        pOut[1] = static_cast<float>(y);
        pOut[2] = static_cast<float>(z - given.halfD);
    }
};

// An Android colour 0xAARRGGBB as a packed chart colour (bytes 0 and 2
// exchanged), which a sprite mesh draws.
uint32_t SwapRedBlue(uint32_t uiColor) {
    return (uiColor & 0xFF00FF00u) | ((uiColor & 0xFFu) << 16) | ((uiColor >> 16) & 0xFFu);
}

struct GivenColours {
    const int* pColors;
    bool bPack;
    uint32_t operator()(int i) const {
        const uint32_t uiColor = static_cast<uint32_t>(pColors[i]);
        return bPack ? SwapRedBlue(uiColor) : uiColor;
    }
};

struct OneColour {
    uint32_t uiColor;
    uint32_t operator()(int) const { return uiColor; }
};

struct GivenSizes {
    const float* pSizes;
    float fPointSize;
    float operator()(int i) const { return fPointSize * pSizes[i]; }
};

struct OneSize {
    float fPointSize;
    float operator()(int) const { return fPointSize; }
};

// The helper's encoding of each index: counted up from the first one unless
// the renderer encodes them otherwise; 0 without a helper.
struct SelectionIds {
    explicit SelectionIds(const MVRSelectionHelper* p)
        : pHelper(p),
          bInOrder(p != nullptr && p->EncodesIDsInOrder()),
          uiFirst(p != nullptr ? static_cast<uint32_t>(p->EncodeSelectionIDAsVertexColor(0)) : 0u) {}
    uint32_t operator()(int i) const {
        if (pHelper == nullptr) return 0u;
        return bInOrder ? uiFirst + static_cast<uint32_t>(i)
                        : static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i));
    }
    const MVRSelectionHelper* pHelper;
    bool bInOrder;
    uint32_t uiFirst;
};

// The vertex of each point, written once where it is kept: position (.., 1),
// texture coordinate (0, size), colour, selection colours 0 and the id.
template <class Positions, class Colours, class Sizes>
void WriteVertices(const Positions& position, const Colours& colour, const Sizes& size, const SelectionIds& id,
                   sIMVertex* pOut, int iCount) {
    for (int i = 0; i < iCount; ++i) {
        sIMVertex& v = pOut[i];
        position(i, v.m_Position);
        v.m_Position[3] = 1.0f;
        v.m_TexCoord[0] = 0.0f;
        v.m_TexCoord[1] = size(i);
        v.m_uiColor = colour(i);
        v.m_uiSelectionColorA = 0;
        v.m_uiSelectionColorB = id(i);
    }
}

// What one data update reads.
template <class T>
struct VertexInput {
    GivenPositions<T> positions;
    CoordinateCalculator* const* apCalculators;
    const int* pColors;
    uint32_t uiPointColor;   // ARGB
    const float* pSizes;
    float fPointSize;
    bool bPack;              // colours packed for a sprite mesh
};

// Calls write with the getters of the input's forms.
template <class T, class F>
void WithGetters(const VertexInput<T>& in, F&& write) {
    const auto withSizes = [&](const auto& positions, const auto& colours) {
        if (in.pSizes != nullptr)
            write(positions, colours, GivenSizes{in.pSizes, in.fPointSize});
        else
            write(positions, colours, OneSize{in.fPointSize});
    };
    const auto withColours = [&](const auto& positions) {
        if (in.pColors != nullptr)
            withSizes(positions, GivenColours{in.pColors, in.bPack});
        else
            withSizes(positions, OneColour{in.bPack ? SwapRedBlue(in.uiPointColor) : in.uiPointColor});
    };
    CoordinateCalculator* const* c = in.apCalculators;
    if (c[0] != nullptr && c[1] != nullptr && c[2] != nullptr)
        withColours(CalculatedPositions<T>{in.positions, c});
    else
        withColours(in.positions);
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
    m_pVertices = nullptr;
}

bool PLXPoint3DSceneEntity::SpritesInPlace() const {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return m_MarkerType != PLX_POINT_MARKER_TYPE_MESH &&
           ((pDevice != nullptr && pDevice->m_bInstancingSupported) || m_fPointSize <= 0.0f);
}

void PLXPoint3DSceneEntity::CheckUpdate(int iCount) const {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    if (m_pWorld == nullptr)
        throw std::logic_error(kPLXSeriesNeedsWorld);
    if (iCount < 0) throw std::invalid_argument("PLXPoint3DSceneEntity: the point count is negative");
    // The bytes the marker's mesh uploads at once: six vertices a point for
    // sprites on a device without instancing, one otherwise.
    const bool bSixPerPoint = m_MarkerType != PLX_POINT_MARKER_TYPE_MESH && !SpritesInPlace();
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

    // The marker is kept for data of its type (and device) and made anew
    // otherwise; the vertices viewed in the buffer of one about to go are
    // kept by the series first.
    const bool bKeepMarker = m_pMarker != nullptr && CurrentMarker() == m_pMarker && m_pMarker->GetType() == m_MarkerType;
    if (!bKeepMarker) KeepOwnVertices();
    // Sprites of one vertex a point are written straight into the CPU copy
    // of the mesh's buffer; the others into the series' own store, which
    // comes first: when it cannot be had, nothing has changed.
    const bool bInPlace = SpritesInPlace();
    std::unique_ptr<sIMVertex[]> pNewStore;   // when the own store has another length
    sIMVertex* pStore = nullptr;
    if (!bInPlace) {
        if (m_pVertexStore && m_iStoreCount == iCount) {
            pStore = m_pVertexStore.get();
        } else {
            pNewStore.reset(new (std::nothrow) sIMVertex[iCount > 0 ? iCount : 1]);
            if (!pNewStore) {
                MVRPrintln("PLXPoint3DSceneEntity: out of memory for %d points, the series keeps its data", iCount);
                return;
            }
            pStore = pNewStore.get();
        }
    }
    if (bKeepMarker) {
        m_pMarker->Restart(m_pMarkerTexture, m_pMarkerMesh, m_fPointSize);
    } else {
        delete m_pMarker;
        m_pMarker = nullptr;
        // An invalid type fails here, with the old marker gone.
        m_pMarker = new PLXPointMarker(m_MarkerType, m_pMarkerTexture, m_pMarkerMesh, m_fPointSize);
        m_uiMarkerGeneration = MVRGraphicsSubSystem::CurrentGeneration();
    }
    PLXPointsNonInstancedMesh* pSprites = m_pMarker->GetSprites();
    sIMVertex* pOut = pStore;
    if (bInPlace) {
        pOut = pSprites->BeginVertices(iCount);
        if (pOut == nullptr && iCount > 0) {
            // The mesh froze the points its buffer held.
            MVRPrintln("PLXPoint3DSceneEntity: no room for %d points, the series keeps the points it had", iCount);
            return;
        }
    }

    const MVRSelectionHelper* pHelper = EnsureSelectionHelper(iCount);
    const VertexInput<T> input{GivenPositions<T>{pX, pY, pZ, halfW, halfD},
                               apCalculators,
                               pColors,
                               static_cast<uint32_t>(m_iPointColor),
                               pSizes,
                               m_fPointSize,
                               pSprites != nullptr};
    const SelectionIds ids(pHelper);
    WithGetters(input, [&](const auto& positions, const auto& colours, const auto& sizes) {
        WriteVertices(positions, colours, sizes, ids, pOut, iCount);
    });

    m_iVertexCount = iCount;
    if (bInPlace) {
        pSprites->CommitVertices(iCount, m_bSupportTransparency);
        m_pMarker->GetMesh()->Freeze();
        m_pVertices = iCount > 0 ? pOut : nullptr;
        m_pVertexStore.reset();
        m_iStoreCount = 0;
        return;
    }
    if (pNewStore) m_pVertexStore = std::move(pNewStore);
    m_iStoreCount = iCount;
    m_pVertices = m_pVertexStore.get();
    FreezeFromStore(iCount);
}

void PLXPoint3DSceneEntity::KeepOwnVertices() {
    if (m_pVertices == nullptr || m_pVertices == m_pVertexStore.get()) return;
    std::unique_ptr<sIMVertex[]> pStore(new (std::nothrow) sIMVertex[m_iVertexCount > 0 ? m_iVertexCount : 1]);
    if (pStore) std::memcpy(pStore.get(), m_pVertices, static_cast<size_t>(m_iVertexCount) * sizeof(sIMVertex));
    else MVRPrintln("PLXPoint3DSceneEntity: out of memory for a copy of %d points, they are dropped", m_iVertexCount);
    m_pVertexStore = std::move(pStore);
    m_iStoreCount = m_pVertexStore ? m_iVertexCount : 0;
    m_iVertexCount = m_iStoreCount;
    m_pVertices = m_pVertexStore.get();
}

void PLXPoint3DSceneEntity::FreezeFromStore(int iCount) {
    sIMVertex* pVertices = m_pVertexStore.get();
    if (PLXPointsNonInstancedMesh* pSprites = m_pMarker->GetSprites()) {
        if (pSprites->OneVertexPerPoint()) {
            // Moved into the mesh's buffer, the one place they are kept then.
            sIMVertex* pOut = pSprites->BeginVertices(iCount);
            if (pOut == nullptr && iCount > 0) return;
            if (iCount > 0) std::memcpy(pOut, pVertices, static_cast<size_t>(iCount) * sizeof(sIMVertex));
            pSprites->CommitVertices(iCount, m_bSupportTransparency);
            m_pVertices = iCount > 0 ? pOut : nullptr;
            m_pVertexStore.reset();
            m_iStoreCount = 0;
        } else {
            pSprites->SetPackedVertices(pVertices, iCount, m_bSupportTransparency);
        }
    } else {
        m_pMarker->SetVertices(pVertices, iCount, m_bSupportTransparency);
    }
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
    PLXPointsNonInstancedMesh* pStaleSprites = pStale->GetSprites();
    PLXPointsInstancesMesh* pStaleInstances = pStale->GetInstances();
    const MVRMaterial material = pStale->GetMesh()->m_Material;
    PLXPointMarker* pMarker =
        new PLXPointMarker(pStale->GetType(), pStaleSprites != nullptr ? pStaleSprites->m_pTexture : nullptr,
                           pStaleInstances != nullptr ? pStaleInstances->m_pTemplate : nullptr,
                           pStale->GetMesh()->m_fPointSize);
    pMarker->GetMesh()->m_Material = material;
    KeepOwnVertices();
    delete pStale;
    m_pMarker = pMarker;
    m_uiMarkerGeneration = MVRGraphicsSubSystem::CurrentGeneration();
    // The ids of a helper of the selection manager of now.
    const MVRSelectionHelper* pHelper = EnsureSelectionHelper(m_iVertexCount);
    const SelectionIds ids(pHelper);
    for (int i = 0; i < m_iVertexCount; ++i) m_pVertices[i].m_uiSelectionColorB = ids(i);
    FreezeFromStore(m_iVertexCount);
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
