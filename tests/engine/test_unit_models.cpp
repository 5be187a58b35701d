// The four unit models the build writes into "PLXAssets.android.pkg": their
// layout as the chart layer expects it, their geometry (inside -0.5 .. 0.5,
// triangles clockwise from outside, normals outward), and the pixels they
// cover when a render node is drawn through the OpenGL ES device.
#include "ModelTestSupport.h"

#include <cmath>
#include <functional>

#include "engine/MVRLightingManager.h"
#include "graphics/MVRShaderEffect.h"

using namespace mvrtest;

namespace {

// One shape under test. The coverage test calls inside twice per pixel: with a positive m to find
// pixels surely covered, and with the same m negated to find those surely uncovered. Pixels
// between the two answers lie near the outline and are not judged.
struct UnitModel {
    const char* pPath;
    // Inside the shape's outline seen along +z (after its placement), by a
    // margin of m world units (negative m: outside by -m).
    std::function<bool(float x, float y, float m)> inside;
    bool bLyingDown;   // drawn turned by 90 degrees about x
};

// The position in this array also picks the shape's place in kPlaces below, so a fifth shape needs
// a fifth place and a wider loop there.
const UnitModel kUnitModels[] = {
    {"models//UnitCube.dae.mvn",
     [](float x, float y, float m) { return std::fabs(x) <= 0.5f - m && std::fabs(y) <= 0.5f - m; }, false},
    {"models//UnitSphere.dae.mvn", [](float x, float y, float m) { return std::hypot(x, y) <= 0.5f - m; }, false},
    {"models//UnitPyramid.dae.mvn",
     [](float x, float y, float m) {
         // The half width falls from 0.5 at the base (y = -0.5) to 0 at the apex (y = 0.5). Moving
         // the slanted edge inwards by m moves it sideways by m * sqrt(1.25), about 1.118 m. The
         // factor 1.2 rounds that up.
         return y >= -0.5f + m && std::fabs(x) <= (0.5f - y) * 0.5f - m * 1.2f;
     },
     false},
    {"models//UnitCylinder.dae.mvn", [](float x, float y, float m) { return std::hypot(x, y) <= 0.5f - m; }, true},
};

MVRVector3 P(const Vertex24& v) { return MVRVector3(v.p[0], v.p[1], v.p[2]); }
MVRVector3 N(const Vertex24& v) { return MVRVector3(v.n[0], v.n[1], v.n[2]); }
float Dot(const MVRVector3& a, const MVRVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class UnitModelTest : public ModelTest {};

TEST_F(UnitModelTest, EachIsOneStaticIndexedGeometryOfPositionsAndNormals) {
    for (const UnitModel& u : kUnitModels) {
        SCOPED_TRACE(u.pPath);
        MVRModel* m = Models().Aquire(u.pPath);
        ASSERT_NE(m, nullptr);
        // Fatal, like the other ASSERT lines here, because the lines after it index element 0 or
        // follow the pointer.
        ASSERT_EQ(m->m_uiNumGeometries, 1u);
        EXPECT_EQ(m->m_uiNumSkinnedGeometries, 0u);
        const MVRModelGeometry& g = m->m_pGeometries[0];
        EXPECT_EQ(g.m_uiShaderFlags, 0x10000u);
        EXPECT_EQ(g.m_pMesh->m_pVertexDeclaration->m_uiVertexStride, 24u);
        EXPECT_EQ(g.m_pMesh->m_IndexType, MVR_DATA_TYPE_UINT16);
        ASSERT_EQ(g.m_uiNumSubsets, 1u);
        EXPECT_EQ(g.m_pSubsets[0].m_uiFirstIndex, 0u);
        EXPECT_EQ(g.m_pSubsets[0].m_uiIndexCount, g.m_pMesh->GetIndexCount());
        EXPECT_EQ(g.m_pSubsets[0].m_eRenderMode, MVR_RENDER_MODE_TRIANGLE_LIST);
        ASSERT_EQ(m->m_uiNumMaterials, 1u);
        EXPECT_EQ(m->m_pMaterials[0].m_fOpacity, 1.0f);
        EXPECT_EQ(m->m_pMaterials[0].m_ucEffect, 0);
        ASSERT_EQ(m->m_uiNumEffects, 1u);
        EXPECT_EQ(m->m_ppEffects[0]->m_strName, "supershader.fx");
        ASSERT_EQ(m->m_uiNumRenderNodes, 1u);
        ASSERT_EQ(m->m_pRenderNodes[0].m_uiNumGeometries, 1u);
        EXPECT_EQ(m->m_BoundingBox.min.x, -0.5f);
        EXPECT_EQ(m->m_BoundingBox.max.y, 0.5f);

        // Geometry: inside the box, every triangle clockwise seen from
        // outside (its winding normal points away from the centre) and every
        // vertex normal a unit vector pointing out.
        const std::vector<Vertex24> v = MeshVertices<Vertex24>(*g.m_pMesh);
        const auto& indexBuffer = *g.m_pMesh->m_pIndexBuffer;
        const uint16_t* pIndices = static_cast<const uint16_t*>(g.m_pMesh->m_pIndexBuffer->Lock(MVR_LOCK_READ_ONLY));
        ASSERT_NE(pIndices, nullptr);
        ASSERT_EQ(indexBuffer.m_uiIndexCount % 3, 0u);
        // Twelve indices are four triangles, the fewest that can close a solid.
        ASSERT_GE(indexBuffer.m_uiIndexCount, 12u);
        // Gathered over the whole mesh and checked once after the loops, so a bad mesh gives one
        // failure per property instead of one per vertex.
        bool bInside = true, bWinding = true, bNormals = true;
        for (const Vertex24& x : v)
            for (float c : x.p) bInside = bInside && std::fabs(c) <= 0.5f + 1e-6f;
        for (unsigned t = 0; t < indexBuffer.m_uiIndexCount; t += 3) {
            const MVRVector3 a = P(v[pIndices[t]]), b = P(v[pIndices[t + 1]]), c = P(v[pIndices[t + 2]]);
            MVRVector3 e1, e2, n;
            e1.Subtract(b, a);
            e2.Subtract(c, a);
            n.Cross(e1, e2);
            // The origin lies inside each of these convex shapes, so the vector from it to a
            // triangle's centre can stand for the outward direction.
            const MVRVector3 centre((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
            // Strictly greater, so a triangle without area fails too: its cross product is zero.
            bWinding = bWinding && Dot(n, centre) > 0.0f;
            for (int k = 0; k < 3; ++k) {
                const MVRVector3 vn = N(v[pIndices[t + k]]);
                // Dot(vn, vn) is the squared length, so the tolerance of 1e-4 lets the length
                // itself differ from 1 by about 5e-5.
                bNormals = bNormals && std::fabs(Dot(vn, vn) - 1.0f) < 1e-4f && Dot(vn, centre) > 0.0f;
            }
        }
        // pIndices is valid only between Lock and Unlock, so each read through it has to stay
        // above this line.
        g.m_pMesh->m_pIndexBuffer->Unlock();
        EXPECT_TRUE(bInside);
        EXPECT_TRUE(bWinding);
        EXPECT_TRUE(bNormals);
    }
    // The shape itself: cube corners on all eight corners, sphere vertices at
    // radius 0.5, the pyramid's apex, the cylinder's rim at radius 0.5.
    const std::vector<Vertex24> sphere =
        MeshVertices<Vertex24>(*Models().Aquire("models//UnitSphere.dae.mvn")->m_pGeometries[0].m_pMesh);
    for (const Vertex24& x : sphere) EXPECT_NEAR(std::sqrt(Dot(P(x), P(x))), 0.5f, 1e-5f);
    const std::vector<Vertex24> pyramid =
        MeshVertices<Vertex24>(*Models().Aquire("models//UnitPyramid.dae.mvn")->m_pGeometries[0].m_pMesh);
    size_t uiApex = 0;
    for (const Vertex24& x : pyramid) {
        // An exact comparison works because 0.5 has an exact float value. A vertex that is not at
        // the apex height must be on the base plane, so nothing may lie between the two.
        if (x.p[1] == 0.5f) {
            EXPECT_EQ(x.p[0], 0.0f);
            EXPECT_EQ(x.p[2], 0.0f);
            ++uiApex;
        } else {
            EXPECT_EQ(x.p[1], -0.5f);
        }
    }
    // The apex is stored four times, which lets each sloping side have its own normal there.
    EXPECT_EQ(uiApex, 4u);
    const std::vector<Vertex24> cube =
        MeshVertices<Vertex24>(*Models().Aquire("models//UnitCube.dae.mvn")->m_pGeometries[0].m_pMesh);
    // Six faces with four corners each. Corners are not shared between faces, since a vertex holds
    // just one normal.
    EXPECT_EQ(cube.size(), 24u);
    for (const Vertex24& x : cube)
        for (float c : x.p) EXPECT_EQ(std::fabs(c), 0.5f);
    const std::vector<Vertex24> cylinder =
        MeshVertices<Vertex24>(*Models().Aquire("models//UnitCylinder.dae.mvn")->m_pGeometries[0].m_pMesh);
    for (const Vertex24& x : cylinder) {
        // The cylinder's axis is y, so its radius is measured in the xz plane. A radius of 0 is
        // allowed for vertices in the middle of the end caps.
        const float r = std::hypot(x.p[0], x.p[2]);
        EXPECT_TRUE(std::fabs(r - 0.5f) < 1e-5f || r == 0.0f);
        EXPECT_EQ(std::fabs(x.p[1]), 0.5f);
    }
}

TEST_F(UnitModelTest, ARenderNodeCoversTheShapesOutline) {
    // Unlit, as the chart draws: the ambient bit is removed for good.
    MVRLightingManager::ms_Singleton->m_uiRemovedShaderFlags |= 0x1000000;
    // Neighbours in the upper row are 1.2 apart and 1 wide, so a gap of 0.2 stays between them and
    // no shape covers another's surroundings.
    const float kPlaces[4][2] = {{-1.2f, 0.7f}, {0.0f, 0.7f}, {1.2f, 0.7f}, {0.0f, -0.75f}};
    for (int i = 0; i < 4; ++i) {
        MVRModel* m = Models().Aquire(kUnitModels[i].pPath);
        MVRMatrix4 world = MVRMatrix4::Identity;
        // Turns the y axis onto z, so the cylinder is seen end on and its outline is a circle. The
        // translation goes into row 3 afterwards; set earlier, this assignment would wipe it out.
        if (kUnitModels[i].bLyingDown) world = MVRMatrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1);
        world.m[3][0] = kPlaces[i][0];
        world.m[3][1] = kPlaces[i][1];
        Stack(MVR_MATRIX_MODE_WORLD).Top() = world;
        // Has to follow the change of the world matrix and precede the draw, once per shape, or
        // the shape could be drawn with the previous placement.
        m_pDevice->RefreshCommonShaderConstants();
        m->RenderNode(m->m_pRenderNodes[0], 0, &g_DefaultModeInstanceCallback, MVR_RENDER_PASS_FORWARD_LIGHTING);
    }
    // Two pixels in world units. Edge pixels may fall either way when rasterised, so a band of
    // this width on both sides of the outline is left out.
    const float kMargin = 2.0f / kPixelsPerUnit;
    const Rgba kWhite{255, 255, 255, 255};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kUnitModels[i].pPath);
        int iInside = 0, iOutside = 0, iWrong = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                // Takes the pixel's centre to world units, where the picture begins at x = -2 and
                // y = -1.5, and then makes it relative to the shape's own centre.
                const float x = (px + 0.5f) / kPixelsPerUnit - 2.0f - kPlaces[i][0];
                const float y = (py + 0.5f) / kPixelsPerUnit - 1.5f - kPlaces[i][1];
                // The nearest neighbour begins 1.2 - 0.5 = 0.7 away, so within 0.6 a pixel shows
                // either this shape or the background.
                if (std::fabs(x) > 0.6f || std::fabs(y) > 0.6f) continue;
                const Rgba c = PixelAt(px, py);
                if (kUnitModels[i].inside(x, y, kMargin)) {
                    ++iInside;
                    // The comparison adds 1 for a pixel that is not exactly white. Any shading or
                    // blending would therefore count as wrong.
                    iWrong += c != kWhite;
                } else if (!kUnitModels[i].inside(x, y, -kMargin)) {
                    ++iOutside;
                    iWrong += c != kBackground;
                }
            }
        }
        // Without these lower limits a test that looked at no pixels would pass with iWrong at 0.
        EXPECT_GT(iInside, 150);
        EXPECT_GT(iOutside, 100);
        EXPECT_EQ(iWrong, 0);
    }
}

}  // namespace
