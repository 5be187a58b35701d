/*
 * Draws one instance of a shared engine model as a chart entity and tints it on the way. A load
 * stores the name and goes through ReloadModel, which swaps the instance and recomputes the box;
 * the draw methods then push the entity's matrix, run the instance and pop again. As the instance
 * draws, OnRenderNodeTriangleSet puts the entity's colour and override texture into the material.
 * Drawing and animation reach the instance through CurrentInstance, which hides it once its model
 * manager has been replaced, until Update loads the model anew.
 */
#include "chart/scene/PLXModelSceneEntity.h"

#include "chart/scene/PLXTransformStack.h"
#include "engine/MVRModelInstance.h"
#include "engine/MVRModelManager.h"
#include "foundation/MVRFileSystem.h"
#include "foundation/MVRLog.h"
#include "foundation/MVRMemory.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRRenderPassType.h"
#include "graphics/MVRTextureManager.h"
#include "reflection/MVRRegistration.h"

namespace {

// The transparent pass of the engine's pipeline.
constexpr eMVRRenderPassType kTransparentPass = static_cast<eMVRRenderPassType>(6);
constexpr eMVRRenderPassType kRawPass = static_cast<eMVRRenderPassType>(1);

// Refuses what Java may hand over as a buffer: null data or a negative size
// (the file system trusts the byte count as it is).
bool CheckBuffer(const char* pWhat, const char* pName, const unsigned char* pData, int iSize) {
    // The callers cast the size to unsigned, where -1 would turn into 4294967295 bytes. A size of
    // zero passes, and the name is not tested, since the callers treat null as the empty name.
    if (pData != nullptr && iSize >= 0) return true;
    MVRFatalError("PLXModelSceneEntity::%s: refused: name %s, data %s, size %d", pWhat, pName ? pName : "(null)",
                  pData ? "given" : "(null)", iSize);
    return false;
}

}  // namespace

// Generation 0 needs no special care: with a null instance, CurrentInstance returns null whatever
// the manager's generation is.
PLXModelSceneEntity::PLXModelSceneEntity()
    : m_pModelInstance(nullptr),
      m_bBoundsInvalid(false),
      m_pTexture(nullptr),
      m_vDiffuseColor(1, 1, 1, 1),
      m_uiModelGeneration(0) {}

// Delegating first matters, because ReloadModel deletes the old instance and so needs the pointer
// to be null already.
PLXModelSceneEntity::PLXModelSceneEntity(const char* pName) : PLXModelSceneEntity() {
    m_strModelName = pName ? pName : "";
    ReloadModel();
}

// The model name is left out too, so ReloadModel on the copy takes the empty-name path and the
// destructor has no reference to give back.
PLXModelSceneEntity::PLXModelSceneEntity(const PLXModelSceneEntity& other)
    : PLXSceneEntity(),
      MVRModelInstanceCallback(),
      m_pModelInstance(nullptr),
      m_bBoundsInvalid(false),
      m_pTexture(other.m_pTexture),
      m_vDiffuseColor(other.m_vDiffuseColor),
      m_uiModelGeneration(0) {
    m_iEntityId = other.m_iEntityId;
    m_Position = other.m_Position;
    m_RotationAxis = other.m_RotationAxis;
    m_fRotationAngle = other.m_fRotationAngle;
    m_Scale = other.m_Scale;
    m_bVisible = other.m_bVisible;
    m_CurrentPass = other.m_CurrentPass;
    m_Transform = other.m_Transform;
    m_iZOrder = other.m_iZOrder;
    m_BoundBox = MVRBBox(MVRVector3(0, 0, 0), MVRVector3(0, 0, 0));
}

void PLXModelSceneEntity::SetTexture(MVRTexture* pTexture) {
    m_pTexture = pTexture;
    MVRTextureManager::FollowSlot(&m_pTexture);
}

PLXModelSceneEntity::~PLXModelSceneEntity() {
    // SetTexture registered the address of this member, so it has to be withdrawn before the
    // memory goes.
    MVRTextureManager::ForgetSlot(&m_pTexture);
    // The reference is released to the manager it was taken from only: a
    // later manager holds none of this entity's.
    const bool bHeld = m_pModelInstance != nullptr && CurrentInstance() != nullptr;
    // bHeld is worked out before this line because clearing the pointer would make CurrentInstance
    // return null. The instance goes before the reference, so that it does not outlive the model
    // it was built on.
    MVRDeleteAndClear(m_pModelInstance);
    if (bHeld && !m_strModelName.empty()) MVRModelManager::ms_Singleton->Release(m_strModelName.c_str());
}

