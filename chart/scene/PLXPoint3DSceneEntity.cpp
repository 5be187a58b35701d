#include "chart/scene/PLXPoint3DSceneEntity.h"

#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXPointMarker.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/PLXSeriesErrors.h"
#include "engine/MVRSelectionManager.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderPassType.h"
#include "graphics/MVRTextureManager.h"

#if defined(__GNUC__)
#define MVR_NOINLINE __attribute__((noinline))
#else
#define MVR_NOINLINE
#endif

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

// bPack: packed for a sprite mesh, else ARGB as given.
template <bool bPack>
struct GivenColours {
    const int* pColors;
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

// The helper's encoding of each index. Most renderers encode the ids in
// order, counting up from the first one (IdsInOrder, which also gives the 0
// of every point without a helper); the others encode each (EncodedIds).
struct IdsInOrder {
    uint32_t uiFirst;
    uint32_t uiStep;   // 1, or 0 without a helper
    uint32_t operator()(int i) const { return uiFirst + uiStep * static_cast<uint32_t>(i); }
};

struct EncodedIds {
    const MVRSelectionHelper* pHelper;
    uint32_t operator()(int i) const { return static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i)); }
};

// The vertex of point i: position (.., 1), texture coordinate (0, size),
// colour, selection colours 0 and the id. The getters are taken by value,
// so that the stores into the vertices (floats and words like the getters'
// own) do not make the loop read them again.
template <class Positions, class Colours, class Sizes, class Ids>
inline void MakeVertex(const Positions& position, const Colours& colour, const Sizes& size, const Ids& id, int i,
                       sIMVertex& v) {
    position(i, v.m_Position);
    v.m_Position[3] = 1.0f;
    v.m_TexCoord[0] = 0.0f;
    v.m_TexCoord[1] = size(i);
    v.m_uiColor = colour(i);
    v.m_uiSelectionColorA = 0;
    v.m_uiSelectionColorB = id(i);
}

// More vertices than the caches hold are stored past them, as whole lines
// need not be fetched before they are written: made 32 at a time in a block
// that stays in the first-level cache (read back well after its stores), then
// streamed out in aligned 16-byte stores (32 vertices are 72 of them).
constexpr size_t kStreamingBytes = size_t(8) << 20;
constexpr int kBlock = 32;

// Each vertex written once where it is kept. Not inlined into its caller,
// whose getters are reached through references: here they are values of its
// own, held in registers rather than read again after every store.
template <class Positions, class Colours, class Sizes, class Ids>
MVR_NOINLINE void WriteVertices(const Positions position, const Colours colour, const Sizes size, const Ids id,
                                sIMVertex* pOut, int iCount) {
    int i = 0;
#if defined(__SSE2__)
    if (static_cast<size_t>(iCount) * sizeof(sIMVertex) >= kStreamingBytes) {
        // Up to the first vertex on a 16-byte boundary: at most three when
        // the vertices start 4-byte aligned (36 and 16 have 4 in common).
        while (i < iCount && (reinterpret_cast<uintptr_t>(pOut + i) & 15u) != 0) {
            MakeVertex(position, colour, size, id, i, pOut[i]);
            ++i;
        }
        alignas(16) sIMVertex block[kBlock];
        static_assert(sizeof block % 16 == 0, "a block is whole 16-byte stores");
        for (; i + kBlock <= iCount; i += kBlock) {
            for (int k = 0; k < kBlock; ++k) MakeVertex(position, colour, size, id, i + k, block[k]);
            const __m128i* pFrom = reinterpret_cast<const __m128i*>(block);
            __m128i* pTo = reinterpret_cast<__m128i*>(pOut + i);
            for (size_t k = 0; k < sizeof block / 16; ++k) _mm_stream_si128(pTo + k, _mm_load_si128(pFrom + k));
        }
        _mm_sfence();
    }
#endif
    for (; i < iCount; ++i) MakeVertex(position, colour, size, id, i, pOut[i]);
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
    const MVRSelectionHelper* pHelper;
};

