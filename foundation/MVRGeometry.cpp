/*
 * Builds planes from points, normals and polygons, sorts geometry by which side of a plane it lies
 * on, cuts polygons and segments along planes, and tests points, spheres and boxes against a view
 * volume. Everything rests on the signed distance n·p + d, which is a true length only while the
 * normal has length 1. Clipping, splitting and the line common to two planes all get their cut
 * points from one interpolation helper. Frustum planes must be filled by Update before a
 * visibility test reads them, and each test then checks the planes one after another. A
 * projection's slopes, in contrast, come from its inverse and serve to rebuild the frustum corners
 * at chosen depths.
 */
#include "foundation/MVRGeometry.h"

#include <cstring>

namespace {

// The crossing point prev + (cur − prev)·t, t = (−d − n·prev)/(n·cur − n·prev).
MVRVector3 Crossing(const MVRPlane& plane, const MVRVector3& prev, const MVRVector3& cur) {
    // The two ends must lie at different distances from the plane, or the division below is by
    // zero. For the plane z = 1 (n = (0, 0, 1), d = −1), prev.z = 0 and cur.z = 4 give t = (1 − 0)
    // / (4 − 0) = 0.25, so z = 1. Nothing limits t to 0..1: outside it the point lies on the
    // extended line.
    const float fPrev = plane.n.Dot(prev);
    const float t = (-plane.d - fPrev) / (plane.n.Dot(cur) - fPrev);
    return MVRVector3(prev.x + (cur.x - prev.x) * t, prev.y + (cur.y - prev.y) * t, prev.z + (cur.z - prev.z) * t);
}

// Keeps the front side of the iCount vertices (tolerance 0.001), handing each
// output vertex to emit. At most two outputs per input vertex.
template <class Emit>
void ClipFront(const MVRPlane& plane, const MVRVector3* pIn, int iCount, Emit emit) {
    if (iCount <= 0) return;
    // Starting from the last vertex makes the closing edge (last to first) the first one handled.
    const MVRVector3* pPrev = &pIn[iCount - 1];
    int iPrev = plane.TestPoint(*pPrev);
    for (int n = 0; n < iCount; ++n) {
        const MVRVector3& cur = pIn[n];
        const int iCur = plane.TestPoint(cur);
        if (iPrev != MVR_PLANE_BACK) emit(*pPrev);
        // Only an edge running strictly from one side to the other gets a crossing. A vertex
        // within the tolerance is already emitted as itself, and a crossing there would nearly
        // duplicate it. Triangle A, B, C at distances 2, 2, −2 gives the crossing on CA, then A, B
        // and the crossing on BC: four vertices.
        if ((iPrev == MVR_PLANE_BACK && iCur == MVR_PLANE_FRONT) || (iCur == MVR_PLANE_BACK && iPrev == MVR_PLANE_FRONT))
            emit(Crossing(plane, *pPrev, cur));
        pPrev = &cur;
        iPrev = iCur;
    }
}

// The input's vertices, copied when the output would overwrite (or move) the
// storage they are read from.
const MVRVector3* InputVertices(const MVRPolygon<MVRVector3>& in, const MVRPolygon<MVRVector3>* a,
                                const MVRPolygon<MVRVector3>* b, std::vector<MVRVector3>& copy) {
    // Only b may be null here; a is read whenever the input has storage.
    const bool bShared = (a == &in || b == &in || (in.m_pVertices != nullptr &&
                                                   (a->m_pVertices == in.m_pVertices ||
                                                    (b != nullptr && b->m_pVertices == in.m_pVertices))));
    if (!bShared) return in.m_pVertices;
    copy.assign(in.m_pVertices, in.m_pVertices + in.m_iNumVertices);
    return copy.data();
}

}  // namespace

MVRPlane::MVRPlane(const MVRVector3& p0, const MVRVector3& p1, const MVRVector3& p2) {
    MVRVector3 e1, e2;
    e1.Subtract(p1, p0);
    e2.Subtract(p2, p0);
    n.Cross(e1, e2);
    // Collinear points give a zero cross product, which has no direction, so the three points must
    // span a plane. d follows after this step because it has to match the unit normal.
    n.Normalize();
    d = -n.Dot(p0);
}

MVRPlane::MVRPlane(const MVRVector3& normal, const MVRVector3& point) : n(normal), d(-normal.Dot(point)) {}

