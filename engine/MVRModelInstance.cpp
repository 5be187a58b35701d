/*
 * Poses, skins and draws one instance of a shared model. An update advances the animation tracks,
 * walks the node tree from the root to refill the matrices of render nodes, bone slots and lights,
 * then skins each skinned geometry into its clone mesh. The draw passes read those results, so
 * they show the pose of the last update. Node matrices are relative to the model; the placement
 * comes from the global world stack, whose top the caller has set. Updating and the three
 * whole-model passes first check for a reload, because the arrays are sized by the model's counts.
 */
#include "engine/MVRModelInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/MVRLightingManager.h"
#include "graphics/MVRDebugDraw.h"
#include "graphics/MVREffectManager.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRImmediateDraw.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRMesh.h"
#include "graphics/MVRShaderEffect.h"
#include "graphics/MVRTextureManager.h"
#include "graphics/MVRVertexDeclaration.h"

// Entries are indexed by bone slot and overwritten by each geometry that uses the slot, so
// skinning must not run on two threads at once.
MVRMatrix4 g_aBonePalette[256];

namespace {

constexpr uint32_t kAmbientFlag = MVR_SHADER_FLAG_AMBIENT;

// Dereferences the singleton unchecked, so code that may run without a graphics subsystem has to
// test ms_Singleton first, as PerformPreSkinning does.
MVRGraphicsSubSystem& Device() { return *MVRGraphicsSubSystem::ms_Singleton; }
MVRGlobalShaderConstants& Globals() { return *MVRGlobalShaderConstants::ms_Singleton; }

// Push and pop on a matrix stack; a full stack refuses the push.
bool Push(MVRMatrixStack& stack) {
    // The new top starts as a copy of the old one, so a caller can combine with the parent matrix
    // straight away. A refused push changes nothing and must not be matched by a pop.
    if (stack.m_iTop + 1 >= MVR_MATRIX_STACK_DEPTH) return false;
    stack.m_Matrices[stack.m_iTop + 1] = stack.m_Matrices[stack.m_iTop];
    ++stack.m_iTop;
    return true;
}

void Pop(MVRMatrixStack& stack) {
    // The bottom entry is never removed, so the stack keeps a valid top.
    if (stack.m_iTop > 0) --stack.m_iTop;
}

void IdentityStack(MVRMatrixStack& stack) {
    // Only entry 0 needs a value: Push fills each higher entry before it becomes the top.
    stack.m_iTop = 0;
    stack.m_Matrices[0] = MVRMatrix4::Identity;
}

MVRRasterizerState& RasterizerOf(const MVRModelGeometry& g) {
    // Maps the geometry's value to a device state index, with larger values clamped to the last
    // entry: 1 gives state 2, and 7 is clamped to 2 and gives state 3.
    static const int kStates[3] = {0, 2, 3};
    return Device().m_RasterizerStates[kStates[std::min<uint32_t>(g.m_uiRasterizerState, 2)]];
}

void BindSlot(const MVRModel& m, int iConstant, unsigned uiSlot) {
    // An index beyond the model's textures and an empty slot both fall back to the white texture,
    // so the shader does not keep the texture of the previous subset. The refresh goes to the
    // active shader, so the effect has to be activated before this is called.
    MVRTexture* pTexture = uiSlot < m.m_uiNumTextures ? m.m_ppTextures[uiSlot] : nullptr;
    if (!pTexture && MVRTextureManager::ms_Singleton) pTexture = MVRTextureManager::ms_Singleton->GetWhite();
    MVRShaderConstant& c = Globals().m_Constants[iConstant];
    c.SetTexture(pTexture);
    c.RefreshValueInActiveShader();
}

void ActivateEffect(const MVRModel& m, unsigned uiEffect, eMVRRenderPassType pass, uint32_t uiFlags) {
    // With a missing effect nothing is activated, and the draw that follows uses whatever effect
    // was active before.
    if (uiEffect < m.m_uiNumEffects && m.m_ppEffects[uiEffect]) m.m_ppEffects[uiEffect]->Activate(pass, uiFlags);
}

MVRVector3 Transform(const MVRVector3& p, const MVRMatrix4& m) {
    // Treats the point as a row vector with w = 1: the translation sits in row 3, and there is no
    // divide by w.
    return MVRVector3(p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                      p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                      p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
}

void Grow(MVRBBox& box, const MVRVector3& p) {
    box.min = Vector3Min(box.min, p);
    box.max = Vector3Max(box.max, p);
}

}  // namespace

// ---------------------------------------------------------------------------
// Node animations

MVRModelNodeAnimation::MVRModelNodeAnimation(MVRModelAnimation* pAnimation)
    : m_pAnimation(pAnimation),
      m_pNode(nullptr),
      m_uiCurrentKey(0),
      m_fTime(pAnimation->m_uiNumKeys != 0 ? pAnimation->m_pfKeyTimes[0] : 0.0f) {}

// Moves the key cursor by at most one key per call, so a long step catches up over several
// updates. With key times 0, 1, 2 and a first step of 0.5, the time 0.5 is past key 0, the cursor
// moves to key 1, and the sample lies halfway between keys 0 and 1.
void MVRModelNodeAnimation::Update(float fDeltaTime) {
    const MVRModelAnimation& a = *m_pAnimation;
    if (a.m_uiPlaying != 1 || a.m_uiNumKeys == 0) return;
    const float* pTimes = a.m_pfKeyTimes;
    const unsigned n = a.m_uiNumKeys;
    m_fTime += fDeltaTime;
    // A track whose key has run past the last one starts again.
    if (m_uiCurrentKey >= n) {
        // The time beyond the last key is dropped rather than carried into the new round.
        m_uiCurrentKey = 0;
        m_fTime = pTimes[0];
    }
    if (m_fTime > pTimes[m_uiCurrentKey]) ++m_uiCurrentKey;
    // Past the last key the last key is sampled (nothing beyond it exists);
    // the next update restarts the track.
    const bool bPast = m_uiCurrentKey >= n;
    const unsigned uiCur = bPast ? n - 1 : m_uiCurrentKey;
    // At key 0 both ends are the same key. A track with a single key also ends up with index 0 for
    // both once it has run past.
    const unsigned uiPrev = bPast ? (n >= 2 ? n - 2 : 0) : (m_uiCurrentKey == 0 ? 0 : m_uiCurrentKey - 1);
    const float t0 = pTimes[uiPrev], t1 = pTimes[uiCur];
    float f = (m_fTime - t0) / (t1 - t0);
    // Two keys with equal times can give 0/0, which is NaN and would pass through the clamp
    // unpredictably; it is taken as 1, the current key.
    f = std::isnan(f) ? 1.0f : std::min(1.0f, std::max(0.0f, f));
    if (bPast) f = 1.0f;
    // Only tracks of eight floats per key are sampled: four for the translation, then four for the
    // quaternion. Others still advance their time and cursor but leave the transform as it was.
    if (a.m_uiValuesPerKey != 8) return;
    // Without a positive interval the previous transform stays. This happens on a restart: the
    // cursor is at key 0, both ends coincide, and the last key's pose is held for one more update.
    if (!(t1 - t0 > 0.0f) && !bPast) return;
    const float* pPrev = a.m_pfValues + 8 * static_cast<size_t>(uiPrev);
    const float* pCur = a.m_pfValues + 8 * static_cast<size_t>(uiCur);
    const MVRQuaternion q0(pPrev[4], pPrev[5], pPrev[6], pPrev[7]);
    const MVRQuaternion q1(pCur[4], pCur[5], pCur[6], pCur[7]);
    m_CurrentTransform.rotation = MVRQuaternion::Slerp(q0, q1, f);
    m_CurrentTransform.translation =
        MVRVector4(pPrev[0] * (1 - f) + pCur[0] * f, pPrev[1] * (1 - f) + pCur[1] * f,
                   pPrev[2] * (1 - f) + pCur[2] * f, pPrev[3] * (1 - f) + pCur[3] * f);
}

// ---------------------------------------------------------------------------
// Construction

MVRMesh* CreatePreSkinnedClone(MVRMesh& source) {
    // The skinning flag is dropped because the clone receives vertices that are already posed, so
    // its layout needs no blend data.
    const uint32_t uiFlags = source.m_pVertexDeclaration->CalculateShaderFlags() & ~MVR_SHADER_FLAG_SKINNING;
    MVRMesh* pClone = new MVRMesh(MVREffectManager::ms_Singleton->GetDeclaration(uiFlags));
    pClone->SetupAsStreamOutput(source);
    // As many vertices as the source, so that the skinning's upload holds them all.
    const MVRPlatformVertexBuffer& from = *source.GetVertexBuffer();
    // The count is limited by the source buffer's capacity: 500 vertices recorded in a buffer with
    // room for 400 give 400.
    pClone->GetVertexBuffer()->m_uiVertexCount = std::min(from.m_uiVertexCount, from.m_uiCapacity);
    return pClone;
}

MVRModelInstance::MVRModelInstance(MVRModel* pModel)
    : m_pModel(pModel),
      m_pLightInstances(nullptr),
      m_pBoneSlotMatrices(nullptr),
      m_pRenderNodeMatrices(nullptr),
      m_pCallback(&g_DefaultModeInstanceCallback),
      m_uiModelLoadCount(0) {
    // The callback must be set by now, since the build walks the tree and calls OnNodeUpdated for
    // the nodes it reaches.
    Build();
}

MVRModelInstance::~MVRModelInstance() { CleanUpAll(); }

// The order matters. The arrays must exist before the walk writes to them, the animations must be
// bound before the walk looks them up, and the skinning needs both the clones and the finished
// bone slot matrices. Expects empty members, so a rebuild calls CleanUpAll first.
void MVRModelInstance::Build() {
    MVRModel& m = *m_pModel;
    m_uiModelLoadCount = m.m_uiLoadCount;
    m_pRenderNodeMatrices = new MVRMatrix4[std::max(1u, m.m_uiNumRenderNodes)];
    for (uint32_t i = 0; i < m.m_uiNumRenderNodes; ++i) m_pRenderNodeMatrices[i] = m.m_pRenderNodes[i].m_Matrix;
    m_VisibleRenderNodes.assign(m.m_uiNumRenderNodes, 1);
    // Clones are stored in the order of the model's skinned geometries, so one geometry index
    // serves both lists.
    for (uint32_t i = 0; i < m.m_uiNumSkinnedGeometries; ++i)
        m_PreSkinnedMeshes.push_back(CreatePreSkinnedClone(*m.m_pSkinnedGeometries[i].m_pMesh));
    m_pBoneSlotMatrices = new MVRMatrix4[std::max(1u, m.m_uiNumBoneSlots)];
    for (uint32_t i = 0; i < m.m_uiNumBoneSlots; ++i) m_pBoneSlotMatrices[i] = MVRMatrix4::Identity;
    m_pLightInstances = new sModelLightInstance[std::max(1u, m.m_uiNumLightInstances)];
    for (uint32_t i = 0; i < m.m_uiNumLightInstances; ++i) {
        m_pLightInstances[i].m_Matrix = MVRMatrix4::Identity;
        // Points into the model's own light array, so the pointer is good only until the model is
        // reloaded.
        m_pLightInstances[i].m_pLight = &m.m_pLights[m.m_puiLightInstances[i]];
        m_pLightInstances[i].m_pAttachedLight = nullptr;
    }
    // Until its first sample, an animated node takes the track's initial transform and not its
    // stored local matrix.
    BindAnimations(m_pModel);
    MVRMatrixStack stack;
    IdentityStack(stack);
    UpdateTransformsRec(m.m_RootNode, stack);
    PerformPreSkinning();
}

// Pointers are nulled and lists cleared, so a second call does no harm. The model is not owned
// here and stays, as do the callback and the recorded load count.
void MVRModelInstance::CleanUpAll() {
    delete[] m_pLightInstances;
    m_pLightInstances = nullptr;
    delete[] m_pBoneSlotMatrices;
    m_pBoneSlotMatrices = nullptr;
    delete[] m_pRenderNodeMatrices;
    m_pRenderNodeMatrices = nullptr;
    for (MVRMesh* pMesh : m_PreSkinnedMeshes) delete pMesh;
    m_PreSkinnedMeshes.clear();
    for (MVRModelNodeAnimation* pAnimation : m_NodeAnimations) delete pAnimation;
    m_NodeAnimations.clear();
    m_NodeAnimationMap.clear();
    m_VisibleRenderNodes.clear();
}

void MVRModelInstance::FollowReload() {
    // A reload replaces nodes and may change every count, which would leave the map keys dangling
    // and the arrays the wrong size. Build records the new count, so the rebuild happens once per
    // reload.
    if (m_uiModelLoadCount == m_pModel->m_uiLoadCount) return;
    // The callback stays the owner's.
    CleanUpAll();
    Build();
}

void MVRModelInstance::BindAnimations(MVRModel* pModel) {
    for (MVRModelNodeAnimation* pAnimation : m_NodeAnimations) delete pAnimation;
    m_NodeAnimations.clear();
    m_NodeAnimationMap.clear();
    for (uint32_t i = 0; i < pModel->m_uiNumAnimations; ++i) {
        MVRModelAnimation& a = pModel->m_pAnimations[i];
        MVRModelNodeAnimation* pNodeAnimation = new MVRModelNodeAnimation(&a);
        MVRModelNode* pNode = MVRModel::FindNodeRec(a.m_szNodeName, pModel->m_RootNode);
        // Written into the shared model, so binding one instance changes it for all; instances of
        // the same model find the same node.
        a.m_pNode = pNode;
        pNodeAnimation->m_pNode = pNode;
        m_NodeAnimations.push_back(pNodeAnimation);
        // If two animations name the same node, both are advanced but the later one drives the
        // node. An animation without a node drives nothing.
        if (pNode) m_NodeAnimationMap[pNode] = pNodeAnimation;
    }
}

// ---------------------------------------------------------------------------
// Transforms and skinning

MVRMatrix4 MVRModelInstance::LocalMatrixOf(MVRModelNode& node) {
    auto it = m_NodeAnimationMap.find(&node);
    // A track replaces the stored local matrix entirely; the two are not combined, so any scale in
    // the stored matrix is lost for an animated node.
    if (it == m_NodeAnimationMap.end()) return node.m_LocalMatrix;
    const MVRTransform& t = it->second->m_CurrentTransform;
    MVRMatrix4 local;
    t.rotation.CreateMatrix(local.d);
    local.m[3][0] = t.translation.x;
    local.m[3][1] = t.translation.y;
    local.m[3][2] = t.translation.z;
    return local;
}

void MVRModelInstance::UpdateTransformsRec(MVRModelNode& node, MVRMatrixStack& stack) {
    // On a full stack the node and its whole subtree are skipped and keep their earlier matrices.
    if (!Push(stack)) return;
    const MVRMatrix4 local = LocalMatrixOf(node);
    MVRMatrix4 top;
    // The product goes into a separate matrix because the stack top, which holds the parent's
    // world matrix, is one of its inputs.
    top.Multiply(local, stack.Top());
    stack.Top() = top;
    UpdateSingleNodeTransform(node, top.d);
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i) UpdateTransformsRec(node.m_pChildren[i], stack);
    Pop(stack);
}

