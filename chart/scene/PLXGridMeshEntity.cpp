/*
 * Draws a regular grid of heights as one mesh whose vertices are displaced from a height-map
 * texture. UpdateMeshes obtains the mesh, colours its cells, then fills the height map through
 * UpdateHeightCoordinates and finally the optional offsets texture. UpdateHeightCoordinates can be
 * called alone when only the heights change. The range setters merely store values; RenderInternal
 * turns them into a scale and offset on each draw, so a range change needs no new mesh. The vector
 * forms check lengths and then go through the pointer forms.
 */
#include "chart/scene/PLXGridMeshEntity.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXRenderStates.h"
#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderConstant.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"

// A side of one point is accepted here and yields a mesh with zero cells in that direction. Both
// limits exist because later code multiplies these sizes as int.
void PLXCheckGridSizes(const char* pWhat, int iWidth, int iHeight, int iResolution) {
    const std::string strWhat(pWhat);
    if (iWidth < 1 || iHeight < 1) throw std::invalid_argument(strWhat + ": w and h must be at least 1");
    if (iResolution < 1) throw std::invalid_argument(strWhat + ": the resolution must be at least 1");
    if (static_cast<long long>(iWidth) * iHeight > INT_MAX)
        throw std::invalid_argument(strWhat + ": more points than an int counts");
    // The cell count grows with the square of the resolution, so a grid can pass the point check
    // and still fail here. For example, 1000 × 1000 points at resolution 50 give 49950 × 49950 =
    // 2495002500 cells, above INT_MAX.
    if (static_cast<long long>(iWidth - 1) * iResolution * (static_cast<long long>(iHeight - 1) * iResolution) >
        INT_MAX)
        throw std::invalid_argument(strWhat + ": more mesh cells than an int counts");
}

namespace {

PLXGridMesh* NewGridMesh(PLXGridMeshResourceParams& k) {
    // The mesh is sized in cells, not points: 5 × 4 points at resolution 2 become (5 − 1) × 2 = 8
    // by (4 − 1) × 2 = 6 mesh cells. The world's x and z extents are fixed at construction, which
    // is why the dimensions belong to the cache parameters.
    PLXGridMesh* pMesh = new PLXGridMesh((k.m_iWidth - 1) * k.m_eResolution, (k.m_iHeight - 1) * k.m_eResolution,
                                         k.m_vWorldDims.x, k.m_vWorldDims.z, k.m_pSelectionHelper);
    pMesh->SetDataCellResolution(k.m_eResolution);
    return pMesh;
}

MVRTexture* NewHeightmap(PLXGridHeightmapTextureResourceParams& k) {
    return PLXImmediateDraw::CreateHeightmapTexture(static_cast<unsigned>(k.m_iWidth),
                                                    static_cast<unsigned>(k.m_iHeight), k.m_pHeights,
                                                    *k.m_pPackedFloatParams);
}

MVRTexture* NewOffsets(PLXGridHeightmapOffsetsTextureResourceParams& k) {
    return PLXImmediateDraw::CreateHeightmapOffsetsTexture(static_cast<unsigned>(k.m_iWidth),
                                                           static_cast<unsigned>(k.m_iHeight), k.m_pOffsets);
}

}  // namespace

PLXGridMeshEntity::PLXGridMeshEntity()
    : m_MeshCache(NewGridMesh),
      m_HeightmapCache(NewHeightmap),
      m_OffsetsCache(NewOffsets),
      m_vPackedFloatParams(0.0f, 0.0f, 0.0f, 0.0f),
      m_pPaletteTexture(nullptr),
      m_aMeshRanges(),
      m_aVisibleRanges(),
      m_dHeightScale(0.0),
      m_dHeightOffset(0.0) {}

void PLXGridMeshEntity::SetTexture(MVRTexture* pTexture) {
    m_pPaletteTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pPaletteTexture);
}

PLXGridMeshEntity::~PLXGridMeshEntity() {
    // Withdraws the member's address from the texture manager, which would otherwise keep a
    // pointer into a destroyed entity.
    MVRTextureManager::ForgetSlot(&m_pPaletteTexture);
    m_OffsetsCache.reset();
    m_HeightmapCache.reset();
    m_MeshCache.reset();
}

