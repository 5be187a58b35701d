#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "graphics/CPUMeshTestUtils.h"
#include "graphics/MVRCPUMesh.h"

using namespace mvrtest;

namespace {

// Normal (rounded to an axis direction) as a key.
std::tuple<int, int, int> Axis(const MVRVector3& n) {
    return std::make_tuple(static_cast<int>(std::lround(n.x)), static_cast<int>(std::lround(n.y)),
                           static_cast<int>(std::lround(n.z)));
}

// ---------------------------------------------------------------------------
// Box

// Faces in the order +z, −z, +x, −x, −y, +y, each counter-clockwise seen from
// outside, on the planes ±w/2, ±h/2, ±d/2.
TEST(CPUMeshBox, FacesInOrderOnTheirPlanesFacingOut) {
    const float w = 2, h = 4, d = 6;
    struct Face {
        MVRVector3 normal;
        float offset;   // position · normal on the face
    } faces[6] = {{{0, 0, 1}, d / 2},  {{0, 0, -1}, d / 2}, {{1, 0, 0}, w / 2},
                  {{-1, 0, 0}, w / 2}, {{0, -1, 0}, h / 2}, {{0, 1, 0}, h / 2}};
    MVRVertexDeclaration decl = MakeDeclaration({true});
    for (bool quads : {false, true}) {
        SCOPED_TRACE(quads ? "quads" : "triangles");
        MVRCPUMesh m(&decl);
        m.CreateBox(w, h, d, quads);
        const unsigned per = quads ? 4 : 6;
        ASSERT_EQ(m.m_uiVertexCount, 6 * per);
        for (unsigned v = 0; v < 6 * per; ++v) {
            const Face& f = faces[v / per];
            EXPECT_VEC3_NEAR(V3(m, v, 3), f.normal, 1e-5f) << "vertex " << v;
            EXPECT_NEAR(DotOf(V3(m, v, 0), f.normal), f.offset, 1e-5f) << "vertex " << v;
            // Every corner of the box: |x| = w/2, |y| = h/2, |z| = d/2.
            const MVRVector3 p = V3(m, v, 0);
            EXPECT_NEAR(std::fabs(p.x), w / 2, 1e-5f);
            EXPECT_NEAR(std::fabs(p.y), h / 2, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), d / 2, 1e-5f);
        }
        // Winding: the triangles of each face (quad-list order for quads).
        for (unsigned face = 0; face < 6; ++face) {
            const unsigned b = face * per;
            const unsigned tris[2][3] = {{b, b + 1, b + 2}, {b + 3, quads ? b : b + 4, quads ? b + 2 : b + 5}};
            for (const auto& t : tris) {
                const MVRVector3 n = CrossOf(Sub(V3(m, t[1], 0), V3(m, t[0], 0)), Sub(V3(m, t[2], 0), V3(m, t[0], 0)));
                EXPECT_GT(DotOf(n, faces[face].normal), 0.0f) << "face " << face;
            }
        }
    }
}

TEST(CPUMeshBox, CubeHasSixVerticesPerAxisDirection) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUMesh m(&decl);
    m.CreateBox(2, 2, 2, false);
    ASSERT_EQ(m.m_uiVertexCount, 36u);
    std::map<std::tuple<int, int, int>, int> counts;
    for (unsigned v = 0; v < 36; ++v) {
        const MVRVector3 n = V3(m, v, 3);
        EXPECT_NEAR(n.Mag(), 1.0f, 1e-5f);
        ++counts[Axis(n)];
    }
    const std::map<std::tuple<int, int, int>, int> want = {
        {{1, 0, 0}, 6}, {{-1, 0, 0}, 6}, {{0, 1, 0}, 6}, {{0, -1, 0}, 6}, {{0, 0, 1}, 6}, {{0, 0, -1}, 6}};
    EXPECT_EQ(counts, want);
}

TEST(CPUMeshBox, TexturedBoxHasUnitTangentsInTheFacePlanes) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true, true});
    MVRCPUMesh m(&decl);
    m.CreateBox(1, 1, 1, true);
    const unsigned t = FloatOf(m, MVR_DATA_USAGE_TANGENT), uv = FloatOf(m, MVR_DATA_USAGE_TEXCOORD);
    for (unsigned v = 0; v < 24; ++v) {
        EXPECT_NEAR(V3(m, v, t).Mag(), 1.0f, 1e-5f);
        EXPECT_NEAR(DotOf(V3(m, v, t), V3(m, v, 3)), 0.0f, 1e-5f);
    }
    // Each face takes the whole texture: corners (1, 1), (0, 1), (0, 0), (1, 0).
    const MVRVector2 want[4] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (unsigned v = 0; v < 24; ++v) EXPECT_VEC2_NEAR(V2(m, v, uv), want[v % 4], 0);
}

