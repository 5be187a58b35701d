/*
 * Keeps the chart's entities, sorts them once per update into four draw lists by kind, and draws
 * those lists. Update has to run before drawing: it refreshes the clip planes and the global
 * scale, flattens the entity trees and orders the transparent list, and the draw methods only walk
 * the result. DrawEntities and DrawEntitiesRaw take lists 0 and 1, RenderHUD takes 2 and 3. A
 * static list of live worlds lets a dying entity or render pass info be dropped from every world,
 * while a dying world clears the pointers that entities hold to it.
 */
#include "chart/scene/PLXSceneWorld.h"

#include <algorithm>
#include <stdexcept>

#include "chart/draw/PLXImmediateDraw.h"
#include "chart/scene/PLXCallbacks.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"

// The world constructed last; it becomes null when that world dies, even if older worlds are still
// alive.
PLXSceneWorld* PLXSceneWorld::s_pActiveInstance = nullptr;
// Set only while Update sorts, to give CameraSort, which takes no world argument, a camera to
// measure from.
PLXSceneWorld* PLXSceneWorld::s_pSortingWorld = nullptr;

namespace {

// The world-matrix stack with a copy of its top pushed and scaled by the
// global scale (the scale acts before the existing transform). False, with
// nothing pushed, on a full stack or without the global constants.
bool PushScaledWorldMatrix(const MVRVector3& scale) {
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    if (!pGlobals) return false;
    MVRMatrixStack& stack = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    // The new entry needs index m_iTop + 1 to lie inside the array. The caller keeps the result
    // and pops only after true, otherwise it would remove someone else's matrix.
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return false;
    // Copied before the index moves, because Top() then refers to the new slot.
    stack.m_Matrices[stack.m_iTop + 1] = stack.Top();
    ++stack.m_iTop;
    stack.Top().Scale(scale.x, scale.y, scale.z);
    pGlobals->RefreshCommonShaderConstants();
    return true;
}

// Only for use after a successful push, which also proves that the global constants exist.
void PopWorldMatrix() {
    MVRGlobalShaderConstants* pGlobals = MVRGlobalShaderConstants::ms_Singleton;
    MVRMatrixStack& stack = pGlobals->m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    if (stack.m_iTop > 0) --stack.m_iTop;
    pGlobals->RefreshCommonShaderConstants();
}

// Removes every occurrence of the pointer and keeps the order of the rest; a pointer that is not
// listed changes nothing.
template <class T>
void Erase(std::vector<T*>& list, T* pEntity) {
    list.erase(std::remove(list.begin(), list.end(), pEntity), list.end());
}

}  // namespace

PLXSceneWorld::PLXSceneWorld()
    : m_GlobalScale(1.0f, 1.0f, 1.0f),
      m_bLeftHanded(true),
      m_pRenderPassInfo(nullptr),
      m_WorldDimensions(300.0f, 200.0f, 300.0f),
      m_abClipPlanes{false, false, false, false, false, false},
      m_CurrentRenderPass(static_cast<eMVRRenderPassType>(0)),
      m_uiDeviceGeneration(MVRGraphicsSubSystem::CurrentGeneration()) {
    for (MVRPlane& plane : m_ClipPlanes) plane = MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
    s_pActiveInstance = this;
    LiveWorlds().push_back(this);
}

// A function-local static is built on first use, so a world constructed during static
// initialisation still finds the list ready.
std::vector<PLXSceneWorld*>& PLXSceneWorld::LiveWorlds() {
    static std::vector<PLXSceneWorld*> s_Worlds;
    return s_Worlds;
}

void PLXSceneWorld::ForgetEntityInAllWorlds(PLXSceneEntity* pEntity) {
    for (PLXSceneWorld* pWorld : LiveWorlds()) pWorld->ForgetEntity(pEntity);
}

// Compares addresses only, so it can be called for an info that is being destroyed. A null
// argument changes nothing.
void PLXSceneWorld::ForgetRenderPassInfoInAllWorlds(const PLXRenderPassInfo* pInfo) {
    for (PLXSceneWorld* pWorld : LiveWorlds())
        if (pInfo && pWorld->m_pRenderPassInfo == pInfo) pWorld->m_pRenderPassInfo = nullptr;
}