void MVRModelInstance::UpdateSingleNodeTransform(MVRModelNode& node, const float* pWorld) {
    MVRMatrix4 world;
    std::copy(pWorld, pWorld + 16, world.d);
    // A node may carry a bone slot, a render node and a light at once, or none. Negative and too
    // large indices are ignored.
    if (node.m_iBoneSlot >= 0 && static_cast<uint32_t>(node.m_iBoneSlot) < m_pModel->m_uiNumBoneSlots)
        m_pBoneSlotMatrices[node.m_iBoneSlot] = world;
    if (node.m_iRenderNode >= 0 && static_cast<uint32_t>(node.m_iRenderNode) < m_pModel->m_uiNumRenderNodes)
        m_pRenderNodeMatrices[node.m_iRenderNode] = world;
    if (node.m_iLightInstance >= 0 &&
        static_cast<uint32_t>(node.m_iLightInstance) < m_pModel->m_uiNumLightInstances)
        m_pLightInstances[node.m_iLightInstance].m_Matrix = world;
    // Called for nodes without any slot too, and after the matrices are stored, so the callback
    // can already read the new values.
    m_pCallback->OnNodeUpdated(&node, pWorld);
}

void MVRModelInstance::UpdateAnimations(float fDeltaTime) {
    FollowReload();
    // All tracks advance before the walk, which reads their sampled transforms; skinning comes
    // last because it reads the bone slots the walk fills.
    for (MVRModelNodeAnimation* pAnimation : m_NodeAnimations) pAnimation->Update(fDeltaTime);
    MVRMatrixStack stack;
    IdentityStack(stack);
    UpdateTransformsRec(m_pModel->m_RootNode, stack);
    PerformPreSkinning();
}

