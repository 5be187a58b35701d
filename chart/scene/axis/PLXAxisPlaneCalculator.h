#pragma once

#include "foundation/MVRGeometry.h"
#include "foundation/MVRMatrix.h"

// The geometry of the axis box from its size (sx, sy, sz): the box spans x
// from -sx/2 to sx/2, y from 0 to sy and z from -sz/2 to sz/2. It gives the
// matrices that place the six walls (each maps the wall's local frame, centred
// on the wall with local z along its normal, into the box frame), the extents
// of the three planes, the six wall planes and the six world clip planes.
// Every plane it writes is positive inside the box.
class PLXAxisPlaneCalculator {
public:
    PLXAxisPlaneCalculator() : m_fSizeX(0.0f), m_fSizeY(0.0f), m_fSizeZ(0.0f) {}
    ~PLXAxisPlaneCalculator() {}

    void SetSize(float fSizeX, float fSizeY, float fSizeZ) {
        m_fSizeX = fSizeX;
        m_fSizeY = fSizeY;
        m_fSizeZ = fSizeZ;
    }

    // Each overwrites the whole matrix.
    void ApplyTransformPositiveXY(MVRMatrix4& m) const;   // back face z = +sz/2
    void ApplyTransformNegativeXY(MVRMatrix4& m) const;   // front face z = -sz/2
    void ApplyTransformPositiveZY(MVRMatrix4& m) const;   // face x = -sx/2
    void ApplyTransformNegativeZY(MVRMatrix4& m) const;   // face x = +sx/2
    void ApplyTransformPositiveXZ(MVRMatrix4& m) const;   // top y = sy
    void ApplyTransformNegativeXZ(MVRMatrix4& m) const;   // floor y = 0

    float GetWidthXY() const { return m_fSizeX; }
    float GetHeightXY() const { return m_fSizeY; }
    float GetDepthXY() const { return m_fSizeZ; }
    float GetWidthZY() const { return m_fSizeZ; }
    float GetHeightZY() const { return m_fSizeY; }
    float GetDepthZY() const { return m_fSizeZ; }
    float GetWidthXZ() const { return m_fSizeX; }
    float GetHeightXZ() const { return m_fSizeZ; }
    float GetDepthXZ() const { return 0.0f; }

    void SetPlanePositiveXY(MVRPlane& plane) const;
    void SetPlaneNegativeXY(MVRPlane& plane) const;
    void SetPlanePositiveZY(MVRPlane& plane) const;
    void SetPlaneNegativeZY(MVRPlane& plane) const;
    void SetPlanePositiveXZ(MVRPlane& plane) const;
    void SetPlaneNegativeXZ(MVRPlane& plane) const;

    // Plane i for flag i on (x <= sx/2, x >= -sx/2, y <= sy, y >= 0,
    // z <= sz/2, z >= -sz/2), the zero plane for flag i off.
    void UpdateWorldClipPlanes(const bool (&abFlags)[6], MVRPlane (&aPlanes)[6]) const;

private:
    float m_fSizeX;
    float m_fSizeY;
    float m_fSizeZ;
};
