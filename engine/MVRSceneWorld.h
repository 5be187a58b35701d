#pragma once

#include <string>
#include <vector>

#include "engine/MVRCamera.h"
#include "engine/MVRCameraController.h"
#include "engine/MVRSceneEntity.h"
#include "foundation/MVRColor.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRRenderPassType.h"
#include "reflection/MVRExposedObject.h"

class MVRTexture;

// The world as the render passes and the lighting manager see it.
class MVRSceneWorldInterface : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRSceneWorldInterface)

public:
    ~MVRSceneWorldInterface() override {}

    virtual void GetAABB(MVRVector4& min, MVRVector4& max) = 0;
    virtual void DrawEntities(eMVRRenderPassType pass, MVRCamera* pCamera) = 0;
    virtual void DrawEntitiesRaw(eMVRRenderPassType pass, MVRCamera* pCamera) = 0;
    virtual void DrawEntitiesAlpha(eMVRRenderPassType pass, MVRCamera* pCamera) = 0;
    virtual void Update(float fDeltaTime) = 0;
    virtual void Init() = 0;
    virtual void ClearEntities() = 0;
    virtual void AddEntity(MVRSceneEntity* pEntity) = 0;
    virtual void RemoveEntity(MVRSceneEntity* pEntity) = 0;
    virtual void DestroyEntities() = 0;
    virtual unsigned int GetEntitiesCount() = 0;
    virtual MVRSceneEntity* GetEntity(unsigned int uiIndex) = 0;
    virtual MVRCamera* GetMainCamera() = 0;
    virtual std::vector<MVRSceneEntity*>& GetVisibleEntities() = 0;
    virtual MVRVector3& GetMainLightDirection() = 0;
    virtual MVRTexture* GetSkyTexture() = 0;
};

// The default world: an entity list (not owned), a main camera with an orbit
// controller, a sun and a sky cube map. Every loop over a list re-reads the
// list and its size after each call, so an entity appended during the loop
// is visited too, and skips null entries.
class MVRSceneWorld : public MVRSceneWorldInterface {
    MVR_DECLARE_EXPOSED_CLASS(MVRSceneWorld)

public:
    MVRSceneWorld();
    // Copies the entity lists, the camera, the sun and sky settings and the
    // controller's settings. The copy's controller drives the copy's own
    // camera (or none, as the source's), and the copy has no sky texture
    // until its own OnRTU: the source keeps owning its texture.
    MVRSceneWorld(const MVRSceneWorld& other);
    MVRSceneWorld& operator=(const MVRSceneWorld&) = delete;
    // Deletes the sky texture; the entities are not deleted.
    ~MVRSceneWorld() override;

    // Replaces the sky texture by the cube map m_SkyTextureName names.
    void OnRTU() override;

    // The union of the entities' boxes (from the empty box; w = 0).
    void GetAABB(MVRVector4& min, MVRVector4& max) override;
    // Draw of every visible entity (as of the last Update).
    void DrawEntities(eMVRRenderPassType pass, MVRCamera* pCamera) override;
    // DrawRaw of every entity.
    void DrawEntitiesRaw(eMVRRenderPassType pass, MVRCamera* pCamera) override;
    // DrawEntities, then a small axis cross at the orbit target without the
    // depth test.
    void DrawEntitiesAlpha(eMVRRenderPassType pass, MVRCamera* pCamera) override;
    // The sun direction, the sky into "EnvMapTexture", the controller, every
    // entity's Update and UpdateVisibility, and the visible list (all of them).
    void Update(float fDeltaTime) override;
    void Init() override {}
    void ClearEntities() override { m_Entities.clear(); }
    void AddEntity(MVRSceneEntity* pEntity) override { m_Entities.push_back(pEntity); }
    // Removes the first occurrence; nothing when absent.
    void RemoveEntity(MVRSceneEntity* pEntity) override;
    // Deletes every entity and empties both lists.
    void DestroyEntities() override;
    unsigned int GetEntitiesCount() override { return static_cast<unsigned int>(m_Entities.size()); }
    // Null beyond the list.
    MVRSceneEntity* GetEntity(unsigned int uiIndex) override;
    MVRCamera* GetMainCamera() override { return &m_MainCamera; }
    std::vector<MVRSceneEntity*>& GetVisibleEntities() override { return m_VisibleEntities; }
    MVRVector3& GetMainLightDirection() override { return m_MainLightDirection; }
    MVRTexture* GetSkyTexture() override { return m_pSkyTexture; }
    virtual std::vector<MVRSceneEntity*>& GetEntities() { return m_Entities; }

    // "Entities: visible/total = v / t" at (0, 20).
    void WriteDebugInfo();

    std::vector<MVRSceneEntity*> m_Entities;          // not owned
    std::vector<MVRSceneEntity*> m_VisibleEntities;   // rebuilt by Update
    MVRVector3 m_MainLightDirection;
    MVRCamera m_MainCamera;
    MVRCameraController* m_pCameraController;   // null: no controller runs
    MVRCameraController m_CameraController;     // bound to m_MainCamera
    std::string m_SkyTextureName;
    MVRColor3 m_SunColor;
    MVRVector2 m_SunShininessStrength;
    MVRVector2 m_SunAngles;                     // yaw and pitch, degrees
    MVRTexture* m_pSkyTexture;                  // owned

private:
    void SetDefaults();
};

MVR_DECLARE_TYPE_NAME(MVRSceneWorldInterface)
MVR_DECLARE_TYPE_NAME(MVRSceneWorld)
