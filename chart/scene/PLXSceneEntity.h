#pragma once

#include "chart/scene/PLXObservableCollection.h"
#include "engine/MVRSceneEntity.h"
#include "graphics/MVRMaterial.h"

class MVRSelectionHelper;
class MVRTexture;
class PLXMesh;
class PLXSceneWorld;
class PLXSceneEntity;

// The observer of a chart entity's child collection (implemented by Java).
typedef PLXObservableCollection<PLXSceneEntity*>::Observer PLXSceneEntityChildEntitiesObserver;

// The base of everything a chart world draws: the series, the axis box and
// its parts, the overlays and Java subclasses. It keeps the chart entity id
// (the high word of the entity's 64-bit selection ids), its world, position,
// rotation and scale as values from which the engine transform is rebuilt, a
// visible flag, an observable collection of child entities (not owned here),
// an optional selection helper and the pass of the current draw call. The
// virtual slot order is an interface the Java binding relies on.
class PLXSceneEntity : public MVRSceneEntity {
public:
    PLXSceneEntity();
    // Unregisters the selection helper from the selection manager when that
    // manager still holds it, and takes the entity out of its world's lists
    // (entity list and draw lists), so that no world keeps a pointer to a
    // destroyed entity. Children are not deleted.
    ~PLXSceneEntity() override;

    PLXSceneEntity(const PLXSceneEntity&) = delete;
    PLXSceneEntity& operator=(const PLXSceneEntity&) = delete;

    // Each stores its value and rebuilds the transform from identity:
    // rotation, then scale, then position.
    void SetPosition(const MVRVector3& position) override;
    void SetRotation(const MVRVector3& axis, float fAngle) override;
    void SetScale(const MVRVector3& scale) override;
    // The children's Update.
    void Update(float fDeltaTime) override;
    // Store the pass as current pass, then Render / RenderRaw.
    void Draw(eMVRRenderPassType pass) override;
    void DrawRaw(eMVRRenderPassType pass) override;
    void DebugRender() override;
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;

    virtual void SetMaterial(const MVRMaterial& material);
    virtual void Render();
    virtual void RenderRaw();
    // The children's OnEngineRestart (subclasses first drop GPU resources).
    virtual void OnEngineRestart();
    // 0 opaque 3D, 1 transparent 3D, 2 3D overlay, 3 2D screen overlay.
    virtual int GetKind();
    virtual MVRBBox* GetBounds();
    virtual PLXMesh* GetMesh();
    virtual MVRTexture* GetHeightMap();
    // Whether the entity draws with the object, a texture or mesh it borrows
    // (the binding refuses to free what an entity still draws); none here.
    virtual bool Borrows(const void* pObject) const;

    // A chart entity's pick key is its entity id; its height map is GetHeightMap.
    bool GetPickKey(int& iKey) const override {
        iKey = m_iEntityId;
        return true;
    }
    MVRTexture* GetPickHeightMap() override { return GetHeightMap(); }

    int GetEntityId() const { return m_iEntityId; }
    void SetEntityId(int iId) { m_iEntityId = iId; }
    PLXSceneWorld* GetWorld() const { return m_pWorld; }
    // Stores the world in this entity and its whole subtree.
    void SetWorld(PLXSceneWorld* pWorld);
    void UpdateTransformation();
    // Clears the world of every live entity that points at it (a world's
    // destructor calls it: entities outlive worlds).
    static void ForgetWorld(const PLXSceneWorld* pWorld);

    // Add notification, then the child gets this entity's world. A null
    // child, this entity or an ancestor: std::invalid_argument, nothing changed.
    void AddChildEntityInternal(PLXSceneEntity* pChild);
    // The child's world is cleared first; then a remove notification when
    // it was a child.
    void RemoveChildEntityInternal(PLXSceneEntity* pChild);
    // Reset notification; the children keep their world.
    void ClearChildEntitiesInternal();
    unsigned int GetChildrenCountInternal() const { return static_cast<unsigned int>(m_Children.Size()); }
    // Null for an index past the children.
    PLXSceneEntity* GetChildInternal(unsigned int uiIndex) const;
    PLXObservableCollection<PLXSceneEntity*>& GetChildEntities() { return m_Children; }
    void SubscribeChildEntities(PLXSceneEntityChildEntitiesObserver* pObserver) { m_Children.Subscribe(pObserver); }
    void UnsubscribeChildEntities(PLXSceneEntityChildEntitiesObserver* pObserver) {
        m_Children.Unsubscribe(pObserver);
    }

    // The helper while the selection manager that exists now holds it for
    // this entity; null otherwise (one registered with an earlier manager
    // went with it at a shut-down).
    MVRSelectionHelper* GetSelectionHelper() const { return HoldsCurrentSelectionHelper() ? m_pSelectionHelper : nullptr; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }
    eMVRRenderPassType GetCurrentPass() const { return m_CurrentPass; }

    int m_iEntityId;
    PLXSceneWorld* m_pWorld;   // not owned
    MVRVector3 m_Position;
    MVRVector3 m_RotationAxis;
    float m_fRotationAngle;
    MVRVector3 m_Scale;
    bool m_bVisible;
    PLXObservableCollection<PLXSceneEntity*> m_Children;   // not owned by the base
    MVRSelectionHelper* m_pSelectionHelper;                 // owned through the selection manager
    eMVRRenderPassType m_CurrentPass;
    unsigned m_uiSelectionGeneration;   // the selection manager's generation when the helper came; 0 unknown

protected:
    // A helper of at least iCount ids from the current selection manager:
    // the one held while it is current and large enough, else a new one (a
    // current one too small is unregistered first). Null without a manager.
    MVRSelectionHelper* EnsureSelectionHelper(int iCount);
    // True while m_pSelectionHelper is registered for this entity with the
    // selection manager that exists now (and came from it, when its
    // generation is known).
    bool HoldsCurrentSelectionHelper() const;
    // Unregisters the selection helper when the current selection manager
    // still holds it (a manager deleted at shut-down took its helpers with
    // it), and forgets it either way.
    void ReleaseSelectionHelper();
};

// SetWorld on the entity (and so its subtree).
void SetWorldToEntireSceneEntityTree(PLXSceneEntity* pEntity, PLXSceneWorld* pWorld);
