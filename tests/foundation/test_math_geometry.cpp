// Planes, polygon clipping and splitting, frustums and boxes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "foundation/MVRGeometry.h"
#include "support/MathTestUtils.h"

using mvrtest::kPi;

namespace {

bool Same(const MVRVector3& a, const MVRVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The plane z = 0, front towards +z.
const MVRPlane kGround(0, 0, 1, 0);

TEST(MathGeometry, PlaneConstructionAndPointTests) {
    // Counter-clockwise seen from +z: the normal points to +z.
    const MVRPlane p(MVRVector3(0, 0, 2), MVRVector3(4, 0, 2), MVRVector3(0, 3, 2));
    EXPECT_VEC3_NEAR(p.n, MVRVector3(0, 0, 1), 0);
    EXPECT_EQ(p.d, -2.0f);
    // The normal-and-point form keeps the normal as given.
    const MVRPlane q(MVRVector3(0, 0, 2), MVRVector3(5, 5, 3));
    EXPECT_EQ(q.n.z, 2.0f);
    EXPECT_EQ(q.d, -6.0f);
    MVRVector3 tri[3] = {{0, 0, 2}, {4, 0, 2}, {0, 3, 2}};
    const MVRPolygon<MVRVector3> poly(tri, 3, 3);
    EXPECT_TRUE(MVRPlane(poly) == p);

    struct Case {
        float z;
        int tolerant, exact;
    };
    const Case cases[] = {{0.5f, 0, 0}, {-0.5f, 1, 1}, {0.0009f, 2, 0}, {-0.0009f, 2, 1}, {0.0f, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(kGround.TestPoint(MVRVector3(7, -3, c.z)), c.tolerant);
        EXPECT_EQ(TestExactPoint(kGround, MVRVector3(7, -3, c.z)), c.exact);
    }

    MVRPlane n(0, 3, 4, 10);
    n.Normalize();
    EXPECT_VEC3_NEAR(n.n, MVRVector3(0, 0.6f, 0.8f), 1e-7);
    EXPECT_FLOAT_EQ(n.d, 2.0f);
    n.Flip();
    EXPECT_FLOAT_EQ(n.n.y, -0.6f);
    EXPECT_FLOAT_EQ(n.d, -2.0f);
    // == compares d and the normal within 0.001.
    EXPECT_TRUE(MVRPlane(0, 0, 1, 1) == MVRPlane(0, 0, 1.0009f, 1.0009f));
    EXPECT_FALSE(MVRPlane(0, 0, 1, 1) == MVRPlane(0, 0, 1, 1.0011f));
    EXPECT_FALSE(MVRPlane(0, 0, 1, 1) == MVRPlane(0.0011f, 0, 1, 1));
}

TEST(MathGeometry, PointSetAndSphereClassification) {
    struct Case {
        std::vector<MVRVector3> points;
        int code;
    };
    const Case cases[] = {
        {{}, 3},
        {{{0, 0, 0.0009f}, {1, 0, -0.0009f}, {2, 0, 0}}, 3},
        {{{0, 0, 0.5f}, {1, 0, 0}, {2, 0, 0}}, 0},
        {{{0, 0, -0.5f}, {1, 0, 0.0005f}}, 1},
        {{{0, 0, -0.5f}, {1, 0, 0.5f}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        EXPECT_EQ(kGround.TestPoints(c.points.data(), static_cast<unsigned>(c.points.size())), c.code);
        MVRPolygon<MVRVector3> poly(const_cast<MVRVector3*>(c.points.data()), static_cast<int>(c.points.size()),
                                    static_cast<uint32_t>(c.points.size()));
        EXPECT_EQ(kGround.TestPolygon(poly), c.code);
    }

    struct SphereCase {
        float z, r;
        int code;
    };
    const SphereCase spheres[] = {{2, 1, 0}, {-2, 1, 1}, {0.5f, 1, 2}, {1.0005f, 1, 2}, {-1.0005f, 1, 2}};
    for (const SphereCase& s : spheres) {
        SCOPED_TRACE(s.z);
        MVRSphere sphere;
        sphere.radius = s.r;
        sphere.center = MVRVector3(3, 3, s.z);
        EXPECT_EQ(kGround.TestSphere(sphere), s.code);
    }
}

TEST(MathGeometry, ProjectReflectAndLineIntersections) {
    const MVRPlane p(0, 0, 1, -2);  // z = 2
    EXPECT_VEC3_NEAR(p.Project(MVRVector3(1, 2, 7)), MVRVector3(1, 2, 2), 0);
    EXPECT_VEC3_NEAR(p.Reflect(MVRVector3(1, 2, -3)), MVRVector3(1, 2, 3), 0);  // d plays no part
    EXPECT_VEC3_NEAR(p.Split(MVRVector3(0, 0, 0), MVRVector3(2, 4, 4)), MVRVector3(1, 2, 2), 1e-6);
    EXPECT_VEC3_NEAR(p.Intersect(MVRVector3(0, 0, 0), MVRVector3(2, 4, 4)), MVRVector3(1, 2, 2), 1e-6);
    EXPECT_VEC3_NEAR(p.Intersect(MVRVector3(2, 4, 4), MVRVector3(0, 0, 0)), MVRVector3(1, 2, 2), 1e-6);
    MVRSegment seg;
    seg.first = MVRVector3(3, 3, 10);
    seg.second = MVRVector3(3, 3, 11);  // the crossing lies outside the segment
    EXPECT_VEC3_NEAR(p.Intersect(seg), MVRVector3(3, 3, 2), 1e-5);
}

TEST(MathGeometry, ThreePlanesMeetInOnePoint) {
    MVRVector3 out;
    const MVRPlane x1(1, 0, 0, -1), y2(0, 1, 0, -2), z3(0, 0, 1, -3);
    EXPECT_TRUE(x1.Intersect(y2, z3, out));
    EXPECT_VEC3_NEAR(out, MVRVector3(1, 2, 3), 1e-5);

    // Three oblique planes through (1, −2, 0.5), made unit.
    const MVRVector3 point(1, -2, 0.5f);
    MVRVector3 na(1, 2, 2), nb(-3, 0, 4), nc(2, -1, 0.5f);
    na.Normalize();
    nb.Normalize();
    nc.Normalize();
    const MVRPlane a(na, point), b(nb, point), c(nc, point);
    EXPECT_TRUE(a.Intersect(b, c, out));
    EXPECT_VEC3_NEAR(out, MVRVector3(1, -2, 0.5f), 1e-4);
    // The segment of two planes lies on both.
    const MVRSegment line = b.Intersect(c);
    for (const MVRVector3& e : {line.first, line.second}) {
        EXPECT_NEAR(b.Distance(e), 0, 1e-5);
        EXPECT_NEAR(c.Distance(e), 0, 1e-5);
    }
}

TEST(MathGeometry, PlaneTransformCarriesItsPoints) {
    MVRMatrix4 m = MVRMatrix4::AxisRotation(MVRVector3(1, 2, 0), 0.8f);
    m.Scale(2, 2, 2);
    m.Translate(3, -1, 4);
    MVRVector3 n(1, -1, 2);
    n.Normalize();
    const MVRPlane p(n, MVRVector3(0.5f, 1, -1));
    const MVRPlane t = p.Transform(m);
    EXPECT_NEAR(t.n.Mag(), 1, 1e-6);
    // Points on the plane stay on it; a point in front stays in front.
    const MVRVector3 on[] = {p.Project(MVRVector3(4, 4, 4)), p.Project(MVRVector3(-3, 1, 0)),
                             p.Project(MVRVector3(0, 0, 9))};
    for (const MVRVector3& q : on) EXPECT_NEAR(t.Distance(m.TransformPoint(q)), 0, 1e-4);
    MVRVector3 front(0.5f, 1, -1);
    front.AddWeighted(n, 1.5f);
    EXPECT_NEAR(t.Distance(m.TransformPoint(front)), 3.0f, 1e-4);  // scaled by 2
}

TEST(MathGeometry, ClipKeepsTheFrontSideStartingWithTheLastVertex) {
    const MVRVector3 A(0, 0, 1), B(1, 0, 1), C(0, 1, 1);
    struct Case {
        const char* name;
        std::vector<MVRVector3> in;
        std::vector<MVRVector3> out;
    };
    const Case cases[] = {
        {"in front", {A, B, C}, {C, A, B}},
        {"behind", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, {}},
        {"one on, two behind", {{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}, {{0, 0, 0}}},
        // (0,0,1) front, (2,0,−1) behind, (0,2,−1) behind: crossings at the
        // middles of the two edges leaving and entering the front vertex.
        {"crossing", {{0, 0, 1}, {2, 0, -1}, {0, 2, -1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MVRVector3> out;
        EXPECT_EQ(kGround.Clip(c.in, out), c.out.size() > 2);
        ASSERT_EQ(out.size(), c.out.size());
        for (size_t k = 0; k < out.size(); ++k) EXPECT_VEC3_NEAR(out[k], MVRVector3(c.out[k].x, c.out[k].y, c.out[k].z), 1e-6);

        // The polygon form gives the same into the caller's storage.
        MVRVector3 storage[8];
        MVRPolygon<MVRVector3> pin(const_cast<MVRVector3*>(c.in.data()), static_cast<int>(c.in.size()), 3);
        MVRPolygon<MVRVector3> pout(storage, 5, 8);
        EXPECT_EQ(kGround.Clip(pin, &pout), c.out.size() > 2);
        ASSERT_EQ(pout.m_iNumVertices, static_cast<int>(c.out.size()));
        EXPECT_EQ(pout.m_pVertices, storage);
        for (size_t k = 0; k < out.size(); ++k) EXPECT_TRUE(Same(storage[k], out[k]));
    }

    // The vector form appends and counts what out held before.
    std::vector<MVRVector3> out(2, MVRVector3(9, 9, 9));
    EXPECT_TRUE(kGround.Clip(std::vector<MVRVector3>{{0, 0, 0}, {1, 0, -1}, {0, 1, -1}}, out));
    EXPECT_EQ(out.size(), 3u);
    EXPECT_TRUE(Same(out[0], MVRVector3(9, 9, 9)));
    // No vertices: nothing changes.
    EXPECT_TRUE(kGround.Clip(std::vector<MVRVector3>{}, out));  // still holds 3
    EXPECT_EQ(out.size(), 3u);
    MVRVector3 storage[2];
    MVRPolygon<MVRVector3> empty, pout(storage, 2, 2);
    EXPECT_FALSE(kGround.Clip(empty, &pout));
    EXPECT_EQ(pout.m_iNumVertices, 0);
}

TEST(MathGeometry, ClippedAndSplitPolygonsAreSizedFromTheirInput) {
    // Clipping one corner off a square gives five vertices: more than the
    // four the caller's storage holds.
    MVRVector3 square[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, 1}};
    const MVRPolygon<MVRVector3> in(square, 4, 4);
    MVRVector3 small[4];
    MVRPolygon<MVRVector3> out(small, 0, 4);
    EXPECT_TRUE(kGround.Clip(in, &out));
    ASSERT_EQ(out.m_iNumVertices, 5);
    EXPECT_NE(out.m_pVertices, small);  // moved to storage of its own
    EXPECT_GE(out.m_uiCapacity, 5u);
    for (int k = 0; k < 5; ++k) EXPECT_GE(out.m_pVertices[k].z, -0.001f);
    // A copy of the polygon has storage of its own too.
    MVRPolygon<MVRVector3> copy(out);
    EXPECT_NE(copy.m_pVertices, out.m_pVertices);
    EXPECT_TRUE(Same(copy.m_pVertices[4], out.m_pVertices[4]));

    // A polygon without storage works as an output.
    MVRPolygon<MVRVector3> front, back;
    EXPECT_TRUE(kGround.Split(in, &front, &back));  // the cut-off corner is a triangle
    EXPECT_EQ(front.m_iNumVertices, 5);
    EXPECT_EQ(back.m_iNumVertices, 3);

    // Clipping a polygon into itself reads the input before writing.
    MVRPolygon<MVRVector3> self(square, 4, 4);
    EXPECT_TRUE(kGround.Clip(self, &self));
    EXPECT_EQ(self.m_iNumVertices, 5);
}

TEST(MathGeometry, SplitIsExactAndSharesVerticesOnThePlane) {
    // A square cut through two opposite corners lying on the plane x = 0.
    const MVRPlane px(1, 0, 0, 0);
    MVRVector3 sq[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    const MVRPolygon<MVRVector3> in(sq, 4, 4);
    MVRVector3 fs[8], bs[8];
    MVRPolygon<MVRVector3> front(fs, 0, 8), back(bs, 0, 8);
    EXPECT_TRUE(px.Split(in, &front, &back));
    ASSERT_EQ(front.m_iNumVertices, 3);
    ASSERT_EQ(back.m_iNumVertices, 3);
    EXPECT_TRUE(Same(fs[0], sq[3]) && Same(fs[1], sq[0]) && Same(fs[2], sq[1]));
    EXPECT_TRUE(Same(bs[0], sq[3]) && Same(bs[1], sq[1]) && Same(bs[2], sq[2]));

    // No tolerance: a vertex 0.0005 in front is in front.
    MVRVector3 tri[3] = {{0.0005f, 0, 0}, {-1, 1, 0}, {-1, -1, 0}};
    MVRPolygon<MVRVector3> t(tri, 3, 3);
    EXPECT_TRUE(px.Split(t, &front, &back));
    EXPECT_EQ(front.m_iNumVertices, 3);  // the vertex and two crossings
    EXPECT_EQ(back.m_iNumVertices, 4);
    MVRPolygon<MVRVector3> none;
    EXPECT_FALSE(px.Split(none, &front, &back));
    EXPECT_EQ(front.m_iNumVertices, 0);
    EXPECT_EQ(back.m_iNumVertices, 0);
}

TEST(MathGeometry, SegmentSplitAlwaysSucceeds) {
    MVRSegment s, f, b;
    s.first = MVRVector3(0, 0, -1);
    s.second = MVRVector3(0, 0, 3);
    EXPECT_TRUE(kGround.Split(s, &f, &b));
    EXPECT_TRUE(Same(f.first, MVRVector3(0, 0, 0)) && Same(f.second, s.second));
    EXPECT_TRUE(Same(b.first, s.first) && Same(b.second, MVRVector3(0, 0, 0)));
    // Wholly in front: still true, with the crossing point extrapolated.
    s.first = MVRVector3(0, 0, 1);
    s.second = MVRVector3(0, 0, 2);
    EXPECT_TRUE(kGround.Split(s, &f, &b));
    EXPECT_TRUE(Same(f.first, s.first));
    EXPECT_VEC3_NEAR(f.second, MVRVector3(0, 0, 0), 0);
    EXPECT_VEC3_NEAR(b.first, MVRVector3(0, 0, 0), 0);
    EXPECT_TRUE(Same(b.second, s.second));
}

MVRFrustum PerspectiveFrustum() {
    MVRMatrix4 proj, view = MVRMatrix4::Identity;
    proj.SetPerspectiveProjection(1, 4000, kPi / 3, 4.0f / 3.0f);
    MVRFrustum f;
    f.Update(proj.d, view.d);
    return f;
}

TEST(MathGeometry, FrustumPlanesComeFromTheColumnsOfViewTimesProjection) {
    const MVRFrustum f = PerspectiveFrustum();
    for (const MVRPlane& p : f.m_Planes) EXPECT_NEAR(p.n.Mag(), 1, 1e-6);
    // Near keeps clip z ≥ −w: with near 1, far 4000 it lies at view depth
    // near·far/(2·far − near) = 0.50006.
    EXPECT_TRUE(f.CanViewPoint(0, 0, 0.6f));
    EXPECT_FALSE(f.CanViewPoint(0, 0, 0.45f));
    EXPECT_TRUE(f.CanViewPoint(0, 0, 3999));
    EXPECT_FALSE(f.CanViewPoint(0, 0, 4001));
    EXPECT_NEAR(-f.m_Planes[MVRFrustum::Near].d / f.m_Planes[MVRFrustum::Near].n.z, 4000.0 / 7999.0, 1e-5);
    // The side planes follow the field of view: half-height tan(30°)·z.
    const float h = std::tan(kPi / 6) * 100;
    EXPECT_TRUE(f.CanViewPoint(0, h * 0.99f, 100));
    EXPECT_FALSE(f.CanViewPoint(0, h * 1.01f, 100));
    EXPECT_TRUE(f.CanViewPoint(h * 4 / 3 * 0.99f, 0, 100));
    EXPECT_FALSE(f.CanViewPoint(-h * 4 / 3 * 1.01f, 0, 100));
    EXPECT_GT(f.m_Planes[MVRFrustum::Left].n.x, 0);  // normals point inside
    EXPECT_LT(f.m_Planes[MVRFrustum::Top].n.y, 0);

    // A view matrix moves the volume: looking from z = −100 along +z.
    MVRMatrix4 proj, view;
    proj.SetPerspectiveProjection(1, 4000, kPi / 3, 4.0f / 3.0f);
    view.SetLookAt(MVRVector3(0, 0, -100), MVRVector3(0, 0, 0), MVRVector3(0, 1, 0));
    MVRFrustum moved;
    moved.Update(proj.d, view.d);
    EXPECT_TRUE(moved.CanViewPoint(0, 0, -50));
    EXPECT_FALSE(moved.CanViewPoint(0, 0, -101));
}

TEST(MathGeometry, FrustumBoundariesAreNotVisible) {
    // An orthogonal volume −1..1 × −1..1 × 0..10: its planes lie exactly on
    // the box faces.
    MVRMatrix4 proj, view = MVRMatrix4::Identity;
    proj.SetOrthogonalProjection(-1, 1, -1, 1, 0, 10);
    MVRFrustum f;
    f.Update(proj.d, view.d);
    EXPECT_FALSE(f.CanViewPoint(1, 0, 5));
    EXPECT_TRUE(f.CanViewPoint(0.999f, 0, 5));
    // A sphere whose centre is exactly its radius behind a plane.
    EXPECT_FALSE(f.CanViewSphere(1.5f, 0, 5, 0.5f));
    EXPECT_TRUE(f.CanViewSphere(1.4f, 0, 5, 0.5f));
    EXPECT_TRUE(f.CanViewSphere(0, 0, -0.5f, 1));

    struct BoxCase {
        MVRBBox box;
        bool visible;
    };
    const BoxCase boxes[] = {
        {{{-0.5f, -0.5f, 1}, {0.5f, 0.5f, 2}}, true},
        {{{0.9f, 0.9f, 9}, {3, 3, 30}}, true},    // straddles three planes
        {{{1, -0.5f, 1}, {2, 0.5f, 2}}, false},   // touches the right plane only
        {{{-0.5f, -0.5f, 10.5f}, {0.5f, 0.5f, 11}}, false},
        {{{-0.5f, -3, -2}, {0.5f, -1.5f, -1}}, false},
    };
    for (const BoxCase& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.box.min.x << " " << b.box.min.y << " " << b.box.min.z);
        EXPECT_EQ(f.CanViewBox(b.box), b.visible);
        EXPECT_EQ(f.CanViewBox(b.box.min.x, b.box.min.y, b.box.min.z, b.box.max.x, b.box.max.y, b.box.max.z),
                  b.visible);
    }
    EXPECT_TRUE(f.CanViewCube(1.4f, 0, 5, 0.5f));
    EXPECT_FALSE(f.CanViewCube(1.5f, 0, 5, 0.5f));  // touches x = 1
}

TEST(MathGeometry, FrustumCornersFromTheProjectionSlopes) {
    MVRMatrix4 proj;
    proj.SetPerspectiveProjection(0.5f, 100, kPi / 2, 2.0f);  // slopes x ±2, y ±1
    MVRCascadeFrustum cf;
    cf.ComputeFrustumFromProjection(&proj);
    EXPECT_NEAR(cf.m_fRightSlope, 2, 1e-5);
    EXPECT_NEAR(cf.m_fLeftSlope, -2, 1e-5);
    EXPECT_NEAR(cf.m_fTopSlope, 1, 1e-5);
    EXPECT_NEAR(cf.m_fBottomSlope, -1, 1e-5);
    EXPECT_NEAR(cf.m_fNear, 0.5f, 1e-5);
    EXPECT_NEAR(cf.m_fFar, 100, 1e-2);
    EXPECT_EQ(cf.m_Orientation.w, 1.0f);
    EXPECT_EQ(cf.m_fOrigin[2], 0.0f);

    MVRVector4 c[8];
    MVRFrustum::ComputeFrustumPointsForProjectionMatrix(proj, c, 1, 10);
    const float expect[8][3] = {{2, 1, 1},   {-2, 1, 1},   {-2, -1, 1},   {2, -1, 1},
                                {20, 10, 10}, {-20, 10, 10}, {-20, -10, 10}, {20, -10, 10}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_VEC3_NEAR(c[k], MVRVector3(expect[k][0], expect[k][1], expect[k][2]), 1e-4);
        EXPECT_EQ(c[k].w, 1.0f);
    }
    // At depth 0 the near corners meet at the eye.
    MVRFrustum::ComputeFrustumPointsForProjectionMatrix(proj, c, 0, 10);
    for (int k = 0; k < 4; ++k) EXPECT_VEC3_NEAR(c[k], MVRVector3(0, 0, 0), 0);
}

TEST(MathGeometry, BoxExpandStartsFromTheEmptyBox) {
    MVRBBox box;
    EXPECT_EQ(box.min.x, FLT_MAX);
    EXPECT_EQ(box.max.z, -FLT_MAX);
    box.Expand(MVRBBox(MVRVector3(0, 0, 0), MVRVector3(1, 2, 3)));
    EXPECT_TRUE(Same(box.min, MVRVector3(0, 0, 0)));
    EXPECT_TRUE(Same(box.max, MVRVector3(1, 2, 3)));
    box.Expand(MVRBBox(MVRVector3(-1, 1, 1), MVRVector3(0.5f, 5, 2)));
    EXPECT_TRUE(Same(box.min, MVRVector3(-1, 0, 0)));
    EXPECT_TRUE(Same(box.max, MVRVector3(1, 5, 3)));
    // The other box's min and max both count as points: an empty box spans
    // everything.
    box.Expand(MVRBBox());
    EXPECT_EQ(box.min.y, -FLT_MAX);
    EXPECT_EQ(box.max.y, FLT_MAX);
}

}  // namespace
