/*
 * Turns caller-supplied vertex grids and displacement values into a cached mesh and a displacement
 * texture, then draws them with a borrowed palette. UpdateMeshes checks its input, obtains the
 * mesh, fills it and ends in UpdateDisplacementCoordinates, which can also be called alone to
 * refresh just the displacement. That step passes m_vPackedFloatParams along with the values, and
 * Render(pass) later gives the shader both the map and those parameters. Nothing is drawn until a
 * mesh and a palette texture are both present.
 */
#include "chart/scene/PLXFreeSurfaceSceneEntity.h"

#include <climits>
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

namespace {

// The product is taken in long long because an int product could overflow before the comparison:
// 65536 × 65536 is 4294967296, above INT_MAX, and is refused. Callers may multiply w * h as int
// once this has returned.
void CheckSizes(const char* pWhat, int w, int h) {
    const std::string strWhat(pWhat);
    if (w < 2 || h < 2) throw std::invalid_argument(strWhat + ": w and h must be at least 2");
    if (static_cast<long long>(w) * h > INT_MAX) throw std::invalid_argument(strWhat + ": more points than an int counts");
}

PLXFreeSurfaceMesh* NewMesh(PLXFreeSurfaceMeshResourceParams& k) {
    return new PLXFreeSurfaceMesh(k.m_iWidth, k.m_iHeight, k.m_pSelectionHelper);
}

MVRTexture* NewDisplacementMap(PLXFreeSurfaceMeshDisplacementMapResourceParams& k) {
    return PLXImmediateDraw::CreateHeightmapTexture(static_cast<unsigned>(k.m_iWidth),
                                                    static_cast<unsigned>(k.m_iHeight), k.m_pValues,
                                                    *k.m_pPackedFloatParams);
}

}  // namespace

PLXFreeSurfaceSceneEntity::PLXFreeSurfaceSceneEntity()
    : m_MeshCache(NewMesh),
      m_DisplacementCache(NewDisplacementMap),
      m_vPackedFloatParams(0.0f, 0.0f, 0.0f, 0.0f),
      m_pPaletteTexture(nullptr),
      m_vCoordinatesOffset(0.0f, 0.0f, 0.0f, 0.0f),
      m_vDisplacementConstraints(0.0f, 0.0f, 0.0f, 0.0f),
      m_PaletteParams() {}

void PLXFreeSurfaceSceneEntity::SetTexture(MVRTexture* pTexture) {
    m_pPaletteTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pPaletteTexture);
}

PLXFreeSurfaceSceneEntity::~PLXFreeSurfaceSceneEntity() {
    // The texture manager was given the address of this member, not just the texture, so the slot
    // must be withdrawn before the entity's memory goes away.
    MVRTextureManager::ForgetSlot(&m_pPaletteTexture);
    m_DisplacementCache.reset();
    m_MeshCache.reset();
}

// The material is written into the present mesh and not kept by the entity. A call before the
// first UpdateMeshes has no effect, and a mesh created later has to be given its material again.
void PLXFreeSurfaceSceneEntity::SetMaterial(const MVRMaterial& material) {
    if (PLXFreeSurfaceMesh* pMesh = m_MeshCache.get()) pMesh->m_Material = material;
}

void PLXFreeSurfaceSceneEntity::Render() { Render(m_CurrentPass); }
void PLXFreeSurfaceSceneEntity::RenderRaw() { Render(m_CurrentPass); }

// After this the entity draws nothing until UpdateMeshes has made a new mesh and the palette
// pointer is filled again.
void PLXFreeSurfaceSceneEntity::OnEngineRestart() {
    m_MeshCache.reset();
    m_DisplacementCache.reset();
    m_pPaletteTexture = nullptr;
}

int PLXFreeSurfaceSceneEntity::GetKind() {
    PLXFreeSurfaceMesh* pMesh = m_MeshCache.get();
    // The negated comparison also sends a NaN opacity to 1, which a plain "< 1" would not. Opacity
    // 0.5 gives 1; opacity 1 or no mesh gives 0.
    return pMesh != nullptr && !(pMesh->GetOpacity() >= 1.0f) ? 1 : 0;
}

MVRTexture* PLXFreeSurfaceSceneEntity::GetHeightMap() { return m_DisplacementCache.get(); }