PLXSceneWorld::~PLXSceneWorld() {
    // Leaves the list first, so that no sweep over all worlds reaches this one while it is being
    // torn down.
    Erase(LiveWorlds(), this);
    if (s_pActiveInstance == this) s_pActiveInstance = nullptr;
    if (s_pSortingWorld == this) s_pSortingWorld = nullptr;
    if (PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks()) {
        if (pCallbacks->GetActiveWorld() == this) pCallbacks->SetActiveWorld(nullptr);
    }
    // Entities outlive the world (Java owns them): none may keep pointing here.
    for (MVRSceneEntity* pEntity : m_Entities)
        if (PLXSceneEntity* pChart = dynamic_cast<PLXSceneEntity*>(pEntity))
            if (pChart->GetWorld() == this) pChart->SetWorld(nullptr);
    // The draw lists can also hold child entities that m_Entities does not list. The world test
    // spares entities that have since moved to another world, and SetWorld passes the null on to
    // the whole subtree. No null test is needed, as CollectEntitiesRec never stores a null.
    for (std::vector<PLXSceneEntity*>& list : m_DrawLists)
        for (PLXSceneEntity* pEntity : list)
            if (pEntity->GetWorld() == this) pEntity->SetWorld(nullptr);
    // Also entities no longer listed (cleared) that still point here.
    PLXSceneEntity::ForgetWorld(this);
}

void PLXSceneWorld::Init() {
    // The base goes first, so that the camera settings below are the ones that remain.
    MVRSceneWorld::Init();
    m_MainCamera.m_strName = "PLEXARO CAMERA";
    m_MainCamera.m_fNearClip = 10.0f;
    m_pCameraController = nullptr;
}

// An entity that is not a chart entity comes back as null, so a null does not prove that the slot
// is empty.
PLXSceneEntity* PLXSceneWorld::GetEntity(unsigned int uiIndex) {
    return dynamic_cast<PLXSceneEntity*>(MVRSceneWorld::GetEntity(uiIndex));
}

void PLXSceneWorld::AddEntity(PLXSceneEntity* pEntity) {
    // Thrown before the base is called, so a null leaves the entity list unchanged.
    if (!pEntity) throw std::invalid_argument("_pEntity cannot be null!");
    MVRSceneWorld::AddEntity(pEntity);
    pEntity->SetWorld(this);
}

// Clears the world in the entity's whole subtree. The draw lists are not edited here; they are
// rebuilt by the next Update.
void PLXSceneWorld::RemoveEntity(PLXSceneEntity* pEntity) {
    if (pEntity) pEntity->SetWorld(nullptr);
    MVRSceneWorld::RemoveEntity(pEntity);
}

// Called from the entity's destructor through ForgetEntityInAllWorlds. It works by address and
// calls nothing on the entity, whose derived parts are already gone by then.
void PLXSceneWorld::ForgetEntity(PLXSceneEntity* pEntity) {
    m_Entities.erase(std::remove(m_Entities.begin(), m_Entities.end(), static_cast<MVRSceneEntity*>(pEntity)),
                     m_Entities.end());
    m_VisibleEntities.erase(
        std::remove(m_VisibleEntities.begin(), m_VisibleEntities.end(), static_cast<MVRSceneEntity*>(pEntity)),
        m_VisibleEntities.end());
    for (std::vector<PLXSceneEntity*>& list : m_DrawLists) Erase(list, pEntity);
}

void PLXSceneWorld::RenderObjects(MVRCamera* pCamera) { DrawEntities(m_CurrentRenderPass, pCamera); }
void PLXSceneWorld::RenderObjectsRaw(MVRCamera* pCamera) { DrawEntitiesRaw(m_CurrentRenderPass, pCamera); }

// Entry i matches entry i of m_Entities, with null where that one is not a chart entity, so
// callers have to test each pointer. The vector is a member refilled on every call, which also
// changes what an earlier caller sees through its pointer.
std::vector<PLXSceneEntity*>* PLXSceneWorld::GetPLXEntities() {
    m_PLXEntities.clear();
    m_PLXEntities.reserve(m_Entities.size());
    for (MVRSceneEntity* pEntity : m_Entities) m_PLXEntities.push_back(dynamic_cast<PLXSceneEntity*>(pEntity));
    return &m_PLXEntities;
}

// Unlike the roots gathered in Update, this drops entities whose own flag is off, and it does not
// descend into children.
std::vector<PLXSceneEntity*> PLXSceneWorld::GetVisiblePLXEntities() {
    std::vector<PLXSceneEntity*> visible;
    for (MVRSceneEntity* pEntity : m_VisibleEntities) {
        PLXSceneEntity* pChart = dynamic_cast<PLXSceneEntity*>(pEntity);
        if (pChart && pChart->IsVisible()) visible.push_back(pChart);
    }
    return visible;
}

MVRPlane PLXSceneWorld::GetWorldClipPlane(int i) const {
    if (i < 0 || i >= 6) return MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
    return m_ClipPlanes[i];
}