// Reaches only the mesh that exists now. The entity keeps no copy, so a mesh made later must be
// given the material again.
void PLXGridMeshEntity::SetMaterial(const MVRMaterial& material) {
    if (PLXGridMesh* pMesh = m_MeshCache.get()) pMesh->m_Material = material;
}

void PLXGridMeshEntity::Render() { RenderInternal(m_CurrentPass); }
void PLXGridMeshEntity::RenderRaw() { RenderInternal(m_CurrentPass); }

// The device objects are dropped but the ranges, height scale and drawing properties stay, so a
// new UpdateMeshes is enough to bring the geometry back.
void PLXGridMeshEntity::OnEngineRestart() {
    m_MeshCache.reset();
    m_HeightmapCache.reset();
    m_OffsetsCache.reset();
    m_pPaletteTexture = nullptr;
}

int PLXGridMeshEntity::GetKind() {
    PLXGridMesh* pMesh = m_MeshCache.get();
    // Written as a negation so that a NaN opacity also gives 1. Without a mesh the answer is 0.
    return pMesh != nullptr && !(pMesh->GetOpacity() >= 1.0f) ? 1 : 0;
}

MVRTexture* PLXGridMeshEntity::GetHeightMap() { return m_HeightmapCache.get(); }

void PLXGridMeshEntity::SetMeshRange(const PLXAxisRange& x, const PLXAxisRange& y, const PLXAxisRange& z) {
    m_aMeshRanges[0] = x;
    m_aMeshRanges[1] = y;
    m_aMeshRanges[2] = z;
}

// The x and z differences become divisors in ComputeDataScaleOffset, so they must be set to
// non-zero values before the first draw; a default range has a difference of 0.
void PLXGridMeshEntity::SetVisibleRange(const PLXAxisRange& x, const PLXAxisRange& y, const PLXAxisRange& z) {
    m_aVisibleRanges[0] = x;
    m_aVisibleRanges[1] = y;
    m_aVisibleRanges[2] = z;
}

void PLXGridMeshEntity::UpdateMeshes(float* pHeights, float* pOffsets, int* pCellColors, int w, int h,
                                     ePLXGridMeshResolution resolution) {
    // The mesh, its textures and constants are made on the device.
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    // All the argument checks come before the first change, so a refused call leaves the previous
    // surface as it was.
    PLXCheckGridSizes("PLXGridMeshEntity::UpdateMeshes", w, h, resolution);
    if (pHeights == nullptr) throw std::invalid_argument("PLXGridMeshEntity::UpdateMeshes: no heights");
    if (m_pWorld == nullptr) throw std::invalid_argument("PLXGridMeshEntity::UpdateMeshes: the series is in no world");

    // 1. World dimensions.
    const MVRVector3 dims = m_pWorld->GetWorldDimensions();
    // 2. Selection ids: a helper of w × h ids, replaced only when too small.
    MVRSelectionHelper* pHelper = EnsureSelectionHelper(w * h);
    // 3. The mesh.
    m_MeshCache.update(PLXGridMeshResourceParams{w, h, resolution, dims, pHelper});
    PLXGridMesh* pMesh = m_MeshCache.get();
    // 4. Cell colours: data cell (x, z) covers r × r mesh cells.
    if (pCellColors != nullptr && pMesh != nullptr) {
        // One data colour is repeated over its whole block of mesh cells. With r = 2, data cell
        // (3, 1) colours mesh cells x 6 to 7 and z 2 to 3. The source index runs along z first:
        // for h = 4 that cell is read from 3 × 3 + 1 = 10, unlike the row-by-row order of the free
        // surface.
        const int r = resolution;
        for (int x = 0; x + 1 < w; ++x)
            for (int z = 0; z + 1 < h; ++z) {
                const unsigned uiColor = static_cast<unsigned>(pCellColors[x * (h - 1) + z]);
                for (int i = 0; i < r; ++i)
                    for (int j = 0; j < r; ++j)
                        pMesh->SetCellColorOverride(static_cast<unsigned>(x * r + i), static_cast<unsigned>(z * r + j),
                                                    uiColor);
            }
        pMesh->UpdateCellInfoMaskTexture();
    }
    // 5. Heights.
    UpdateHeightCoordinates(pHeights, w, h);
    // 6. Offsets. The offsets texture holds two floats a texel: the Java
    // array's w × h floats are spread over (offset, 0) pairs so that the
    // upload reads no further than the values given.
    if (pOffsets == nullptr) {
        // Without this, offsets from an earlier update would still be applied to the new heights.
        m_OffsetsCache.reset();
        return;
    }
    // Counted in size_t because 2 * n may exceed the int range even when w * h fits.
    const size_t n = static_cast<size_t>(w) * h;
    m_OffsetTexels.assign(2 * n, 0.0f);
    // Offsets 5, 7 become the texels 5, 0, 7, 0; assign has already zeroed the second float of
    // each pair.
    for (size_t i = 0; i < n; ++i) m_OffsetTexels[2 * i] = pOffsets[i];
    m_OffsetsCache.updateInPlace(PLXGridHeightmapOffsetsTextureResourceParams{w, h, m_OffsetTexels.data()},
                                 [](MVRTexture* pTexture, PLXGridHeightmapOffsetsTextureResourceParams& k) {
                                     PLXImmediateDraw::UpdateHeightmapOffsetTexture(pTexture, k.m_pOffsets);
                                 });
}

