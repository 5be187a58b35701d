#pragma once

// One placed, animated copy of a shared MVRModel: the world matrices of its
// render nodes, bone slots and light instances, a visibility flag per render
// node, the state of each node animation, and one pre-skinned clone mesh per
// skinned geometry that the CPU skinning writes into. It draws the model
// opaque and lit (Render), raw for depth-like passes (RenderRaw) and
// transparent (RenderDeferred), letting the owner's callback fill each
// subset's material. The caller pushes the instance's own placement on the
// world matrix stack before drawing.
//
// A model reloaded in place (MVRModelManager::Refresh) is noticed: the
// instance rebuilds its arrays before it next updates or draws.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/MVRModel.h"
#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"
#include "graphics/MVRGlobalShaderConstants.h"

class MVRCamera;
class MVRMesh;

struct sModelLightInstance {
    MVRMatrix4 m_Matrix;              // world matrix of the node that carries it
    sModelLight* m_pLight;            // the model's light definition
    void* m_pAttachedLight;           // a lighting-manager light moved with the node; none is attached
};

// The state of one model animation in one instance.
class MVRModelNodeAnimation {
public:
    // Key 0, time = the first key time, translation (0, 0, 0, 1), rotation
    // (0, 0, 0, 1).
    explicit MVRModelNodeAnimation(MVRModelAnimation* pAnimation);

    // Advances the track by dt seconds and samples it (see the source).
    void Update(float fDeltaTime);

    MVRModelAnimation* m_pAnimation;
    MVRModelNode* m_pNode;            // null when no node has the animation's name
    unsigned m_uiCurrentKey;
    float m_fTime;
    MVRTransform m_CurrentTransform;
};

// Shared by all instances: written by one instance's skinning and read at once.
extern MVRMatrix4 g_aBonePalette[256];

// A new mesh over the effect manager's declaration for the source's shader
// flags without the blend data, set up to take as many vertices as the source.
MVRMesh* CreatePreSkinnedClone(MVRMesh& source);

class MVRModelInstance {
public:
    explicit MVRModelInstance(MVRModel* pModel);
    virtual ~MVRModelInstance();

    MVRModelInstance(const MVRModelInstance&) = delete;
    MVRModelInstance& operator=(const MVRModelInstance&) = delete;

    // Frees the arrays, the clone meshes and the node animations.
    void CleanUpAll();

    // Every node animation advanced, the world transforms recomputed from
    // the root, then the skinning.
    void UpdateAnimations(float fDeltaTime);
    // One node animation per model animation, bound to the node of its name.
    void BindAnimations(MVRModel* pModel);
    void UpdateTransformsRec(MVRModelNode& node, MVRMatrixStack& stack);
    void UpdateSingleNodeTransform(MVRModelNode& node, const float* pWorld);
    // Every render node visible; the camera and the mask change nothing.
    void UpdateVisbility(MVRCamera* pCamera, unsigned uiMask);

    void Render(eMVRRenderPassType pass);
    void RenderRaw(eMVRRenderPassType pass);
    void RenderDeferred(eMVRRenderPassType pass);
    void RenderSkinnedNode(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass);
    void RenderSkinnedNodeRaw(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass);
    void RenderSkinnedNodeDeferred(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass);

    void PerformPreSkinning();
    void SkinNode(const MVRModelRenderNode& renderNode);
    void RegisterLights() {}

    // Depth first: the render node of the first node of that name that has one.
    MVRModelRenderNode* FindRenderNodeRec(const char* pName, MVRModelNode& node);
    // The world-space box of the node's and its descendants' render nodes;
    // empty for a null node.
    void ComputeNodeAABB(MVRBBox& box, MVRModelNode* pNode);
    // The node's render node matrix and its geometries' box, or the AABB as
    // a centred box; identity and an empty box for a null node.
    void ComputeNodeOBB(MVRMatrix4& matrix, MVRBBox& box, MVRModelNode* pNode);
    // World matrices from the stored local matrices (animations ignored).
    void CalculateNodesWorldTransforms(MVRModelNode* pNode, std::map<MVRModelNode*, MVRMatrix4>& transforms,
                                       MVRMatrixStack& stack);
    // The node's world matrix; identity for a node outside the model's tree.
    void CalculateNodeWorldTransform(MVRMatrix4& out, MVRModelNode* pNode);

    void DebugRender();
    void DebugRenderSkeleton();
    void DebugRenderBonesRec(MVRModelNode& node, MVRMatrixStack& stack, const MVRVector3* pParentPosition);
    void DebugRenderLights();

    MVRModel* m_pModel;
    sModelLightInstance* m_pLightInstances;
    MVRMatrix4* m_pBoneSlotMatrices;
    MVRMatrix4* m_pRenderNodeMatrices;
    std::vector<uint8_t> m_VisibleRenderNodes;
    std::vector<MVRMesh*> m_PreSkinnedMeshes;
    std::vector<MVRModelNodeAnimation*> m_NodeAnimations;
    std::map<MVRModelNode*, MVRModelNodeAnimation*> m_NodeAnimationMap;
    MVRModelInstanceCallback* m_pCallback;

private:
    // Builds the arrays for the model as it is now loaded.
    void Build();
    // Rebuilds when the model was reloaded since the last build.
    void FollowReload();
    // The local matrix of a node as the world-transform walk takes it.
    MVRMatrix4 LocalMatrixOf(MVRModelNode& node);
    void DrawSkinned(const MVRModelRenderNode& renderNode, eMVRRenderPassType pass, int iKind);

    uint32_t m_uiModelLoadCount;
};