void MVRModelInstance::UpdateVisbility(MVRCamera*, unsigned) {
    FollowReload();
    // Only Render looks at these flags; the raw and deferred passes and the skinned nodes draw
    // regardless of them.
    std::fill(m_VisibleRenderNodes.begin(), m_VisibleRenderNodes.end(), 1);
}

void MVRModelInstance::PerformPreSkinning() {
    for (uint32_t i = 0; i < m_pModel->m_uiNumSkinnedRenderNodes; ++i) SkinNode(m_pModel->m_pSkinnedRenderNodes[i]);
    // The skinning calls may leave a clone bound as output, and it has to be released before it is
    // drawn from. The check lets an instance be built without a graphics subsystem.
    if (MVRGraphicsSubSystem::ms_Singleton) Device().SetStreamOutput(nullptr);
}

void MVRModelInstance::SkinNode(const MVRModelRenderNode& renderNode) {
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        const uint32_t uiGeometry = renderNode.m_puiGeometries[i];
        MVRModelSkinnedGeometry& g = m_pModel->m_pSkinnedGeometries[uiGeometry];
        for (uint32_t j = 0; j < g.m_uiNumBones; ++j) {
            // The slot indexes both the palette and the instance's slot matrices, so it must be
            // below both sizes.
            const uint32_t uiSlot = g.m_puiBoneSlots[j];
            g_aBonePalette[uiSlot].Multiply(g.m_pBoneMatrices[j], m_pBoneSlotMatrices[uiSlot]);
        }
        // The mesh gets a window of the palette: base 4 and count 3 pass entries 4 to 6. It must
        // be used before the next geometry, which may overwrite the same slots.
        g.m_pMesh->PerformMeshSkinning(m_PreSkinnedMeshes[uiGeometry], g.m_uiShaderFlags,
                                       &g_aBonePalette[g.m_uiPaletteBase], g.m_uiPaletteCount, g.m_BindMatrix);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void MVRModelInstance::Render(eMVRRenderPassType pass) {
    FollowReload();
    m_pCallback->OnRender(this);
    MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    for (uint32_t i = 0; i < m_pModel->m_uiNumRenderNodes; ++i) {
        // The visibility test comes first so that a hidden node pushes nothing and the stack stays
        // balanced.
        if (m_VisibleRenderNodes[i] != 1 || !Push(world)) continue;
        // Reads the entry below the top, the caller's placement, so that the result does not
        // overwrite its own input.
        world.Top().Multiply(m_pRenderNodeMatrices[i], world.m_Matrices[world.m_iTop - 1]);
        Device().RefreshCommonShaderConstants();
        m_pModel->RenderNode(m_pModel->m_pRenderNodes[i], i, m_pCallback, pass);
        Pop(world);
        // Brings the shader constants back to the placement alone, which the skinned nodes rely
        // on.
        Device().RefreshCommonShaderConstants();
    }
    // No node matrix is pushed here: the bone matrices have already moved these vertices into
    // model space.
    for (uint32_t i = 0; i < m_pModel->m_uiNumSkinnedRenderNodes; ++i)
        RenderSkinnedNode(m_pModel->m_pSkinnedRenderNodes[i], pass);
    // Skinned drawing sets a state per geometry, so the first state is put back for whatever draws
    // next.
    Device().SetRasterizerState(Device().m_RasterizerStates[0]);
}

void MVRModelInstance::RenderRaw(eMVRRenderPassType pass) {
    FollowReload();
    MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    for (uint32_t i = 0; i < m_pModel->m_uiNumRenderNodes; ++i) {
        // Unlike Render, this pass neither tests visibility nor calls OnRender.
        if (!Push(world)) continue;
        world.Top().Multiply(m_pRenderNodeMatrices[i], world.m_Matrices[world.m_iTop - 1]);
        Device().RefreshCommonShaderConstants();
        m_pModel->RenderNodeRaw(m_pModel->m_pRenderNodes[i], i, m_pCallback, pass);
        Pop(world);
        Device().RefreshCommonShaderConstants();
    }
    for (uint32_t i = 0; i < m_pModel->m_uiNumSkinnedRenderNodes; ++i)
        RenderSkinnedNodeRaw(m_pModel->m_pSkinnedRenderNodes[i], pass);
}

void MVRModelInstance::RenderDeferred(eMVRRenderPassType pass) {
    FollowReload();
    MVRGraphicsSubSystem& device = Device();
    // Blend and depth states hold for the whole pass and are set to entry 0 at the end, whatever
    // was active before the call.
    device.SetBlendState(device.m_BlendStates[2], nullptr, static_cast<int>(0xFFFFFFFFu));
    device.SetDepthStencilState(device.m_DepthStencilStates[5]);
    MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    for (uint32_t i = 0; i < m_pModel->m_uiNumRenderNodes; ++i) {
        if (!Push(world)) continue;
        world.Top().Multiply(m_pRenderNodeMatrices[i], world.m_Matrices[world.m_iTop - 1]);
        device.RefreshCommonShaderConstants();
        m_pModel->RenderNodeDeferred(m_pModel->m_pRenderNodes[i], i, m_pCallback, pass);
        Pop(world);
        device.RefreshCommonShaderConstants();
    }
    for (uint32_t i = 0; i < m_pModel->m_uiNumSkinnedRenderNodes; ++i)
        RenderSkinnedNodeDeferred(m_pModel->m_pSkinnedRenderNodes[i], pass);
    device.SetDepthStencilState(device.m_DepthStencilStates[0]);
    device.SetBlendState(device.m_BlendStates[0], nullptr, static_cast<int>(0xFFFFFFFFu));
    device.SetRasterizerState(device.m_RasterizerStates[0]);
}

// iKind: 0 lit and opaque, 1 raw, 2 transparent.
void MVRModelInstance::DrawSkinned(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass, int iKind) {
    // The owner's callback takes no part here: materials come straight from the model.
    MVRModel& m = *m_pModel;
    for (uint32_t i = 0; i < renderNode.m_uiNumGeometries; ++i) {
        const uint32_t uiGeometry = renderNode.m_puiGeometries[i];
        MVRModelSkinnedGeometry& g = m.m_pSkinnedGeometries[uiGeometry];
        MVRMesh& clone = *m_PreSkinnedMeshes[uiGeometry];
        // Supplies the posed vertices; the source mesh holds the unposed ones.
        clone.Enable();
        for (uint32_t k = 0; k < g.m_uiNumSubsets; ++k) {
            const sModelSubset& s = g.m_pSubsets[k];
            const MVRModelMaterial& mat = m.m_pMaterials[s.m_uiMaterial];
            const bool bOpaque = mat.m_fOpacity == 1.0f;
            // Opacity splits the subsets between passes: 1.0 is drawn by kinds 0 and 1, 0.5 by
            // kind 2 alone.
            if (iKind == 2 ? !(mat.m_fOpacity < 1.0f) : !bOpaque) continue;
            const uint32_t uiUnskinned = g.m_uiShaderFlags & ~MVR_SHADER_FLAG_SKINNING;
            if (iKind == 1) {
                // The raw pass needs no colour, so material, diffuse texture and rasterizer state
                // are left as they are.
                ActivateEffect(m, mat.m_ucEffect, pass, uiUnskinned);
                BindSlot(m, MVR_GSC_NORMAL_TEXTURE, mat.m_ucNormalTexture);
            } else {
                ActivateEffect(m, mat.m_ucEffect, pass, (uiUnskinned & ~kAmbientFlag) | kAmbientFlag);
                Device().SetRasterizerState(RasterizerOf(g));
                Globals().SetMaterial(mat);
                BindSlot(m, MVR_GSC_DIFFUSE_TEXTURE, mat.m_ucDiffuseTexture);
                BindSlot(m, MVR_GSC_NORMAL_TEXTURE, mat.m_ucNormalTexture);
            }
            // The clone has only vertices, so indexed subsets are drawn through the source mesh's
            // indices. Without indices the same two numbers are a vertex range in the clone.
            if (g.m_pMesh->GetIndexCount() != 0)
                g.m_pMesh->RenderIndexRange(s.m_uiFirstIndex, s.m_uiIndexCount, s.m_eRenderMode);
            else
                clone.RenderRange(s.m_uiFirstIndex, s.m_uiIndexCount, s.m_eRenderMode);
        }
    }
}

void MVRModelInstance::RenderSkinnedNode(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass) {
    DrawSkinned(renderNode, pass, 0);
}

void MVRModelInstance::RenderSkinnedNodeRaw(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass) {
    DrawSkinned(renderNode, pass, 1);
}

void MVRModelInstance::RenderSkinnedNodeDeferred(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass) {
    // Relies on the blend and depth states that RenderDeferred sets around it.
    DrawSkinned(renderNode, pass, 2);
}

// ---------------------------------------------------------------------------
// Queries

MVRModelRenderNode* MVRModelInstance::FindRenderNodeRec(const char* pName, MVRModelNode& node) {
    // A node with the right name but no valid render node does not end the search; its children
    // are still tried.
    if (std::strcmp(node.m_szName, pName) == 0 && node.m_iRenderNode >= 0 &&
        static_cast<uint32_t>(node.m_iRenderNode) < m_pModel->m_uiNumRenderNodes)
        return &m_pModel->m_pRenderNodes[node.m_iRenderNode];
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i)
        if (MVRModelRenderNode* pFound = FindRenderNodeRec(pName, node.m_pChildren[i])) return pFound;
    return nullptr;
}