TEST(CPUMeshBox, AppendsAfterExistingVertices) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUMesh m(&decl);
    m.CreateBox(1, 1, 1, true);
    m.CreateBox(3, 3, 3, true);
    ASSERT_EQ(m.m_uiVertexCount, 48u);
    EXPECT_NEAR(V3(m, 0, 0).z, 0.5f, 1e-6f);
    EXPECT_NEAR(V3(m, 24, 0).z, 1.5f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Sphere

TEST(CPUMeshSphere, BandsAreStripsOfTopAndBottomVertices) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true});
    MVRCPUMesh m(&decl);
    m.CreateSphere(1, 4, 2, 1, 1, 1);
    ASSERT_EQ(m.m_uiVertexCount, 20u);
    // Band 0 runs from the pole (0, 1, 0) to the equator, band 1 from the
    // equator to (0, −1, 0); φ = 0, π/2, π, 3π/2, 2π points at +z, +x, −z, −x, +z.
    const MVRVector3 ring[5] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    const MVRVector3 top(0, 1, 0), bottom(0, -1, 0);
    for (unsigned j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        const float u = j / 4.0f;
        EXPECT_VEC3_NEAR(V3(m, 2 * j, 0), top, 1e-6f);
        EXPECT_VEC3_NEAR(V3(m, 2 * j + 1, 0), ring[j], 1e-6f);
        EXPECT_VEC3_NEAR(V3(m, 10 + 2 * j, 0), ring[j], 1e-6f);
        EXPECT_VEC3_NEAR(V3(m, 10 + 2 * j + 1, 0), bottom, 1e-6f);
        EXPECT_VEC2_NEAR(V2(m, 2 * j, 6), MVRVector2(u, 0), 1e-6f);
        EXPECT_VEC2_NEAR(V2(m, 2 * j + 1, 6), MVRVector2(u, 0.5f), 1e-6f);
        EXPECT_VEC2_NEAR(V2(m, 10 + 2 * j, 6), MVRVector2(u, 0.5f), 1e-6f);
        EXPECT_VEC2_NEAR(V2(m, 10 + 2 * j + 1, 6), MVRVector2(u, 1), 1e-6f);
    }
    for (unsigned v = 0; v < 20; ++v) EXPECT_VEC3_NEAR(V3(m, v, 3), V3(m, v, 0), 1e-6f) << v;   // unit sphere
}

TEST(CPUMeshSphere, ScalesPerAxisAndNormalisesTheScaledPosition) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUMesh m(&decl);
    m.CreateSphere(2, 4, 4, 1, 3, 0.5f);
    ASSERT_EQ(m.m_uiVertexCount, 40u);
    // Band 1 (θ from π/4 to π/2), step j = 1 (φ = π/2): top at θ = π/4.
    const float s = std::sqrt(0.5f);
    const MVRVector3 p(s * 1 * 2, s * 3 * 2, 0);
    EXPECT_VEC3_NEAR(V3(m, 10 + 2, 0), p, 1e-5f);
    EXPECT_VEC3_NEAR(V3(m, 10 + 2, 3), MVRVector3(1 / std::sqrt(10.0f), 3 / std::sqrt(10.0f), 0), 1e-5f);
    EXPECT_VEC3_NEAR(V3(m, 10 + 3, 0), MVRVector3(2, 0, 0), 1e-5f);
    // φ = 0: the scale of z.
    EXPECT_VEC3_NEAR(V3(m, 10 + 1, 0), MVRVector3(0, 0, 1), 1e-5f);
}

TEST(CPUMeshSphere, NoSegmentsOrRingsAppendNothing) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUMesh m(&decl);
    m.CreateSphere(1, 0, 4, 1, 1, 1);
    m.CreateSphere(1, 4, 0, 1, 1, 1);
    m.CreateSphere(1, -3, 4, 1, 1, 1);
    EXPECT_EQ(m.m_uiVertexCount, 0u);
}

// ---------------------------------------------------------------------------
// Cylinder

