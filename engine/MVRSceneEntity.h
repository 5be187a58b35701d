#pragma once

#include <memory>
#include <vector>

#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"
#include "graphics/MVRRenderPassType.h"
#include "reflection/MVRExposedObject.h"
#include "reflection/MVRTypeMembers.h"

class MVRCamera;
class MVRTexture;

// The abstract base of everything drawn in a scene world: a transform whose
// translation row is the position, a bounding box that derived classes fill,
// and a drawing order key. Worlds only point at entities; they never own
// them (only DestroyEntities deletes them).
class MVRSceneEntity : public MVRExposedObject {
    MVR_DECLARE_EXPOSED_CLASS(MVRSceneEntity)

public:
    MVRSceneEntity();
    // Tells the binding's record (foundation/MVRObjectLifetime.h): an entity
    // Java made may be freed by the library (a world's DestroyEntities, a
    // holder it was handed to).
    ~MVRSceneEntity() override;

    // Elements 12, 13 and 14 of the transform.
    virtual void SetPosition(const MVRVector3& position);
    // The rotation of fAngle radians about the axis, keeping the translation;
    // an earlier scale is lost.
    virtual void SetRotation(const MVRVector3& axis, float fAngle);
    // Scales rows 0, 1 and 2 of the transform: cumulative, translation kept.
    virtual void SetScale(const MVRVector3& scale);
    virtual const MVRVector3& GetPosition() const { return m_Transform.GetLoc(); }
    virtual void Update(float fDeltaTime) = 0;
    // Forward drawing, once per lighting context.
    virtual void Draw(eMVRRenderPassType pass) = 0;
    // Depth and selection drawing.
    virtual void DrawRaw(eMVRRenderPassType pass) = 0;
    virtual void DebugRender() = 0;
    virtual void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) = 0;

    // What a pick reads from the entity behind a selection id. An entity that
    // has a pick key (the high word of its 64-bit selection ids) gives it in
    // iKey and answers true; the base has none. The height map, when there is
    // one, has one texel per grid vertex, so its cells index the picked element.
    virtual bool GetPickKey(int& iKey) const {
        (void)iKey;
        return false;
    }
    virtual MVRTexture* GetPickHeightMap() { return nullptr; }

    void SetZOrder(int iZOrder) { m_iZOrder = iZOrder; }
    int GetZOrder() const { return m_iZOrder; }

    int m_iZOrder;
    MVRMatrix4 m_Transform;
    MVRBBox m_BoundBox;   // empty until a derived class fills it
    // Copies of the box handed to Java by the binding's box getter: no
    // native frees them, so the entity keeps them and frees them with itself.
    std::vector<std::unique_ptr<MVRBBox>> m_BoundBoxCopies;
};

MVR_DECLARE_TYPE_NAME(MVRSceneEntity)