void MVRModelInstance::ComputeNodeAABB(MVRBBox& box, MVRModelNode* pNode) {
    box = MVRBBox();
    if (!pNode) return;
    // The recursion sits in a helper so that the box is reset once, outside it, and then grows
    // across the subtree. Skinned render nodes add nothing.
    struct Walk {
        static void Run(MVRModelInstance& self, MVRBBox& box, MVRModelNode& node) {
            const MVRModel& m = *self.m_pModel;
            if (node.m_iRenderNode >= 0 && static_cast<uint32_t>(node.m_iRenderNode) < m.m_uiNumRenderNodes) {
                const MVRModelRenderNode& r = m.m_pRenderNodes[node.m_iRenderNode];
                const MVRMatrix4& world = self.m_pRenderNodeMatrices[node.m_iRenderNode];
                for (uint32_t i = 0; i < r.m_uiNumGeometries; ++i) {
                    const MVRBBox& g = m.m_pGeometries[r.m_puiGeometries[i]].m_BoundingBox;
                    Grow(box, Transform(g.min, world));
                    Grow(box, Transform(g.max, world));
                }
            }
            for (uint32_t i = 0; i < node.m_uiNumChildren; ++i) Run(self, box, node.m_pChildren[i]);
        }
    };
    Walk::Run(*this, box, *pNode);
}

