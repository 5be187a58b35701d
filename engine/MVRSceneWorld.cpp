/*
 * Keeps a scene's entities, camera, sun and sky, and draws the entities when a render pass asks.
 * Update does the frame's work in order: light direction, sky constant, camera controller, then
 * the entities, and ends by rebuilding m_VisibleEntities. DrawEntities and DrawEntitiesAlpha walk
 * that rebuilt list, so an entity added since the last Update is not drawn by them yet, while
 * DrawEntitiesRaw and GetAABB walk m_Entities directly. The sky texture exists only after OnRTU
 * has run with a texture manager present.
 */
#include "engine/MVRSceneWorld.h"

#include "engine/MVRText.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRTexture.h"
#include "graphics/MVRTextureManager.h"
#include "reflection/MVRRegistration.h"

namespace {

const float kPi = 3.14159265358979f;

}  // namespace

// m_CameraController is built on m_MainCamera, which the class declares first; swapping the two
// declarations would bind the controller to a camera not yet constructed.
MVRSceneWorld::MVRSceneWorld()
    : m_pCameraController(nullptr), m_CameraController(m_MainCamera), m_pSkyTexture(nullptr) {
    SetDefaults();
    m_CameraController.m_fDistance = 100.0f;
    m_CameraController.m_fMoveSpeed *= 10.2f;
    m_CameraController.m_fRotateSpeed *= 0.5f;
    m_pCameraController = &m_CameraController;
}

MVRSceneWorld::MVRSceneWorld(const MVRSceneWorld& other)
    : MVRSceneWorldInterface(other),
      m_Entities(other.m_Entities),
      m_VisibleEntities(other.m_VisibleEntities),
      m_MainLightDirection(other.m_MainLightDirection),
      m_MainCamera(other.m_MainCamera),
      m_pCameraController(nullptr),
      m_CameraController(m_MainCamera),
      m_SkyTextureName(other.m_SkyTextureName),
      m_SunColor(other.m_SunColor),
      m_SunShininessStrength(other.m_SunShininessStrength),
      m_SunAngles(other.m_SunAngles),
      m_pSkyTexture(nullptr) {
    // The settings go over one by one because the controller is bound to its own world's camera; a
    // setting missing from this list would keep its constructed value in the copy.
    const MVRCameraController& source = other.m_CameraController;
    m_CameraController.m_bFlyMode = source.m_bFlyMode;
    m_CameraController.m_fDistance = source.m_fDistance;
    m_CameraController.m_fMoveSpeed = source.m_fMoveSpeed;
    m_CameraController.m_fZoomSpeed = source.m_fZoomSpeed;
    m_CameraController.m_fRotateSpeed = source.m_fRotateSpeed;
    m_CameraController.m_Target = source.m_Target;
    if (other.m_pCameraController) m_pCameraController = &m_CameraController;
}

MVRSceneWorld::~MVRSceneWorld() { MVRDeleteAndClear(m_pSkyTexture); }

void MVRSceneWorld::SetDefaults() {
    m_MainCamera.Init(MVRVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f);
    m_MainCamera.SetNearClip(0.05f);
    m_MainCamera.SetFarClip(4000.0f);
    m_SkyTextureName = "textures/sky/cubemap-quil.dds";
    m_SunColor = MVRColor3(1.2f, 0.4f, 0.1f);
    m_SunShininessStrength = MVRVector2(256.0f, 12.0f);
    m_SunAngles = MVRVector2(-45.0f, 45.0f);
    // These are the radians Update derives from the default angles of -45 and 45 degrees, so the
    // light direction already agrees with them before the first Update.
    m_MainLightDirection.FromYawPitchAngles(0.7853982f, -0.7853982f);
}

void MVRSceneWorld::OnRTU() {
    MVRDeleteAndClear(m_pSkyTexture);
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    if (!pTextures) return;
    MVRTexture* pSky = new MVRTexture();
    pSky->m_pPointer = pTextures->CreateInternalTexture(m_SkyTextureName.c_str());
    pSky->m_bLoaded = pSky->m_pPointer != nullptr;   // the handle owns the platform texture
    m_pSkyTexture = pSky;
}

void MVRSceneWorld::GetAABB(MVRVector4& min, MVRVector4& max) {
    MVRBBox box;
    for (size_t i = 0; i < m_Entities.size(); ++i)
        if (MVRSceneEntity* pEntity = m_Entities[i]) box.Expand(pEntity->m_BoundBox);
    min = MVRVector4(box.min.x, box.min.y, box.min.z, 0.0f);
    max = MVRVector4(box.max.x, box.max.y, box.max.z, 0.0f);
}

void MVRSceneWorld::DrawEntities(eMVRRenderPassType pass, MVRCamera*) {
    for (size_t i = 0; i < m_VisibleEntities.size(); ++i)
        if (MVRSceneEntity* pEntity = m_VisibleEntities[i]) pEntity->Draw(pass);
}

void MVRSceneWorld::DrawEntitiesRaw(eMVRRenderPassType pass, MVRCamera*) {
    for (size_t i = 0; i < m_Entities.size(); ++i)
        if (MVRSceneEntity* pEntity = m_Entities[i]) pEntity->DrawRaw(pass);
}

