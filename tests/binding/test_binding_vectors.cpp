// Two-, three- and four-component vector natives and Vector3_d through the
// Java class: planar geometry of two vectors, barycentric coordinates
// through float references, the four-vector functions that use only x, y
// and z, axis scans and component functions, quaternions through pinned
// arrays and their slerp, three-vector axes, equality and angles, plane and
// texture spaces with outputs that alias inputs, the three-vector operators
// and double vectors, and constant vectors that refuse writes.

#include "BindingJava.h"

#include <cmath>

using namespace bindtest;

namespace {

constexpr float kPi = 3.14159265f;

// Each maker returns the address of a new native object as a jlong. The caller owns it and must
// free it with the delete native of the same class.
jlong V2(float x, float y) { return J("new_MVRVector2__SWIG_1", {x, y}); }
jlong V3(float x, float y, float z) { return J("new_MVRVector3__SWIG_1", {x, y, z}); }
jlong V4(float x, float y, float z, float w) { return J("new_MVRVector4__SWIG_1", {x, y, z, w}); }
jlong Vd(double x, double y, double z) { return J("new_Vector3_d__SWIG_1", {x, y, z}); }
// The readers copy the components out through a Java float array, so a result is a snapshot that
// later native calls don't change. The nullptr after a handle fills the slot where the Java class
// would pass the proxy object.
std::vector<float> Get2(jlong h) { return Floats(O<jfloatArray>("MVRVector2_v_get", {h, nullptr})); }
std::vector<float> Get3(jlong h) { return Floats(O<jfloatArray>("MVRVector3_v_get", {h, nullptr})); }
std::vector<float> Get4(jlong h) { return Floats(O<jfloatArray>("MVRVector4_v_get", {h, nullptr})); }

// Frees what a test made, in any order.
struct Owned {
    // Pairs of delete native and handle. A handle must be registered once, with its own class's
    // delete native, because the destructor runs each pair as it stands.
    std::vector<std::pair<const char*, jlong>> items;
    // Returns the handle it was given, so that a creation call can be wrapped in place.
    jlong operator()(const char* pDelete, jlong h) {
        items.emplace_back(pDelete, h);
        return h;
    }
    // Runs at the end of the test body, also when an ASSERT leaves it early.
    ~Owned() {
        for (auto& i : items) V(i.first, {i.second});
    }
};

// A size mismatch ends this helper before the loop can index past the shorter vector. The ASSERT
// returns only from here, so the calling test carries on.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-5f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n) EXPECT_NEAR(got[n], want[n], tol) << "component " << n;
}

}  // namespace

class BindingVectors : public JavaTest {};