void MVRModelInstance::ComputeNodeOBB(MVRMatrix4& matrix, MVRBBox& box, MVRModelNode* pNode) {
    matrix = MVRMatrix4::Identity;
    box = MVRBBox();
    if (!pNode) return;
    const MVRModel& m = *m_pModel;
    if (pNode->m_iRenderNode >= 0 && static_cast<uint32_t>(pNode->m_iRenderNode) < m.m_uiNumRenderNodes) {
        // A node with its own render node gives a box in its local space, and its descendants are
        // left out.
        matrix = m_pRenderNodeMatrices[pNode->m_iRenderNode];
        const MVRModelRenderNode& r = m.m_pRenderNodes[pNode->m_iRenderNode];
        for (uint32_t i = 0; i < r.m_uiNumGeometries; ++i)
            box.Expand(m.m_pGeometries[r.m_puiGeometries[i]].m_BoundingBox);
        return;
    }
    MVRBBox aabb;
    ComputeNodeAABB(aabb, pNode);
    // An inverted box means that no geometry was found in the subtree; the outputs stay identity
    // and empty.
    if (aabb.min.x > aabb.max.x) return;
    // The box is centred on the origin and the matrix moves it into place: x from 2 to 6 gives
    // half 2, centre 4 and a box from -2 to 2.
    const MVRVector3 half((aabb.max.x - aabb.min.x) * 0.5f, (aabb.max.y - aabb.min.y) * 0.5f,
                          (aabb.max.z - aabb.min.z) * 0.5f);
    matrix.m[3][0] = aabb.min.x + half.x;
    matrix.m[3][1] = aabb.min.y + half.y;
    matrix.m[3][2] = aabb.min.z + half.z;
    box = MVRBBox(MVRVector3(-half.x, -half.y, -half.z), half);
}

