#pragma once

// The series entity of 3D pie and donut charts: a chart entity embedding one
// pie mesh, filled section by section from Java (radii, sweep, start angle,
// height, colour). It reserves 128 selection ids, one per section, and draws
// section i with id i in the selection pass.

#include "chart/draw/PLXPieMesh.h"
#include "chart/scene/PLXSceneEntity.h"

class PLXPieSceneEntity : public PLXSceneEntity {
    MVR_DECLARE_EXPOSED_CLASS(PLXPieSceneEntity)

public:
    static const int s_iSelectionIds = 128;
    // The class name the type is registered under.
    static const char* GetObjectTypeName() { return "PLXPieSceneEntity"; }

    // With a selection manager, a helper of 128 ids for this entity (else
    // at its first selection draw with one).
    PLXPieSceneEntity();
    // A copy (for the reflection's value vectors) takes the transform values
    // and the pie mesh's material, but no section and no selection helper:
    // those stay with the original and are released once.
    PLXPieSceneEntity(const PLXPieSceneEntity& other);
    PLXPieSceneEntity& operator=(const PLXPieSceneEntity&) = delete;
    ~PLXPieSceneEntity() override;

    void CreateSection(float fInnerRadiusX, float fOuterRadiusX, float fInnerRadiusZ, float fOuterRadiusZ,
                       float fSweep, float fStartAngle, float fHeight, const MVRColor4& color);
    void ClearSections() { m_PieMesh.ClearSections(); }
    int GetSectionsCount() const { return m_PieMesh.GetSectionsCount(); }

    // The sections lit, inside the entity's transform.
    void Render() override;
    // Only in the selection pass: the sections' ids, inside the transform;
    // nothing without a selection manager to register the helper with.
    void RenderRaw() override;
    PLXMesh* GetMesh() override { return &m_PieMesh; }

    PLXPieMesh m_PieMesh;

private:
    // Pushes m_Transform × top on the world stack (false on a full stack).
    bool PushTransform();
    void PopTransform();
};
