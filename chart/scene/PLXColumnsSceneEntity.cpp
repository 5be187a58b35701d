/*
 * Turns point arrays into a frozen mesh of template instances and draws it in the normal and the
 * selection pass. UpdateMeshes reads the template, size and colour when it runs, so these must be
 * set before it; the draw methods use whatever mesh it left and do nothing without one. The height
 * map is filled separately and bound just before drawing. The effects are picked at construction
 * and again after an engine restart.
 */
#include "chart/scene/PLXColumnsSceneEntity.h"

#include <climits>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/draw/PLXPointsMesh.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/PLXSeriesErrors.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRRenderPassType.h"
#include "graphics/MVRTexture.h"

namespace {

// A missing device counts as one without instancing. The answer picks the height-map effect in
// TakeEffects and, negated, goes into both draw calls, so the effect and the way of drawing follow
// the same capability.
bool DeviceHasInstancing() {
    const MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    return pDevice != nullptr && pDevice->m_bInstancingSupported;
}

}  // namespace

PLXColumnsSceneEntity::PLXColumnsSceneEntity(bool bUseHeightMap)
    : m_pColumnsMesh(nullptr),
      m_pInstanceMesh(nullptr),
      m_pEffect(nullptr),
      m_pSelectionEffect(nullptr),
      m_fInstanceSize(1.0f),
      m_iColor(static_cast<int>(0xFFFFFFFFu)),
      m_vPackedFloatParams(0.0f, 0.0f, 0.0f, 0.0f),
      m_pHeightMap(nullptr),
      m_bUseHeightMap(bUseHeightMap),
      m_iHeightMapSize(0) {
    TakeEffects();
}

void PLXColumnsSceneEntity::TakeEffects() {
    if (!m_bUseHeightMap) {
        m_pEffect = PLXImmediateDraw::GetColumnsShader();
        m_pSelectionEffect = PLXImmediateDraw::GetColumnsSelectionShader();
    } else {
        m_pEffect = DeviceHasInstancing() ? PLXImmediateDraw::GetInstanceColumnsHeightMapShader()
                                          : PLXImmediateDraw::GetColumnsHeightMapShader();
        // The null effect is what keeps height-map columns out of picking: RenderRaw returns when
        // it finds none.
        m_pSelectionEffect = nullptr;
    }
}

void PLXColumnsSceneEntity::OnEngineRestart() {
    m_pColumnsMesh.reset();
    m_pHeightMap.reset();
    // Cleared together with the texture, so the next UpdateHeightMap takes the creation branch and
    // may choose a new size.
    m_iHeightMapSize = 0;
    m_vPackedFloatParams = MVRVector4(0.0f, 0.0f, 0.0f, 0.0f);
    // Until SetInstanceMesh supplies a template again, UpdateMeshes builds nothing.
    m_pInstanceMesh = nullptr;
    TakeEffects();
    PLXSceneEntity::OnEngineRestart();
}

// The members go in reverse order of declaration: the height map, then the
// columns mesh.
PLXColumnsSceneEntity::~PLXColumnsSceneEntity() = default;

// The checks come before the old mesh is dropped, so a refused call leaves the present columns on
// screen. At 44 bytes a record the buffer limit allows 48806446 columns (2147483624 bytes); one
// more exceeds INT_MAX. A count of zero is valid, even with null arrays, and gives a mesh without
// columns.
void PLXColumnsSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, float* pScales, int* pColors, int iCount) {
    if (m_pWorld == nullptr) throw std::logic_error(kPLXSeriesNeedsWorld);
    if (iCount < 0) throw std::invalid_argument("PLXColumnsSceneEntity::UpdateMeshes: the column count is negative");
    if (iCount > 0 && (pX == nullptr || pY == nullptr || pZ == nullptr))
        throw std::invalid_argument("PLXColumnsSceneEntity::UpdateMeshes: a coordinate array is null");
    // One 44-byte instance record a column in one buffer.
    if (static_cast<long long>(iCount) * static_cast<long long>(sizeof(PLXIndexedMeshInstance)) > INT_MAX)
        throw std::invalid_argument("PLXColumnsSceneEntity::UpdateMeshes: too many columns for one buffer");

    // Dropped before the template test, so an update without a template clears the old columns
    // instead of leaving stale ones.
    m_pColumnsMesh.reset();
    if (m_pInstanceMesh == nullptr) return;

    const MVRSelectionHelper* pHelper = EnsureSelectionHelper(iCount);

    const MVRVector3 dimensions = m_pWorld->GetWorldDimensions();
    // Data x and z count from the world's edge while the scene is centred on the origin: in a
    // world 10 wide, x = 0 lands at -5 and x = 10 at 5. The y value is not shifted.
    const float fHalfW = dimensions.x / 2.0f, fHalfD = dimensions.z / 2.0f;

    m_pColumnsMesh = std::make_unique<PLXPointsInstancesMesh>(1.0f, m_pInstanceMesh);
    m_pColumnsMesh->SetVertexColor(m_iColor);
    int iCurrent = m_iColor;
    for (int i = 0; i < iCount; ++i) {
        // The colour set last stays in force for the following vertices, so it is set again only
        // on a change. iCurrent must follow each SetVertexColor call, or a column would take its
        // neighbour's colour.
        if (pColors != nullptr && pColors[i] != iCurrent) {
            m_pColumnsMesh->SetVertexColor(pColors[i]);
            iCurrent = pColors[i];
        }
        // The cast to unsigned keeps a colour with its top bit set from being sign-extended in the
        // 64-bit id: 0xFF000005 stays 4278190085. Without a helper every column gets id 0.
        const long long id = pHelper != nullptr ? static_cast<unsigned>(pHelper->EncodeSelectionIDAsVertexColor(i)) : 0;
        m_pColumnsMesh->SetSelectionId(id);
        // A scale multiplies the series size, so size 0.5 with scale 3 gives 1.5, which travels as
        // the vertex's fourth component.
        const float fSize = pScales != nullptr ? m_fInstanceSize * pScales[i] : m_fInstanceSize;
        m_pColumnsMesh->SetVertex4(pX[i] - fHalfW, pY[i], pZ[i] - fHalfD, fSize);
    }
    m_pColumnsMesh->Freeze();
}