void PLXGridMeshEntity::UpdateMeshesVec(const std::vector<float>& heights, const std::vector<float>& offsets,
                                        const std::vector<unsigned>& cellColors, int w, int h,
                                        ePLXGridMeshResolution resolution) {
    // The sizes must be checked before the next line, since a zero or negative side would turn
    // into a huge size_t there. UpdateMeshes repeats the check under its own name.
    PLXCheckGridSizes("PLXGridMeshEntity::UpdateMeshesVec", w, h, resolution);
    const size_t n = static_cast<size_t>(w) * h, cells = static_cast<size_t>(w - 1) * (h - 1);
    // An empty offsets or colour vector means "none" and is allowed; heights have no such form.
    if (heights.size() < n || (!offsets.empty() && offsets.size() < n) ||
        (!cellColors.empty() && cellColors.size() < cells))
        throw std::invalid_argument("PLXGridMeshEntity::UpdateMeshesVec: a vector is shorter than the grid");
    // The pointer form takes non-const arrays, so it is given copies and the caller's vectors stay
    // untouched.
    std::vector<float> copy(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<float> offsetsCopy(offsets);
    std::vector<int> colors(cellColors.begin(), cellColors.end());
    // Empty vectors are turned into null explicitly, because null is what UpdateMeshes tests for
    // and data() of an empty vector need not be null.
    UpdateMeshes(copy.data(), offsetsCopy.empty() ? nullptr : offsetsCopy.data(),
                 colors.empty() ? nullptr : colors.data(), w, h, resolution);
}

// Touches the height map alone; the mesh keeps its size and colours. Resolution 1 is passed
// because the mesh's subdivision plays no part here, and with it the cell limit is no stricter
// than the point limit.
void PLXGridMeshEntity::UpdateHeightCoordinates(float* pHeights, int w, int h) {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    PLXCheckGridSizes("PLXGridMeshEntity::UpdateHeightCoordinates", w, h, 1);
    if (pHeights == nullptr) throw std::invalid_argument("PLXGridMeshEntity::UpdateHeightCoordinates: no heights");
    m_HeightmapCache.updateInPlace(
        PLXGridHeightmapTextureResourceParams{w, h, pHeights, &m_vPackedFloatParams},
        [](MVRTexture* pTexture, PLXGridHeightmapTextureResourceParams& k) {
            PLXImmediateDraw::UpdateHeightmapTexture(pTexture, k.m_pHeights, *k.m_pPackedFloatParams);
        });
}

void PLXGridMeshEntity::UpdateHeightCoordinatesVec(const std::vector<float>& heights, int w, int h) {
    PLXCheckGridSizes("PLXGridMeshEntity::UpdateHeightCoordinatesVec", w, h, 1);
    if (heights.size() < static_cast<size_t>(w) * h)
        throw std::invalid_argument("PLXGridMeshEntity::UpdateHeightCoordinatesVec: fewer heights than w x h");
    std::vector<float> copy(heights);
    UpdateHeightCoordinates(copy.data(), w, h);
}

// For x and z the scale is the mesh span over the visible span, and the offset is the mesh centre
// less the visible centre, provided each difference is max − min. With a mesh range of 0 to 10 and
// a visible range of 2 to 6, the scale is 10 / 4 = 2.5 and the offset is (4 − 10) × −0.5 − (2 − 0)
// = 1. The absolute value keeps the scale positive when a difference is negative. For y, both
// values come from SetHeightmapScaleOffset, narrowed to float.
PLXGridMeshDataScaleOffset PLXGridMeshEntity::ComputeDataScaleOffset() const {
    const PLXAxisRange *M = m_aMeshRanges, *V = m_aVisibleRanges;
    PLXGridMeshDataScaleOffset s;
    s.m_vScale = MVRVector3(std::fabs(M[0].m_fDiff / V[0].m_fDiff), static_cast<float>(m_dHeightScale),
                            std::fabs(M[2].m_fDiff / V[2].m_fDiff));
    s.m_vOffset = MVRVector3((V[0].m_fDiff - M[0].m_fDiff) * -0.5f - (V[0].m_fMin - M[0].m_fMin),
                             static_cast<float>(m_dHeightOffset),
                             (V[2].m_fDiff - M[2].m_fDiff) * -0.5f - (V[2].m_fMin - M[2].m_fMin));
    return s;
}

void PLXGridMeshEntity::RenderInternal(eMVRRenderPassType pass) {
    PLXGridMesh* pMesh = m_MeshCache.get();
    MVRTexture* pHeights = m_HeightmapCache.get();
    // Pass value 1 draws nothing for this series, and the other passes need both a mesh and a
    // height map. The palette is not required.
    if (static_cast<int>(pass) == 1 || pMesh == nullptr || pHeights == nullptr) return;

    // The planes are read again on every draw, so a change in the world shows without a new
    // UpdateMeshes.
    if (m_pWorld != nullptr)
        for (int i = 0; i < 6; ++i) pMesh->SetClipPlane(m_pWorld->GetWorldClipPlane(i), i);
    const PLXGridMeshDataScaleOffset s = ComputeDataScaleOffset();
    PLXImmediateDraw::SetSelectionColorConstant(PLXImmediateDraw::EncodeSelectionId(GetEntityId(), 0));
    const float fHighlight = m_DrawingProperties.m_fHighlight;
    PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(fHighlight, fHighlight, fHighlight));
    // The gradient follows the y range of the mesh data, not the visible one, so moving the
    // visible range does not shift the colours.
    PLXImmediateDraw::SetGradientYMinMax(m_aMeshRanges[1].m_fMin, m_aMeshRanges[1].m_fMax);

    PLXImmediateDraw::SetHeightmapTexture(pHeights);
    PLXImmediateDraw::SetPackedFloatParams(m_vPackedFloatParams);
    // Passed on even when there is no offsets texture, so that one bound by another series does
    // not stay in use.
    PLXImmediateDraw::SetHeightmapOffsetsTexture(m_OffsetsCache.get());
    if (pHeights->m_pPointer)
        PLXImmediateDraw::SetTextureDimensions(static_cast<int>(pHeights->GetWidth()),
                                               static_cast<int>(pHeights->GetHeight()));

    if (m_pPaletteTexture != nullptr && PLXImmediateDraw::GetClampSampler() != nullptr &&
        m_pPaletteTexture->m_pPointer != nullptr)
        m_pPaletteTexture->SetSamplerState(*PLXImmediateDraw::GetClampSampler());
    if (MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture()) pDiffuse->SetTexture(m_pPaletteTexture);

    PLXGridDrawingProperties& p = m_DrawingProperties;
    // On this renderer, bit 4 of m_eDrawMeshAs gets a draw call of its own, after the other bits:
    // a stored value of 6 is drawn as 2 and then as 4. Since p refers to the member itself, the
    // stored value must be put back afterwards, or later frames would draw with 4 alone.
    if (PLXIsGLES2Renderer() && (p.m_eDrawMeshAs & 4u)) {
        const uint32_t uiStored = p.m_eDrawMeshAs;
        p.m_eDrawMeshAs = uiStored & ~4u;
        pMesh->Render(p, s, pass);
        p.m_eDrawMeshAs = 4u;
        pMesh->Render(p, s, pass);
        p.m_eDrawMeshAs = uiStored;
    } else {
        pMesh->Render(p, s, pass);
    }
    // Restores the 0.05 grey ambient colour so that the highlight does not leak into later draws.
    PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(0.05f, 0.05f, 0.05f));
}
