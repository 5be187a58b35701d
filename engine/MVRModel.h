#pragma once

// The engine's shared, read-only model resource: indexed meshes grouped into
// geometries with material subsets, skinned geometries with their bone data,
// a node tree, drawable render nodes, keyframe animations, light
// definitions, and the effects and textures all of these use.
//
// A model is read from the engine's own binary model file (".mvn"), or
// imported from a Wavefront OBJ or a binary STL file when the path ends in
// "obj" or "stl" (case-sensitive). The model file is little-endian, without
// magic or version; its layout is the one the model writer (tools/modelwriter)
// writes and the reader below reads section by section.
//
// The reader checks what it reads against the bytes of the file and every
// index against what it indexes; a file that fails any check is refused whole
// (the model stays empty, and one log line names the file and the reason).

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRPlatformInterfaces.h"
#include "graphics/MVRRenderPassType.h"

class MVREffect;
class MVRFileStream;
class MVRIndexedMesh;
class MVRTexture;
class MVRModelInstanceCallback;

// A node of the model's tree. Destroying a node destroys its children.
class MVRModelNode {
public:
    MVRModelNode();
    ~MVRModelNode();

    MVRModelNode(const MVRModelNode&) = delete;
    MVRModelNode& operator=(const MVRModelNode&) = delete;

    // Deletes the children; the count becomes 0.
    void DestroyChildren();

    char m_szName[64];
    uint32_t m_uiType;              // 1 marks a bone for the skeleton drawing
    MVRMatrix4 m_LocalMatrix;       // relative to the parent
    uint32_t m_uiNumChildren;
    int32_t m_iRenderNode;          // index into the render nodes, -1 for none
    int32_t m_iLightInstance;       // index into the light instances, -1 for none
    int32_t m_iReserved;            // read and not interpreted
    int32_t m_iBoneSlot;            // index into the bone slots, -1 for none
    MVRModelNode* m_pChildren;      // array new, owned
};

// Indices (or, for a mesh without indices, vertices) of one material.
struct sModelSubset {
    uint32_t m_uiFirstIndex = 0;
    uint32_t m_uiIndexCount = 0;
    uint32_t m_uiMaterial = 0;
    eMVRRenderMode m_eRenderMode = MVR_RENDER_MODE_TRIANGLE_LIST;
};

struct MVRModelGeometry {
    uint32_t m_uiShaderFlags = 0;
    MVRIndexedMesh* m_pMesh = nullptr;     // owned
    uint32_t m_uiNumSubsets = 0;
    sModelSubset* m_pSubsets = nullptr;    // array new, owned
    MVRBBox m_BoundingBox;                 // in the geometry's own space
    uint32_t m_uiRasterizerState = 0;      // 0 back faces culled, 1 no culling, 2 wireframe
};

struct MVRModelSkinnedGeometry : MVRModelGeometry {
    uint32_t m_uiNumBones = 0;
    uint32_t m_uiPaletteBase = 0;          // first bone-palette slot of the skinning
    uint32_t m_uiPaletteCount = 0;
    MVRMatrix4 m_BindMatrix = MVRMatrix4::Identity;
    MVRMatrix4* m_pBoneMatrices = nullptr; // m_uiNumBones offset matrices, owned
    uint32_t* m_puiBoneSlots = nullptr;    // m_uiNumBones bone slot indices, owned
};

struct MVRModelMaterial : MVRMaterial {
    float m_fOpacity;
    uint8_t m_ucDiffuseTexture;    // texture slot indices
    uint8_t m_ucNormalTexture;
    uint8_t m_ucSpecularTexture;
    uint8_t m_ucEffect;            // effect index; 255: raw drawing keeps the current effect

    // Diffuse (1, 1, 1, 1), specular (0.4, 0.4, 0.4, 1), power 64, bumpiness
    // 0.5, opacity 0, texture slots 0, 1, 0, effect 0.
    MVRModelMaterial();
};

struct MVRModelRenderNode {
    MVRMatrix4 m_Matrix = MVRMatrix4::Identity;   // the initial world matrix
    uint32_t m_uiNumGeometries = 0;
    uint32_t* m_puiGeometries = nullptr;          // owned
};

struct MVRModelAnimation {
    char m_szNodeName[64];
    uint32_t m_uiNumKeys = 0;
    uint32_t m_uiNumValues = 0;
    uint32_t m_uiReserved0 = 0;
    uint32_t m_uiValuesPerKey = 0;   // only 8 is sampled
    uint32_t m_uiReserved1 = 0;
    uint32_t m_uiPlaying = 0;        // 1: the track plays
    MVRModelNode* m_pNode = nullptr; // found by name when an instance binds it
    float* m_pfSpare = nullptr;      // stays empty
    float* m_pfKeyTimes = nullptr;   // m_uiNumKeys floats, owned
    float* m_pfValues = nullptr;     // m_uiNumValues floats, owned
};

// A light definition, 132 bytes kept as read.
struct sModelLight {
    uint8_t m_aucData[132];

    uint32_t GetType() const;       // byte 64: 2 point light, 3 spot light
    MVRVector3 GetColor() const;    // bytes 68-79
    float GetRadius() const;        // byte 84
};

class MVRModelNodeCallback {
public:
    virtual ~MVRModelNodeCallback() {}
    virtual void ProcessNode(MVRModelNode* pNode) = 0;
};

// Records the node whose render node index + 1 equals the index (the last
// match in visiting order).
class MVRModelNodeFinderByIndex : public MVRModelNodeCallback {
public:
    explicit MVRModelNodeFinderByIndex(int iIndex) : m_iIndex(iIndex) {}
    void ProcessNode(MVRModelNode* pNode) override;
    int m_iIndex;
    MVRModelNode* m_pFound = nullptr;
};