void PLXColumnsSceneEntity::UpdateHeightMap(int iSize, float* pData) {
    if (iSize < 1) throw std::invalid_argument("PLXColumnsSceneEntity::UpdateHeightMap: the size is below 1");
    if (pData == nullptr) throw std::invalid_argument("PLXColumnsSceneEntity::UpdateHeightMap: the data are null");
    // With 4-byte floats the largest side is 23170 (2147395600 bytes); 23171 would exceed INT_MAX.
    if (static_cast<long long>(iSize) * iSize * static_cast<long long>(sizeof(float)) > INT_MAX)
        throw std::invalid_argument("PLXColumnsSceneEntity::UpdateHeightMap: the size is too large");
    if (m_pHeightMap == nullptr) {
        MVRVector4 params(0.0f, 0.0f, 0.0f, 0.0f);
        MVRTexture* pTexture =
            PLXImmediateDraw::CreateHeightmapTexture(static_cast<unsigned>(iSize), static_cast<unsigned>(iSize), pData, params);
        // A failed creation stores nothing, so the next call tries to create the texture again.
        if (pTexture == nullptr) return;
        m_pHeightMap.reset(pTexture);
        m_iHeightMapSize = iSize;
        m_vPackedFloatParams = params;
        return;
    }
    // The texture keeps its first size and reads that many values: a
    // smaller array than that would be read past its end.
    if (iSize < m_iHeightMapSize)
        throw std::invalid_argument("PLXColumnsSceneEntity::UpdateHeightMap: the size is below the height map's size");
    // The update works on a copy, so after a failure the stored parameters still belong to the
    // last successful fill.
    MVRVector4 params = m_vPackedFloatParams;
    if (PLXImmediateDraw::UpdateHeightmapTexture(m_pHeightMap.get(), pData, params)) m_vPackedFloatParams = params;
}

// The texture and its packing parameters are toolkit state and belong together, so both are set
// right before the draw that uses them.
void PLXColumnsSceneEntity::BindHeightMap() {
    if (!m_bUseHeightMap) return;
    PLXImmediateDraw::SetPackedFloatParams(m_vPackedFloatParams);
    PLXImmediateDraw::SetHeightmapTexture(m_pHeightMap.get());
}

void PLXColumnsSceneEntity::Render() {
    if (m_pColumnsMesh == nullptr) return;
    BindHeightMap();
    m_pColumnsMesh->Draw(m_pEffect, !DeviceHasInstancing());
}

void PLXColumnsSceneEntity::RenderRaw() {
    if (GetCurrentPass() != MVR_RENDER_PASS_SELECTION) return;
    if (m_pColumnsMesh == nullptr || m_pSelectionEffect == nullptr) return;
    BindHeightMap();
    m_pColumnsMesh->DrawOpaque(m_pSelectionEffect, !DeviceHasInstancing());
}

PLXMesh* PLXColumnsSceneEntity::GetMesh() { return m_pColumnsMesh.get(); }

// The opacity lives in the mesh alone, and UpdateMeshes builds a new mesh without copying it, so
// it has to be applied again after a data update. SetMaterial follows the same rule.
void PLXColumnsSceneEntity::SetOpacity(float fOpacity) {
    if (m_pColumnsMesh != nullptr) m_pColumnsMesh->SetOpacity(fOpacity);
}

void PLXColumnsSceneEntity::SetMaterial(const MVRMaterial& material) {
    if (m_pColumnsMesh != nullptr) m_pColumnsMesh->m_Material = material;
}
