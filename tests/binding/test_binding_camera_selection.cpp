// The camera, selection, state and record natives through the Java class,
// without an engine: the cases their rules fix (defaults, what each setter
// recomputes or not, the order and texts of argument checks, ownership of
// results), the selection manager's id ranges, and the refusals that keep a
// manager's helpers and a deleted manager from being freed twice.

#include "BindingJava.h"

#include "binding/runtime/JavaOwnership.h"
#include "support/LogCapture.h"

#include <cmath>
#include <cstdint>

#include "chart/draw/PLXImmediateDraw.h"
#include "engine/MVRCamera.h"
#include "engine/MVRRenderPass.h"
#include "engine/MVRSelectionManager.h"
#include "graphics/MVRMaterial.h"
#include "graphics/MVRRenderStates.h"

using namespace bindtest;

namespace {

// Turns a handle from a native back into a pointer. Nothing checks the type, so T must be the type
// the handle was made from, and the object must still exist. The step through uintptr_t keeps the
// cast valid where pointers are narrower than the 64-bit jlong.
template <class T>
T* Native(jlong h) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(h));
}
// The reverse of Native. It also lets a test pass the address of a plain C++ local, such as a
// float, where a native expects an object handle.
template <class T>
jlong Handle(T* p) {
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(p));
}

// The caller owns the vector and has to release it with delete_MVRVector3.
jlong V3(float x, float y, float z) { return J("new_MVRVector3__SWIG_1", {x, y, z}); }
// The three components of a vector result, which is then freed.
std::vector<float> Take3(jlong h) {
    // The values are copied out before the delete, so the result outlives the handle. Pass only
    // vectors that the getter made for the caller: a handle lent by a field getter such as
    // m_Loc_get points into its camera and must not be deleted.
    std::vector<float> v = Floats(O<jfloatArray>("MVRVector3_v_get", {h, nullptr}));
    V("delete_MVRVector3", {h});
    return v;
}
// Unlike Take3, this frees nothing, because the tests pass it rows that still belong to their
// material or parameter block.
std::vector<float> Get4(jlong h) { return Floats(O<jfloatArray>("MVRVector4_v_get", {h, nullptr})); }

// An empty vector gives a Java array of length 0 rather than null, which the argument checks tell
// apart.
jintArray Ints(std::vector<jint> v) {
    jintArray a = Env()->NewIntArray(static_cast<jsize>(v.size()));
    Env()->SetIntArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return a;
}
// Copies the elements, so nothing has to be released afterwards. The array must not be null.
std::vector<jint> Read(jintArray a) {
    std::vector<jint> v(static_cast<size_t>(Env()->GetArrayLength(a)));
    Env()->GetIntArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return v;
}

}  // namespace

class BindingCamera : public JavaTest {};

