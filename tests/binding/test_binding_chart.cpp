// A scatter chart built from Java through the binding, in the engine that
// Java started ("PLXCallbacks"): callbacks, world, a scatter series filled by
// one pinned updateMeshes, a Java subclass of PLXSceneEntity taking part in
// the frame, pixels and picks through the selection natives, and Java
// exceptions thrown by the subclass coming out of the natives and of step.

#include "BindingJava.h"

#include "binding/runtime/JavaBindingRuntime.h"
#include "chart/ChartEngineTestSupport.h"
#include "chart/scene/PLXPoint3DSceneEntity.h"
#include "engine/MVRCamera.h"

using namespace bindtest;
using mvrtest::PixelAt;

namespace {

// The JVM gets the director subclasses on its class path before the engine
// fixture's first use of it.
JNIEnv* const s_pJvm = [] {
    // This runs during static initialization, so it happens before any test body. The path has to
    // be stored before Env() is called, because a JVM takes its class path at creation.
    ExtraClassPath() = ":" MVR_BINDING_DIRECTOR_CLASSES;
    return Env();
}();

constexpr int kW = 160;
constexpr int kH = 120;
const char* const kProbe = "com/plexaro/quantoplot/test/ProbeEntity";

// The elements are copied into the Java array, so the by-value vector may die on return. The
// result is a JNI local reference that the caller holds.
jintArray IntArray(std::vector<jint> v) {
    jintArray a = Env()->NewIntArray(static_cast<jsize>(v.size()));
    Env()->SetIntArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return a;
}

// Makes the Java object through its no-argument constructor. Only the class reference is dropped
// here; the returned local reference is what keeps the object reachable for the rest of the test.
jobject NewProbe() {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->FindClass(kProbe);
    jobject pObject = pEnv->NewObject(pC, pEnv->GetMethodID(pC, "<init>", "()V"));
    pEnv->DeleteLocalRef(pC);
    return pObject;
}
// Reads the native address that the Java proxy stores about itself. The lookup starts at the
// object's runtime class and covers its superclasses, so it also works for a field that a base
// class declares.
jlong Address(jobject p) {
    jclass pC = Env()->GetObjectClass(p);
    const jlong l = Env()->GetLongField(p, Env()->GetFieldID(pC, "swigCPtr", "J"));
    Env()->DeleteLocalRef(pC);
    return l;
}
// With the default index the field is read as a plain int. With an index of 0 or more it is read
// as an int[] and one element is fetched: Count(probe, "draws", 3) returns draws[3]. The type
// signature must match the Java declaration, or the field lookup fails.
int Count(jobject p, const char* pField, int iIndex = -1) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(p);
    int v = 0;
    if (iIndex < 0) {
        v = pEnv->GetIntField(p, pEnv->GetFieldID(pC, pField, "I"));
    } else {
        jintArray a = static_cast<jintArray>(pEnv->GetObjectField(p, pEnv->GetFieldID(pC, pField, "[I")));
        pEnv->GetIntArrayRegion(a, iIndex, 1, &v);
        pEnv->DeleteLocalRef(a);
    }
    pEnv->DeleteLocalRef(pC);
    return v;
}
float LastDt(jobject p) {
    jclass pC = Env()->GetObjectClass(p);
    const float f = Env()->GetFloatField(p, Env()->GetFieldID(pC, "lastDt", "F"));
    Env()->DeleteLocalRef(pC);
    return f;
}
// Only arms the probe by writing two of its fields; nothing is thrown until the named override
// runs. The setting stays until the next call, and the tests pass an empty name to disarm it. Both
// fields are written each time, so a null-message request does not carry over into a later case.
void Throw(jobject p, const char* pOp, bool bNullMessage = false) {
    JNIEnv* pEnv = Env();
    jclass pC = pEnv->GetObjectClass(p);
    jstring s = pEnv->NewStringUTF(pOp);
    pEnv->SetObjectField(p, pEnv->GetFieldID(pC, "throwIn", "Ljava/lang/String;"), s);
    pEnv->SetBooleanField(p, pEnv->GetFieldID(pC, "nullMessage", "Z"), bNullMessage ? JNI_TRUE : JNI_FALSE);
    pEnv->DeleteLocalRef(s);
    pEnv->DeleteLocalRef(pC);
}