void MVRModelInstance::CalculateNodesWorldTransforms(MVRModelNode* pNode,
                                                     std::map<MVRModelNode*, MVRMatrix4>& transforms,
                                                     MVRMatrixStack& stack) {
    // A null node or a full stack leaves that subtree out of the map. The stack's top on entry is
    // the parent matrix of the first node.
    if (!pNode || !Push(stack)) return;
    MVRMatrix4 top;
    top.Multiply(pNode->m_LocalMatrix, stack.Top());
    stack.Top() = top;
    transforms[pNode] = top;
    for (uint32_t i = 0; i < pNode->m_uiNumChildren; ++i)
        CalculateNodesWorldTransforms(&pNode->m_pChildren[i], transforms, stack);
    Pop(stack);
}

void MVRModelInstance::CalculateNodeWorldTransform(MVRMatrix4& out, MVRModelNode* pNode) {
    std::map<MVRModelNode*, MVRMatrix4> transforms;
    MVRMatrixStack stack;
    IdentityStack(stack);
    // Computes the whole tree to answer for one node, so for many nodes it is cheaper to fill one
    // map and look them up there.
    CalculateNodesWorldTransforms(&m_pModel->m_RootNode, transforms, stack);
    auto it = transforms.find(pNode);
    out = it == transforms.end() ? MVRMatrix4::Identity : it->second;
}

