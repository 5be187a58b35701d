#pragma once

// Planes with their point, sphere and polygon tests, clipping and splitting;
// the six-plane view frustum; the slope description of a projection's
// frustum; the axis-aligned bounding box.

#include <cfloat>
#include <cstdint>
#include <vector>

#include "foundation/MVRMatrix.h"
#include "foundation/MVRVector.h"

struct MVRBBox;

// Classification codes of the plane tests.
enum {
    MVR_PLANE_FRONT = 0,
    MVR_PLANE_BACK = 1,
    MVR_PLANE_ON = 2,     // for a sphere: intersecting; for a point set: both sides
    MVR_PLANE_ALL_ON = 3  // only from TestPoints: every point on the plane, or none
};

struct MVRSphere {
    float radius;
    MVRVector3 center;
};

struct MVRSegment {
    MVRVector3 first;
    MVRVector3 second;
};

// A polygon over a vertex type (used with MVRVector3): the vertex count, how
// many vertices the storage has room for, and the storage.
//
// The storage is normally the caller's: wrap an array with its capacity. The
// plane operations that write a polygon size the output from their input
// before writing; when the caller's storage is too small (or none was given)
// the polygon moves to storage of its own, and m_pVertices then points there.
template <class T>
class MVRPolygon {
public:
    int m_iNumVertices;
    uint32_t m_uiCapacity;
    T* m_pVertices;

    MVRPolygon() : m_iNumVertices(0), m_uiCapacity(0), m_pVertices(nullptr) {}
    // Wraps the caller's storage of uiCapacity vertices, iNumVertices in use.
    MVRPolygon(T* pVertices, int iNumVertices, uint32_t uiCapacity)
        : m_iNumVertices(iNumVertices), m_uiCapacity(uiCapacity), m_pVertices(pVertices) {}

    MVRPolygon(const MVRPolygon& o) : m_iNumVertices(0), m_uiCapacity(0), m_pVertices(nullptr) { *this = o; }
    MVRPolygon& operator=(const MVRPolygon& o) {
        if (this == &o) return *this;
        if (o.OwnsStorage()) {
            m_Owned = o.m_Owned;
            m_pVertices = m_Owned.data();
        } else {
            m_Owned.clear();
            m_pVertices = o.m_pVertices;
        }
        m_iNumVertices = o.m_iNumVertices;
        m_uiCapacity = o.m_uiCapacity;
        return *this;
    }

    // Makes room for uiCount vertices, keeping the ones in use.
    T* Reserve(uint32_t uiCount) {
        if (m_pVertices != nullptr && uiCount <= m_uiCapacity) return m_pVertices;
        std::vector<T> grown(uiCount);
        const uint32_t uiKeep = m_iNumVertices > 0 ? static_cast<uint32_t>(m_iNumVertices) : 0u;
        for (uint32_t n = 0; n < uiKeep && n < uiCount && m_pVertices != nullptr; ++n) grown[n] = m_pVertices[n];
        m_Owned.swap(grown);
        m_pVertices = m_Owned.data();
        m_uiCapacity = uiCount;
        return m_pVertices;
    }
    bool OwnsStorage() const { return !m_Owned.empty() && m_pVertices == m_Owned.data(); }

private:
    std::vector<T> m_Owned;
};

struct MVRPlane {
    MVRVector3 n;  // the normal (a, b, c)
    float d;       // signed distance of p: n·p + d, positive in front

    MVRPlane() = default;
    constexpr MVRPlane(float fA, float fB, float fC, float fD) : n(fA, fB, fC), d(fD) {}
    constexpr MVRPlane(const MVRVector3& normal, float fD) : n(normal), d(fD) {}
    // n = normalise((p1 − p0) × (p2 − p0)), d = −n·p0.
    MVRPlane(const MVRVector3& p0, const MVRVector3& p1, const MVRVector3& p2);
    // d = −normal·point; the normal is used as it is.
    MVRPlane(const MVRVector3& normal, const MVRVector3& point);
    // The three-point form on the polygon's first three vertices.
    explicit MVRPlane(const MVRPolygon<MVRVector3>& poly);

    void Assign(float fA, float fB, float fC, float fD) {
        n.Assign(fA, fB, fC);
        d = fD;
    }
    float Distance(const MVRVector3& p) const { return n.Dot(p) + d; }
    // Divides a, b, c and d by the length of (a, b, c).
    void Normalize();
    void Flip() {
        n.Negate();
        d = -d;
    }

    // Tolerant tests (0.001): 0 front, 1 back, 2 on.
    int TestPoint(const MVRVector3& p) const {
        const float s = Distance(p);
        return s > 0.001f ? MVR_PLANE_FRONT : (s < -0.001f ? MVR_PLANE_BACK : MVR_PLANE_ON);
    }
    // 0 all in front (or on), 1 all behind (or on), 2 both sides, 3 all on or
    // no points.
    int TestPoints(const MVRVector3* pPoints, unsigned int uiCount) const;
    int TestPolygon(const MVRPolygon<MVRVector3>& poly) const;
    // 0 in front, 1 behind, 2 intersecting.
    int TestSphere(const MVRSphere& sphere) const;