// Position, normal, texture coordinate: the layout the cylinder writes.
class CPUMeshCylinder : public ::testing::Test {
protected:
    MVRVertexDeclaration decl = MakeDeclaration({true, true});
    static constexpr double kTwoPi = 6.283185307179586;
};

TEST_F(CPUMeshCylinder, SidesAreSixVerticesPerSegment) {
    const float h = 2, rb = 1, rt = 0.5f;
    MVRCPUMesh m(&decl);
    m.CreateCylinder(h, rb, rt, 3, false, false, true, MVRVector3(0, 1, 0));
    ASSERT_EQ(m.m_uiVertexCount, 18u);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double p0 = i * kTwoPi / 3, p1 = (i + 1) * kTwoPi / 3;
        const MVRVector3 t0(rt * std::sin(p0), h / 2, rt * std::cos(p0)), t1(rt * std::sin(p1), h / 2, rt * std::cos(p1));
        const MVRVector3 b0(rb * std::sin(p0), -h / 2, rb * std::cos(p0)), b1(rb * std::sin(p1), -h / 2, rb * std::cos(p1));
        const float v0 = static_cast<float>(p0 * M_PI * 0.1), v1 = static_cast<float>(p1 * M_PI * 0.1);
        const struct {
            MVRVector3 p;
            MVRVector2 uv;
        } want[6] = {{t1, {0, v1}}, {t0, {0, v0}}, {b1, {1, v1}}, {b0, {1, v0}}, {b1, {1, v1}}, {t0, {0, v0}}};
        for (unsigned k = 0; k < 6; ++k) {
            EXPECT_VEC3_NEAR(V3(m, 6 * i + k, 0), want[k].p, 1e-5f) << k;
            EXPECT_VEC2_NEAR(V2(m, 6 * i + k, 6), want[k].uv, 1e-5f) << k;
        }
    }
}

TEST_F(CPUMeshCylinder, EveryTriangleFacesOutAndSidesHaveFlatNormals) {
    const int S = 4;
    MVRCPUMesh m(&decl);
    m.CreateCylinder(2, 1, 1, S, true, true, true, MVRVector3(0, 1, 0));
    ASSERT_EQ(m.m_uiVertexCount, 12u * S);
    for (unsigned t = 0; t < m.m_uiVertexCount / 3; ++t) {
        const MVRVector3 a = V3(m, 3 * t, 0), b = V3(m, 3 * t + 1, 0), c = V3(m, 3 * t + 2, 0);
        const MVRVector3 centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
        EXPECT_GT(DotOf(CrossOf(Sub(b, a), Sub(c, a)), centroid), 0.0f) << "triangle " << t;
    }
    // Segment i: top cap (+y), bottom cap (−y), then the side, whose normal
    // points at the middle angle of the segment.
    for (int i = 0; i < S; ++i) {
        SCOPED_TRACE(i);
        const double mid = (i + 0.5) * kTwoPi / S;
        for (unsigned k = 0; k < 3; ++k) EXPECT_VEC3_NEAR(V3(m, 12 * i + k, 3), MVRVector3(0, 1, 0), 1e-5f);
        for (unsigned k = 3; k < 6; ++k) EXPECT_VEC3_NEAR(V3(m, 12 * i + k, 3), MVRVector3(0, -1, 0), 1e-5f);
        for (unsigned k = 6; k < 12; ++k)
            EXPECT_VEC3_NEAR(V3(m, 12 * i + k, 3), MVRVector3(std::sin(mid), 0, std::cos(mid)), 1e-5f);
    }
}

TEST_F(CPUMeshCylinder, CapTextureCoordinates) {
    MVRCPUMesh m(&decl);
    m.CreateCylinder(2, 1, 2, 4, true, true, false, MVRVector3(0, 1, 0));
    ASSERT_EQ(m.m_uiVertexCount, 24u);
    // Segment 1 (φ from π/2 to π): top T0 at +x, T1 at −z; bottom B1, B0
    // divided by the top radius 2.
    const MVRVector2 want[6] = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}, {0.5f, 0.25f}, {0.75f, 0.5f}};
    for (unsigned k = 0; k < 6; ++k) EXPECT_VEC2_NEAR(V2(m, 6 + k, 6), want[k], 1e-6f) << k;

    // A cone on its tip: every bottom-cap vertex maps to the centre.
    MVRCPUMesh cone(&decl);
    cone.CreateCylinder(2, 0, 1, 5, false, true, false, MVRVector3(0, 1, 0));
    ASSERT_EQ(cone.m_uiVertexCount, 15u);
    for (unsigned v = 0; v < 15; ++v) EXPECT_VEC2_NEAR(V2(cone, v, 6), MVRVector2(0.5f, 0.5f), 1e-6f) << v;
}

