#pragma once

// An engine model placed in a chart: a chart entity owning one instance of a
// model shared through the model manager (by a path in the packages, or by a
// name under which Java hands over the file's bytes). It tints every
// material with one diffuse colour, can replace every diffuse texture with
// one texture, animates the model each frame and keeps its bounding box.
// It is the instance's callback too. It draws only in the lit passes: never
// in the depth pre-pass, never in the selection pass.

#include <string>

#include "chart/scene/PLXSceneEntity.h"
#include "engine/MVRModel.h"
#include "foundation/MVRColor.h"

class MVRModelInstance;
class MVRTexture;

class PLXModelSceneEntity : public PLXSceneEntity, public MVRModelInstanceCallback {
    MVR_DECLARE_EXPOSED_CLASS(PLXModelSceneEntity)

public:
    PLXModelSceneEntity();
    // The name (null is empty), then ReloadModel.
    explicit PLXModelSceneEntity(const char* pName);
    // A copy (for the reflection's value vectors) takes the colour, the
    // override texture and the transform values, but no model: the instance
    // and the model reference stay with the original and are released once.
    PLXModelSceneEntity(const PLXModelSceneEntity& other);
    PLXModelSceneEntity& operator=(const PLXModelSceneEntity&) = delete;
    // Deletes the instance and releases one reference of the named model.
    ~PLXModelSceneEntity() override;

    // Deletes the instance; with a name, acquires the model (one more
    // reference), makes a new instance with this entity as its callback and
    // spans the box by the model's two corners transformed; without one, the
    // zero box.
    void ReloadModel();
    void LoadModel(const char* pName);
    // The caller's bytes registered as a file of that name for the call. A
    // model the manager already holds under the name is reused unread. A
    // negative size or null data is refused with a log line, nothing changed;
    // a null name is the empty name (no model).
    void LoadModel(const char* pName, unsigned char* pData, int iSize);
    // The texture of the bytes as the override diffuse texture (the same
    // refusals as LoadModel).
    void LoadTexture(const char* pName, unsigned char* pData, int iSize);
    // A texture of the texture manager is given up at its shut-down and
    // taken again at the next start-up (MVRTextureManager::FollowSlot).
    void SetTexture(MVRTexture* pTexture);
    MVRTexture* GetTexture() const { return m_pTexture; }
    bool Borrows(const void* pObject) const override { return pObject && m_pTexture == pObject; }
    void SetDiffuseColor(const MVRColor4& color) { m_vDiffuseColor = color; }
    const MVRColor4& GetDiffuseColor() const { return m_vDiffuseColor; }
    std::string GetModelName() const { return m_strModelName; }
    // The class name the type is registered under.
    const char* GetObjectTypeName() const { return "PLXModelSceneEntity"; }
    // The instance while its model belongs to the model manager that exists
    // now (a shut-down deletes the manager's models).
    MVRModelInstance* GetModelInstance() const { return CurrentInstance(); }

    // 1 (transparent) when the colour's alpha is below 1, else 0.
    int GetKind() override;
    void SetPosition(const MVRVector3& position) override;
    void SetRotation(const MVRVector3& axis, float fAngle) override;
    void SetScale(const MVRVector3& scale) override;
    // The transform becomes the identity; the stored values and the bounds
    // flag stay.
    void ResetTransformation() { m_Transform = MVRMatrix4::Identity; }
    void InvalidateBounds() { m_bBoundsInvalid = true; }
    MVRBBox* GetBounds() override;
    void UpdateBounds();
    // A model of an earlier model manager (the engine shut down and started
    // again) is acquired again first; until then nothing reads it.
    void Update(float fDeltaTime) override;
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;
    void Render() override;
    void RenderRaw() override;
    void DebugRender() override;

    void OnRender(MVRModelInstance*) override {}
    void OnNodeUpdated(MVRModelNode*, const float*) override {}
    void OnRenderNodeTriangleSet(unsigned uiRenderNodeIndex, const MVRModelGeometry& geometry,
                                 const MVRModelMaterial& source, MVRModelMaterial& target) override;

    std::string m_strModelName;
    MVRModelInstance* m_pModelInstance;   // owned
    bool m_bBoundsInvalid;
    MVRTexture* m_pTexture;               // not owned
    MVRColor4 m_vDiffuseColor;
    unsigned m_uiModelGeneration;         // the model manager the model was acquired from

private:
    MVRModelInstance* CurrentInstance() const;
    // The box from the model's corners through m_Transform; without a model
    // the zero box at the transformed origin.
    void ComputeBounds();
    bool PushTransform();
    void PopTransform();
};