void MVRSceneWorld::DrawEntitiesAlpha(eMVRRenderPassType pass, MVRCamera* pCamera) {
    DrawEntities(pass, pCamera);
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pDevice || !pGlobals) return;
    pDevice->SetDepthStencilState(pDevice->m_DepthStencilStates[4]);

    MVRMatrixStack& stack = *pGlobals->m_pCurrentMatrixStack;
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return;   // a full stack: no cross
    ++stack.m_iTop;
    stack.Top() = MVRMatrix4::Identity;
    pGlobals->RefreshCommonShaderConstants();
    const MVRVector3& target = m_CameraController.m_Target;
    MVRMatrix4& top = stack.Top();
    // Moves the origin to the target in row-vector form: row 3 gains target.x times row 0,
    // target.y times row 1 and target.z times row 2. From the identity, a target of (5, 0, 2)
    // gives a translation of (5, 0, 2).
    for (int c = 0; c < 3; ++c) top.m[3][c] += target.x * top.m[0][c] + target.y * top.m[1][c] + target.z * top.m[2][c];
    pGlobals->RefreshCommonShaderConstants();
    MVRDebugDraw::RenderAxis(0.025f);
    // Undoes the push; the refresh after it makes the shared constants follow the earlier matrix
    // again for later draws.
    --stack.m_iTop;
    pGlobals->RefreshCommonShaderConstants();
}

void MVRSceneWorld::Update(float fDeltaTime) {
    // Degrees become radians with the sign turned: a yaw of -45 gives -45 * -pi / 180 = 0.7853982.
    // Whatever was written through GetMainLightDirection is overwritten here.
    m_MainLightDirection.FromYawPitchAngles(m_SunAngles.x * (-kPi) / 180.0f, m_SunAngles.y * (-kPi) / 180.0f);
    // Set again at each Update, so a texture that OnRTU replaced in between reaches the constant;
    // null is passed while there is none.
    if (MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton)
        pGlobals->m_Constants[MVR_GSC_ENVMAP_TEXTURE].SetTexture(m_pSkyTexture);
    // Runs before the entities so that UpdateVisibility gets the camera as moved for this frame.
    if (m_pCameraController) m_pCameraController->Update(fDeltaTime, true);
    // Indexed because an entity's Update may add entities, and a push_back that reallocates would
    // invalidate an iterator.
    for (size_t i = 0; i < m_Entities.size(); ++i) {
        MVRSceneEntity* pEntity = m_Entities[i];
        if (!pEntity) continue;
        pEntity->Update(fDeltaTime);
        pEntity->UpdateVisibility(&m_MainCamera, 1);
    }
    m_VisibleEntities.clear();
    for (MVRSceneEntity* pEntity : m_Entities)
        if (pEntity) m_VisibleEntities.push_back(pEntity);
}

void MVRSceneWorld::RemoveEntity(MVRSceneEntity* pEntity) {
    for (auto it = m_Entities.begin(); it != m_Entities.end(); ++it) {
        if (*it == pEntity) {
            m_Entities.erase(it);
            return;
        }
    }
}

void MVRSceneWorld::DestroyEntities() {
    // Nothing may draw the visible list until the next Update rebuilds it.
    m_VisibleEntities.clear();
    for (size_t i = 0; i < m_Entities.size(); ++i) {
        MVRSceneEntity* pEntity = m_Entities[i];
        // The slot is emptied before the delete, so code reached from the destructor finds null
        // there instead of an entity being destroyed.
        m_Entities[i] = nullptr;
        delete pEntity;
    }
    m_Entities.clear();
}

MVRSceneEntity* MVRSceneWorld::GetEntity(unsigned int uiIndex) {
    return uiIndex < m_Entities.size() ? m_Entities[uiIndex] : nullptr;
}

void MVRSceneWorld::WriteDebugInfo() {
    MVRText::Printf(0.0f, 20.0f, "Entities: visible/total = %d / %d", static_cast<int>(m_VisibleEntities.size()),
                    static_cast<int>(m_Entities.size()));
}

MVR_BEGIN_DEFINE_MEMBERS(MVRSceneWorldInterface, MVRSceneWorldInterface)
    MVR_METHOD(AddEntity, "AddAnEntity");
    MVR_METHOD(GetEntitiesCount, "Gets number of entities in the world");
    MVR_METHOD(GetEntity, "Get an entity using its index");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_ABSTRACT_CLASS(MVRSceneWorldInterface, MVR_INIT_ORDER_MVRSceneWorldInterface)

MVR_BEGIN_DEFINE_MEMBERS(MVRSceneWorld, MVRSceneWorld)
    MVR_MEMBER(m_SkyTextureName, "SkyCubeTexture", "", "string");
    MVR_MEMBER(m_SunColor, "SunColor", "", "MVRColor3");
    // New angles reach the light direction at the next Update, whereas a new m_SkyTextureName is
    // read at the next OnRTU.
    MVR_MEMBER(m_SunAngles, "SunAngles", "", "MVRVector2");
    MVR_MEMBER(m_SunShininessStrength, "SunShininessStrength", "", "MVRVector2");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_CLASS_WITH_PARENT(MVRSceneWorld, MVRSceneWorldInterface, MVR_INIT_ORDER_MVRSceneWorld)