TEST_F(CPUMeshCylinder, AxisTurnsLocalYOntoIt) {
    struct Case {
        MVRVector3 axis;
        MVRVector3 topCentre;   // (0, h/2, 0) turned
    } cases[] = {
        {{1, 0, 0}, {1.5f, 0, 0}},
        {{0, 0, -1}, {0, 0, -1.5f}},
        {{0, 2, 0}, {0, 3, 0}},           // not normalised: the positions scale with it
        {{0, 1.0005f, 0}, {0, 1.5f, 0}},  // within 0.001 of +y: left as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << " " << c.axis.y << " " << c.axis.z);
        MVRCPUMesh m(&decl);
        m.CreateCylinder(3, 1, 1, 6, true, false, true, c.axis);
        EXPECT_VEC3_NEAR(V3(m, 0, 0), c.topCentre, 1e-5f);
        // With a unit axis every side vertex stays at radius 1 from the axis
        // line and at ±h/2 along it.
        const float len = c.axis.Mag();
        if (std::fabs(len - 1) > 1e-3f)
            continue;
        const MVRVector3 a = c.axis.Normalized();
        for (unsigned v = 0; v < m.m_uiVertexCount; ++v) {
            if (v % 9 < 3)
                continue;   // top cap
            const MVRVector3 p = V3(m, v, 0);
            const float along = DotOf(p, a);
            EXPECT_NEAR(std::fabs(along), 1.5f, 1e-4f) << v;
            const MVRVector3 radial = Sub(p, MVRVector3(a.x * along, a.y * along, a.z * along));
            EXPECT_NEAR(radial.Mag(), 1.0f, 1e-4f) << v;
        }
    }
}

TEST_F(CPUMeshCylinder, VerticesPastTheEightFloatsAreZeroOnAWideStride) {
    MVRVertexDeclaration wide = MakeDeclaration({true, true, true, true});   // 15 floats
    MVRCPUMesh m(&wide);
    m.CreateCylinder(1, 1, 1, 8, true, true, true, MVRVector3(0, 1, 0));
    ASSERT_EQ(m.m_uiVertexCount, 96u);
    for (unsigned v = 0; v < 96; ++v)
        for (unsigned n = 11; n < 15; ++n) ASSERT_EQ(FloatAt(m, v, n), 0.0f) << "vertex " << v << " float " << n;
}

TEST_F(CPUMeshCylinder, NoSegmentsAppendNothing) {
    MVRCPUMesh m(&decl);
    m.CreateCylinder(1, 1, 1, 0, true, true, true, MVRVector3(1, 0, 0));
    m.CreateCylinder(1, 1, 1, -2, true, true, true, MVRVector3(0, 1, 0));
    EXPECT_EQ(m.m_uiVertexCount, 0u);
}

// ---------------------------------------------------------------------------
// Gem

TEST(CPUMeshGem, VertexCountAndFlatFacets) {
    struct Case {
        std::vector<float> weights;
        int segments;
        unsigned vertices;
    } cases[] = {{{1, 1}, 4, 54}, {{1, 2, 1}, 3, 66}, {{1}, 6, 36}};
    MVRVertexDeclaration decl = MakeDeclaration({true});
    for (Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        MVRCPUMesh m(&decl);
        m.CreateGem(2, c.weights, c.segments, false);
        ASSERT_EQ(m.m_uiVertexCount, c.vertices);
        for (unsigned v = 0; v < c.vertices; ++v) EXPECT_NEAR(V3(m, v, 0).Mag(), 2.0f, 1e-5f);
        // Each non-degenerate triangle's vertices all carry its face normal,
        // which faces out of the gem.
        for (unsigned t = 0; t < c.vertices / 3; ++t) {
            const MVRVector3 a = V3(m, 3 * t, 0), b = V3(m, 3 * t + 1, 0), cc = V3(m, 3 * t + 2, 0);
            const MVRVector3 n = CrossOf(Sub(b, a), Sub(cc, a));
            if (n.Mag() < 1e-4f)
                continue;   // the pole and the joins between bands
            const MVRVector3 u = n.Normalized();
            for (unsigned k = 0; k < 3; ++k) EXPECT_VEC3_NEAR(V3(m, 3 * t + k, 3), u, 1e-5f);
            EXPECT_GT(DotOf(u, a), 0.0f) << "triangle " << t;
        }
    }
}