// Joins the Java helpers to the engine fixture on a fixed 160 by 120 surface. The picks below
// depend on that height when they flip y.
class JavaChart : public JavaTestOn<charttest::ChartEngineTest> {
protected:
    JavaChart() : JavaTestOn(kW, kH) {}
    // The pixel a data point lands on (x from the left, y from the bottom).
    void Project(PLXSceneWorld* pWorld, float x, float y, float z, int& iX, int& iY) const {
        // x and z are centred on 150 before scaling while y keeps its origin, so the data point
        // (150, 100, 150) lies at world (0, 100 * scale.y, 0), and x = 50 gives -100 * scale.x.
        // The depth result is not used.
        const MVRVector3 scale = pWorld->GetGlobalScale();
        float fDepth = 0.0f;
        pWorld->GetMainCamera()->TransformIntoScreenCoords(
            MVRVector3((x - 150.0f) * scale.x, y * scale.y, (z - 150.0f) * scale.z), iX, iY, fDepth);
    }
};

TEST_F(JavaChart, ScatterAndJavaEntityDrawnPickedAndTheirExceptionsReported) {
    PLXCallbacks* pEngineCallbacks = Start();
    ASSERT_NE(pEngineCallbacks, nullptr);
    const jlong cb = J("PLXCallbacks_getCallBacks");
    EXPECT_EQ(cb, mvrbind::ToHandle(pEngineCallbacks));
    const jlong world = J("new_PLXSceneWorld");
    // A newly constructed world is already the active one of its own class. The callbacks keep a
    // separate setting, which is made and read back below.
    EXPECT_EQ(J("PLXSceneWorld_getActiveWorld"), world);
    V("PLXSceneWorld_init", {world, nullptr});
    V("PLXCallbacks_setActiveWorld", {cb, nullptr, world, nullptr});
    EXPECT_EQ(J("PLXCallbacks_getActiveWorld", {cb, nullptr}), world);

    const jlong series = J("new_PLXPoint3DSceneEntity");
    // Base-class natives take a base handle, so the derived handle is converted once and both are
    // kept: series for the point natives and for deletion, seriesBase for the entity natives.
    const jlong seriesBase = J("PLXPoint3DSceneEntity_SWIGUpcast", {series});
    // The id comes back as the upper half of each selection id further down.
    V("PLXSceneEntity_setEntityId", {seriesBase, nullptr, jint(7)});
    V("PLXSceneWorld_addEntity", {world, nullptr, seriesBase, nullptr});
    V("PLXPoint3DSceneEntity_setPointSize", {series, nullptr, 8.0f});
    const std::vector<float> x = {150, 50, 250}, y = {100, 40, 170}, z = {150, 100, 200};
    jfloatArray jx = FloatArray(x), jy = FloatArray(y), jz = FloatArray(z), sizes = FloatArray({1, 1, 1});
    // The words hold alpha in the top byte, then red, green and blue: 0xFFFF0000 is the opaque red
    // expected as {255, 0, 0, 255}. The casts are needed because these values exceed the largest
    // positive jint.
    jintArray colours = IntArray({jint(0xFFFF0000u), jint(0xFF00FF00u), jint(0xFF0000FFu)});
    V("PLXPoint3DSceneEntity_updateMeshes", {series, nullptr, jx, jy, jz, colours, sizes, jint(3)});
    ASSERT_EQ(Raised(), "");
    // A null coordinate array that the count reads: refused before pinning.
    V("PLXPoint3DSceneEntity_updateMeshes", {series, nullptr, jx, nullptr, jz, colours, sizes, jint(3)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null array");

    jobject probe = NewProbe();
    const jlong probeAddress = Address(probe);
    // The probe is passed along with its address, and the local reference held here keeps the Java
    // object from being collected while the scene uses it.
    V("PLXSceneWorld_addEntity", {world, nullptr, probeAddress, probe});

    MVRCamera* pCamera = mvrbind::FromHandle<MVRCamera>(J("PLXSceneWorld_getMainCamera", {world, nullptr}));
    ASSERT_NE(pCamera, nullptr);
    // The camera is fixed before the first step because the expected pixels are projected through
    // it. It looks along +z from 600 units away; pi / 3 is 60 degrees, which spans about 346 units
    // to either side of the axis at that distance.
    pCamera->m_ProjectionMode = CAMERA_PROJECTIONMODE_PERSPECTIVE;
    pCamera->m_Loc = MVRVector3(0.0f, 100.0f, -600.0f);
    pCamera->m_At = MVRVector3(0.0f, 100.0f, 0.0f);
    pCamera->m_Up = MVRVector3(0.0f, 1.0f, 0.0f);
    pCamera->m_fFovAngle = 3.14159265f / 3.0f;
    pCamera->m_fFarClip = 4000.0f;

    ASSERT_EQ(Step(), "");
    PLXSceneWorld* pWorld = mvrbind::FromHandle<PLXSceneWorld>(world);
    const mvrtest::Rgba expected[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    int px[3], py[3];
    // The projected positions are kept for the picks and the redraw checks below. They stay valid
    // because the camera and the data do not change again.
    for (int i = 0; i < 3; ++i) {
        Project(pWorld, x[i], y[i], z[i], px[i], py[i]);
        EXPECT_EQ(PixelAt(px[i], py[i]), expected[i]) << "point " << i;
    }
    // A corner pixel away from the points, compared again after the exceptions to show that the
    // clear colour survived them.
    const mvrtest::Rgba background = PixelAt(1, 1);
    // One step must reach the Java override exactly once, with the step's own time of 0.033.
    EXPECT_EQ(Count(probe, "updates"), 1);
    EXPECT_FLOAT_EQ(LastDt(probe), 0.033f);
    EXPECT_EQ(Count(probe, "draws", 3), 1);

    V("setIsEnabledSelectionPass", {true});
    ASSERT_EQ(Step(), "");
    EXPECT_GE(Count(probe, "drawRaws", 11), 1);
    for (int i = 0; i < 3; ++i) {
        // Picks count y from the top while PixelAt counts it from the bottom, hence the flip: a
        // pixel at y = 0 is picked at 119.
        const jlong id = J("getSelectionID", {jint(px[i]), jint(kH - 1 - py[i])});
        // The entity id fills the upper 32 bits and the point index the lower ones, so point 2
        // gives (7 << 32) | 2 = 30064771074. The LL suffix is needed, since shifting a 32-bit int
        // by 32 is undefined.
        EXPECT_EQ(id, (7LL << 32) | i) << "point " << i;
        // Java has no output parameters for ints, so the two halves are returned through
        // one-element arrays.
        jintArray high = Env()->NewIntArray(1), low = Env()->NewIntArray(1);
        V("splitSelectionId", {id, high, low});
        jint h = 0, l = 0;
        Env()->GetIntArrayRegion(high, 0, 1, &h);
        Env()->GetIntArrayRegion(low, 0, 1, &l);
        EXPECT_EQ(h, 7);
        EXPECT_EQ(l, i);
    }
    // An empty pixel reads as 0. Point 0 can still be told apart from it because its entity id, 7,
    // is not zero.
    EXPECT_EQ(J("getSelectionID", {jint(1), jint(1)}), 0);

    // The override's exception comes out of each native that reached it, and
    // out of step; the next quiet step draws the same frame.
    struct Case {
        const char* pOp;
        const char* pNative;
        bool bNullMessage;
        const char* pExpected;
    };
    // The same override is reached at different depths: directly, through the world's update of
    // its entities, and through a whole frame. The last row has an exception without a message,
    // which must be reported with a substitute text.
    const Case cases[] = {
        {"update", "PLXSceneEntity_update", false, "java.lang.RuntimeException: probe"},
        {"update", "PLXSceneWorld_update", false, "java.lang.RuntimeException: probe"},
        {"draw", "PLXCallbacks_onDrawFrame", false, "java.lang.RuntimeException: probe"},
        {"update", "PLXSceneWorld_update", true,
         "java.lang.RuntimeException: Could not get exception message in JavaExceptionMessage"},
    };
    for (const Case& c : cases) {
        Throw(probe, c.pOp, c.bNullMessage);
        // The names are compared as strings because equal literals need not share an address. The
        // branches exist because the natives take different argument lists.
        if (std::string(c.pNative) == "PLXSceneEntity_update")
            V(c.pNative, {probeAddress, probe, 0.5f});
        else if (std::string(c.pNative) == "PLXSceneWorld_update")
            V(c.pNative, {world, nullptr, 0.5f});
        else
            V(c.pNative, {cb, nullptr});
        EXPECT_EQ(Raised(), c.pExpected) << c.pNative;
    }
    // With the selection pass on, the probe throws from its raw draw; with it off, from its normal
    // draw. The first arming also replaces the "update" and null message left by the last case
    // above.
    for (bool bSelection : {true, false}) {
        V("setIsEnabledSelectionPass", {bSelection});
        Throw(probe, bSelection ? "drawRaw" : "draw");
        EXPECT_EQ(Step(), "java.lang.RuntimeException: probe") << bSelection;
        // The probe must be disarmed before the next step, or that step would throw as well.
        Throw(probe, "");
        ASSERT_EQ(Step(), "");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(PixelAt(px[i], py[i]), expected[i]) << "point " << i;
        EXPECT_EQ(PixelAt(1, 1), background);
    }

    // The callbacks let go of the world before it is deleted, so they never hold a dead address.
    // The world goes before its entities, and each entity is deleted separately.
    V("PLXCallbacks_setActiveWorld", {cb, nullptr, jlong(0), nullptr});
    V("delete_PLXSceneWorld", {world});
    V("delete_PLXPoint3DSceneEntity", {series});
    V("delete_PLXSceneEntity", {probeAddress});
    // Deleting the native half must also reset the address in the Java object, so the proxy is not
    // left pointing at freed memory.
    EXPECT_EQ(Address(probe), 0);
    Stop();
}

// No frame is stepped here, so the series is judged by its mesh handle alone: 0 until an update
// succeeds.
TEST_F(JavaChart, LineSeriesMeshesAndEntityBoxes) {
    PLXCallbacks* pEngineCallbacks = Start();
    ASSERT_NE(pEngineCallbacks, nullptr);
    const jlong cb = J("PLXCallbacks_getCallBacks");
    const jlong world = J("new_PLXSceneWorld");
    V("PLXSceneWorld_init", {world, nullptr});
    V("PLXCallbacks_setActiveWorld", {cb, nullptr, world, nullptr});
    const jlong line = J("new_PLXLine3DSceneEntity");
    const jlong base = J("PLXLine3DSceneEntity_SWIGUpcast", {line});
    EXPECT_EQ(J("PLXLine3DSceneEntity_getMesh", {line, nullptr}), 0);
    V("PLXSceneWorld_addEntity", {world, nullptr, base, nullptr});
    jfloatArray x = FloatArray({10, 150, 290}), y = FloatArray({20, 100, 180}), z = FloatArray({150, 150, 150});
    // One point reads no array; two or more need x, y and z.
    V("PLXLine3DSceneEntity_updateMeshes", {line, nullptr, nullptr, nullptr, nullptr, nullptr, jint(1)});
    EXPECT_EQ(Raised(), "");
    EXPECT_EQ(J("PLXLine3DSceneEntity_getMesh", {line, nullptr}), 0);
    // A count of 2 needs all three coordinates, so the missing z raises. The last array, the
    // colours, may be null, as the successful call below shows.
    V("PLXLine3DSceneEntity_updateMeshes", {line, nullptr, x, y, nullptr, nullptr, jint(2)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null array");
    // A count of 4 exceeds the three elements supplied. The mesh handle is still 0 afterwards, so
    // a refused update leaves nothing behind.
    V("PLXLine3DSceneEntity_updateMeshes", {line, nullptr, x, y, z, nullptr, jint(4)});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    EXPECT_EQ(J("PLXLine3DSceneEntity_getMesh", {line, nullptr}), 0);
    V("PLXLine3DSceneEntity_setLineColor", {line, nullptr, jint(0xFFFF0000u)});
    V("PLXLine3DSceneEntity_updateMeshes", {line, nullptr, x, y, z, nullptr, jint(3)});
    EXPECT_EQ(Raised(), "");
    EXPECT_NE(J("PLXLine3DSceneEntity_getMesh", {line, nullptr}), 0);
    V("PLXLine3DSceneEntity_setStrokeThickness", {line, nullptr, 3.0f});
    EXPECT_EQ(F("PLXLine3DSceneEntity_getStrokeThickness", {line, nullptr}), 3.0f);

    // Boxes: a null box is refused; each read is a new copy the entity frees.
    V("MVRSceneEntity_m_BoundBox_set", {base, nullptr, jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRBBox");
    MVRBBox box(MVRVector3(1, 2, 3), MVRVector3(4, 5, 6));
    // The handle is just the address of the local box, which stays in scope until the test ends.
    V("MVRSceneEntity_m_BoundBox_set", {base, nullptr, mvrbind::ToHandle(&box)});
    const MVRBBox* pA = mvrbind::FromHandle<MVRBBox>(J("MVRSceneEntity_m_BoundBox_get", {base, nullptr}));
    const MVRBBox* pB = mvrbind::FromHandle<MVRBBox>(J("MVRSceneEntity_m_BoundBox_get", {base, nullptr}));
    ASSERT_TRUE(pA && pB);
    EXPECT_NE(pA, pB);
    // All six values differ, so a swapped corner or axis would show in these two reads.
    EXPECT_EQ(pB->min.y, 2.0f);
    EXPECT_EQ(pB->max.z, 6.0f);

    V("PLXCallbacks_setActiveWorld", {cb, nullptr, jlong(0), nullptr});
    V("delete_PLXSceneWorld", {world});
    // Deleted through the derived handle only; base refers to the same object and must not be
    // deleted as well.
    V("delete_PLXLine3DSceneEntity", {line});
    Stop();
}

}  // namespace