// The vertex count is not checked: the polygon must hold at least three, and the first three must
// not be collinear.
MVRPlane::MVRPlane(const MVRPolygon<MVRVector3>& poly)
    : MVRPlane(poly.m_pVertices[0], poly.m_pVertices[1], poly.m_pVertices[2]) {}

void MVRPlane::Normalize() {
    const float fLen = n.Mag();
    n.x /= fLen;
    n.y /= fLen;
    n.z /= fLen;
    // d is scaled along with the normal so that the plane stays where it is: (0, 0, 2, −6) becomes
    // (0, 0, 1, −3), still z = 3.
    d /= fLen;
}

int MVRPlane::TestPoints(const MVRVector3* pPoints, unsigned int uiCount) const {
    if (uiCount == 0) return MVR_PLANE_ALL_ON;
    bool bFront = false, bBack = false;
    // Points within the tolerance set neither flag, so distances 0, 5, 0 count as front.
    for (unsigned int i = 0; i < uiCount; ++i) {
        const int iCode = TestPoint(pPoints[i]);
        if (iCode == MVR_PLANE_FRONT) bFront = true;
        if (iCode == MVR_PLANE_BACK) bBack = true;
    }
    if (bFront && !bBack) return MVR_PLANE_FRONT;
    if (bBack && !bFront) return MVR_PLANE_BACK;
    if (bFront && bBack) return MVR_PLANE_ON;
    return MVR_PLANE_ALL_ON;
}

int MVRPlane::TestPolygon(const MVRPolygon<MVRVector3>& poly) const {
    // A negative count is turned into 0, since the cast would make it a huge unsigned number.
    return TestPoints(poly.m_pVertices, poly.m_iNumVertices > 0 ? static_cast<unsigned int>(poly.m_iNumVertices) : 0u);
}

int MVRPlane::TestSphere(const MVRSphere& sphere) const {
    // Needs a unit normal, because the distance is compared with the radius. A sphere that just
    // touches the plane (distance 2, radius 2) counts as intersecting.
    const float s = Distance(sphere.center);
    if (s - sphere.radius > 0.001f) return MVR_PLANE_FRONT;
    if (s + sphere.radius < -0.001f) return MVR_PLANE_BACK;
    return MVR_PLANE_ON;
}

MVRVector3 MVRPlane::Project(const MVRVector3& p) const {
    // Needs a unit normal. For the plane z = 3 and p = (1, 2, 5), k is 2 and the result is (1, 2,
    // 3).
    const float k = Distance(p);
    return MVRVector3(p.x - n.x * k, p.y - n.y * k, p.z - n.z * k);
}

MVRVector3 MVRPlane::Reflect(const MVRVector3& v) const {
    const float k = 2.0f * n.Dot(v);
    return MVRVector3(v.x - k * n.x, v.y - k * n.y, v.z - k * n.z);
}

MVRVector3 MVRPlane::Split(const MVRVector3& a, const MVRVector3& b) const { return Crossing(*this, a, b); }

bool MVRPlane::Clip(const std::vector<MVRVector3>& in, std::vector<MVRVector3>& out) const {
    if (in.empty()) return out.size() > 2;
    // Appending to the vector being read could reallocate it under the loop, so a copy is read
    // instead. The originals stay in out, with the clipped vertices after them.
    if (&in == &out) {
        const std::vector<MVRVector3> copy(in);
        return Clip(copy, out);
    }
    out.reserve(out.size() + 2 * in.size());
    ClipFront(*this, in.data(), static_cast<int>(in.size()), [&out](const MVRVector3& p) { out.push_back(p); });
    return out.size() > 2;
}

bool MVRPlane::Clip(const MVRPolygon<MVRVector3>& in, MVRPolygon<MVRVector3>* out) const {
    const int iCount = in.m_iNumVertices;
    std::vector<MVRVector3> copy;
    // Must come before the count is zeroed and before Reserve: when out is the input itself, the
    // copy still needs the old count and the old storage.
    const MVRVector3* pIn = iCount > 0 ? InputVertices(in, out, nullptr, copy) : nullptr;
    out->m_iNumVertices = 0;
    if (iCount <= 0) return false;
    // Each input vertex gives at most two output vertices.
    MVRVector3* pOut = out->Reserve(2u * static_cast<uint32_t>(iCount));
    int iOut = 0;
    ClipFront(*this, pIn, iCount, [pOut, &iOut](const MVRVector3& p) { pOut[iOut++] = p; });
    out->m_iNumVertices = iOut;
    return iOut > 2;
}