MVRModelInstance* PLXModelSceneEntity::CurrentInstance() const {
    // A stale instance stays in m_pModelInstance while this returns null; Update takes that
    // combination as its sign to load again.
    return m_uiModelGeneration == MVRModelManager::CurrentGeneration() ? m_pModelInstance : nullptr;
}

void PLXModelSceneEntity::ReloadModel() {
    MVRDeleteAndClear(m_pModelInstance);
    if (m_strModelName.empty()) {
        // This box ignores the transform, unlike the one ComputeBounds makes without a model: for
        // an entity moved to (5, 0, 0), an empty name gives a box at (0, 0, 0), but a name that
        // yields no model gives one at (5, 0, 0).
        m_BoundBox = MVRBBox(MVRVector3(0, 0, 0), MVRVector3(0, 0, 0));
        return;
    }
    MVRModelManager* pManager = MVRModelManager::ms_Singleton;
    MVRModel* pModel = pManager ? pManager->Aquire(m_strModelName.c_str()) : nullptr;
    if (pModel != nullptr) {
        m_pModelInstance = new MVRModelInstance(pModel);
        m_pModelInstance->m_pCallback = this;
        m_uiModelGeneration = MVRModelManager::CurrentGeneration();
    }
    ComputeBounds();
}

void PLXModelSceneEntity::ComputeBounds() {
    MVRModelInstance* pInstance = CurrentInstance();
    if (pInstance == nullptr || pInstance->m_pModel == nullptr) {
        const MVRVector3 origin = m_Transform.TransformPoint(MVRVector3(0, 0, 0));
        m_BoundBox = MVRBBox(origin, origin);
        return;
    }
    const MVRBBox& box = pInstance->m_pModel->m_BoundingBox;
    const MVRVector3 a = m_Transform.TransformPoint(box.min);
    const MVRVector3 b = m_Transform.TransformPoint(box.max);
    // Sorting by component keeps min below max when the transform mirrors: with x scaled by -1,
    // corners at 1 and 3 become -1 and -3, and the box runs from -3 to -1.
    m_BoundBox = MVRBBox(Vector3Min(a, b), Vector3Max(a, b));
}

void PLXModelSceneEntity::LoadModel(const char* pName) {
    m_strModelName = pName ? pName : "";
    ReloadModel();
}

void PLXModelSceneEntity::LoadModel(const char* pName, unsigned char* pData, int iSize) {
    if (!CheckBuffer("LoadModel", pName, pData, iSize)) return;
    m_strModelName = pName ? pName : "";
    if (m_strModelName.empty()) {   // nothing to register: no model
        ReloadModel();
        return;
    }
    // The name is not empty here, so pName cannot be null. The registration has to surround
    // ReloadModel, because that is where the manager is asked for the model by this name.
    MVRFileSystem::RegisterBufferFileStream(pName, pData, static_cast<unsigned>(iSize));
    ReloadModel();
    MVRFileSystem::UnregisterBufferFileStream(pName);
}

void PLXModelSceneEntity::LoadTexture(const char* pName, unsigned char* pData, int iSize) {
    if (!CheckBuffer("LoadTexture", pName, pData, iSize)) return;
    MVRTextureManager* pTextures = MVRTextureManager::ms_Singleton;
    // Without a texture manager the previous override texture stays in place.
    if (pTextures == nullptr) return;
    if (pName == nullptr || *pName == '\0') {   // no name to register the bytes under
        m_pTexture = pTextures->Aquire("", eDefaultTextureType(), false);
        return;
    }
    MVRFileSystem::RegisterBufferFileStream(pName, pData, static_cast<unsigned>(iSize));
    m_pTexture = pTextures->Aquire(pName, eDefaultTextureType(), false);
    MVRFileSystem::UnregisterBufferFileStream(pName);
}

int PLXModelSceneEntity::GetKind() { return m_vDiffuseColor.a < 1.0f ? 1 : 0; }

// The three setters only mark the box; the next UpdateBounds or GetBounds recomputes it, so
// several changes in a row cost one computation.
void PLXModelSceneEntity::SetPosition(const MVRVector3& position) {
    m_bBoundsInvalid = true;
    PLXSceneEntity::SetPosition(position);
}