// Records the node of that exact name (the last match in visiting order).
class MVRModelNodeFinderByName : public MVRModelNodeCallback {
public:
    explicit MVRModelNodeFinderByName(const std::string& strName) : m_strName(strName) {}
    void ProcessNode(MVRModelNode* pNode) override;
    std::string m_strName;
    MVRModelNode* m_pFound = nullptr;
};

class MVRModel {
public:
    // An empty model (all counts 0, the root node "noname", an empty box),
    // loaded from the path when the path is not null.
    explicit MVRModel(const char* pPath);
    virtual ~MVRModel();

    MVRModel(const MVRModel&) = delete;
    MVRModel& operator=(const MVRModel&) = delete;

    // Fills the model from the path: "obj" and "stl" endings through the
    // importers, anything else as a model file. A model file that cannot be
    // opened or fails a check leaves the model empty and logs one line.
    static void LoadModel(MVRModel* pModel, const char* pPath);
    // Wraps one mesh (taken over) as a model of one geometry, one material,
    // one render node and the effect "supershader.fx".
    static void LoadFromMesh(MVRModel* pModel, MVRIndexedMesh* pMesh, MVRBBox& box);
    static void LoadFromOBJ(MVRModel* pModel, const char* pPath);
    static void LoadFromSTL(MVRModel* pModel, const char* pPath);

    // Releases the file textures and the effects, destroys the geometries,
    // render nodes, animations and lights and frees every array; all counts
    // become 0. The node tree goes with the next load or the destructor.
    void CleanUpAll();

    // Depth first, node before children: the first node of that exact name.
    static MVRModelNode* FindNodeRec(const char* pName, MVRModelNode& node);
    // The callback on every node, depth first, node before children.
    void ProcessForAllNodes(MVRModelNodeCallback* pCallback);
    static void ProcessNodesRec(MVRModelNode& node, MVRModelNodeCallback* pCallback);

    // An axis of length 1 and each geometry's bounding box, at the current
    // world matrix.
    void DebugRenderNodeBounds(MVRModelRenderNode& renderNode);

    // Draw one static render node: opaque and lit, raw (for depth-like
    // passes) and transparent. The callback fills the material of each subset.
    void RenderNode(MVRModelRenderNode& renderNode, unsigned uiIndex, MVRModelInstanceCallback* pCallback,
                    eMVRRenderPassType pass);
    void RenderNodeRaw(MVRModelRenderNode& renderNode, unsigned uiIndex, MVRModelInstanceCallback* pCallback,
                       eMVRRenderPassType pass);
    void RenderNodeDeferred(MVRModelRenderNode& renderNode, unsigned uiIndex, MVRModelInstanceCallback* pCallback,
                            eMVRRenderPassType pass);

    uint32_t m_uiNumGeometries;
    MVRModelGeometry* m_pGeometries;
    uint32_t m_uiNumSkinnedGeometries;
    MVRModelSkinnedGeometry* m_pSkinnedGeometries;
    uint32_t m_uiNumMaterials;
    MVRModelMaterial* m_pMaterials;
    uint32_t m_uiNumTextures;
    char (*m_pTextureNames)[64];
    MVRTexture** m_ppTextures;
    uint32_t m_uiNumAnimations;
    MVRModelAnimation* m_pAnimations;
    uint32_t m_uiNumLights;
    sModelLight* m_pLights;
    uint32_t m_uiNumEffects;
    MVREffect** m_ppEffects;
    uint32_t m_uiNumRenderNodes;
    MVRModelRenderNode* m_pRenderNodes;
    uint32_t m_uiNumSkinnedRenderNodes;
    MVRModelRenderNode* m_pSkinnedRenderNodes;
    uint32_t m_uiNumBoneSlots;
    uint32_t m_uiNumLightInstances;
    uint32_t* m_puiLightInstances;
    MVRModelNode m_RootNode;
    MVRBBox m_BoundingBox;
    MVRModelMaterial m_WorkMaterial;

    // Names the effects were acquired under (released by CleanUpAll).
    std::vector<std::string> m_EffectNames;
    // Names the file textures were acquired under, slot 2 onward.
    std::vector<std::string> m_TextureKeys;

private:
    // Draws subset s of geometry g (indexed or not).
    static void DrawSubset(MVRModelGeometry& g, const sModelSubset& s);
    void BindTextureSlot(int iConstant, unsigned uiSlot);
    MVRModelMaterial& SubsetMaterial(const sModelSubset& s);
};

// The drawing callbacks of a model's owner. OnRenderNodeTriangleSet fills the
// material about to be used for one subset.
class MVRModelInstanceCallback {
public:
    virtual ~MVRModelInstanceCallback() {}
    virtual void OnRender(class MVRModelInstance* pInstance) = 0;
    virtual void OnNodeUpdated(MVRModelNode* pNode, const float* pWorldMatrix) = 0;
    virtual void OnRenderNodeTriangleSet(unsigned uiRenderNodeIndex, const MVRModelGeometry& geometry,
                                         const MVRModelMaterial& source, MVRModelMaterial& target) = 0;
};

// Does nothing but copy the source material into the target.
class cDefaultModelInstanceCallback : public MVRModelInstanceCallback {
public:
    void OnRender(class MVRModelInstance*) override {}
    void OnNodeUpdated(MVRModelNode*, const float*) override {}
    void OnRenderNodeTriangleSet(unsigned, const MVRModelGeometry&, const MVRModelMaterial& source,
                                 MVRModelMaterial& target) override {
        target = source;
    }
};

extern cDefaultModelInstanceCallback g_DefaultModeInstanceCallback;
// When true, raw drawing never changes the active effect.
extern bool g_bMVRModelDoNotChangeShadersRawRender;