bool MVRPlane::Split(const MVRPolygon<MVRVector3>& in, MVRPolygon<MVRVector3>* front,
                     MVRPolygon<MVRVector3>* back) const {
    const int iCount = in.m_iNumVertices;
    std::vector<MVRVector3> copy;
    const MVRVector3* pIn = iCount > 0 ? InputVertices(in, front, back, copy) : nullptr;
    front->m_iNumVertices = 0;
    back->m_iNumVertices = 0;
    if (iCount <= 0) return false;
    // Each input vertex gives each side at most two vertices.
    MVRVector3* pFront = front->Reserve(2u * static_cast<uint32_t>(iCount));
    MVRVector3* pBack = back->Reserve(2u * static_cast<uint32_t>(iCount));
    int iFront = 0, iBack = 0;
    const MVRVector3* pPrev = &pIn[iCount - 1];
    // Compares with exactly zero, unlike Clip: a vertex at distance 0.0005 is in front here but on
    // the plane there.
    int iPrev = TestExactPoint(*this, *pPrev);
    for (int k = 0; k < iCount; ++k) {
        const MVRVector3& cur = pIn[k];
        const int iCur = TestExactPoint(*this, cur);
        if (iPrev == MVR_PLANE_FRONT) {
            pFront[iFront++] = *pPrev;
        } else if (iPrev == MVR_PLANE_BACK) {
            pBack[iBack++] = *pPrev;
        } else {
            // A vertex on the plane goes to both sides, so each piece keeps its edge along the
            // cut.
            pFront[iFront++] = *pPrev;
            pBack[iBack++] = *pPrev;
        }
        // A square at distances 1, 1, −1, −1 is crossed twice, and both pieces get both crossings:
        // four vertices each.
        if ((iPrev == MVR_PLANE_FRONT && iCur == MVR_PLANE_BACK) || (iPrev == MVR_PLANE_BACK && iCur == MVR_PLANE_FRONT)) {
            const MVRVector3 x = Crossing(*this, *pPrev, cur);
            pFront[iFront++] = x;
            pBack[iBack++] = x;
        }
        pPrev = &cur;
        iPrev = iCur;
    }
    front->m_iNumVertices = iFront;
    back->m_iNumVertices = iBack;
    // A triangle at distances 0, 0, 1 leaves three vertices in front and two in back, so the
    // result is false although both outputs are filled.
    return iFront >= 3 && iBack >= 3;
}

bool MVRPlane::Split(const MVRSegment& seg, MVRSegment* front, MVRSegment* back) const {
    const MVRSegment s = seg;  // front or back may be seg itself
    // The crossing lies between the end points only when they are on opposite sides. Distances 1
    // and 3 give t = −0.5, a point before the first end.
    const MVRVector3 x = Crossing(*this, s.first, s.second);
    if (Distance(s.first) > 0.001f) {
        front->first = s.first;
        front->second = x;
        back->first = x;
        back->second = s.second;
    } else {
        front->first = x;
        front->second = s.second;
        back->first = s.first;
        back->second = x;
    }
    return true;
}

MVRVector3 MVRPlane::Intersect(const MVRVector3& a, const MVRVector3& b) const {
    MVRVector3 u;
    u.Subtract(a, b);
    u.Normalize();
    // Each unit along u changes the distance by n·u, so t is the length to step back from a. For
    // the plane z = 0, a = (0, 0, 4) and b = (3, 0, 0), u is (−0.6, 0, 0.8), t is 4 / 0.8 = 5 and
    // the result is (3, 0, 0). A line parallel to the plane makes n·u zero.
    const float t = (n.Dot(a) + d) / n.Dot(u);
    return MVRVector3(a.x - u.x * t, a.y - u.y * t, a.z - u.z * t);
}

MVRVector3 MVRPlane::Intersect(const MVRSegment& seg) const { return Intersect(seg.second, seg.first); }