void PLXModelSceneEntity::SetRotation(const MVRVector3& axis, float fAngle) {
    m_bBoundsInvalid = true;
    PLXSceneEntity::SetRotation(axis, fAngle);
}

void PLXModelSceneEntity::SetScale(const MVRVector3& scale) {
    m_bBoundsInvalid = true;
    PLXSceneEntity::SetScale(scale);
}

void PLXModelSceneEntity::UpdateBounds() {
    if (!m_bBoundsInvalid) return;
    ComputeBounds();
    m_bBoundsInvalid = false;
}

MVRBBox* PLXModelSceneEntity::GetBounds() {
    UpdateBounds();
    return PLXSceneEntity::GetBounds();
}

void PLXModelSceneEntity::Update(float fDeltaTime) {
    // The manager test keeps the stale instance until a manager exists. Reloading earlier would
    // delete it and leave a null pointer, and this condition would then not hold again once a
    // manager came up.
    if (m_pModelInstance != nullptr && CurrentInstance() == nullptr && MVRModelManager::ms_Singleton != nullptr) {
        ReloadModel();
        m_bBoundsInvalid = true;
    }
    PLXSceneEntity::Update(fDeltaTime);
    if (MVRModelInstance* pInstance = CurrentInstance()) pInstance->UpdateAnimations(fDeltaTime);
}

void PLXModelSceneEntity::UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) {
    if (MVRModelInstance* pInstance = CurrentInstance()) pInstance->UpdateVisbility(pCamera, uiMask);
    PLXSceneEntity::UpdateVisibility(pCamera, uiMask);
}

bool PLXModelSceneEntity::PushTransform() { return PLXPushTransform(PLXWorldMatrixStack(), m_Transform); }

void PLXModelSceneEntity::PopTransform() { PLXPopTransform(PLXWorldMatrixStack()); }

void PLXModelSceneEntity::Render() {
    // A failed push has put nothing on the stack, so the return must skip PopTransform; popping
    // here would remove a matrix that belongs to someone else.
    if (!PushTransform()) return;
    if (MVRModelInstance* pInstance = CurrentInstance()) {
        if (m_CurrentPass == kTransparentPass)
            pInstance->RenderDeferred(kTransparentPass);
        else
            pInstance->Render(m_CurrentPass);
    }
    PopTransform();
}

void PLXModelSceneEntity::RenderRaw() {
    // The pass is tested before the push, so a draw in another pass leaves the matrix stack
    // untouched.
    if (m_CurrentPass != kRawPass || !PushTransform()) return;
    if (MVRModelInstance* pInstance = CurrentInstance()) pInstance->RenderRaw(kRawPass);
    PopTransform();
}

void PLXModelSceneEntity::DebugRender() {
    MVRModelInstance* pInstance = CurrentInstance();
    if (pInstance == nullptr) {
        // The box already went through m_Transform, so it is drawn without a push; the instance's
        // own debug drawing below does need the matrix.
        MVRDebugDraw::RenderAABB(m_BoundBox.min, m_BoundBox.max);
        return;
    }
    if (!PushTransform()) return;
    pInstance->DebugRender();
    PopTransform();
}

void PLXModelSceneEntity::OnRenderNodeTriangleSet(unsigned, const MVRModelGeometry&, const MVRModelMaterial& source,
                                                  MVRModelMaterial& target) {
    // The tint goes into a copy, so the source material stays as it is for other instances of the
    // model. The entity's colour replaces the material's, alpha included, and is not multiplied
    // with it.
    target = source;
    target.m_vDiffuseColor = MVRVector4(m_vDiffuseColor.r, m_vDiffuseColor.g, m_vDiffuseColor.b, m_vDiffuseColor.a);
    // Without an override texture the diffuse constant is not touched. With one, the refresh is
    // needed because a shader may already be active when this callback runs.
    if (m_pTexture != nullptr && MVRGlobalShaderConstants::ms_Singleton) {
        MVRShaderConstant& diffuse = MVRGlobalShaderConstants::ms_Singleton->m_Constants[MVR_GSC_DIFFUSE_TEXTURE];
        diffuse.SetTexture(m_pTexture);
        diffuse.RefreshValueInActiveShader();
    }
}

MVR_DEFINE_NO_MEMBERS(PLXModelSceneEntity, PLXModelSceneEntity)
MVR_REGISTER_CLASS(PLXModelSceneEntity, MVR_INIT_ORDER_PLXModelSceneEntity)
