/*
 * Turns the three stored sizes into wall placements and planes for the axis box. A wall matrix is
 * built in a fixed order: identity, the axis mapping of its wall pair, then the translation to the
 * wall's centre. The plane setters and the clip plane table derive inward-facing planes from the
 * same sizes. Nothing is cached, so results follow the sizes set last.
 */
#include "chart/scene/axis/PLXAxisPlaneCalculator.h"

namespace {

const float kHalfPi = 1.5707964f;

// Overwrites the translation instead of adding to it, so the position is in box units whatever
// rotation or scale the matrix already holds.
void SetTranslation(MVRMatrix4& m, float x, float y, float z) { m.GetLoc() = MVRVector3(x, y, z); }

// Local x along box +z, local y along box +y, local z along box +x.
void ZYRows(MVRMatrix4& m) {
    m.MakeIdent();
    m.Rotate(0.0f, kHalfPi, 0.0f);
    // This scale makes the mapping a mirror: its determinant is -1, which the line renderer takes
    // into account when it picks the culling state.
    m.Scale(-1.0f, 1.0f, 1.0f);
}

// Local x along box +x, local y along box +z, local z along box -y.
void XZRows(MVRMatrix4& m) {
    m.MakeIdent();
    m.Rotate(kHalfPi, 0.0f, 0.0f);
}

}  // namespace

void PLXAxisPlaneCalculator::ApplyTransformPositiveXY(MVRMatrix4& m) const {
    m.MakeIdent();
    SetTranslation(m, 0.0f, m_fSizeY * 0.5f, m_fSizeZ * 0.5f);
}

void PLXAxisPlaneCalculator::ApplyTransformNegativeXY(MVRMatrix4& m) const {
    m.MakeIdent();
    SetTranslation(m, 0.0f, m_fSizeY * 0.5f, -m_fSizeZ * 0.5f);
}

void PLXAxisPlaneCalculator::ApplyTransformPositiveZY(MVRMatrix4& m) const {
    ZYRows(m);
    SetTranslation(m, -m_fSizeX * 0.5f, m_fSizeY * 0.5f, 0.0f);
}

void PLXAxisPlaneCalculator::ApplyTransformNegativeZY(MVRMatrix4& m) const {
    ZYRows(m);
    SetTranslation(m, m_fSizeX * 0.5f, m_fSizeY * 0.5f, 0.0f);
}

void PLXAxisPlaneCalculator::ApplyTransformPositiveXZ(MVRMatrix4& m) const {
    XZRows(m);
    SetTranslation(m, 0.0f, m_fSizeY, 0.0f);
    m.Scale(1.0f, 1.0f, 1.0f);
}

void PLXAxisPlaneCalculator::ApplyTransformNegativeXZ(MVRMatrix4& m) const {
    XZRows(m);
    SetTranslation(m, 0.0f, 0.0f, 0.0f);
    m.Scale(1.0f, 1.0f, 1.0f);
}

void PLXAxisPlaneCalculator::SetPlanePositiveXY(MVRPlane& plane) const {
    // With sz = 4 this is -z + 2: 1 at z = 1 inside, 0 on the wall and -1 at z = 3 outside.
    plane.Assign(0.0f, 0.0f, -1.0f, m_fSizeZ * 0.5f);
}
void PLXAxisPlaneCalculator::SetPlaneNegativeXY(MVRPlane& plane) const {
    plane.Assign(0.0f, 0.0f, 1.0f, m_fSizeZ * 0.5f);
}
void PLXAxisPlaneCalculator::SetPlanePositiveZY(MVRPlane& plane) const {
    plane.Assign(-1.0f, 0.0f, 0.0f, m_fSizeX * 0.5f);
}
void PLXAxisPlaneCalculator::SetPlaneNegativeZY(MVRPlane& plane) const {
    plane.Assign(1.0f, 0.0f, 0.0f, m_fSizeX * 0.5f);
}
void PLXAxisPlaneCalculator::SetPlanePositiveXZ(MVRPlane& plane) const {
    plane.Assign(0.0f, -1.0f, 0.0f, m_fSizeY);
}
void PLXAxisPlaneCalculator::SetPlaneNegativeXZ(MVRPlane& plane) const { plane.Assign(0.0f, 1.0f, 0.0f, 0.0f); }

void PLXAxisPlaneCalculator::UpdateWorldClipPlanes(const bool (&abFlags)[6], MVRPlane (&aPlanes)[6]) const {
    const MVRPlane enabled[6] = {
        MVRPlane(-1.0f, 0.0f, 0.0f, m_fSizeX * 0.5f), MVRPlane(1.0f, 0.0f, 0.0f, m_fSizeX * 0.5f),
        MVRPlane(0.0f, -1.0f, 0.0f, m_fSizeY),        MVRPlane(0.0f, 1.0f, 0.0f, 0.0f),
        MVRPlane(0.0f, 0.0f, -1.0f, m_fSizeZ * 0.5f), MVRPlane(0.0f, 0.0f, 1.0f, m_fSizeZ * 0.5f),
    };
    // The zero plane gives 0 at every point, so no point gets a negative distance from it.
    for (int i = 0; i < 6; ++i) aPlanes[i] = abFlags[i] ? enabled[i] : MVRPlane(0.0f, 0.0f, 0.0f, 0.0f);
}
