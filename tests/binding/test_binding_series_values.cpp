// The value natives of the series binding, called through the Java class in
// the test JVM: the axis range record, the coordinate calculator's four
// mappings, the cached resources' keys and their equality natives, the
// drawing records' defaults and the shader flag statics.

#include <cmath>
#include <limits>

#include "BindingJava.h"
#include "chart/draw/PLXCoordinateCalculator.h"
#include "chart/draw/PLXFreeSurfaceMesh.h"
#include "chart/draw/PLXRenderStates.h"
#include "chart/scene/PLXCachedResource.h"
#include "chart/scene/PLXGridMeshEntity.h"

using namespace bindtest;

namespace {

template <class T>
T* Native(jlong l) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(l));
}
template <class T>
jlong Handle(T* p) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(p));
}

class SeriesValues : public JavaTest {};

TEST_F(SeriesValues, AxisRangeStoresItsThreeValuesAsGiven) {
    const jlong zero = J("new_PLXAxisRange__SWIG_0");
    for (const char* pField : {"PLXAxisRange_m_fMin_get", "PLXAxisRange_m_fMax_get", "PLXAxisRange_m_fDiff_get"})
        EXPECT_EQ(F(pField, {zero, nullptr}), 0.0f) << pField;
    // The difference is stored as passed, not computed.
    const jlong r = J("new_PLXAxisRange__SWIG_1", {1.0f, 5.0f, 7.0f});
    EXPECT_EQ(F("PLXAxisRange_m_fMin_get", {r, nullptr}), 1.0f);
    EXPECT_EQ(F("PLXAxisRange_m_fMax_get", {r, nullptr}), 5.0f);
    EXPECT_EQ(F("PLXAxisRange_m_fDiff_get", {r, nullptr}), 7.0f);
    V("PLXAxisRange_assign", {r, nullptr, -2.0f, 3.0f, 0.5f});
    const PLXAxisRange& range = *Native<PLXAxisRange>(r);
    EXPECT_EQ(range.m_fMin, -2.0f);
    EXPECT_EQ(range.m_fMax, 3.0f);
    EXPECT_EQ(range.m_fDiff, 0.5f);
    // No null check and no guard: a record address of 0 stores nothing and raises nothing.
    V("PLXAxisRange_assign", {jlong(0), nullptr, 1.0f, 2.0f, 3.0f});
    EXPECT_EQ(Raised(), "");
    V("PLXAxisRange_m_fMin_set", {r, nullptr, 9.0f});
    EXPECT_EQ(range.m_fMin, 9.0f);
    V("delete_PLXAxisRange", {r});
    V("delete_PLXAxisRange", {zero});
}

// The calculator over min 0, max 10, size 100 (S = 100, k = 10) and with a
// viewport offset of 20 (S = 120, k = 12).
TEST_F(SeriesValues, CoordinateCalculatorMappings) {
    const jlong c = J("new_PLXCoordinateCalculator__SWIG_1", {0.0, 10.0, 100.0});
    EXPECT_EQ(D("PLXCoordinateCalculator_getViewportOffset", {c, nullptr}), 0.0);
    EXPECT_EQ(D("PLXCoordinateCalculator_getVisibleMin", {c, nullptr}), 0.0);
    EXPECT_EQ(D("PLXCoordinateCalculator_getVisibleMax", {c, nullptr}), 10.0);
    struct Case {
        double x, coordinate;
    };
    for (const Case& k : {Case{0, 0}, Case{10, 100}, Case{2.5, 25}})
        EXPECT_DOUBLE_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {c, nullptr, k.x}), k.coordinate) << k.x;
    EXPECT_EQ(F("PLXCoordinateCalculator_getCoordinate__SWIG_1", {c, nullptr, 2.5f}), 25.0f);
    for (const Case& k : {Case{0, 9.9}, Case{99, 0}, Case{25, 7.4}})
        EXPECT_NEAR(D("PLXCoordinateCalculator_getDataValue", {c, nullptr, k.x}), k.coordinate, 1e-12) << k.x;

    // The array form runs the other way; the values and outputs are native
    // double arrays at opaque addresses.
    double in[3] = {0, 10, 2.5}, out[3] = {-1, -1, -1};
    V("PLXCoordinateCalculator_getCoordinates__SWIG_1", {c, nullptr, Handle(in), Handle(out), jint(3)});
    EXPECT_DOUBLE_EQ(out[0], 100.0);
    EXPECT_DOUBLE_EQ(out[1], 0.0);
    EXPECT_DOUBLE_EQ(out[2], 75.0);
    V("PLXCoordinateCalculator_getCoordinates__SWIG_0", {c, nullptr, Handle(in), Handle(out), jint(3), 5.0});
    EXPECT_DOUBLE_EQ(out[0], 105.0);
    EXPECT_DOUBLE_EQ(out[1], 5.0);
    EXPECT_DOUBLE_EQ(out[2], 80.0);
    for (jint count : {0, -1}) {
        double untouched[1] = {42};
        V("PLXCoordinateCalculator_getCoordinates__SWIG_1", {c, nullptr, Handle(in), Handle(untouched), count});
        EXPECT_EQ(untouched[0], 42.0) << count;
    }
    // Null arrays for a positive count are refused, not dereferenced.
    V("PLXCoordinateCalculator_getCoordinates__SWIG_1", {c, nullptr, jlong(0), Handle(out), jint(3)});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: PLXCoordinateCalculator::GetCoordinates: null values or output");

    V("PLXCoordinateCalculator_setCoordinatesOffset", {c, nullptr, 3.0});
    EXPECT_EQ(D("PLXCoordinateCalculator_getCoordinatesOffset", {c, nullptr}), 3.0);
    EXPECT_DOUBLE_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {c, nullptr, 0.0}), 3.0);
    EXPECT_DOUBLE_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {c, nullptr, 10.0}), 103.0);
    EXPECT_NEAR(D("PLXCoordinateCalculator_getDataValue", {c, nullptr, 3.0}), 9.9, 1e-12);
    V("delete_PLXCoordinateCalculator", {c});

    const jlong v = J("new_PLXCoordinateCalculator__SWIG_0", {0.0, 10.0, 100.0, 20.0});
    EXPECT_DOUBLE_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {v, nullptr, 0.0}), 0.0);
    EXPECT_DOUBLE_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {v, nullptr, 10.0}), 120.0);
    EXPECT_NEAR(D("PLXCoordinateCalculator_getDataValue", {v, nullptr, 0.0}), 8.25, 1e-12);
    EXPECT_NEAR(D("PLXCoordinateCalculator_getDataValue", {v, nullptr, 99.0}), 0.0, 1e-12);
    V("delete_PLXCoordinateCalculator", {v});

    // Equal minimum and maximum: no check anywhere.
    const jlong flat = J("new_PLXCoordinateCalculator__SWIG_1", {5.0, 5.0, 100.0});
    EXPECT_TRUE(std::isnan(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {flat, nullptr, 5.0})));
    EXPECT_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {flat, nullptr, 4.0}),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(D("PLXCoordinateCalculator_getCoordinate__SWIG_0", {flat, nullptr, 6.0}),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(D("PLXCoordinateCalculator_getDataValue", {flat, nullptr, 17.0}), 5.0);
    V("delete_PLXCoordinateCalculator", {flat});
}