// Reads each default through the getter methods and some again through the field getters, which
// must agree. In SWIG's convention an object handle is followed by its Java proxy, there only to
// keep the object reachable, so the tests pass null for it.
TEST_F(BindingCamera, DefaultCameraReadsTheInitValues) {
    const jlong c = J("new_MVRCamera__SWIG_1");
    ASSERT_NE(c, 0);
    const struct {
        const char* pGetter;
        float fValue;
    } floats[] = {
        {"MVRCamera_getNearClip", 1.0f},          {"MVRCamera_getFarClip", 4000.0f},
        {"MVRCamera_getAspectRatio", 1.3333f},    {"MVRCamera_getFovAngle", 1.0471976f},
        {"MVRCamera_getOrthoWidth", 600.0f},      {"MVRCamera_getOrthoHeight", 600.0f},
        {"MVRCamera_getYaw", 0.0f},               {"MVRCamera_getPitch", 0.0f},
        {"MVRCamera_getRoll", 0.0f},              {"MVRCamera_m_fNearClip_get", 1.0f},
        {"MVRCamera_m_fAspectRatio_get", 1.3333f}, {"MVRCamera_m_fFovAngle_get", 1.0471976f},
    };
    // The floats are compared exactly, so a default of 4.0f / 3 instead of 1.3333f would fail. The
    // field of view is in radians: 1.0471976 is 60 degrees.
    for (const auto& f : floats) EXPECT_EQ(F(f.pGetter, {c, nullptr}), f.fValue) << f.pGetter;
    EXPECT_EQ(I("MVRCamera_getProjectionMode", {c, nullptr}), 0);
    const struct {
        const char* pGetter;
        std::vector<float> value;
    } vectors[] = {{"MVRCamera_getLoc", {0, 0, 0}},
                   {"MVRCamera_getFwd", {0, 0, -1}},
                   {"MVRCamera_getAt", {0, 0, -1}},
                   {"MVRCamera_getUp", {0, 1, 0}},
                   {"MVRCamera_getSide", {1, 0, 0}}};
    // The target is the location plus the forward vector, (0,0,0) + (0,0,-1). The small tolerance
    // leaves room for rounding in vectors worked out from angles.
    for (const auto& v : vectors) {
        const std::vector<float> got = Take3(J(v.pGetter, {c, nullptr}));
        ASSERT_EQ(got.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], v.value[i], 1e-6f) << v.pGetter << " " << i;
    }
    EXPECT_EQ(Utf8(O<jstring>("MVRCamera_m_strName_get", {c, nullptr})), "");
    EXPECT_EQ(Utf8(O<jstring>("MVRCamera_getObjectTypeName", {c, nullptr})), "MVRCamera");
    // The base class handle is the same address, so a camera's handle can go to natives of its
    // base class without adjustment.
    EXPECT_EQ(J("MVRCamera_SWIGUpcast", {c}), c);
    EXPECT_NE(J("MVRCamera_staticClass"), 0);
    EXPECT_EQ(J("MVRCamera_getObjectType", {c, nullptr}), J("MVRCamera_staticClass"));
    V("delete_MVRCamera", {c});
}