// ---------------------------------------------------------------------------
// Debug drawing

void MVRModelInstance::DebugRender() {
    FollowReload();
    // Drawn before any node matrix is pushed, so the model's box appears under the caller's
    // placement alone.
    MVRDebugDraw::RenderAABB(m_pModel->m_BoundingBox.min, m_pModel->m_BoundingBox.max);
    MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    for (uint32_t i = 0; i < m_pModel->m_uiNumRenderNodes; ++i) {
        if (!Push(world)) continue;
        world.Top().Multiply(m_pRenderNodeMatrices[i], world.m_Matrices[world.m_iTop - 1]);
        Device().RefreshCommonShaderConstants();
        m_pModel->DebugRenderNodeBounds(m_pModel->m_pRenderNodes[i]);
        Pop(world);
        Device().RefreshCommonShaderConstants();
    }
    DebugRenderSkeleton();
}

void MVRModelInstance::DebugRenderSkeleton() {
    MVRMatrixStack stack;
    // The walk is repeated because world matrices are stored only for nodes with a slot.
    IdentityStack(stack);
    DebugRenderBonesRec(m_pModel->m_RootNode, stack, nullptr);
}

void MVRModelInstance::DebugRenderBonesRec(MVRModelNode& node, MVRMatrixStack& stack,
                                           const MVRVector3* pParentPosition) {
    if (!Push(stack)) return;
    MVRMatrix4 top;
    top.Multiply(LocalMatrixOf(node), stack.Top());
    stack.Top() = top;
    const MVRVector3 position(top.m[3][0], top.m[3][1], top.m[3][2]);
    const bool bBone = node.m_uiType == 1;
    if (bBone) {
        // A line is drawn only between a bone and a direct parent that is a bone too; a node of
        // another type in between breaks the chain.
        if (pParentPosition) {
            MVRImmediateDraw::Begin(MVR_RENDER_MODE_LINE_LIST);
            MVRImmediateDraw::Color3f(1.0f, 1.0f, 1.0f);
            MVRImmediateDraw::Vertex3fv(pParentPosition->v);
            MVRImmediateDraw::Vertex3fv(position.v);
            MVRImmediateDraw::End();
        }
        MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
        // A full world stack costs only this sphere; the walk goes on to the children.
        if (Push(world)) {
            world.Top().Multiply(top, world.m_Matrices[world.m_iTop - 1]);
            Device().RefreshCommonShaderConstants();
            MVRDebugDraw::RenderSphere(0.3f, nullptr);
            Pop(world);
            Device().RefreshCommonShaderConstants();
        }
    }
    for (uint32_t i = 0; i < node.m_uiNumChildren; ++i)
        DebugRenderBonesRec(node.m_pChildren[i], stack, bBone ? &position : nullptr);
    Pop(stack);
}