TEST_F(BindingVectors, PlanarGeometryOfTwoVectors) {
    Owned own;
    const jlong x = own("delete_MVRVector2", V2(1, 0)), y = own("delete_MVRVector2", V2(0, 1));
    // The angle belongs to the first vector and is measured from the second, counter-clockwise
    // positive: y seen from x is +90 degrees, x seen from y is -90.
    EXPECT_NEAR(F("MVRVector2_angle", {y, nullptr, x, nullptr}), kPi / 2, 1e-6f);
    EXPECT_NEAR(F("MVRVector2_angle", {x, nullptr, y, nullptr}), -kPi / 2, 1e-6f);
    const jlong p = own("delete_MVRVector2", V2(2, 0)), c = own("delete_MVRVector2", V2(1, 0));
    // The offset from the centre, (2,0) - (1,0) = (1,0), turns into (0,1), and adding the centre
    // back gives (1,1).
    V("MVRVector2_rotateAround", {p, nullptr, c, nullptr, kPi / 2});
    ExpectNear(Get2(p), {1, 1});
    // The centre may be the vector itself.
    V("MVRVector2_rotateAround", {p, nullptr, p, nullptr, kPi / 2});
    // The offset is zero here, so the point must stay. Subtracting the centre in place would wipe
    // the shared object and end at (0,0).
    ExpectNear(Get2(p), {1, 1});
    EXPECT_FLOAT_EQ(F("MVRVector2_distance", {x, nullptr, y, nullptr}), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(F("MVRVector2_distanceSquared", {x, nullptr, y, nullptr}), 2.0f);
    // Division is a true division.
    const jlong d = own("delete_MVRVector2", V2(1, 3));
    // The operator hands back the address of its own left operand, not a new object, so the result
    // must not be registered for deletion again.
    EXPECT_EQ(J("MVRVector2_divideBy", {d, nullptr, 3.0f}), d);
    EXPECT_EQ(Get2(d), (std::vector<float>{1.0f / 3.0f, 1.0f}));
    // s and t alias x and y.
    V("MVRVector2_s_set", {d, nullptr, 7.0f});
    EXPECT_FLOAT_EQ(F("MVRVector2_x_get", {d, nullptr}), 7.0f);
    const jlong v3 = own("delete_MVRVector3", V3(4, 5, 6));
    // Assigning a three-vector takes x and y and drops z.
    EXPECT_EQ(J("MVRVector2_assign__SWIG_1", {d, nullptr, v3, nullptr}), d);
    EXPECT_EQ(Get2(d), (std::vector<float>{4, 5}));
}

TEST_F(BindingVectors, BarycentricCoordinatesThroughFloatReferences) {
    Owned own;
    const jlong a = own("delete_MVRVector2", V2(0, 0)), b = own("delete_MVRVector2", V2(1, 0)),
                c = own("delete_MVRVector2", V2(0, 1));
    // Starting at 9, a value outside the expected results, exposes an output that the native fails
    // to write.
    float u = 9, v = 9, w = 9;
    // A float reference crosses as a bare address, so the float has to outlive the call.
    const auto addr = [](float& f) { return static_cast<jlong>(reinterpret_cast<uintptr_t>(&f)); };
    // With a at the origin, b at (1,0) and c at (0,1), the weights are u = 1 - px - py, v = px and
    // w = py. For (2,2) that is -3, 2, 2, and the outputs are written even though the result is
    // false.
    const struct {
        float px, py, u, v, w;
        bool result;
    } cases[] = {{0, 0, 1, 0, 0, true}, {2, 2, -3, 2, 2, false}, {-1, 0.5f, 1.5f, -1, 0.5f, true}};
    for (const auto& k : cases) {
        const jlong p = own("delete_MVRVector2", V2(k.px, k.py));
        EXPECT_EQ(Z("MVRVector2_calculateBarycentricCoords",
                    {p, nullptr, a, nullptr, b, nullptr, c, nullptr, addr(u), addr(v), addr(w)}),
                  k.result);
        EXPECT_NEAR(u, k.u, 1e-6f);
        EXPECT_NEAR(v, k.v, 1e-6f);
        EXPECT_NEAR(w, k.w, 1e-6f);
    }
    // The third float reference is tested after the first two.
    EXPECT_FALSE(Z("MVRVector2_calculateBarycentricCoords",
                   {a, nullptr, a, nullptr, b, nullptr, c, nullptr, addr(u), addr(v), jlong(0)}));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: float & reference is null");
}

TEST_F(BindingVectors, FourVectorsUseXyzWhereTheirMembersSaySo) {
    Owned own;
    const jlong v = own("delete_MVRVector4", V4(3, 4, 0, 7));
    // The return value is the reciprocal of the xyz length, 1 / sqrt(9 + 16) = 0.2, and not the
    // length. The w of 7 is neither counted nor scaled.
    EXPECT_FLOAT_EQ(F("MVRVector4_normalize", {v, nullptr}), 0.2f);
    ExpectNear(Get4(v), {0.6f, 0.8f, 0, 7});
    const jlong m = own("delete_MVRVector4", V4(1, 2, 2, 100));
    // The squares of x, y and z give 1 + 4 + 4 = 9; only dot4 adds the w product, 100 * 100, to
    // reach 10009.
    EXPECT_FLOAT_EQ(F("MVRVector4_magSquared", {m, nullptr}), 9.0f);
    EXPECT_FLOAT_EQ(F("MVRVector4_dot4", {m, nullptr, m, nullptr}), 10009.0f);
    EXPECT_FLOAT_EQ(F("MVRVector4_dot__SWIG_1", {m, nullptr, m, nullptr}), 9.0f);
    const jlong three = own("delete_MVRVector3", V3(1, 1, 1));
    // Assignment from a three-vector clears w, here from 100 to 0, whereas add and the
    // three-vector increment below leave w as it was.
    V("MVRVector4_assign__SWIG_2", {m, nullptr, three, nullptr});
    EXPECT_EQ(Get4(m), (std::vector<float>{1, 1, 1, 0}));
    const jlong w = own("delete_MVRVector4", J("new_MVRVector4__SWIG_2", {three, nullptr, 5.0f}));
    EXPECT_EQ(Get4(w), (std::vector<float>{1, 1, 1, 5}));
    V("MVRVector4_add", {w, nullptr, three, nullptr, three, nullptr});
    EXPECT_EQ(Get4(w), (std::vector<float>{2, 2, 2, 5}));
    EXPECT_EQ(J("MVRVector4_incrementBy__SWIG_0", {w, nullptr, three, nullptr}), w);
    EXPECT_EQ(Get4(w), (std::vector<float>{3, 3, 3, 5}));
    // The four-vector overload does include w, so adding the vector to itself doubles 5 to 10 as
    // well.
    EXPECT_EQ(J("MVRVector4_incrementBy__SWIG_1", {w, nullptr, w, nullptr}), w);
    EXPECT_EQ(Get4(w), (std::vector<float>{6, 6, 6, 10}));
    const jlong col = own("delete_MVRColor4", J("new_MVRColor4__SWIG_1", {0.1f, 0.2f, 0.3f, 0.4f}));
    V("MVRVector4_assign__SWIG_1", {w, nullptr, col, nullptr});
    EXPECT_EQ(Get4(w), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(BindingVectors, AxisScansAndComponentFunctions) {
    Owned own;
    // Of equal components the first wins, so {1, 3, 3, 2} gives 1. The answer -1 means that no
    // component beat the value the scan starts from; NaN fails each comparison and so gives -1
    // both ways.
    const struct {
        std::vector<float> v;
        int max, min;
    } axes[] = {{{1, 3, 3, 2}, 1, 0}, {{-2e30f, -2e30f, -2e30f, -2e30f}, -1, 0}, {{2e30f, 2e30f, 2e30f, 2e30f}, 0, -1},
                {{NAN, NAN, NAN, NAN}, -1, -1}};
    for (const auto& a : axes) {
        const jlong h = own("delete_MVRVector4", V4(a.v[0], a.v[1], a.v[2], a.v[3]));
        EXPECT_EQ(I("MVRVector4_maxAxis4", {h, nullptr}), a.max);
        EXPECT_EQ(I("MVRVector4_minAxis4", {h, nullptr}), a.min);
    }
    const jlong a = own("delete_MVRVector4", V4(1, NAN, 2, 2)), b = own("delete_MVRVector4", V4(0, 5, 3, 2));
    // The NaN in a's y loses to b's 5, so a NaN in the first operand does not reach the result.
    EXPECT_EQ(Get4(own("delete_MVRVector4", J("vector4Max", {a, nullptr, b, nullptr}))),
              (std::vector<float>{1, 5, 3, 2}));
    const jlong r = own("delete_MVRVector4", V4(0.5f, -0.5f, 1.5f, 2.4f));
    // Halves round away from zero: 0.5 becomes 1 and -0.5 becomes -1.
    EXPECT_EQ(Get4(own("delete_MVRVector4", J("vector4Round", {r, nullptr}))), (std::vector<float>{1, -1, 2, 2}));
    // A word of all ones takes the component from b and a zero word takes it from a, which gives
    // b.x, a.y, b.z and a.w.
    const uint32_t mask[4] = {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0};
    const jlong sel = own("delete_MVRVector4", J("vector4SelectWithMask", {a, nullptr, b, nullptr,
                                                                          jlong(reinterpret_cast<uintptr_t>(mask))}));
    // The result holds a's NaN, which compares unequal even to itself, so the components are
    // checked one at a time.
    const std::vector<float> s = Get4(sel);
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_TRUE(std::isnan(s[1]));
    EXPECT_EQ(s[2], 3.0f);
    EXPECT_EQ(s[3], 2.0f);
    // On a refused call the handle returned is 0, so there is nothing to register for deletion.
    EXPECT_EQ(J("vector4SelectWithMask", {a, nullptr, b, nullptr, jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null unsigned int const");
    EXPECT_FALSE(Z("vector4Equality", {a, nullptr, a, nullptr, 1.0f}));  // NaN y
    EXPECT_TRUE(Z("vector4Equality", {b, nullptr, b, nullptr, 0.001f}));
    // The difference must be strictly below the tolerance, so with a tolerance of 0 a vector
    // doesn't even equal itself.
    EXPECT_FALSE(Z("vector4Equality", {b, nullptr, b, nullptr, 0.0f}));
}

TEST_F(BindingVectors, QuaternionsThroughPinnedArraysAndSlerp) {
    Owned own;
    // A quarter turn about z.
    const float h = std::sqrt(0.5f);
    // Components run x, y, z, w: the axis times the sine of half the angle, then the cosine. For
    // 90 degrees both are sqrt(0.5).
    const jlong q = own("delete_MVRVector4", V4(0, 0, h, h));
    // The -1 filling shows that all sixteen elements get written, the zeros included.
    jfloatArray m = FloatArray(std::vector<float>(16, -1.0f));
    V("MVRVector4_createMatrixFromQuaternion", {q, nullptr, m});
    // Read in rows of four, the upper left block is the turn that takes x to y for column vectors.
    ExpectNear(Floats(m), {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const jlong back = own("delete_MVRVector4", V4(9, 9, 9, 9));
    V("MVRVector4_createQuaternionFromMatrix", {back, nullptr, m, 4});
    ExpectNear(Get4(back), {0, 0, h, h});
    // Too short for what the action reads or writes: refused before pinning.
    jfloatArray shortArray = FloatArray(std::vector<float>(9, 0.0f));
    // Nine floats would hold a 3x3 matrix, but this native writes sixteen.
    V("MVRVector4_createMatrixFromQuaternion", {q, nullptr, shortArray});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    EXPECT_EQ(Floats(shortArray), std::vector<float>(9, 0.0f));
    V("MVRVector4_createQuaternionFromMatrix", {back, nullptr, shortArray, 4});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    // The short array raises nothing here, so the length is checked only for a size the native
    // handles.
    V("MVRVector4_createQuaternionFromMatrix", {back, nullptr, shortArray, 7});  // another size: nothing
    V("MVRVector4_createQuaternionFromMatrix", {back, nullptr, nullptr, 4});    // null: nothing
    // One check covers both calls above; the exception before them was already taken by the
    // previous Raised().
    EXPECT_EQ(Raised(), "");
    ExpectNear(Get4(back), {0, 0, h, h});

    const jlong a = own("delete_MVRVector4", V4(0, 0, 0, 1));
    const jlong b = own("delete_MVRVector4", V4(0, 0, -h, -h));  // a·b < 0
    // The receiver q takes no part: it holds a quarter turn, yet the result is a, the identity.
    EXPECT_EQ(Get4(own("delete_MVRVector4", J("MVRVector4_slerp", {q, nullptr, a, nullptr, a, nullptr, 0.5f}))),
              (std::vector<float>{0, 0, 0, 1}));
    // b is the quarter turn with all signs flipped, which is the same rotation. Its dot product
    // with a is -sqrt(0.5), so slerp flips b to take the shorter way round.
    ExpectNear(Get4(own("delete_MVRVector4", J("MVRVector4_slerp", {q, nullptr, a, nullptr, b, nullptr, 0.0f}))),
               {0, 0, 0, 1});
    ExpectNear(Get4(b), {0, 0, h, h});  // b was negated in place
    // This relies on the call before it: b is already flipped, the dot product is now positive,
    // and b is returned with the signs it has.
    ExpectNear(Get4(own("delete_MVRVector4", J("MVRVector4_slerp", {q, nullptr, a, nullptr, b, nullptr, 1.0f}))),
               {0, 0, h, h});
    // A constant as the b that slerp may negate is refused.
    EXPECT_EQ(J("MVRVector4_slerp", {q, nullptr, a, nullptr, J("MVRVector4_i_get"), nullptr, 0.5f}), 0);
    EXPECT_EQ(Raised(), "java.lang.IllegalArgumentException: Attempt to modify the read-only constant MVRVector4::i");
}

TEST_F(BindingVectors, ThreeVectorAxesEqualityAndAngles) {
    Owned own;
    // On a tie minAxis takes the later component and maxAxis the earlier. The last two compare
    // absolute values: of 3, 1, 2 the smallest is at 1, the furthest axis, and the largest at 0,
    // the closest.
    const struct {
        const char* native;
        std::vector<float> v;
        int axis;
    } axes[] = {{"MVRVector3_minAxis", {1, 1, 2}, 1},
                {"MVRVector3_maxAxis", {2, 2, 1}, 0},
                {"MVRVector3_furthestAxis", {-3, 1, 2}, 1},
                {"MVRVector3_closestAxis", {-3, 1, 2}, 0}};
    for (const auto& a : axes) EXPECT_EQ(I(a.native, {own("delete_MVRVector3", V3(a.v[0], a.v[1], a.v[2])), nullptr}), a.axis);
    // The constant belongs to the library, so it is not handed to own.
    const jlong zero = J("MVRVector3_Zero_get");
    // The two values sit on either side of the equality tolerance: a difference of 0.0009 still
    // counts as equal, one of 0.001 no longer does.
    const jlong near = own("delete_MVRVector3", V3(0.0009f, 0, 0)), off = own("delete_MVRVector3", V3(0.001f, 0, 0));
    EXPECT_TRUE(Z("equalsNative__SWIG_3", {zero, nullptr, near, nullptr}));
    EXPECT_FALSE(Z("equalsNative__SWIG_3", {zero, nullptr, off, nullptr}));
    EXPECT_FALSE(Z("vector3Equality", {zero, nullptr, zero, nullptr, 0.0f}));
    EXPECT_TRUE(Z("vector3SortRuleOnX", {zero, nullptr, off, nullptr}));
    // A zero vector has no direction, and the division by its length leaves NaN. Contrast the null
    // handle below, which answers 0 with an exception.
    EXPECT_TRUE(std::isnan(F("getVectorsAngle", {zero, nullptr, off, nullptr})));
    EXPECT_EQ(F("getVectorsAngle", {jlong(0), nullptr, off, nullptr}), 0.0f);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector3");

    // For the first two pairs the cross product points along -y and +y, which gives the sign. The
    // last two turn about z, and there too swapping the vectors flips the sign.
    const struct {
        std::vector<double> a, b;
        float angle;
    } signedAngles[] = {{{1, 0, 0}, {0, 0, 1}, -kPi / 2},
                        {{0, 0, 1}, {1, 0, 0}, kPi / 2},
                        {{1, 0, 0}, {0, 1, 0}, kPi / 2},
                        {{0, 1, 0}, {1, 0, 0}, -kPi / 2}};
    for (const auto& s : signedAngles) {
        const jlong a = own("delete_Vector3_d", Vd(s.a[0], s.a[1], s.a[2]));
        const jlong b = own("delete_Vector3_d", Vd(s.b[0], s.b[1], s.b[2]));
        EXPECT_NEAR(F("getVectorsAngleSigned__SWIG_1", {a, nullptr, b, nullptr}), s.angle, 1e-6f);
        // Passing the constant j as the axis must give what the overload without an axis gives.
        EXPECT_NEAR(F("getVectorsAngleSigned__SWIG_0", {a, nullptr, b, nullptr, J("MVRVector3_j_get"), nullptr}),
                    s.angle, 1e-6f);
    }
    const jlong x = own("delete_Vector3_d", Vd(1, 0, 0));
    const float same = F("getVectorsAngleSigned__SWIG_1", {x, nullptr, x, nullptr});
    EXPECT_EQ(same, 0.0f);
    // The angle comes back as negative zero. EXPECT_EQ treats -0 and 0 as equal, so only the sign
    // bit shows it.
    EXPECT_TRUE(std::signbit(same));
}

TEST_F(BindingVectors, PlaneSpaceTextureSpaceAndAliasedOutputs) {
    Owned own;
    // In both rows q is the cross product of n and p: (0,0,1) x (0,-1,0) = (1,0,0), and (1,0,0) x
    // (0,1,0) = (0,0,1).
    const struct {
        std::vector<float> n, p, q;
    } spaces[] = {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& s : spaces) {
        const jlong n = own("delete_MVRVector3", V3(s.n[0], s.n[1], s.n[2]));
        const jlong p = own("delete_MVRVector3", V3(9, 9, 9)), q = own("delete_MVRVector3", V3(9, 9, 9));
        V("computePlaneSpace", {n, nullptr, p, nullptr, q, nullptr});
        ExpectNear(Get3(p), s.p);
        ExpectNear(Get3(q), s.q);
        // p written into the normal itself still uses the normal as given.
        V("computePlaneSpace", {n, nullptr, n, nullptr, q, nullptr});
        // The normal is gone after this call, as n now holds p; the next round makes a new one.
        ExpectNear(Get3(n), s.p);
        ExpectNear(Get3(q), s.q);
    }
    // Cross products into one of their operands.
    const jlong a = own("delete_MVRVector3", V3(1, 0, 0)), b = own("delete_MVRVector3", V3(0, 1, 0));
    // Writing straight into a would set its x to 0 before z = x * y is computed from it, and the
    // result would be all zeros instead of (0,0,1).
    V("MVRVector3_cross", {a, nullptr, a, nullptr, b, nullptr});
    EXPECT_EQ(Get3(a), (std::vector<float>{0, 0, 1}));
    const jlong da = own("delete_Vector3_d", Vd(1, 0, 0)), db = own("delete_Vector3_d", Vd(0, 1, 0));
    V("Vector3_d_cross", {db, nullptr, da, nullptr, db, nullptr});
    EXPECT_DOUBLE_EQ(D("Vector3_d_z_get", {db, nullptr}), 1.0);
    const jlong w = own("delete_MVRVector4", V4(1, 0, 0, 9));
    const jlong c = own("delete_MVRVector3", V3(0, 0, 1));
    // z cross y is -x, and the w of 9 stays because the product writes only x, y and z.
    V("MVRVector4_cross", {w, nullptr, c, nullptr, b, nullptr});
    EXPECT_EQ(Get4(w), (std::vector<float>{-1, 0, 0, 9}));


    // Three corners packed as x, y, z, with their texture coordinates below. The first coordinate
    // grows along x and the second along y, so the tangent is x and the binormal y.
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    const jlong tangent = own("delete_MVRVector3", V3(0, 0, 0)), binormal = own("delete_MVRVector3", V3(0, 0, 0));
    const jlong result = J("computeTextureSpace", {jlong(reinterpret_cast<uintptr_t>(pos)), nullptr,
                                                   jlong(reinterpret_cast<uintptr_t>(uv)), nullptr, tangent, nullptr,
                                                   binormal, nullptr});
    // The native returns the address of its binormal argument, which own already frees.
    EXPECT_EQ(result, binormal);
    EXPECT_EQ(Get3(tangent), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(Get3(binormal), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(J("computeTextureSpace", {jlong(0), nullptr, jlong(0), nullptr, tangent, nullptr, binormal, nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector3");
}

TEST_F(BindingVectors, ThreeVectorOperatorsAndDoubleVectors) {
    Owned own;
    const jlong v = own("delete_MVRVector3", V3(1, 2, 4));
    // A quarter is exact in binary, so the products can be compared exactly.
    EXPECT_EQ(J("MVRVector3_divideBy__SWIG_0", {v, nullptr, 4.0f}), v);  // multiplies by 1/4
    EXPECT_EQ(Get3(v), (std::vector<float>{0.25f, 0.5f, 1}));
    const jlong four = own("delete_MVRVector4", V4(2, 2, 2, 0));
    // The w of 0 would show up if it took part; each component is just doubled.
    EXPECT_EQ(J("MVRVector3_multiplyBy__SWIG_2", {v, nullptr, four, nullptr}), v);  // w ignored
    EXPECT_EQ(Get3(v), (std::vector<float>{0.5f, 1, 2}));
    const jlong z = own("delete_MVRVector3", V3(0, 0, 0));
    V("MVRVector3_normalize", {z, nullptr});
    // Normalizing a zero vector leaves NaN in each component, and NaN needs isnan because it
    // equals nothing.
    for (float f : Get3(z)) EXPECT_TRUE(std::isnan(f));
    const jlong fromFour = own("delete_MVRVector3", J("new_MVRVector3__SWIG_2", {four, nullptr}));
    EXPECT_EQ(Get3(fromFour), (std::vector<float>{2, 2, 2}));
    // Constants may be read as a source; only writing to them is refused.
    EXPECT_EQ(J("MVRVector3_assign__SWIG_1", {fromFour, nullptr, J("MVRVector4_k_get"), nullptr}), fromFour);
    EXPECT_EQ(Get3(fromFour), (std::vector<float>{0, 0, 1}));

    const jlong tiny = own("delete_Vector3_d", Vd(1e-30, 0, 0));
    // The square, 1e-60, fits a double but lies below the smallest float, so a length of 0 shows
    // that the sum passes through single precision.
    EXPECT_EQ(D("Vector3_d_mag", {tiny, nullptr}), 0.0);
    const jlong d = own("delete_Vector3_d", Vd(0, 0, 0));
    V("Vector3_d_normalize", {d, nullptr});
    EXPECT_TRUE(std::isnan(D("Vector3_d_x_get", {d, nullptr})));
    jdoubleArray arr = static_cast<jdoubleArray>(O("Vector3_d_v_get", {tiny, nullptr}));
    EXPECT_EQ(Env()->GetArrayLength(arr), 3);
    V("Vector3_d_v_set", {d, nullptr, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null array");
    // Overwrites the NaN left by normalize with the float vector (0.5, 1, 2), whose dot product
    // with itself is 0.25 + 1 + 4 = 5.25.
    V("Vector3_d_assign__SWIG_0", {d, nullptr, v, nullptr});
    EXPECT_DOUBLE_EQ(D("Vector3_d_z_get", {d, nullptr}), 2.0);
    EXPECT_FLOAT_EQ(F("Vector3_d_dot", {d, nullptr, d, nullptr}), 5.25f);
    V("Vector3_d_subtract", {d, nullptr, jlong(0), nullptr, d, nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Vector3_d const & reference is null");
}

TEST_F(BindingVectors, ConstantVectorsAreReadOnly) {
    const struct {
        const char* getter;
        const char* write;
        std::vector<float> value;
    } constants[] = {{"MVRVector2_Zero_get", "MVRVector2_negate", {0, 0}},
                     {"MVRVector3_i_get", "MVRVector3_normalize", {1, 0, 0}},
                     {"MVRVector3_k_get", "MVRVector3_negate", {0, 0, 1}},
                     {"MVRVector4_j_get", "MVRVector4_negate", {0, 1, 0, 0}}};
    for (const auto& c : constants) {
        const jlong h = J(c.getter);
        // Normalizing (1,0,0) would not change it, so for that row only the exception proves the
        // refusal.
        V(c.write, {h, nullptr});
        // Only the start of the text is matched, since it ends with the name of the constant.
        EXPECT_NE(Raised().find("java.lang.IllegalArgumentException: Attempt to modify the read-only constant"),
                  std::string::npos)
            << c.getter;
        // The expected component count picks the reader that fits the handle's class.
        const std::vector<float> now =
            c.value.size() == 2 ? Get2(h) : c.value.size() == 3 ? Get3(h) : Get4(h);
        EXPECT_EQ(now, c.value) << c.getter;
    }
    // An output reference that is a constant is refused before the action.
    const jlong n = J("new_MVRVector3__SWIG_1", {0.0f, 0.0f, 1.0f});
    V("computePlaneSpace", {n, nullptr, J("MVRVector3_Zero_get"), nullptr, n, nullptr});
    EXPECT_NE(Raised(), "");
    // The constant is shared by the whole process, so a write that slipped through would also
    // spoil later tests.
    EXPECT_EQ(Get3(J("MVRVector3_Zero_get")), (std::vector<float>{0, 0, 0}));
    V("delete_MVRVector3", {n});
}