// Reads the dependent values after each setter to show they are stale until a compute call is
// made. Code that sets the location or the angles has to ask for the recomputation itself.
TEST_F(BindingCamera, SettersStoreOneFieldAndRecomputeNothing) {
    const jlong loc = V3(1, 2, 3);
    // With all angles 0 the forward vector is (0,0,-1), so the constructor puts the target at
    // (1,2,3) + (0,0,-1) = (1,2,2).
    const jlong c = J("new_MVRCamera__SWIG_0", {loc, nullptr, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Take3(J("MVRCamera_getAt", {c, nullptr})), (std::vector<float>{1, 2, 2}));
    // The location moves alone; the target stays.
    const jlong moved = V3(10, 20, 30);
    V("MVRCamera_setLoc", {c, nullptr, moved, nullptr});
    EXPECT_EQ(Take3(J("MVRCamera_getAt", {c, nullptr})), (std::vector<float>{1, 2, 2}));
    EXPECT_EQ(Take3(J("MVRCamera_getLoc", {c, nullptr})), (std::vector<float>{10, 20, 30}));
    // The angles move alone until the vectors are derived from them again.
    V("MVRCamera_setYaw", {c, nullptr, 3.14159265f / 2});
    // The yaw is already a quarter turn here, yet the forward vector still shows the old
    // direction.
    EXPECT_EQ(Take3(J("MVRCamera_getFwd", {c, nullptr})), (std::vector<float>{0, 0, -1}));
    V("MVRCamera_computeVectorsFromAngles", {c, nullptr});
    // A yaw of pi/2 turns the view from -z to +x, which fixes the sign of the angle. The sine and
    // cosine of a rounded pi/2 are not exact, hence the tolerance.
    const std::vector<float> fwd = Take3(J("MVRCamera_getFwd", {c, nullptr}));
    EXPECT_NEAR(fwd[0], 1.0f, 1e-6f);
    EXPECT_NEAR(fwd[2], 0.0f, 1e-6f);
    // A getter's vector is a copy of its own; the field getter lends the member.
    const jlong copy = J("MVRCamera_getLoc", {c, nullptr});
    V("MVRVector3_x_set", {copy, nullptr, -5.0f});
    EXPECT_EQ(Native<MVRCamera>(c)->m_Loc.x, 10.0f);
    V("delete_MVRVector3", {copy});
    // This handle is the address of the member itself, so it must not be deleted and is valid only
    // as long as the camera.
    EXPECT_EQ(J("MVRCamera_m_Loc_get", {c, nullptr}), Handle(&Native<MVRCamera>(c)->m_Loc));
    // Any projection mode is stored as it comes.
    V("MVRCamera_setProjectionMode", {c, nullptr, jint(5)});
    EXPECT_EQ(I("MVRCamera_m_ProjectionMode_get", {c, nullptr}), 5);
    // The camera's own name.
    jstring name = Env()->NewStringUTF("own");
    V("MVRCamera_m_strName_set", {c, nullptr, name});
    EXPECT_EQ(Native<MVRCamera>(c)->m_strName, "own");
    // The camera's m_strName is separate from the name GetName returns: setting one leaves the
    // other empty.
    EXPECT_EQ(Native<MVRCamera>(c)->GetName(), "");
    V("MVRCamera_m_strName_set", {c, nullptr, nullptr});
    // JNI allows few calls while an exception is pending, so each expected one is taken with
    // Raised before the next native runs.
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null string");
    V("delete_MVRVector3", {moved});
    V("delete_MVRVector3", {loc});
    V("delete_MVRCamera", {c});
}

// Follows one lent view matrix through a set and a recomputation, then checks the product, the
// clip planes and the null arguments.
TEST_F(BindingCamera, MatricesAndClipPlanes) {
    const jlong c = J("new_MVRCamera__SWIG_1");
    MVRCamera* pCamera = Native<MVRCamera>(c);
    std::vector<float> given(16);
    // The values 1 to 16 are all different, so a swapped or transposed element would show in the
    // comparison.
    for (int i = 0; i < 16; ++i) given[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    const jlong m = J("new_MVRMatrix4__SWIG_0");
    jfloatArray values = FloatArray(given);
    V("MVRMatrix4_d_set", {m, nullptr, values});
    V("MVRCamera_setViewMatrix", {c, nullptr, m, nullptr});
    const jlong view = J("MVRCamera_getViewMatrix", {c, nullptr});
    // The getter lends the camera's own matrix. That is why the same handle reads the given values
    // now and the computed ones after computeMatrices, without being fetched again.
    EXPECT_EQ(view, Handle(&pCamera->m_ViewMatrix));
    EXPECT_EQ(Floats(O<jfloatArray>("MVRMatrix4_d_get", {view, nullptr})), given);
    V("MVRCamera_computeMatrices", {c, nullptr});
    EXPECT_NE(Floats(O<jfloatArray>("MVRMatrix4_d_get", {view, nullptr})), given);
    // view x projection, as the two getters give them.
    const jlong product = J("new_MVRMatrix4__SWIG_0");
    V("MVRCamera_computeViewProjMatrix", {c, nullptr, product, nullptr});
    // Matrix products depend on their order, so view has to stand on the left. The comparison can
    // be exact because the same multiplication runs on the same operands.
    const MVRMatrix4 expected = pCamera->m_ViewMatrix * pCamera->m_ProjectionMatrix;
    EXPECT_EQ(Floats(O<jfloatArray>("MVRMatrix4_d_get", {product, nullptr})),
              std::vector<float>(expected.d, expected.d + 16));
    V("MVRCamera_computeViewProjMatrix", {c, nullptr, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRMatrix4 & reference is null");
    // The clip planes through two opaque float addresses.
    V("MVRCamera_setClipPlanes", {c, nullptr, 5.0f, 500.0f});
    float fNear = 0, fFar = 0;
    // The native writes through the two addresses, so both floats must still be in scope when it
    // is called.
    V("MVRCamera_getClipPlanes", {c, nullptr, Handle(&fNear), Handle(&fFar)});
    EXPECT_EQ(fNear, 5.0f);
    EXPECT_EQ(fFar, 500.0f);
    V("MVRCamera_getClipPlanes", {c, nullptr, Handle(&fNear), jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: float & reference is null");
    V("MVRCamera_getFrustum", {c, nullptr, jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRFrustum & reference is null");
    V("MVRCamera_init", {c, nullptr, jlong(0), nullptr, 0.0f, 0.0f, 0.0f});
    // The two null texts differ by native: init reports a dereferenced null vector, while the
    // constructor below reports a null reference. Java code that matches on the text sees the
    // difference.
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector3");
    // A refused constructor returns 0, so there is no camera to delete.
    EXPECT_EQ(J("new_MVRCamera__SWIG_0", {jlong(0), nullptr, 0.0f, 0.0f, 0.0f}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRVector3 & reference is null");
    // The view handle is left out on purpose, since that matrix belongs to the camera and goes
    // with it.
    for (jlong h : {m, product}) V("delete_MVRMatrix4", {h});
    V("delete_MVRCamera", {c});
}

// Shows that a bad argument is reported before any output is written, and in which order the
// arguments are checked.
TEST_F(BindingCamera, ScreenCoordinatesCheckEveryArgumentBeforeComputing) {
    const jlong c = J("new_MVRCamera__SWIG_1");
    V("MVRCamera_computeMatrices", {c, nullptr});
    // The point lies 10 units in front of the default camera, which looks down -z, and between its
    // clip planes at 1 and 4000. Its depth must therefore fall strictly between 0 and 1.
    const jlong p = V3(0, 0, -10);
    // A depth of -1 is outside the range 0 to 1, so an unwanted write would be noticed.
    float fDepth = -1.0f;
    const jlong depth = Handle(&fDepth);
    // The second elements, 7 and 6, are there to show that the native changes element 0 alone.
    jintArray x = Ints({99, 7}), y = Ints({98, 6}), empty = Ints({});
    // Each check in order: the point, x (null, then empty), y, the depth.
    const struct {
        jlong point;
        jintArray xs, ys;
        jlong depth;
        const char* pRaised;
    } cases[] = {
        {0, nullptr, y, depth, "java.lang.NullPointerException: MVRVector3 const & reference is null"},
        {p, nullptr, y, 0, "java.lang.NullPointerException: array null"},
        {p, empty, nullptr, 0, "java.lang.IndexOutOfBoundsException: Array must contain at least 1 element"},
        {p, x, empty, 0, "java.lang.IndexOutOfBoundsException: Array must contain at least 1 element"},
        {p, x, y, 0, "java.lang.NullPointerException: float & reference is null"},
    };
    // All rows but the last hold a second bad argument further on, so the text proves which check
    // came first. In the third, x is empty and y is null: the exception is about the empty array,
    // so x was checked before y.
    for (const auto& k : cases) {
        V("MVRCamera_transformIntoScreenCoords", {c, nullptr, k.point, nullptr, k.xs, k.ys, k.depth});
        EXPECT_EQ(Raised(), k.pRaised);
        EXPECT_EQ(Read(x), (std::vector<jint>{99, 7})) << "nothing written for " << k.pRaised;
        EXPECT_EQ(fDepth, -1.0f);
    }
    // Without a primary target x and y read 0 (only element 0 changes); the
    // depth is written.
    V("MVRCamera_transformIntoScreenCoords", {c, nullptr, p, nullptr, x, y, depth});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(Read(x), (std::vector<jint>{0, 7}));
    EXPECT_EQ(Read(y), (std::vector<jint>{0, 6}));
    EXPECT_GT(fDepth, 0.0f);
    EXPECT_LT(fDepth, 1.0f);
    V("delete_MVRVector3", {p});
    V("delete_MVRCamera", {c});
}

class BindingSelection : public JavaTest {};

// Ids are handed out in consecutive ranges starting at 1, which leaves 0 to mean that nothing was
// hit. A helper turns an index into an id by adding its start, and the manager searches its ranges
// to go back.
TEST_F(BindingSelection, ManagerHandsOutRangesAndMapsIdsBack) {
    int aEntities[2] = {};   // stand-ins: the manager only stores the addresses
    const jlong e1 = Handle(&aEntities[0]), e2 = Handle(&aEntities[1]);
    const jlong m = J("new_MVRSelectionManager");
    // The manager made last becomes the instance.
    EXPECT_EQ(J("MVRSelectionManager_getInstance"), m);
    const jlong h1 = J("MVRSelectionManager_registerHelper", {m, nullptr, e1, nullptr, jint(10)});
    EXPECT_EQ(I("MVRSelectionHelper_encodeSelectionID", {h1, nullptr, jint(0)}), 1);
    // Decoding subtracts the start of the range and does not check the end: 11 - 1 gives 10,
    // although the valid indices run from 0 to 9.
    EXPECT_EQ(I("MVRSelectionHelper_decodeSelectionID", {h1, nullptr, jint(11)}), 10);
    EXPECT_EQ(I("MVRSelectionHelper_getCount", {h1, nullptr}), 10);
    // The vertex colour is the plain id as an integer: start 1 plus index 3 gives 4.
    EXPECT_EQ(I("MVRSelectionHelper_encodeSelectionIDAsVertexColor", {h1, nullptr, jint(3)}), 4);
    const jlong h2 = J("MVRSelectionManager_registerHelper", {m, nullptr, e2, nullptr, jint(5)});
    // The first range took the ids 1 to 10, so this one covers 11 to 15.
    EXPECT_EQ(I("MVRSelectionHelper_encodeSelectionID", {h2, nullptr, jint(0)}), 11);
    const struct {
        jint id;
        jlong entity;
        jint index;
    } lookups[] = {{12, e2, 1}, {16, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {1, e1, 0}, {10, e1, 9}};
    // Id 12 is in the second range, 12 - 11 = 1, and 10 is the last of the first, 10 - 1 = 9. Ids
    // 16, 0 and -1 are in no range and give a null entity. Index 0 is also a valid hit, so only
    // the entity tells a miss from a hit.
    for (const auto& l : lookups) {
        const jlong info = J("MVRSelectionManager_getSelectionInfo", {m, nullptr, l.id});
        EXPECT_EQ(J("MVRSelectionInfo_m_pEntity_get", {info, nullptr}), l.entity) << l.id;
        EXPECT_EQ(I("MVRSelectionInfo_m_uiSelectionIndex_get", {info, nullptr}), l.index) << l.id;
        V("delete_MVRSelectionInfo", {info});
    }
    // A helper the manager lists stays the manager's: deleting it from Java is refused.
    V("delete_MVRSelectionHelper", {h1});
    // The helper still answers after the refused delete, which shows that its memory was left
    // alone.
    EXPECT_EQ(I("MVRSelectionHelper_getCount", {h1, nullptr}), 10);
    V("delete_MVRSelectionHelper", {jlong(0)});
    // Only the first gone: the next range goes on after the second.
    V("MVRSelectionManager_unregisterHelper", {m, nullptr, h1, nullptr});
    const jlong h3 = J("MVRSelectionManager_registerHelper", {m, nullptr, e1, nullptr, jint(2)});
    // The second range ends at 15, so the new one starts at 16. The freed ids 1 to 10 are not used
    // again while a later helper is registered.
    EXPECT_EQ(I("MVRSelectionHelper_encodeSelectionID", {h3, nullptr, jint(0)}), 16);
    // Both gone: ids start at 1 again.
    V("MVRSelectionManager_unregisterHelper", {m, nullptr, h2, nullptr});
    V("MVRSelectionManager_unregisterHelper", {m, nullptr, h3, nullptr});
    // A null entity is accepted at registration; the range is handed out all the same.
    const jlong h4 = J("MVRSelectionManager_registerHelper", {m, nullptr, jlong(0), nullptr, jint(1)});
    EXPECT_EQ(I("MVRSelectionHelper_encodeSelectionID", {h4, nullptr, jint(0)}), 1);
    // A helper of another manager is neither removed nor deleted.
    const jlong other = J("new_MVRSelectionManager");
    EXPECT_EQ(J("MVRSelectionManager_getInstance"), other);
    V("MVRSelectionManager_unregisterHelper", {other, nullptr, h4, nullptr});
    // The helper count is read from the manager itself, since the call on the other manager must
    // leave its list unchanged.
    EXPECT_EQ(Native<MVRSelectionManager>(m)->m_Helpers.size(), 1u);
    V("delete_MVRSelectionManager", {other});
    // Deleting the current instance leaves none. The older manager still exists but does not
    // become the instance again.
    EXPECT_EQ(J("MVRSelectionManager_getInstance"), 0);
    // A manager deleted already is not deleted again.
    V("delete_MVRSelectionManager", {other});
    V("delete_MVRSelectionManager", {m});
    V("delete_MVRSelectionManager", {m});
    // The null delete and the refused ones above raise nothing in Java, so a caller gets no
    // exception to react to.
    EXPECT_EQ(Raised(), "");
}

// Checks which record accessors lend memory and which copy it, and that unsigned fields survive
// the signed Java int.
TEST_F(BindingSelection, RecordsStartEmptyAndCrossTheirFieldsAsTheyAre) {
    const jlong info = J("new_MVRSelectionInfo");
    EXPECT_EQ(J("MVRSelectionInfo_m_pEntity_get", {info, nullptr}), 0);
    EXPECT_EQ(I("MVRSelectionInfo_m_uiSelectionIndex_get", {info, nullptr}), 0);
    // Only the address of this int is used. It is compared as an entity pointer and must not be
    // dereferenced as one.
    int entity = 0;
    V("MVRSelectionInfo_m_pEntity_set", {info, nullptr, Handle(&entity), nullptr});
    EXPECT_EQ(Native<MVRSelectionInfo>(info)->m_pEntity, reinterpret_cast<MVRSceneEntity*>(&entity));
    V("delete_MVRSelectionInfo", {info});

    const jlong pick = J("new_PLXSelectionInfo");
    for (const char* pField : {"m_uiSelectionIndex", "m_uiHeightMapIndexI", "m_uiHeightMapIndexJ"}) {
        const std::string strGet = std::string("PLXSelectionInfo_") + pField + "_get";
        const std::string strSet = std::string("PLXSelectionInfo_") + pField + "_set";
        EXPECT_EQ(I(strGet.c_str(), {pick, nullptr}), 0) << pField;
        // Java has no unsigned int, so -1 carries the same 32 bits as 0xFFFFFFFF. It comes back as
        // -1 in Java and as the largest value in C++.
        V(strSet.c_str(), {pick, nullptr, jint(-1)});
        EXPECT_EQ(I(strGet.c_str(), {pick, nullptr}), -1) << pField;
    }
    EXPECT_EQ(Native<PLXSelectionInfo>(pick)->m_uiSelectionIndex, 0xFFFFFFFFu);
    EXPECT_EQ(J("PLXSelectionInfo_m_pEntity_get", {pick, nullptr}), 0);
    V("PLXSelectionInfo_m_pEntity_set", {pick, nullptr, Handle(&entity), nullptr});
    EXPECT_EQ(J("PLXSelectionInfo_m_pEntity_get", {pick, nullptr}), Handle(&entity));
    V("PLXSelectionInfo_m_pEntity_set", {pick, nullptr, jlong(0), nullptr});
    EXPECT_EQ(J("PLXSelectionInfo_m_pEntity_get", {pick, nullptr}), 0);
    V("delete_PLXSelectionInfo", {pick});

    // Parameter blocks: all zero; getters lend the row, setters copy it.
    const jlong grid = J("new_PLXGridParams");
    for (const char* pRow : {"m_vContourScale", "m_vContourOffset", "m_vContourThickness", "m_vContourColorX",
                             "m_vContourColorY", "m_vContourColorZ", "m_vParams", "m_vSurfaceNormal", "m_vLighting"}) {
        const std::string strGet = std::string("PLXGridParams_") + pRow + "_get";
        EXPECT_EQ(Get4(J(strGet.c_str(), {grid, nullptr})), (std::vector<float>{0, 0, 0, 0})) << pRow;
    }
    // Writing through the handle from the getter changes the block itself, which is how Java can
    // edit a single component.
    V("MVRVector4_z_set", {J("PLXGridParams_m_vParams_get", {grid, nullptr}), nullptr, 7.0f});
    EXPECT_EQ(Native<PLXGridParams>(grid)->m_vParams.z, 7.0f);
    V("delete_PLXGridParams", {grid});
    const jlong gradient = J("new_PLXGradientParams");
    const jlong row = J("new_MVRVector4__SWIG_1", {1.0f, 2.0f, 3.0f, 4.0f});
    V("PLXGradientParams_m_vXMinMaxFactor_set", {gradient, nullptr, row, nullptr});
    // The source row is changed after the set. The block must keep 1 rather than show 9, so the
    // caller may reuse or free its row at once.
    V("MVRVector4_x_set", {row, nullptr, 9.0f});
    EXPECT_EQ(Get4(J("PLXGradientParams_m_vXMinMaxFactor_get", {gradient, nullptr})), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Get4(J("PLXGradientParams_m_vYMinMaxFactor_get", {gradient, nullptr})), (std::vector<float>{0, 0, 0, 0}));
    V("PLXGradientParams_m_vXMinMaxFactor_set", {gradient, nullptr, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector4");
    V("delete_MVRVector4", {row});
    V("delete_PLXGradientParams", {gradient});
}

// Separates what works on plain memory, such as fields and descriptors, from what raises because
// no engine is running.
TEST_F(BindingSelection, MaterialStatesAndStateSetsWithoutADevice) {
    const jlong material = J("new_MVRMaterial");
    EXPECT_EQ(Get4(J("MVRMaterial_m_vDiffuseColor_get", {material, nullptr})), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(Get4(J("MVRMaterial_m_vSpecularColor_get", {material, nullptr})),
              (std::vector<float>{0.4f, 0.4f, 0.4f, 1}));
    const MVRMaterial* pMaterial = Native<MVRMaterial>(material);
    EXPECT_EQ(pMaterial->m_vSpecularPowerBumpiness.x, 64.0f);
    EXPECT_EQ(pMaterial->m_vSpecularPowerBumpiness.y, 0.5f);
    V("delete_MVRMaterial", {material});

    const jlong depth = J("new_MVRDepthStencilState__SWIG_0");
    EXPECT_EQ(I("MVRDepthStencilState_m_uiStencilRef_get", {depth, nullptr}), 0);
    V("MVRDepthStencilState_m_uiStencilRef_set", {depth, nullptr, jint(-2)});
    EXPECT_EQ(I("MVRDepthStencilState_m_uiStencilRef_get", {depth, nullptr}), -2);
    // A state made without a descriptor holds no device object, and the refused create below must
    // leave it that way.
    EXPECT_EQ(Native<MVRDepthStencilState>(depth)->m_pPointer, nullptr);
    // Whatever needs the device is refused while no engine runs, once its
    // arguments have passed their own checks; the empty state stays as it was.
    const std::string strNotRunning = "java.lang.RuntimeException: the engine is not running";
    // The descriptor has to be a real one: with a null handle the argument check would raise first
    // and the engine check would not be reached.
    const jlong descriptor = J("new_MVRDepthStencilDescriptor");
    V("MVRDepthStencilState_create", {depth, nullptr, descriptor, nullptr});
    EXPECT_EQ(Raised(), strNotRunning);
    EXPECT_EQ(Native<MVRDepthStencilState>(depth)->m_pPointer, nullptr);
    V("delete_MVRDepthStencilDescriptor", {descriptor});
    V("delete_MVRDepthStencilState", {depth});
    // A null descriptor is a null reference first, before the engine is looked at.
    const struct {
        const char* pNew;
        const char* pDescriptor;
    } kStates[] = {{"new_MVRRasterizerState__SWIG_1", "MVRRasterizerDescriptor"},
                   {"new_MVRDepthStencilState__SWIG_1", "MVRDepthStencilDescriptor"},
                   {"new_MVRBlendState__SWIG_1", "MVRBlendDescriptor"},
                   {"new_MVRSamplerState__SWIG_1", "MVRSamplerDescriptor"}};
    // Each constructor is called twice, first with null and then with a valid descriptor, so the
    // two different texts show the order of the checks. Both calls return 0 and leave nothing to
    // delete.
    for (const auto& c : kStates) {
        EXPECT_EQ(J(c.pNew, {jlong(0), nullptr}), 0) << c.pNew;
        EXPECT_EQ(Raised(), std::string("java.lang.NullPointerException: ") + c.pDescriptor + " & reference is null")
            << c.pNew;
        const jlong d = J((std::string("new_") + c.pDescriptor).c_str());
        EXPECT_EQ(J(c.pNew, {d, nullptr}), 0) << c.pNew;
        EXPECT_EQ(Raised(), strNotRunning) << c.pNew;
        V((std::string("delete_") + c.pDescriptor).c_str(), {d});
    }
    // The state sets: instances that hold nothing; their states are the device's.
    for (const char* pClass : {"PLXBlendStates", "PLXDepthStencilStates", "PLXRasterizerStates"}) {
        const jlong h = J((std::string("new_") + pClass).c_str());
        EXPECT_NE(h, 0) << pClass;
        V((std::string("delete_") + pClass).c_str(), {h});
    }
    // These getters take no instance. Without the engine they return 0 and raise, so a caller has
    // to look at the exception.
    for (const char* pGetter : {"PLXBlendStates_getAlphaBlendState", "PLXDepthStencilStates_getDefaultDepthState",
                                "PLXRasterizerStates_getWireframeState"}) {
        EXPECT_EQ(J(pGetter), 0) << pGetter;
        EXPECT_EQ(Raised(), strNotRunning) << pGetter;
    }
    // Drawing a camera needs the device too; its arithmetic does not.
    const jlong camera = J("new_MVRCamera__SWIG_1");
    V("MVRCamera_debugRender", {camera, nullptr});
    EXPECT_EQ(Raised(), strNotRunning);
    V("MVRCamera_computeMatrices", {camera, nullptr});
    EXPECT_EQ(Raised(), "");
    V("delete_MVRCamera", {camera});
}

namespace {

// A pass callback of the library's side.
struct CountingCallback : MVRRenderPassCallBack {
    // The counters show that a native call arrived exactly once, and fLastDt that its argument
    // came through unchanged.
    int iUpdates = 0, iSubmits = 0;
    float fLastDt = 0;
    void OnUpdate(float dt) override {
        ++iUpdates;
        fLastDt = dt;
    }
    void OnSubmitRendering() override { ++iSubmits; }
};

}  // namespace

// Follows a callback from being recorded as Java's, through calls to its overrides, to its delete,
// then tries the same delete on an object Java does not own.
TEST_F(BindingSelection, PassCallbackReachesItsOverridesAndIsFreedWithoutADestructor) {
    auto* pCallback = new CountingCallback();
    // No native makes one: recorded here as Java's, as a subclass Java made
    // would be, so that its delete_ frees it.
    const jlong h = mvrbind::Own(static_cast<MVRRenderPassCallBack*>(pCallback), "MVRRenderPassCallBack");
    V("MVRRenderPassCallBack_onUpdate", {h, nullptr, 0.25f});
    V("MVRRenderPassCallBack_onSubmitRendering", {h, nullptr});
    EXPECT_EQ(pCallback->iUpdates, 1);
    // 0.25 is exact in binary, so the value can be compared without a tolerance.
    EXPECT_EQ(pCallback->fLastDt, 0.25f);
    EXPECT_EQ(pCallback->iSubmits, 1);
    V("delete_MVRRenderPassCallBack", {h});
    EXPECT_FALSE(mvrbind::IsOwned(pCallback));
    V("delete_MVRRenderPassCallBack", {jlong(0)});
    EXPECT_EQ(Raised(), "");
    // One Java does not own is not freed.
    CountingCallback kept;
    {
        // The refusal is reported in the log and not as a Java exception, so the capture has to be
        // in place before the call.
        mvrtest::LogCapture log;
        V("delete_MVRRenderPassCallBack", {Handle(static_cast<MVRRenderPassCallBack*>(&kept))});
        EXPECT_TRUE(log.Contains("delete_MVRRenderPassCallBack: the object at that address was not made by its new_ "
                                 "native"));
    }
    // The object lives on the stack, so freeing it would be an error in itself. That it still
    // counts a call shows the delete left it alone.
    V("MVRRenderPassCallBack_onSubmitRendering", {Handle(static_cast<MVRRenderPassCallBack*>(&kept)), nullptr});
    EXPECT_EQ(kept.iSubmits, 1);
}
