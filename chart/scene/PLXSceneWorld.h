#pragma once

#include <vector>

#include "chart/scene/PLXSceneEntity.h"
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"
#include "engine/MVRSceneWorld.h"
#include "foundation/MVRGeometry.h"

class PLXRenderPassInfo;

// The chart's scene world: the engine world's entity list, camera and
// per-entity update, plus the world box size the series centre their data
// in, the handedness and the global scale that realises it, six optional
// clip planes on the faces of the box, and four draw lists rebuilt by every
// Update by entity kind (0 opaque, 1 transparent sorted far to near, 2 3D
// overlay, 3 2D overlay). One world at a time is the active one.
class PLXSceneWorld : public MVRSceneWorld {
public:
    // Becomes the active instance.
    PLXSceneWorld();
    // Deletes no entity. A world that is destroyed while the active instance
    // or the chart callbacks' active world stops being either (the passes
    // lose it too), and its entities forget it.
    ~PLXSceneWorld() override;

    PLXSceneWorld(const PLXSceneWorld&) = delete;
    PLXSceneWorld& operator=(const PLXSceneWorld&) = delete;

    // Forward lighting: kind 0 with depth on, then kind 1 with depth write
    // off and the wall blend, all under the global scale.
    void DrawEntities(eMVRRenderPassType pass, MVRCamera* pCamera) override;
    // Depth and selection passes: DrawRaw of kind 0, then kind 1.
    void DrawEntitiesRaw(eMVRRenderPassType pass, MVRCamera* pCamera) override;
    // Entities kept across a shut-down first drop what they held on the GPU
    // of the gone device (OnEngineRestart, once per new device), then the
    // update as usual.
    void Update(float fDeltaTime) override;
    // The camera is named "PLEXARO CAMERA" with near clip 10 and runs no
    // controller: only Java moves it.
    void Init() override;
    void ClearEntities() override { MVRSceneWorld::ClearEntities(); }
    using MVRSceneWorld::AddEntity;
    using MVRSceneWorld::RemoveEntity;
    unsigned int GetEntitiesCount() override { return MVRSceneWorld::GetEntitiesCount(); }
    // The chart entity at the index; null past the list or for a non-chart entity.
    PLXSceneEntity* GetEntity(unsigned int uiIndex) override;
    MVRCamera* GetMainCamera() override { return MVRSceneWorld::GetMainCamera(); }

    // std::invalid_argument "_pEntity cannot be null!" for null; else the
    // engine world's AddEntity and the subtree's world.
    virtual void AddEntity(PLXSceneEntity* pEntity);
    // Clears the subtree's world, then the engine world's RemoveEntity.
    virtual void RemoveEntity(PLXSceneEntity* pEntity);
    virtual void RenderObjects(MVRCamera* pCamera);
    virtual void RenderObjectsRaw(MVRCamera* pCamera);

    // Kind 2 without depth under the wall blend, then kind 3 in 2D mode.
    void RenderHUD();

    void SetLeftHanded(bool bLeftHanded) { m_bLeftHanded = bLeftHanded; }
    bool IsLeftHanded() const { return m_bLeftHanded; }
    // A new vector of every entity as a chart entity (the caller owns it).
    // The entity list as chart entities (null for others), in a vector the
    // world owns: refilled by every call, valid until the next call or the
    // world's end.
    std::vector<PLXSceneEntity*>* GetPLXEntities();
    // The visible list's chart entities whose visible flag is on.
    std::vector<PLXSceneEntity*> GetVisiblePLXEntities();
    void SetCurrentRenderPass(eMVRRenderPassType pass) { m_CurrentRenderPass = pass; }
    MVRVector3 GetGlobalScale() const { return m_GlobalScale; }
    MVRVector3 GetWorldDimensions() const { return m_WorldDimensions; }
    void SetWorldDimensions(const MVRVector3& dimensions) { m_WorldDimensions = dimensions; }
    // As of the last Update; the zero plane for an index outside 0..5.
    MVRPlane GetWorldClipPlane(int i) const;
    // Nothing for an index outside 0..5.
    void SetClipPlane(int i, bool bEnabled);
    PLXRenderPassInfo* GetActualRenderPassInfo() const { return m_pRenderPassInfo; }
    void SetActualRenderPassInfo(PLXRenderPassInfo* pInfo) { m_pRenderPassInfo = pInfo; }
    const std::vector<PLXSceneEntity*>& GetDrawList(int iKind) const { return m_DrawLists[iKind]; }

    // Takes a destroyed entity out of every list of every live world (an
    // entity that left its world may still be in its last draw lists).
    static void ForgetEntityInAllWorlds(PLXSceneEntity* pEntity);
    // No world keeps the render-pass record as its actual one (it is being
    // deleted).
    static void ForgetRenderPassInfoInAllWorlds(const PLXRenderPassInfo* pInfo);

    static PLXSceneWorld* GetActiveWorld() { return s_pActiveInstance; }
    static void SetActiveWorld(PLXSceneWorld* pWorld) { s_pActiveInstance = pWorld; }
    // The world whose transparent list Update is sorting (null otherwise).
    static PLXSceneWorld* GetSortingWorld() { return s_pSortingWorld; }

    std::vector<PLXSceneEntity*> m_DrawLists[4];
    MVRVector3 m_GlobalScale;
    bool m_bLeftHanded;
    PLXRenderPassInfo* m_pRenderPassInfo;   // not owned
    MVRVector3 m_WorldDimensions;
    bool m_abClipPlanes[6];
    MVRPlane m_ClipPlanes[6];
    PLXAxisPlaneCalculator m_AxisPlaneCalculator;
    eMVRRenderPassType m_CurrentRenderPass;
    std::vector<PLXSceneEntity*> m_PLXEntities;
    unsigned m_uiDeviceGeneration;   // the graphics device of the last update (or of construction)

    static PLXSceneWorld* s_pActiveInstance;

    // Appends every visible entity of the trees (depth first; children of
    // hidden parents too) to the list of its kind.
    static void CollectEntitiesRec(const std::vector<PLXSceneEntity*>& entities, std::vector<PLXSceneEntity*>& list0,
                            std::vector<PLXSceneEntity*>& list1, std::vector<PLXSceneEntity*>& list2,
                            std::vector<PLXSceneEntity*>& list3);

private:
    void ForgetEntity(PLXSceneEntity* pEntity);

    static PLXSceneWorld* s_pSortingWorld;
    static std::vector<PLXSceneWorld*>& LiveWorlds();
};

// True when a is drawn before b in the transparent list: the smaller z-order
// first, then the farther from the active world's camera (the world being
// sorted when the callbacks have no active world).
bool CameraSort(MVRSceneEntity* a, MVRSceneEntity* b);
