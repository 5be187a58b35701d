/*
 * Edits an entity's world transform in place, with position, rotation and scale all held in the
 * one matrix, so the order of calls matters: SetRotation discards a scale set before it.
 */
#include "engine/MVRSceneEntity.h"

#include "foundation/MVRObjectLifetime.h"
#include "reflection/MVRRegistration.h"

MVRSceneEntity::MVRSceneEntity() : m_iZOrder(0), m_Transform(MVRMatrix4::Identity) {}

MVRSceneEntity::~MVRSceneEntity() { MVRObjectDestroyed(this); }

void MVRSceneEntity::SetPosition(const MVRVector3& position) { m_Transform.GetLoc() = position; }

void MVRSceneEntity::SetRotation(const MVRVector3& axis, float fAngle) {
    // A copy rather than a reference, since GetLoc refers into the matrix that the rotation
    // rewrites on the next line.
    const MVRVector3 position = m_Transform.GetLoc();
    m_Transform.IsAxisRotation(axis, fAngle);
    m_Transform.GetLoc() = position;
}

void MVRSceneEntity::SetScale(const MVRVector3& scale) { m_Transform.Scale(scale.x, scale.y, scale.z); }

MVR_BEGIN_DEFINE_MEMBERS(MVRSceneEntity, MVRSceneEntity)
    MVR_MEMBER(m_Transform, "World Transform", "transform of the scene entity in world space", "MVRMatrix4");
    MVR_METHOD(SetPosition, "Set Entity position");
    MVR_METHOD(SetScale, "Set Entity scale");
    MVR_METHOD(SetRotation, "Set Entity orientation");
    MVR_METHOD(GetPosition, "Get entity position");
MVR_END_DEFINE_MEMBERS()
MVR_REGISTER_ABSTRACT_CLASS(MVRSceneEntity, MVR_INIT_ORDER_MVRSceneEntity)