TEST(CPUMeshGem, FirstStepsAndTextureCoordinates) {
    MVRVertexDeclaration decl = MakeDeclaration({true, true});
    MVRCPUMesh m(&decl);
    std::vector<float> weights = {1, 1};
    m.CreateGem(1, weights, 4, false);
    // Band 0 from the pole to the equator; step 1 at φ = π/2 (+x).
    const struct {
        MVRVector3 p;
        MVRVector2 uv;
    } want[6] = {{{0, 1, 0}, {0, 0}}, {{0, 0, 1}, {0, 1}}, {{0, 1, 0}, {1, 0}},
                 {{0, 1, 0}, {1, 0}}, {{0, 0, 1}, {0, 1}}, {{1, 0, 0}, {1, 1}}};
    for (unsigned v = 0; v < 6; ++v) {
        EXPECT_VEC3_NEAR(V3(m, v, 0), want[v].p, 1e-6f) << v;
        EXPECT_VEC2_NEAR(V2(m, v, 6), want[v].uv, 0) << v;
    }
    // Band 1 (equator to the bottom pole) opens with two degenerate triangles
    // joining it to band 0: 4 steps of band 0 make 24 vertices.
    EXPECT_VEC3_NEAR(V3(m, 24, 0), MVRVector3(0, 1, 0), 1e-5f);    // band 0's last top (the pole)
    EXPECT_VEC3_NEAR(V3(m, 25, 0), MVRVector3(0, 0, 1), 1e-5f);    // band 0's last bottom, φ = 2π
    EXPECT_VEC3_NEAR(V3(m, 26, 0), MVRVector3(0, 0, 1), 1e-5f);    // band 1's first top, φ = 0
    EXPECT_VEC3_NEAR(V3(m, 29, 0), MVRVector3(0, -1, 0), 1e-5f);   // band 1's first bottom
}

TEST(CPUMeshGem, BandHeightsFollowTheWeights) {
    MVRVertexDeclaration decl = MakeDeclaration({true});
    MVRCPUMesh m(&decl);
    std::vector<float> weights = {1, 3};   // band 0 spans θ 0 to π/4
    m.CreateGem(1, weights, 4, false);
    const float c = std::sqrt(0.5f);
    for (unsigned v = 0; v < 24; ++v) {   // band 0
        const float y = V3(m, v, 0).y;
        EXPECT_TRUE(std::fabs(y - 1) < 1e-5f || std::fabs(y - c) < 1e-5f) << v << ": y " << y;
    }
}

TEST(CPUMeshGem, ColourBandsCycleRedGreenBlue) {
    MVRVertexDeclaration decl = MakeDeclaration({true, false, false, true});
    const unsigned col = 6;
    ASSERT_EQ(decl.CalculateComponentsOffset(MVR_DATA_USAGE_COLOR, 0), 24);
    auto colour = [&](const MVRCPUMesh& m, unsigned v) {
        return std::array<float, 4>{FloatAt(m, v, col), FloatAt(m, v, col + 1), FloatAt(m, v, col + 2), FloatAt(m, v, col + 3)};
    };
    const std::array<float, 4> red{1, 0, 0, 0}, green{0, 1, 0, 0}, blue{0, 0, 1, 0}, white{1, 1, 1, 0};
    std::vector<float> weights = {1, 1};

    MVRCPUMesh banded(&decl);
    banded.CreateGem(1, weights, 4, true);
    // Steps 0 (red), 1 (green), 2 (blue): B, C, A after each step carry the
    // colours of the previous top, the previous bottom and the current top.
    const std::array<float, 4> want[12] = {red,   red,  green, green, red,  green,
                                           green, green, blue, blue,  green, blue};
    for (unsigned v = 0; v < 12; ++v) EXPECT_EQ(colour(banded, v), want[v]) << v;
    // Band 1 starts its count at k = 5: its step 0 is (5 + 0) mod 3 = 2, blue.
    EXPECT_EQ(colour(banded, 26), blue);

    MVRCPUMesh plain(&decl);
    plain.CreateGem(1, weights, 4, false);
    for (unsigned v = 0; v < plain.m_uiVertexCount; ++v) ASSERT_EQ(colour(plain, v), white) << v;
}

}  // namespace
