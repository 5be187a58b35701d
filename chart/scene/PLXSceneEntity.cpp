#include "chart/scene/PLXSceneEntity.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "chart/scene/PLXSceneWorld.h"
#include "engine/MVRSelectionManager.h"

namespace {

// Every chart entity alive, so that a dying world or entity can reach all
// that point at it (children keep no pointer to their parent, and an entity
// cleared from a world's list keeps its world pointer). Never destroyed:
// entities may outlive the static destructors.
std::unordered_set<PLXSceneEntity*>& LiveEntities() {
    static auto* s_pLive = new std::unordered_set<PLXSceneEntity*>();
    return *s_pLive;
}

bool InSubtree(const PLXSceneEntity* pRoot, const PLXSceneEntity* pEntity) {
    if (pRoot == pEntity) return true;
    for (PLXSceneEntity* pChild : const_cast<PLXSceneEntity*>(pRoot)->GetChildEntities().GetItems())
        if (pChild && InSubtree(pChild, pEntity)) return true;
    return false;
}

}  // namespace

void PLXSceneEntity::ForgetWorld(const PLXSceneWorld* pWorld) {
    for (PLXSceneEntity* pEntity : LiveEntities())
        if (pEntity->m_pWorld == pWorld) pEntity->m_pWorld = nullptr;
}

PLXSceneEntity::PLXSceneEntity()
    : m_iEntityId(0),
      m_pWorld(nullptr),
      m_Position(0.0f, 0.0f, 0.0f),
      m_RotationAxis(0.0f, 1.0f, 0.0f),
      m_fRotationAngle(0.0f),
      m_Scale(1.0f, 1.0f, 1.0f),
      m_bVisible(true),
      m_pSelectionHelper(nullptr),
      m_CurrentPass(static_cast<eMVRRenderPassType>(0)),
      m_uiSelectionGeneration(0) {
    LiveEntities().insert(this);
}

PLXSceneEntity::~PLXSceneEntity() {
    ReleaseSelectionHelper();
    LiveEntities().erase(this);
    // Every listing goes, whatever this entity's world pointer says: in
    // worlds and their draw lists, and as a child of any parent.
    PLXSceneWorld::ForgetEntityInAllWorlds(this);
    for (PLXSceneEntity* pParent : LiveEntities())
        while (pParent->m_Children.Remove(this)) {
        }
}

void PLXSceneEntity::SetPosition(const MVRVector3& position) {
    m_Position = position;
    UpdateTransformation();
}

void PLXSceneEntity::SetRotation(const MVRVector3& axis, float fAngle) {
    m_RotationAxis = axis;
    m_fRotationAngle = fAngle;
    UpdateTransformation();
}

void PLXSceneEntity::SetScale(const MVRVector3& scale) {
    m_Scale = scale;
    UpdateTransformation();
}

void PLXSceneEntity::UpdateTransformation() {
    m_Transform = MVRMatrix4::Identity;
    MVRSceneEntity::SetRotation(m_RotationAxis, m_fRotationAngle);
    MVRSceneEntity::SetScale(m_Scale);
    MVRSceneEntity::SetPosition(m_Position);
}

// The walks re-read the child list and its length after every call: a child
// added during the walk is visited, a removal shifts the rest.
void PLXSceneEntity::Update(float fDeltaTime) {
    std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->Update(fDeltaTime);
}

void PLXSceneEntity::Draw(eMVRRenderPassType pass) {
    m_CurrentPass = pass;
    Render();
}

void PLXSceneEntity::DrawRaw(eMVRRenderPassType pass) {
    m_CurrentPass = pass;
    RenderRaw();
}

void PLXSceneEntity::DebugRender() {
    std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->DebugRender();
}

void PLXSceneEntity::UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) {
    std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->UpdateVisibility(pCamera, uiMask);
}

void PLXSceneEntity::SetMaterial(const MVRMaterial&) {}
void PLXSceneEntity::Render() {}
void PLXSceneEntity::RenderRaw() {}

void PLXSceneEntity::OnEngineRestart() {
    std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->OnEngineRestart();
}

int PLXSceneEntity::GetKind() { return 0; }
MVRBBox* PLXSceneEntity::GetBounds() { return &m_BoundBox; }
PLXMesh* PLXSceneEntity::GetMesh() { return nullptr; }
MVRTexture* PLXSceneEntity::GetHeightMap() { return nullptr; }

bool PLXSceneEntity::Borrows(const void*) const { return false; }

void PLXSceneEntity::SetWorld(PLXSceneWorld* pWorld) {
    m_pWorld = pWorld;
    std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->SetWorld(pWorld);
}

void PLXSceneEntity::AddChildEntityInternal(PLXSceneEntity* pChild) {
    // A null child, the entity itself or one of its ancestors would make the
    // tree a cycle (or crash the walks over it).
    if (!pChild || InSubtree(pChild, this))
        throw std::invalid_argument("a child entity must not be null, the entity itself or one of its ancestors");
    m_Children.Add(pChild);
    pChild->SetWorld(m_pWorld);
}

void PLXSceneEntity::RemoveChildEntityInternal(PLXSceneEntity* pChild) {
    if (pChild) pChild->SetWorld(nullptr);
    m_Children.Remove(pChild);
}

void PLXSceneEntity::ClearChildEntitiesInternal() { m_Children.Clear(); }

PLXSceneEntity* PLXSceneEntity::GetChildInternal(unsigned int uiIndex) const {
    const std::vector<PLXSceneEntity*>& children = m_Children.GetItems();
    return uiIndex < children.size() ? children[uiIndex] : nullptr;
}

void SetWorldToEntireSceneEntityTree(PLXSceneEntity* pEntity, PLXSceneWorld* pWorld) {
    if (pEntity) pEntity->SetWorld(pWorld);
}

bool PLXSceneEntity::HoldsCurrentSelectionHelper() const {
    const MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    if (!m_pSelectionHelper || !pManager) return false;
    // A helper at the same address in a later manager belongs to another entity.
    if (m_uiSelectionGeneration != 0 && m_uiSelectionGeneration != MVRSelectionManager::CurrentGeneration())
        return false;
    const std::vector<MVRSelectionHelper*>& helpers = pManager->m_Helpers;
    return std::find(helpers.begin(), helpers.end(), m_pSelectionHelper) != helpers.end() &&
           m_pSelectionHelper->m_pEntity == this;
}

MVRSelectionHelper* PLXSceneEntity::EnsureSelectionHelper(int iCount) {
    MVRSelectionManager* pManager = MVRSelectionManager::ms_Singleton;
    if (!HoldsCurrentSelectionHelper()) {
        m_pSelectionHelper = nullptr;
        m_uiSelectionGeneration = 0;
    }
    if (!pManager) return nullptr;
    if (m_pSelectionHelper == nullptr || m_pSelectionHelper->GetCount() < iCount) {
        if (m_pSelectionHelper != nullptr) pManager->UnregisterHelper(m_pSelectionHelper);
        m_pSelectionHelper = pManager->RegisterHelper(this, iCount);
        m_uiSelectionGeneration = m_pSelectionHelper ? MVRSelectionManager::CurrentGeneration() : 0;
    }
    return m_pSelectionHelper;
}

void PLXSceneEntity::ReleaseSelectionHelper() {
    if (HoldsCurrentSelectionHelper()) MVRSelectionManager::ms_Singleton->UnregisterHelper(m_pSelectionHelper);
    m_pSelectionHelper = nullptr;
    m_uiSelectionGeneration = 0;
}