void MVRModelInstance::DebugRenderLights() {
    MVRMatrixStack& world = Globals().m_MatrixStacks[MVR_MATRIX_MODE_WORLD];
    for (uint32_t i = 0; i < m_pModel->m_uiNumLightInstances; ++i) {
        const sModelLightInstance& l = m_pLightInstances[i];
        if (!Push(world)) continue;
        world.Top().Multiply(l.m_Matrix, world.m_Matrices[world.m_iTop - 1]);
        Device().RefreshCommonShaderConstants();
        if (l.m_pLight) {
            MVRDebugDraw::RenderAxis(10.0f);
            // Lights of the other types show only their axes; this type also gets a sphere of its
            // radius in its colour.
            if (l.m_pLight->GetType() == 2) {
                MVRMaterial debug;
                const MVRVector3 c = l.m_pLight->GetColor();
                debug.m_vDiffuseColor = MVRVector4(c.x, c.y, c.z, 1.0f);
                debug.m_vSpecularColor = MVRVector4(0.24f, 0.2f, 0.22f, 1.0f);
                debug.m_vSpecularPowerBumpiness = MVRVector2(1024.0f, 1.0f);
                Globals().SetMaterial(debug);
                MVRDebugDraw::RenderSphere(l.m_pLight->GetRadius(), nullptr);
            }
        }
        Pop(world);
        Device().RefreshCommonShaderConstants();
    }
}
