// The caches of the surface series' resources: the mesh rule with the keys'
// equality, the texture rule refilling height maps in place, reset, and a
// cache without a factory.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "SurfaceTestSupport.h"
#include "chart/scene/PLXCachedResource.h"

using namespace mvrtest;

namespace {

// The serial number tells which factory call made the object, so a kept one and a rebuilt one
// differ even if the allocator hands out the same address again.
struct Built {
    int iSerial;
};

TEST(CachedResource, GridMeshKeyComparesSizesResolutionAndWorldXZ) {
    int iBuilt = 0;
    PLXCachedResource<Built, PLXGridMeshResourceParams> cache(
        [&iBuilt](PLXGridMeshResourceParams&) { return new Built{++iBuilt}; });
    // These addresses are made up and must never be dereferenced; the key merely carries them.
    MVRSelectionHelper* pHelperA = reinterpret_cast<MVRSelectionHelper*>(0x1000);
    MVRSelectionHelper* pHelperB = reinterpret_cast<MVRSelectionHelper*>(0x2000);
    PLXGridMeshResourceParams key{10, 5, 1, MVRVector3(300, 200, 300), pHelperA};
    EXPECT_TRUE(cache.update(key));
    EXPECT_EQ(cache.get()->iSerial, 1);
    struct Case {
        MVRVector3 dims;
        int w, res;
        bool rebuilt;
    } cases[] = {{MVRVector3(300.005f, 250, 299.995f), 10, 1, false},
                 {MVRVector3(300.02f, 200, 300), 10, 1, true},
                 {MVRVector3(300.02f, 200, 300.01f), 10, 1, true},
                 {MVRVector3(300.02f, 200, 300.01f), 11, 1, true},
                 {MVRVector3(300.02f, 200, 300.01f), 11, 2, true},
                 {MVRVector3(300.02f, 200, 300.01f), 11, 2, false}};
    // The key changes step by step, and each row is compared with the key of the update before it.
    // Row one moves x and z by 0.005 and y by 50, and keeps the mesh: y does not count and the
    // difference is within tolerance. Row three moves z by just 0.01 and rebuilds.
    for (const Case& c : cases) {
        key.m_vWorldDims = c.dims;
        key.m_iWidth = c.w;
        key.m_eResolution = c.res;
        EXPECT_EQ(cache.update(key), c.rebuilt) << c.dims.x << " " << c.dims.z << " " << c.w << " " << c.res;
    }
    // One build for the first key and four for the rows marked true.
    EXPECT_EQ(iBuilt, 5);
    EXPECT_EQ(cache.get()->iSerial, 5);
    // A new helper alone keeps the mesh, but the key follows it.
    key.m_pSelectionHelper = pHelperB;
    EXPECT_FALSE(cache.update(key));
    EXPECT_EQ(cache.m_Key.m_pSelectionHelper, pHelperB);
    EXPECT_EQ(cache.m_Key.m_vWorldDims.y, 200.0f);

    // The free surface key follows the same rule: a and b differ only in the helper and are equal,
    // while a and c differ in a size, 3 against 4.
    PLXFreeSurfaceMeshResourceParams a{4, 3, pHelperA}, b{4, 3, pHelperB}, c{4, 4, pHelperA};
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(CachedResource, WithoutAFactoryTheUpdateThrowsAndHoldsNothing) {
    PLXCachedResource<Built, PLXFreeSurfaceMeshResourceParams> cache;
    // A cache built without a factory holds an empty std::function, and calling that throws
    // bad_function_call.
    EXPECT_THROW(cache.update(PLXFreeSurfaceMeshResourceParams{4, 4, nullptr}), std::bad_function_call);
    EXPECT_EQ(cache.get(), nullptr);
    // The valid flag is set although nothing was built, so it does not tell whether get() returns
    // an object.
    EXPECT_TRUE(cache.m_bValid);
    // A factory that throws leaves the same state; a later update recovers.
    bool bFail = true;
    // Captures bFail by reference, so changing the variable later switches the installed factory
    // from failing to working.
    cache.m_Factory = [&bFail](PLXFreeSurfaceMeshResourceParams&) -> Built* {
        if (bFail) throw std::logic_error("no");
        return new Built{1};
    };
    EXPECT_THROW(cache.update(PLXFreeSurfaceMeshResourceParams{4, 4, nullptr}), std::logic_error);
    EXPECT_EQ(cache.get(), nullptr);
    bFail = false;
    // This is the key of the failed calls again, and it must still build: a failure may not leave
    // the key counted as served.
    EXPECT_TRUE(cache.update(PLXFreeSurfaceMeshResourceParams{4, 4, nullptr}));
    EXPECT_NE(cache.get(), nullptr);
}

class HeightmapResource : public SurfaceDrawTest, public ::testing::WithParamInterface<Caps> {
protected:
    void SetUp() override { StartSurfaces(GetParam()); }
    void TearDown() override { StopSurfaces(); }
};

TEST_P(HeightmapResource, SameSizesRefillTheTextureNewSizesMakeANewOne) {
    PLXHeightmapTextureResource r;
    EXPECT_EQ(r.get(), nullptr);
    // Sized for the larger width, 2020 floats, so that one buffer serves both the 100 by 20
    // updates and the 101 by 20 ones.
    std::vector<float> h(101 * 20);
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<float>(i % 7);
    r.update(h.data(), 100, 20);
    MVRTexture* pFirst = r.get();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetWidth(), 100u);
    // The heights are i % 7, so the lowest is 0; after 3 is added to each, x must read 3. The z
    // component rises by 3 as well, so it follows the heights and not their span.
    EXPECT_EQ(r.getPackedFloatParams()->x, 0.0f);
    const float fMaxFirst = r.getPackedFloatParams()->z;
    for (float& f : h) f += 3.0f;
    r.update(h.data(), 100, 20);
    EXPECT_EQ(r.get(), pFirst);
    EXPECT_EQ(r.getPackedFloatParams()->x, 3.0f);   // the refill rewrote them
    EXPECT_FLOAT_EQ(r.getPackedFloatParams()->z, fMaxFirst + 3.0f);
    r.update(h.data(), 101, 20);
    EXPECT_NE(r.get(), nullptr);
    // The width identifies the new texture. pFirst may be dangling by now, and its address may
    // even be in use again.
    EXPECT_EQ(r.get()->GetWidth(), 101u);
    r.reset();
    EXPECT_EQ(r.get(), nullptr);
    r.update(h.data(), 101, 20);
    EXPECT_NE(r.get(), nullptr);
    // Picks up a GL error recorded during the earlier uploads, which would otherwise pass
    // unnoticed.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Caps, HeightmapResource, ::testing::Values(Caps::ES3, Caps::ES2_VERTEX_TEX), CapsParamName);

}  // namespace
