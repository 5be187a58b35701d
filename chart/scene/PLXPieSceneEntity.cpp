/*
 * Draws a pie mesh inside the entity's transform, once for display and once with selection ids.
 * Sections are added to the mesh one call at a time, and both draws push the matrix, run the mesh
 * and pop. The selection helper is asked for in the constructor and again before a selection draw,
 * so the entity may be built before a selection manager exists.
 */
#include "chart/scene/PLXPieSceneEntity.h"

#include "chart/scene/PLXTransformStack.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRGlobalShaderConstants.h"
#include "graphics/MVRRenderPassType.h"
#include "reflection/MVRRegistration.h"

PLXPieSceneEntity::PLXPieSceneEntity() { EnsureSelectionHelper(s_iSelectionIds); }

PLXPieSceneEntity::PLXPieSceneEntity(const PLXPieSceneEntity& other) : PLXSceneEntity(), m_PieMesh(other.m_PieMesh) {
    m_iEntityId = other.m_iEntityId;
    m_Position = other.m_Position;
    m_RotationAxis = other.m_RotationAxis;
    m_fRotationAngle = other.m_fRotationAngle;
    m_Scale = other.m_Scale;
    m_bVisible = other.m_bVisible;
    m_CurrentPass = other.m_CurrentPass;
    m_Transform = other.m_Transform;
    m_BoundBox = other.m_BoundBox;
    m_iZOrder = other.m_iZOrder;
}

PLXPieSceneEntity::~PLXPieSceneEntity() { m_PieMesh.ClearSections(); }

void PLXPieSceneEntity::CreateSection(float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ,
                                      float fOuterRadiusZ, float fSweep, float fStartAngle, float fHeight,
                                      const MVRColor4& color) {
    m_PieMesh.CreateSection(fInnerRadiusX, fOuterRadiusX, fInnerRadiusZ, fOuterRadiusZ, fSweep, fStartAngle, fHeight,
                            color);
}

bool PLXPieSceneEntity::PushTransform() { return PLXPushTransform(PLXCurrentMatrixStack(), m_Transform); }

void PLXPieSceneEntity::PopTransform() { PLXPopTransform(PLXCurrentMatrixStack()); }

void PLXPieSceneEntity::Render() {
    // When the push fails there is nothing to pop, so the mesh is skipped and the stack stays
    // balanced.
    if (!PushTransform()) return;
    m_PieMesh.Render();
    PopTransform();
}

void PLXPieSceneEntity::RenderRaw() {
    // Other raw passes leave before the helper is asked for.
    if (m_CurrentPass != MVR_RENDER_PASS_SELECTION) return;
    // A pie made before the engine started, or kept across a shut-down,
    // registers its ids with the selection manager of now.
    MVRSelectionHelper* pHelper = EnsureSelectionHelper(s_iSelectionIds);
    // The helper is tested first, so a missing one returns before a matrix is pushed.
    if (pHelper == nullptr || !PushTransform()) return;
    m_PieMesh.RenderForSelection(pHelper);
    PopTransform();
}

MVR_DEFINE_NO_MEMBERS(PLXPieSceneEntity, PLXPieSceneEntity)
MVR_REGISTER_CLASS(PLXPieSceneEntity, MVR_INIT_ORDER_PLXPieSceneEntity)