// The five equality natives compare as their caches compare; the three keys
// without a proxy cross as bare addresses; a null key raises its text and
// the native answers false without looking at the second.
TEST_F(SeriesValues, CachedResourceKeysCompareAsTheirCaches) {
    PLXFreeSurfaceMeshDisplacementMapResourceParams d1{4, 5, nullptr, nullptr}, d2{4, 5, nullptr, nullptr};
    PLXGridHeightmapTextureResourceParams h1{4, 5, nullptr, nullptr}, h2{4, 6, nullptr, nullptr};
    PLXGridHeightmapOffsetsTextureResourceParams o1{7, 2, nullptr}, o2{7, 2, nullptr};
    float data = 1.0f;
    d2.m_pValues = &data;   // the data pointers take no part
    o2.m_pOffsets = &data;
    struct Case {
        const char* pNative;
        jlong a, b;
        bool bEqual;
        const char* pNullText;
    };
    const Case cases[] = {
        {"equalsNative__SWIG_6", Handle(&d1), Handle(&d2), true,
         "PLXFreeSurfaceMeshDisplacementMapResourceParams const & reference is null"},
        {"equalsNative__SWIG_8", Handle(&h1), Handle(&h2), false,
         "PLXGridHeightmapTextureResourceParams const & reference is null"},
        {"equalsNative__SWIG_9", Handle(&o1), Handle(&o2), true,
         "PLXGridHeightmapOffsetsTextureResourceParams const & reference is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pNative);
        EXPECT_EQ(Z(c.pNative, {c.a, c.b}), c.bEqual);
        EXPECT_FALSE(Z(c.pNative, {jlong(0), c.b}));
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: ") + c.pNullText);
        EXPECT_FALSE(Z(c.pNative, {c.a, jlong(0)}));
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: ") + c.pNullText);
    }

    // The grid key: sizes and resolution exactly, world x and z strictly
    // within 0.01, a NaN never equal.
    const jlong a = J("new_PLXGridMeshResourceParams"), b = J("new_PLXGridMeshResourceParams");
    PLXGridMeshResourceParams& ka = *Native<PLXGridMeshResourceParams>(a);
    EXPECT_EQ(ka.m_iWidth, 0);
    EXPECT_EQ(ka.m_vWorldDims.x, 0.0f);
    EXPECT_EQ(ka.m_pSelectionHelper, nullptr);
    struct Dims {
        float x, y, z;
        bool bEqual;
    };
    for (const Dims& d : {Dims{0.005f, 7, -0.005f, true}, Dims{0.01f, 0, 0, false}, Dims{0, 0, 0.011f, false},
                          Dims{std::numeric_limits<float>::quiet_NaN(), 0, 0, false}}) {
        ka.m_vWorldDims = MVRVector3(d.x, d.y, d.z);
        EXPECT_EQ(Z("equalsNative__SWIG_7", {a, nullptr, b, nullptr}), d.bEqual) << d.x << ", " << d.z;
    }
    ka.m_vWorldDims = MVRVector3(0, 0, 0);
    V("PLXGridMeshResourceParams_m_eResolution_set", {a, nullptr, jint(2)});
    EXPECT_FALSE(Z("equalsNative__SWIG_7", {a, nullptr, b, nullptr}));
    // The world dimensions' setter copies the vector and needs one.
    V("PLXGridMeshResourceParams_m_vWorldDims_set", {a, nullptr, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector3");
    V("delete_PLXGridMeshResourceParams", {a});
    V("delete_PLXGridMeshResourceParams", {b});
}

TEST_F(SeriesValues, DrawingRecordsStartAtTheirDefaults) {
    const jlong p = J("new_PLXGridDrawingProperties");
    const PLXGridDrawingProperties& d = *Native<PLXGridDrawingProperties>(p);
    EXPECT_EQ(I("PLXGridDrawingProperties_m_eDrawMeshAs_get", {p, nullptr}), 1);
    EXPECT_EQ(F("PLXGridDrawingProperties_m_fStrokeThickness_get", {p, nullptr}), 1.0f);
    EXPECT_EQ(F("PLXGridDrawingProperties_m_fContourThickness_get", {p, nullptr}), 2.0f);
    EXPECT_EQ(F("PLXGridDrawingProperties_m_fHardNormals_get", {p, nullptr}), 1.0f);
    EXPECT_EQ(F("PLXGridDrawingProperties_m_fHighlight_get", {p, nullptr}), 0.05f);
    EXPECT_EQ(F("PLXGridDrawingProperties_m_fShininess_get", {p, nullptr}), 64.0f);
    EXPECT_EQ(J("PLXGridDrawingProperties_m_vContourColor_get", {p, nullptr}), Handle(&d.m_vContourColor));
    EXPECT_EQ(d.m_vContourColor, MVRVector4(1, 1, 1, 1));
    EXPECT_EQ(d.m_vWireframeStroke, MVRVector4(0, 0, 0, 1));
    V("PLXGridDrawingProperties_m_bDrawBackSide_set", {p, nullptr, false});
    EXPECT_FALSE(d.m_bDrawBackSide);
    V("delete_PLXGridDrawingProperties", {p});

    const jlong q = J("new_PLXFreeSurfaceMeshPaletteParams");
    const PLXFreeSurfaceMeshPaletteParams& palette = *Native<PLXFreeSurfaceMeshPaletteParams>(q);
    EXPECT_EQ(palette.m_vOrigin, MVRVector3(0, 0, 0));
    EXPECT_EQ(palette.m_vAxialFactor, MVRVector3(0, 0, 0));
    EXPECT_EQ(palette.m_fPolarFactor, 0.0f);
    EXPECT_EQ(palette.m_eMinMaxMode, 0u);
    V("delete_PLXFreeSurfaceMeshPaletteParams", {q});

    const jlong s = J("new_PLXGridMeshDataScaleOffset");
    EXPECT_EQ(Native<PLXGridMeshDataScaleOffset>(s)->m_vScale, MVRVector3(0, 0, 0));
    EXPECT_EQ(Native<PLXGridMeshDataScaleOffset>(s)->m_vOffset, MVRVector3(0, 0, 0));
    V("delete_PLXGridMeshDataScaleOffset", {s});
}

}  // namespace


namespace {

// The chart meshes, the data updates and the draws need the running
// engine: without it they are refused (a RuntimeException, nothing done);
// the series themselves and their settings work without it.
TEST_F(SeriesValues, EngineNativesAreRefusedWithoutTheEngine) {
    EXPECT_EQ(J("new_PLXGridMesh", {jint(4), jint(4), 10.0f, 10.0f, jlong(0), nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    EXPECT_EQ(J("new_PLXFreeSurfaceMesh", {jint(4), jint(4), jlong(0), nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    EXPECT_EQ(J("PLXGlobalShaderConstants_getDiffuseTexture"), 0);
    EXPECT_EQ(Raised(), "");

    const jlong w = J("new_PLXWaterfallSceneEntity");
    ASSERT_NE(w, 0);
    jfloatArray x = FloatArray({1, 2}), heights = FloatArray({1, 2, 3, 4});
    V("PLXWaterfallSceneEntity_updateMeshes", {w, nullptr, x, heights, jint(2), jint(2), 0.0f, 1.0f, 0.0f});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    V("PLXWaterfallSceneEntity_render", {w, nullptr});
    EXPECT_EQ(Raised(), "java.lang.RuntimeException: the engine is not running");
    V("PLXWaterfallSceneEntity_setClipMode", {w, nullptr, jint(1)});
    EXPECT_EQ(Raised(), "");
    V("PLXWaterfallSceneEntity_selectSlice", {w, nullptr, jint(0)});   // no update made the selection flags
    EXPECT_NE(Raised().find("Slice selection buffer isn't initialized"), std::string::npos);
    V("delete_PLXWaterfallSceneEntity", {w});
    EXPECT_EQ(Raised(), "");
}

}  // namespace