// With m and e the other plane's normal and distance: u = normalise(n × m) runs
// along the common line; P = k − m·(m·k + e), k = (0, 0, 1), is the point of the
// other plane nearest to k; w = normalise(u × m) runs across the common line
// inside the other plane. Q, where the line through P along w meets this plane,
// is on the common line, and (Q, Q + u) is returned, so that the three-plane
// form meets the line common to both planes.
MVRSegment MVRPlane::Intersect(const MVRPlane& other) const {
    // Needs planes that are not parallel, and a unit normal on the other one. With this plane x =
    // 2 and the other y = 3, u = (0, 0, 1), p = (0, 3, 1) and w = (−1, 0, 0), so t = −2 and the
    // segment runs from (2, 3, 1) to (2, 3, 2).
    const MVRVector3& m = other.n;
    MVRVector3 u, w;
    u.Cross(n, m);
    u.Normalize();
    const float fK = m.z + other.d;  // m·k + e
    const MVRVector3 p(-m.x * fK, -m.y * fK, 1.0f - m.z * fK);
    w.Cross(u, m);
    w.Normalize();
    MVRSegment r;
    r.first = Crossing(*this, p, p.Addv(w));
    r.second = r.first.Addv(u);
    return r;
}

bool MVRPlane::Intersect(const MVRPlane& first, const MVRPlane& second, MVRVector3& out) const {
    out = Intersect(first.Intersect(second));
    return true;
}

MVRPlane MVRPlane::Transform(const MVRMatrix4& m) const {
    // For a unit normal, −d·n is the plane's point nearest the origin. The normal is carried as
    // the difference of two transformed points, which cancels the translation. Moving z = 2 by 3
    // along z gives the point (0, 0, 5), an unchanged normal and d = −5.
    const MVRVector3 p = m.TransformPoint(MVRVector3(-d * n.x, -d * n.y, -d * n.z));
    MVRVector3 nt;
    nt.Subtract(m.TransformPoint(n), m.TransformPoint(MVRVector3::Zero));
    nt.Normalize();
    return MVRPlane(nt, -nt.Dot(p));
}

void MVRCascadeFrustum::ComputeFrustumFromProjection(const MVRMatrix4* pProjection) {
    // Clip-space points on the right, left, top and bottom edges at depth 1,
    // and the centres of the near and far planes.
    static const float kPoints[6][4] = {{1.0f, 0.0f, 1.0f, 1.0f},  {-1.0f, 0.0f, 1.0f, 1.0f},
                                        {0.0f, 1.0f, 1.0f, 1.0f},  {0.0f, -1.0f, 1.0f, 1.0f},
                                        {0.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f, 1.0f}};
    MVRMatrix4 inv = MVRMatrix4::Identity;
    MVRMatrix4Invert(*pProjection, inv);
    float q[6][4];
    for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 4; ++c)
            q[p][c] = kPoints[p][0] * inv.m[0][c] + kPoints[p][1] * inv.m[1][c] + kPoints[p][2] * inv.m[2][c] +
                      kPoints[p][3] * inv.m[3][c];
    m_fOrigin[0] = m_fOrigin[1] = m_fOrigin[2] = 0.0f;
    m_Orientation = MVRQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    // Slopes need no division by w, since it cancels in x/z and y/z; the two depths below do need
    // it.
    m_fRightSlope = q[0][0] / q[0][2];
    m_fLeftSlope = q[1][0] / q[1][2];
    m_fTopSlope = q[2][1] / q[2][2];
    m_fBottomSlope = q[3][1] / q[3][2];
    m_fNear = q[4][2] / q[4][3];
    m_fFar = q[5][2] / q[5][3];
}

void MVRFrustum::Update(const float* pProjection, const float* pView) {
    MVRMatrix4 proj, view, c;
    std::memcpy(proj.d, pProjection, sizeof(proj.d));
    std::memcpy(view.d, pView, sizeof(view.d));
    // Points are row vectors, so view times projection applies the view first.
    c.Multiply(view, proj);
    // Plane coefficients from the columns of C: cK = (C0K, C1K, C2K, C3K).
    auto set = [&c](MVRPlane& p, int k, float s) {
        // The distance to such a plane is w + s·(clip coordinate k). For Right it is w − x,
        // positive while x < w; for Left it is w + x, positive while x > −w.
        p.Assign(c.m[0][3] + s * c.m[0][k], c.m[1][3] + s * c.m[1][k], c.m[2][3] + s * c.m[2][k],
                 c.m[3][3] + s * c.m[3][k]);
        // CanViewSphere compares these distances with a radius, so they have to be true lengths.
        p.Normalize();
    };
    set(m_Planes[Right], 0, -1.0f);
    set(m_Planes[Left], 0, 1.0f);
    set(m_Planes[Bottom], 1, 1.0f);
    set(m_Planes[Top], 1, -1.0f);
    set(m_Planes[Far], 2, -1.0f);
    set(m_Planes[Near], 2, 1.0f);
}

