/*
 * Keeps centred copies of a polyline's points and builds a retained lines mesh from them.
 * UpdateMeshes copies the data and calls BuildMesh, which stamps the mesh with the current device
 * generation. The other methods reach the mesh through CurrentMesh, which hides one from an
 * earlier generation until Update has rebuilt it. Changing the stroke or line mode discards the
 * mesh, and the series then stays blank until the next UpdateMeshes.
 */
#include "chart/scene/PLXLine3DSceneEntity.h"

#include <new>
#include <stdexcept>

#include "chart/draw/PLXLinesMesh.h"
#include "chart/scene/PLXSceneWorld.h"
#include "chart/scene/PLXSeriesErrors.h"
#include "foundation/MVRLog.h"
#include "graphics/MVRGraphicsSubSystem.h"

PLXLine3DSceneEntity::PLXLine3DSceneEntity()
    : m_fStrokeThickness(0.0f),
      m_bLineStrips(false),
      m_bAntiAliased(false),
      m_iPointCount(0),
      m_iLineColor(static_cast<int>(0xFFFFFFFFu)),
      m_uiMeshGeneration(0) {}

PLXLine3DSceneEntity::~PLXLine3DSceneEntity() = default;

void PLXLine3DSceneEntity::DropMesh() { m_pLinesMesh.reset(); }

void PLXLine3DSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, int* pColors, int iCount) {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    if (m_pWorld == nullptr) throw std::logic_error(kPLXSeriesNeedsWorld);
    if (iCount < 0) throw std::invalid_argument("PLXLine3DSceneEntity::UpdateMeshes: the point count is negative");
    // Null arrays are accepted for fewer than two points, since nothing is read from them then.
    if (iCount >= 2 && (pX == nullptr || pY == nullptr || pZ == nullptr))
        throw std::invalid_argument("PLXLine3DSceneEntity::UpdateMeshes: a coordinate array is null");
    // Dropped before the count is tested, so that an update with 0 or 1 points clears the series.
    // The kept arrays stay, but Update does not rebuild from them because it acts only while an
    // old mesh is still held.
    DropMesh();
    if (iCount < 2) return;

    const MVRVector3 dimensions = m_pWorld->GetWorldDimensions();
    // Shifts x and z so that the world's centre is the origin: in a world 10 wide, x = 0 becomes
    // −5 and x = 10 becomes 5. y is copied unshifted.
    const float fHalfW = dimensions.x / 2.0f, fHalfD = dimensions.z / 2.0f;

    // The arrays are kept while the count stays; new ones are all had
    // before the old ones go, so a refusal keeps the last update's data.
    const bool bReuse = m_iPointCount == iCount && m_pX && m_pY && m_pZ && m_pColors;
    if (!bReuse) {
        const size_t uiCount = static_cast<size_t>(iCount);
        std::unique_ptr<float[]> pNewX(new (std::nothrow) float[uiCount]), pNewY(new (std::nothrow) float[uiCount]),
            pNewZ(new (std::nothrow) float[uiCount]);
        std::unique_ptr<int[]> pNewColors(new (std::nothrow) int[uiCount]);
        // The nothrow allocations make a shortage visible here as null; whichever arrays were
        // obtained are freed by their unique_ptr on return.
        if (!pNewX || !pNewY || !pNewZ || !pNewColors) {
            MVRPrintln("PLXLine3DSceneEntity: out of memory for %d points, the series draws nothing", iCount);
            return;
        }
        m_pX = std::move(pNewX);
        m_pY = std::move(pNewY);
        m_pZ = std::move(pNewZ);
        m_pColors = std::move(pNewColors);
    }
    m_iPointCount = iCount;
    for (int i = 0; i < iCount; ++i) {
        m_pX[i] = pX[i] - fHalfW;
        m_pY[i] = pY[i];
        m_pZ[i] = pZ[i] - fHalfD;
    }
    // The line colour is resolved now, so a later SetLineColor shows only after another
    // UpdateMeshes.
    for (int i = 0; i < iCount; ++i) m_pColors[i] = pColors != nullptr ? pColors[i] : m_iLineColor;
    BuildMesh();
}

void PLXLine3DSceneEntity::BuildMesh() {
    m_pLinesMesh.reset(new PLXLinesMesh(m_fStrokeThickness, m_bLineStrips, m_bAntiAliased));
    m_uiMeshGeneration = MVRGraphicsSubSystem::CurrentGeneration();
    m_pLinesMesh->SetStrokeThickness(m_fStrokeThickness);
    m_pLinesMesh->SetData(GetEntityId(), m_pX.get(), m_pY.get(), m_pZ.get(), m_pColors.get(), m_iPointCount,
                          m_bAntiAliased);
}

PLXLinesMesh* PLXLine3DSceneEntity::CurrentMesh() const {
    return m_uiMeshGeneration == MVRGraphicsSubSystem::CurrentGeneration() ? m_pLinesMesh.get() : nullptr;
}

void PLXLine3DSceneEntity::Update(float fDeltaTime) {
    // A held mesh that CurrentMesh refuses belongs to an earlier device. A mesh dropped by a
    // setter is null and is not rebuilt here.
    if (m_pLinesMesh != nullptr && CurrentMesh() == nullptr && MVRGraphicsSubSystem::ms_Singleton != nullptr) {
        // Copied by value because DropMesh destroys the mesh that owns it.
        const MVRMaterial material = m_pLinesMesh->m_Material;
        DropMesh();
        if (m_iPointCount >= 2 && m_pX && m_pY && m_pZ && m_pColors) {
            BuildMesh();
            m_pLinesMesh->m_Material = material;
            // Assigning the material does not go through SetOpacity, so a translucent alpha is
            // applied to the new mesh explicitly.
            if (material.m_vDiffuseColor.w < 1.0f) m_pLinesMesh->SetOpacity(material.m_vDiffuseColor.w);
        }
    }
    PLXSceneEntity::Update(fDeltaTime);
}

void PLXLine3DSceneEntity::Render() {
    PLXLinesMesh* pMesh = CurrentMesh();
    if (pMesh != nullptr && pMesh->IsFrozen()) pMesh->Draw();
}

PLXMesh* PLXLine3DSceneEntity::GetMesh() { return CurrentMesh(); }

void PLXLine3DSceneEntity::SetMaterial(const MVRMaterial& material) {
    if (PLXLinesMesh* pMesh = CurrentMesh()) pMesh->m_Material = material;
}

void PLXLine3DSceneEntity::SetOpacity(float fOpacity) {
    if (PLXLinesMesh* pMesh = CurrentMesh()) pMesh->SetOpacity(fOpacity);
}

void PLXLine3DSceneEntity::SetStrokeThickness(float fThickness) {
    m_fStrokeThickness = fThickness;
    DropMesh();
}

void PLXLine3DSceneEntity::SetIsLineStrips(bool bStrips) {
    // An unchanged value must return early, since dropping the mesh would blank the series until
    // its next update.
    if (bStrips == m_bLineStrips) return;
    m_bLineStrips = bStrips;
    DropMesh();
}

void PLXLine3DSceneEntity::SetIsAntialiased(bool bAntiAliased) {
    if (bAntiAliased == m_bAntiAliased) return;
    m_bAntiAliased = bAntiAliased;
    DropMesh();
}