// An index outside 0 to 5 is ignored. The flag alone does not change the plane; the next Update
// recomputes it.
void PLXSceneWorld::SetClipPlane(int i, bool bEnabled) {
    if (i < 0 || i >= 6) return;
    m_abClipPlanes[i] = bEnabled;
}

void PLXSceneWorld::Update(float fDeltaTime) {
    const unsigned uiDevice = MVRGraphicsSubSystem::CurrentGeneration();
    // Generation 0 is treated as no device and is never stored here. Going from 0 to 1 only
    // records the first device, 1 to 2 restarts the entities, and 2 to 0 to 3 restarts them once,
    // at 3, because the 2 was kept.
    if (uiDevice != 0) {
        if (m_uiDeviceGeneration != 0 && m_uiDeviceGeneration != uiDevice) {
            // The list is read again after every call: an override may change it.
            m_uiDeviceGeneration = uiDevice;
            for (size_t i = 0; i < m_Entities.size(); ++i)
                if (PLXSceneEntity* pEntity = dynamic_cast<PLXSceneEntity*>(m_Entities[i])) pEntity->OnEngineRestart();
        }
        m_uiDeviceGeneration = uiDevice;
    }
    // The size goes in first because the clip planes are then computed by the same calculator.
    m_AxisPlaneCalculator.SetSize(m_WorldDimensions.x, m_WorldDimensions.y, m_WorldDimensions.z);
    m_AxisPlaneCalculator.UpdateWorldClipPlanes(m_abClipPlanes, m_ClipPlanes);
    // A right-handed world is mirrored in z: a point at (10, 20, 30) is drawn at (10, 20, -30).
    // The draw methods push this scale themselves.
    m_GlobalScale = m_bLeftHanded ? MVRVector3(1.0f, 1.0f, 1.0f) : MVRVector3(1.0f, 1.0f, -1.0f);
    MVRSceneWorld::Update(fDeltaTime);
    for (std::vector<PLXSceneEntity*>& list : m_DrawLists) list.clear();
    // Every chart entity of the visible list, whatever its own flag: the
    // collection skips invisible entities but still visits their children.
    std::vector<PLXSceneEntity*> roots;
    roots.reserve(m_VisibleEntities.size());
    for (MVRSceneEntity* pEntity : m_VisibleEntities)
        if (PLXSceneEntity* pChart = dynamic_cast<PLXSceneEntity*>(pEntity)) roots.push_back(pChart);
    CollectEntitiesRec(roots, m_DrawLists[0], m_DrawLists[1], m_DrawLists[2], m_DrawLists[3]);
    // The previous value is saved and put back, so an enclosing sort in another world would keep
    // its own.
    PLXSceneWorld* pPrevious = s_pSortingWorld;
    s_pSortingWorld = this;
    // Only the transparent list is sorted, since blending depends on draw order; the others keep
    // the order of the tree walk. std::sort is not stable, so entities that compare equal may swap
    // places between frames.
    std::sort(m_DrawLists[1].begin(), m_DrawLists[1].end(),
              [](PLXSceneEntity* a, PLXSceneEntity* b) { return CameraSort(a, b); });
    s_pSortingWorld = pPrevious;
}

// Walks depth first and adds a parent before its children, each to the list of its own kind, so a
// transparent child of an opaque parent lands in list 1. The lists are appended to, never cleared
// here.
void PLXSceneWorld::CollectEntitiesRec(const std::vector<PLXSceneEntity*>& entities, std::vector<PLXSceneEntity*>& list0,
                                       std::vector<PLXSceneEntity*>& list1, std::vector<PLXSceneEntity*>& list2,
                                       std::vector<PLXSceneEntity*>& list3) {
    for (size_t i = 0; i < entities.size(); ++i) {
        PLXSceneEntity* pEntity = entities[i];
        if (!pEntity) continue;
        if (pEntity->IsVisible()) {
            switch (pEntity->GetKind()) {
                case 0: list0.push_back(pEntity); break;
                case 1: list1.push_back(pEntity); break;
                case 2: list2.push_back(pEntity); break;
                case 3: list3.push_back(pEntity); break;
                // Reached only for visible entities; an invisible one is not asked for its kind.
                default: throw std::out_of_range("Unsupported Scene Entity Kind.");
            }
        }
        CollectEntitiesRec(pEntity->GetChildEntities().GetItems(), list0, list1, list2, list3);
    }
}