bool MVRFrustum::CanViewPoint(float fX, float fY, float fZ) const {
    const MVRVector3 p(fX, fY, fZ);
    // Written as a negated > so that a NaN distance also counts as not visible.
    for (const MVRPlane& plane : m_Planes)
        if (!(plane.Distance(p) > 0.0f)) return false;
    return true;
}

bool MVRFrustum::CanViewSphere(float fX, float fY, float fZ, float fRadius) const {
    const MVRVector3 p(fX, fY, fZ);
    // With radius 2, a centre 1.5 behind a plane still passes and one 2 behind does not. A sphere
    // outside near a frustum corner can pass too, as no single plane rejects it.
    for (const MVRPlane& plane : m_Planes)
        if (plane.Distance(p) <= -fRadius) return false;
    return true;
}

bool MVRFrustum::CanViewCube(float fX, float fY, float fZ, float fHalf) const {
    return CanViewBox(fX - fHalf, fY - fHalf, fZ - fHalf, fX + fHalf, fY + fHalf, fZ + fHalf);
}

bool MVRFrustum::CanViewBox(float fMinX, float fMinY, float fMinZ, float fMaxX, float fMaxY, float fMaxZ) const {
    const MVRVector3 corners[8] = {{fMinX, fMinY, fMinZ}, {fMaxX, fMinY, fMinZ}, {fMinX, fMaxY, fMinZ},
                                   {fMaxX, fMaxY, fMinZ}, {fMinX, fMinY, fMaxZ}, {fMaxX, fMinY, fMaxZ},
                                   {fMinX, fMaxY, fMaxZ}, {fMaxX, fMaxY, fMaxZ}};
    // Different corners may satisfy different planes. That keeps a box enclosing the whole frustum
    // visible although all its corners are outside.
    for (const MVRPlane& plane : m_Planes) {
        bool bAnyInside = false;
        for (const MVRVector3& p : corners) {
            if (plane.Distance(p) > 0.0f) {
                bAnyInside = true;
                break;
            }
        }
        if (!bAnyInside) return false;
    }
    return true;
}

bool MVRFrustum::CanViewBox(const MVRBBox& box) const {
    return CanViewBox(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
}

void MVRFrustum::ComputeFrustumPointsForProjectionMatrix(const MVRMatrix4& projection, MVRVector4* pCorners,
                                                         float fNearDepth, float fFarDepth) {
    // Only the slopes are kept from the projection; its own near and far depths are replaced by
    // the caller's. Those are view-space z values and must carry the sign the projection looks
    // along, because x and y are slope times z.
    MVRCascadeFrustum cf;
    cf.ComputeFrustumFromProjection(&projection);
    cf.m_fNear = fNearDepth;
    cf.m_fFar = fFarDepth;
    // A set lane takes the component from lb, a zero lane from rt; z and w are equal in both. With
    // slopes ±1 and ±0.5 at depth 2, rt = (2, 1, 2, 1) and lb = (−2, −1, 2, 1) give left-top (−2,
    // 1, 2, 1).
    static const unsigned int kTakeX[4] = {0xFFFFFFFFu, 0u, 0u, 0u};
    static const unsigned int kTakeY[4] = {0u, 0xFFFFFFFFu, 0u, 0u};
    const float depths[2] = {cf.m_fNear, cf.m_fFar};
    for (int k = 0; k < 2; ++k) {
        const float z = depths[k];
        const MVRVector4 rt(cf.m_fRightSlope * z, cf.m_fTopSlope * z, z, 1.0f);
        const MVRVector4 lb(cf.m_fLeftSlope * z, cf.m_fBottomSlope * z, z, 1.0f);
        // pCorners needs room for eight vectors: k = 0 fills 0 to 3, k = 1 fills 4 to 7.
        pCorners[4 * k + 0] = rt;
        pCorners[4 * k + 1] = Vector4SelectWithMask(rt, lb, kTakeX);  // left-top
        pCorners[4 * k + 2] = lb;
        pCorners[4 * k + 3] = Vector4SelectWithMask(rt, lb, kTakeY);  // right-bottom
    }
}