// Calls write with the getters of the input's forms.
template <class T, class F>
void WithGetters(const VertexInput<T>& in, F&& write) {
    const auto withIds = [&](const auto& positions, const auto& colours, const auto& sizes) {
        const MVRSelectionHelper* pHelper = in.pHelper;
        if (pHelper == nullptr)
            write(positions, colours, sizes, IdsInOrder{0u, 0u});
        else if (pHelper->EncodesIDsInOrder())
            write(positions, colours, sizes,
                  IdsInOrder{static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(0)), 1u});
        else
            write(positions, colours, sizes, EncodedIds{pHelper});
    };
    const auto withSizes = [&](const auto& positions, const auto& colours) {
        if (in.pSizes != nullptr)
            withIds(positions, colours, GivenSizes{in.pSizes, in.fPointSize});
        else
            withIds(positions, colours, OneSize{in.fPointSize});
    };
    const auto withColours = [&](const auto& positions) {
        if (in.pColors == nullptr)
            withSizes(positions, OneColour{in.bPack ? SwapRedBlue(in.uiPointColor) : in.uiPointColor});
        else if (in.bPack)
            withSizes(positions, GivenColours<true>{in.pColors});
        else
            withSizes(positions, GivenColours<false>{in.pColors});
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

void PLXPoint3DSceneEntity::SetPointMarkerMesh(MVRIndexedMesh* pMesh) {
    m_pMarkerMesh = pMesh;
    PLXImmediateDraw::FollowTemplateSlot(&m_pMarkerMesh);
}

void PLXPoint3DSceneEntity::SetPointMarkerTexture(MVRTexture* pTexture) {
    m_pMarkerTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pMarkerTexture);
}

PLXPoint3DSceneEntity::~PLXPoint3DSceneEntity() {
    PLXImmediateDraw::ForgetTemplateSlot(&m_pMarkerMesh);
    MVRTextureManager::ForgetSlot(&m_pMarkerTexture);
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
                               pSprites != nullptr,
                               pHelper};
    WithGetters(input, [&](const auto& positions, const auto& colours, const auto& sizes, const auto& ids) {
        WriteVertices(positions, colours, sizes, ids, pOut, iCount);
    });

    m_iVertexCount = iCount;
    if (bInPlace) {
        CommitInPlace(*pSprites, pOut, iCount);
        m_pMarker->GetMesh()->Freeze();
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

void PLXPoint3DSceneEntity::CommitInPlace(PLXPointsNonInstancedMesh& sprites, sIMVertex* pWritten, int iCount) {
    sprites.CommitVertices(iCount, m_bSupportTransparency);
    m_pVertices = iCount > 0 ? pWritten : nullptr;
    m_pVertexStore.reset();
    m_iStoreCount = 0;
}

void PLXPoint3DSceneEntity::FreezeFromStore(int iCount) {
    sIMVertex* pVertices = m_pVertexStore.get();
    if (PLXPointsNonInstancedMesh* pSprites = m_pMarker->GetSprites()) {
        if (pSprites->OneVertexPerPoint()) {
            // Moved into the mesh's buffer, the one place they are kept then.
            sIMVertex* pOut = pSprites->BeginVertices(iCount);
            if (pOut == nullptr && iCount > 0) return;
            if (iCount > 0) std::memcpy(pOut, pVertices, static_cast<size_t>(iCount) * sizeof(sIMVertex));
            CommitInPlace(*pSprites, pOut, iCount);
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
    for (int i = 0; i < m_iVertexCount; ++i)
        m_pVertices[i].m_uiSelectionColorB =
            pHelper != nullptr ? static_cast<uint32_t>(pHelper->EncodeSelectionIDAsVertexColor(i)) : 0u;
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

bool PLXPoint3DSceneEntity::Borrows(const void* pObject) const {
    if (!pObject) return false;
    if (m_pMarkerTexture == pObject || m_pMarkerMesh == pObject) return true;
    PLXPointMarker* pMarker = CurrentMarker();
    return pMarker && pMarker->Borrows(pObject);
}