void PLXFreeSurfaceSceneEntity::UpdateMeshes(float* pX, float* pY, float* pZ, float* pDisplacement, int* pCellColors,
                                             int w, int h) {
    // The mesh, its textures and constants are made on the device.
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    CheckSizes("PLXFreeSurfaceSceneEntity::UpdateMeshes", w, h);
    if (pX == nullptr || pY == nullptr || pZ == nullptr || pDisplacement == nullptr)
        throw std::invalid_argument("PLXFreeSurfaceSceneEntity::UpdateMeshes: a coordinate array is missing");
    if (m_pWorld == nullptr)
        throw std::invalid_argument("PLXFreeSurfaceSceneEntity::UpdateMeshes: the series is in no world");

    // The selection helper is part of the mesh's parameters, so it has to be ready before the
    // cache is asked. CheckSizes has already ruled out overflow in w * h.
    m_MeshCache.update(PLXFreeSurfaceMeshResourceParams{w, h, EnsureSelectionHelper(w * h)});
    PLXFreeSurfaceMesh* pMesh = m_MeshCache.get();
    pMesh->FillMesh(pX, pY, pZ);
    if (pCellColors != nullptr) {
        // Colours lie row by row with w − 1 cells to a row: for w = 4, cell (1, 2) is read from
        // index 2 × 3 + 1 = 7.
        for (int z = 0; z + 1 < h; ++z)
            for (int x = 0; x + 1 < w; ++x)
                pMesh->SetCellColorOverride(static_cast<unsigned>(x), static_cast<unsigned>(z),
                                            static_cast<unsigned>(pCellColors[z * (w - 1) + x]));
        // Runs once after the loop, so that one texture update carries all the overrides.
        pMesh->UpdateCellInfoMaskTexture();
    }
    // The mesh clips with the planes of this update.
    for (int i = 0; i < 6; ++i) pMesh->SetClipPlane(m_pWorld->GetWorldClipPlane(i), i);
    UpdateDisplacementCoordinates(pDisplacement, w, h);
}

void PLXFreeSurfaceSceneEntity::UpdateDisplacementCoordinates(float* pValues, int w, int h) {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr) throw std::logic_error("the engine is not running");
    CheckSizes("PLXFreeSurfaceSceneEntity::UpdateDisplacementCoordinates", w, h);
    if (pValues == nullptr)
        throw std::invalid_argument("PLXFreeSurfaceSceneEntity::UpdateDisplacementCoordinates: no values");
    // Creation and refill both receive the entity's own m_vPackedFloatParams, which keeps the
    // parameters used in Render in step with the map's latest contents.
    m_DisplacementCache.updateInPlace(
        PLXFreeSurfaceMeshDisplacementMapResourceParams{w, h, pValues, &m_vPackedFloatParams},
        [](MVRTexture* pTexture, PLXFreeSurfaceMeshDisplacementMapResourceParams& k) {
            PLXImmediateDraw::UpdateHeightmapTexture(pTexture, k.m_pValues, *k.m_pPackedFloatParams);
        });
}

void PLXFreeSurfaceSceneEntity::Render(eMVRRenderPassType pass) {
    PLXFreeSurfaceMesh* pMesh = m_MeshCache.get();
    if (pMesh == nullptr || m_pPaletteTexture == nullptr) return;
    pMesh->SetCoordinatesOffset(m_vCoordinatesOffset);
    pMesh->SetDisplacementAxesConstraints(m_vDisplacementConstraints);
    // The shader constants set from here on are shared by whatever draws next, so they must be in
    // place before pMesh->Render.
    PLXImmediateDraw::SetSelectionColorConstant(PLXImmediateDraw::EncodeSelectionId(GetEntityId(), 0));
    const float fHighlight = m_DrawingProperties.m_fHighlight;
    PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(fHighlight, fHighlight, fHighlight));
    if (MVRShaderConstant* pDiffuse = PLXGlobalShaderConstants::GetDiffuseTexture()) pDiffuse->SetTexture(m_pPaletteTexture);
    if (PLXImmediateDraw::GetClampSampler() != nullptr && m_pPaletteTexture->m_pPointer != nullptr)
        m_pPaletteTexture->SetSamplerState(*PLXImmediateDraw::GetClampSampler());
    if (MVRTexture* pMap = m_DisplacementCache.get()) {
        PLXImmediateDraw::SetPackedFloatParams(m_vPackedFloatParams);
        PLXImmediateDraw::SetHeightmapTexture(pMap);
        // The dimensions are taken from the texture only while its m_pPointer is set.
        if (pMap->m_pPointer)
            PLXImmediateDraw::SetTextureDimensions(static_cast<int>(pMap->GetWidth()), static_cast<int>(pMap->GetHeight()));
    } else {
        // Clears the constant so that a height map left by a previously drawn series is not
        // applied to this mesh.
        PLXImmediateDraw::SetHeightmapTexture(nullptr);
    }
    pMesh->Render(m_DrawingProperties, m_PaletteParams, pass);
    // Puts the ambient colour back to 0.05 grey; otherwise this series' highlight would carry over
    // into later draws that do not set their own.
    PLXImmediateDraw::SetLitAmbientColorConstant(MVRVector3(0.05f, 0.05f, 0.05f));
}