// Opaque entities go first, so that the transparent ones can blend over what is already there.
// Each push has its pop under the same condition, which keeps the stacks level when the device or
// the blend state is missing.
void PLXSceneWorld::DrawEntities(eMVRRenderPassType pass, MVRCamera*) {
    const bool bPushed = PushScaledWorldMatrix(m_GlobalScale);
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    if (pDevice) PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[0]);
    for (size_t i = 0; i < m_DrawLists[0].size(); ++i) m_DrawLists[0][i]->Draw(pass);
    if (pDevice) PLXImmediateDraw::PopDepthStencilState();

    MVRBlendState* pWallBlend = PLXImmediateDraw::GetWallBlendState();
    if (pDevice) PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[5]);
    if (pWallBlend) PLXImmediateDraw::PushBlendState(*pWallBlend);
    for (size_t i = 0; i < m_DrawLists[1].size(); ++i) m_DrawLists[1][i]->Draw(pass);
    if (pWallBlend) PLXImmediateDraw::PopBlendState();
    if (pDevice) PLXImmediateDraw::PopDepthStencilState();
    if (bPushed) PopWorldMatrix();
}

// Draws the same two lists in the same order but sets no depth or blend state, leaving both to the
// caller. Overlays are left out.
void PLXSceneWorld::DrawEntitiesRaw(eMVRRenderPassType pass, MVRCamera*) {
    const bool bPushed = PushScaledWorldMatrix(m_GlobalScale);
    for (size_t i = 0; i < m_DrawLists[0].size(); ++i) m_DrawLists[0][i]->DrawRaw(pass);
    for (size_t i = 0; i < m_DrawLists[1].size(); ++i) m_DrawLists[1][i]->DrawRaw(pass);
    if (bPushed) PopWorldMatrix();
}

void PLXSceneWorld::RenderHUD() {
    const bool bPushed = PushScaledWorldMatrix(m_GlobalScale);
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRBlendState* pWallBlend = PLXImmediateDraw::GetWallBlendState();
    if (pDevice) PLXImmediateDraw::PushDepthStencilState(pDevice->m_DepthStencilStates[6]);
    if (pWallBlend) PLXImmediateDraw::PushBlendState(*pWallBlend);
    // Render is called directly, so an overlay's current pass is not updated and still holds the
    // value of its last Draw or DrawRaw.
    for (size_t i = 0; i < m_DrawLists[2].size(); ++i) m_DrawLists[2][i]->Render();

    if (pDevice) {
        const MVRPrimaryTarget* pTarget = pDevice->GetPrimaryTarget();
        // List 3 is laid out in the target's own pixels, or in a 1 x 1 area when there is no
        // target.
        pDevice->Begin2DMode(pTarget ? pTarget->m_iWidth : 1, pTarget ? pTarget->m_iHeight : 1, false);
    }
    for (size_t i = 0; i < m_DrawLists[3].size(); ++i) m_DrawLists[3][i]->Render();
    // 2D mode ends before the states and the world matrix pushed ahead of it are popped, so
    // everything unwinds in reverse order.
    if (pDevice) pDevice->End2DMode();

    if (pWallBlend) PLXImmediateDraw::PopBlendState();
    if (pDevice) PLXImmediateDraw::PopDepthStencilState();
    if (bPushed) PopWorldMatrix();
}

bool CameraSort(MVRSceneEntity* a, MVRSceneEntity* b) {
    const int iOrderA = a->GetZOrder();
    const int iOrderB = b->GetZOrder();
    // The z order outranks distance: order 1 is drawn before order 2 even when it is nearer to the
    // camera.
    if (iOrderA != iOrderB) return iOrderA < iOrderB;

    PLXSceneWorld* pWorld = nullptr;
    // The world is looked for in the callbacks first, then in the running sort, then in the first
    // entity. If none is found, entities of equal z order count as equal.
    if (PLXCallbacks* pCallbacks = PLXCallbacks::GetCallBacks()) pWorld = pCallbacks->GetActiveWorld();
    if (!pWorld) pWorld = PLXSceneWorld::GetSortingWorld();
    if (!pWorld) {
        if (PLXSceneEntity* pChart = dynamic_cast<PLXSceneEntity*>(a)) pWorld = pChart->GetWorld();
    }
    if (!pWorld) return false;
    const MVRVector3& eye = pWorld->GetMainCamera()->m_Loc;
    auto squaredDistance = [&eye](const MVRVector3& p) {
        const float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    // Farther entities come first, so nearer ones blend over them. With the eye at the origin, (0,
    // 0, 20) gives 400 and (3, 4, 0) gives 25, so the first is drawn earlier. Squares order the
    // same way as distances and save the root. The strict comparison is required by std::sort,
    // which needs false for equal entities.
    return squaredDistance(a->GetPosition()) > squaredDistance(b->GetPosition());
}