    // p − n·(n·p + d)
    MVRVector3 Project(const MVRVector3& p) const;
    // v − 2·(n·v)·n (a direction; d is not used).
    MVRVector3 Reflect(const MVRVector3& v) const;

    // The point where the line through a and b meets the plane.
    MVRVector3 Split(const MVRVector3& a, const MVRVector3& b) const;
    // Keeps the front side (tolerance 0.001) and appends it to out; true when
    // out then holds more than 2 vertices.
    bool Clip(const std::vector<MVRVector3>& in, std::vector<MVRVector3>& out) const;
    // Keeps the front side into out (sized from the input); true when out has
    // more than 2 vertices.
    bool Clip(const MVRPolygon<MVRVector3>& in, MVRPolygon<MVRVector3>* out) const;
    // Exact split into front and back (each sized from the input); true when
    // both have at least 3 vertices.
    bool Split(const MVRPolygon<MVRVector3>& in, MVRPolygon<MVRVector3>* front, MVRPolygon<MVRVector3>* back) const;
    // Splits the segment at its line's crossing point; always true.
    bool Split(const MVRSegment& seg, MVRSegment* front, MVRSegment* back) const;

    // The point where the line through a and b meets the plane, reached along
    // the unit direction from b to a.
    MVRVector3 Intersect(const MVRVector3& a, const MVRVector3& b) const;
    // The same with a = the segment's second end point, b = its first.
    MVRVector3 Intersect(const MVRSegment& seg) const;
    // A segment on the line common to this plane and the other.
    MVRSegment Intersect(const MVRPlane& other) const;
    // The point common to this plane and the line where first meets second.
    bool Intersect(const MVRPlane& first, const MVRPlane& second, MVRVector3& out) const;

    // The plane carried by m (exact for rotations, translations and uniform
    // scales).
    MVRPlane Transform(const MVRMatrix4& m) const;
};

static_assert(sizeof(MVRPlane) == 16, "MVRPlane is a normal and a distance");

// Exact: 0 when the distance is > 0, 1 when < 0, else 2.
inline int TestExactPoint(const MVRPlane& plane, const MVRVector3& p) {
    const float s = plane.Distance(p);
    return s > 0.0f ? MVR_PLANE_FRONT : (s < 0.0f ? MVR_PLANE_BACK : MVR_PLANE_ON);
}

// d and then a, b, c each differ by less than 0.001.
inline bool operator==(const MVRPlane& x, const MVRPlane& y) {
    return std::fabs(x.d - y.d) < MVR_EQUALITY_TOLERANCE && x.n == y.n;
}

// The slope description of a projection's frustum in its own view space.
struct MVRCascadeFrustum {
    float m_fOrigin[3];
    MVRQuaternion m_Orientation;
    float m_fRightSlope;   // x/z of the right edge
    float m_fLeftSlope;    // x/z of the left edge
    float m_fTopSlope;     // y/z of the top edge
    float m_fBottomSlope;  // y/z of the bottom edge
    float m_fNear;         // view depth of the near plane
    float m_fFar;          // view depth of the far plane

    // Fills the object from the inverse of the projection. A singular
    // projection (no inverse) is read as the identity.
    void ComputeFrustumFromProjection(const MVRMatrix4* pProjection);
};

// Six planes whose normals point into the visible volume.
struct MVRFrustum {
    enum { Right = 0, Left, Bottom, Top, Far, Near, PlaneCount };
    MVRPlane m_Planes[PlaneCount];

    // Both matrices as 16 floats, row-major; the view is applied first.
    void Update(const float* pProjection, const float* pView);

    // The point is in front of all six planes (one on a plane is not visible).
    bool CanViewPoint(float fX, float fY, float fZ) const;
    // False when the centre is at least fRadius behind some plane.
    bool CanViewSphere(float fX, float fY, float fZ, float fRadius) const;
    // The box centre ± fHalf, tested as CanViewBox.
    bool CanViewCube(float fX, float fY, float fZ, float fHalf) const;
    // False when all eight corners are on or behind some plane (conservative).
    bool CanViewBox(float fMinX, float fMinY, float fMinZ, float fMaxX, float fMaxY, float fMaxZ) const;
    bool CanViewBox(const MVRBBox& box) const;

    // The eight view-space corners (w = 1) at the two depths: right-top,
    // left-top, left-bottom, right-bottom at fNearDepth, then the same at
    // fFarDepth.
    static void ComputeFrustumPointsForProjectionMatrix(const MVRMatrix4& projection, MVRVector4* pCorners,
                                                         float fNearDepth, float fFarDepth);
};

// Axis-aligned box. Default construction gives the empty box, min +FLT_MAX
// and max −FLT_MAX, which Expand turns into the other box.
struct MVRBBox {
    MVRVector3 min;
    MVRVector3 max;

    MVRBBox() : min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}
    MVRBBox(const MVRVector3& vMin, const MVRVector3& vMax) : min(vMin), max(vMax) {}

    // Grows the box by the other box's min point, then by its max point (on a
    // tie the other box's value is taken).
    void Expand(const MVRBBox& other) {
        min = Vector3Min(min, other.min);
        max = Vector3Max(max, other.min);
        min = Vector3Min(min, other.max);
        max = Vector3Max(max, other.max);
    }
};

static_assert(sizeof(MVRBBox) == 24, "MVRBBox is two MVRVector3");
