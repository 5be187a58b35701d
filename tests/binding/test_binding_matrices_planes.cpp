// Matrix and plane natives through the Java class, and the data-type size
// global: element order, views, inverses, products into an operand, plane
// construction and tests, the constants.

#include "BindingJava.h"

#include <cmath>
#include <cstring>

#include "foundation/MVRGeometry.h"
#include "graphics/MVRVertexDeclaration.h"

using namespace bindtest;

namespace {

// Passes each float as its own native argument, so callers hand in sixteen values in row order.
// The result is a new matrix that the caller releases with delete_MVRMatrix4.
jlong Matrix(const std::vector<float>& e) {
    std::vector<Arg> args;
    for (float f : e) args.emplace_back(f);
    return J("new_MVRMatrix4__SWIG_1", args);
}
// Element n, counted from 0, holds n + 1, so a value read back tells its place: 5 is the first
// element of the second row.
jlong Counting() {
    std::vector<float> e;
    for (int n = 1; n <= 16; ++n) e.push_back(static_cast<float>(n));
    return Matrix(e);
}
// The floats come back as a separate vector, so a result kept from before a call can be compared
// with the matrix after it.
std::vector<float> Elements(jlong h) { return Floats(O<jfloatArray>("MVRMatrix4_d_get", {h, nullptr})); }
jlong V3(float x, float y, float z) { return J("new_MVRVector3__SWIG_1", {x, y, z}); }
std::vector<float> Get3(jlong h) { return Floats(O<jfloatArray>("MVRVector3_v_get", {h, nullptr})); }
const std::vector<float> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

class BindingMatrices : public JavaTest {};

TEST_F(BindingMatrices, ElementsAreRowMajorAndRowsAreViews) {
    const jlong m = Counting();
    // _rc names row and column from 1: _12 is index 1 (value 2), _21 is index 4 (value 5) and _41
    // is index 12 (value 13).
    EXPECT_FLOAT_EQ(F("MVRMatrix4__12_get", {m, nullptr}), 2.0f);
    EXPECT_FLOAT_EQ(F("MVRMatrix4__21_get", {m, nullptr}), 5.0f);
    EXPECT_FLOAT_EQ(F("MVRMatrix4__41_get", {m, nullptr}), 13.0f);
    EXPECT_FLOAT_EQ(Elements(m)[14], 15.0f);
    // The basis is the upper left 3x3 block, in a new object packed as nine floats: the fourth
    // value of each row (4, 8, 12) is left out.
    const jlong basis = J("MVRMatrix4_getBasis", {m, nullptr});
    float b[9];
    std::memcpy(b, reinterpret_cast<const void*>(static_cast<uintptr_t>(basis)), sizeof b);
    EXPECT_EQ(std::vector<float>(b, b + 9), (std::vector<float>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
    // The test owns the returned matrix and frees it through its C++ type.
    delete reinterpret_cast<MVRMatrix3*>(static_cast<uintptr_t>(basis));

    // transposed gives a new matrix and transpose works in place, so t serves as the reference for
    // m afterwards.
    const jlong t = J("MVRMatrix4_transposed", {m, nullptr});
    EXPECT_FLOAT_EQ(F("MVRMatrix4__12_get", {t, nullptr}), 5.0f);
    EXPECT_FLOAT_EQ(F("MVRMatrix4__12_get", {m, nullptr}), 2.0f);  // the argument is unchanged
    V("MVRMatrix4_transpose", {m, nullptr});
    EXPECT_EQ(Elements(m), Elements(t));
    // With a null handle the native returns 0 and leaves an exception, which Raised reads and
    // takes, so that a later check for "no exception" starts clean.
    EXPECT_EQ(J("MVRMatrix4_transposed", {jlong(0), nullptr}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRMatrix4");

    const jlong i = Matrix(kIdentity);
    V("MVRMatrix4_translate", {i, nullptr, 1.0f, 2.0f, 3.0f});
    // The location is the fourth row, handed out as a view of the matrix's own memory: setting x
    // to 7 through it changes _41. It lives only as long as i does.
    const jlong loc = J("MVRMatrix4_getLoc", {i, nullptr});
    EXPECT_EQ(Get3(loc), (std::vector<float>{1, 2, 3}));
    V("MVRVector3_x_set", {loc, nullptr, 7.0f});
    EXPECT_FLOAT_EQ(F("MVRMatrix4__41_get", {i, nullptr}), 7.0f);
    // Assigning a scalar fills all sixteen elements and returns the same handle, so there is no
    // second object to delete.
    EXPECT_EQ(J("MVRMatrix4_assign", {i, nullptr, 2.5f}), i);
    EXPECT_EQ(Elements(i), std::vector<float>(16, 2.5f));
    // m is the address of the sixteen floats; m_set copies them in.
    const jlong raw = J("MVRMatrix4_m_get", {t, nullptr});
    V("MVRMatrix4_m_set", {i, nullptr, raw});
    EXPECT_EQ(Elements(i), Elements(t));
    V("MVRMatrix4_m_set", {i, nullptr, jlong(0)});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null float");
    // loc and raw point into i and t, so they are not deleted on their own.
    for (jlong h : {m, t, i}) V("delete_MVRMatrix4", {h});
}

TEST_F(BindingMatrices, InversesAndDeterminants) {
    const jlong zero = J("MVRMatrix4_Zero_get");
    // Filled with 1 to 16, so that both an overwritten and an untouched target can be told apart
    // after a failed inverse.
    const jlong out = Counting();
    const std::vector<float> before = Elements(out);
    // The target comes first here and the source second. On a singular source the call returns
    // false and leaves the identity in the target.
    EXPECT_FALSE(Z("MVRMatrix4_computeInverse", {out, nullptr, zero, nullptr}));
    EXPECT_EQ(Elements(out), kIdentity);
    const jlong keep = Counting();
    // The general inverse takes the source first and the target second, and on failure it leaves
    // the target as it was. Swapping the two conventions would overwrite the wrong matrix.
    EXPECT_FALSE(Z("mVRMatrix4Invert", {zero, nullptr, keep, nullptr}));
    EXPECT_EQ(Elements(keep), before);
    // det = 0.0001: too small for computeInverse, enough for the general inverse.
    const jlong small = Matrix({0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.1f});
    // Four diagonal values of 0.1 multiply to 0.0001.
    EXPECT_NEAR(F("MVRMatrix4_determinant", {small, nullptr}), 0.0001f, 1e-9f);
    EXPECT_FALSE(Z("MVRMatrix4_computeInverse", {out, nullptr, small, nullptr}));
    EXPECT_TRUE(Z("mVRMatrix4Invert", {small, nullptr, out, nullptr}));
    EXPECT_NEAR(Elements(out)[0], 10.0f, 1e-3f);
    // Into the argument itself: still the inverse.
    EXPECT_TRUE(Z("mVRMatrix4Invert", {out, nullptr, out, nullptr}));
    // out held 10 on its diagonal, so its inverse has 0.1 there again.
    EXPECT_NEAR(Elements(out)[5], 0.1f, 1e-6f);
    const jlong rigid = Matrix(kIdentity);
    V("MVRMatrix4_rotate", {rigid, nullptr, 0.3f, 0.2f, 0.1f});
    V("MVRMatrix4_translate", {rigid, nullptr, 1.0f, 2.0f, 3.0f});
    // The inverse is taken into a new matrix first, because the next call overwrites rigid and the
    // comparison needs a reference.
    const jlong inv = J("MVRMatrix4_inverse", {rigid, nullptr});
    // Despite its name this call stores the inverse of its argument in the matrix; the result is
    // read from the elements.
    V("MVRMatrix4_isInverse", {rigid, nullptr, rigid, nullptr});  // into its own argument
    const std::vector<float> a = Elements(inv), b = Elements(rigid);
    for (int n = 0; n < 16; ++n) EXPECT_NEAR(a[n], b[n], 1e-6f) << n;
    // rigid now holds the inverse; inverted into itself it is the original.
    const jlong original = J("MVRMatrix4_inverse", {inv, nullptr});
    EXPECT_TRUE(Z("MVRMatrix4_computeInverse", {rigid, nullptr, rigid, nullptr}));
    const std::vector<float> c = Elements(original), d = Elements(rigid);
    for (int n = 0; n < 16; ++n) EXPECT_NEAR(c[n], d[n], 1e-5f) << n;
    for (jlong h : {out, keep, small, rigid, inv, original}) V("delete_MVRMatrix4", {h});
}

TEST_F(BindingMatrices, ProductsIntoAnOperandAndProjections) {
    const jlong a = Counting();
    const jlong b = Matrix({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1});
    const jlong expect = Matrix(kIdentity);
    // The target comes first, then the left and right factors. This product into a separate matrix
    // is the reference for the same product written over its own left factor.
    V("MVRMatrix4_multiply", {expect, nullptr, a, nullptr, b, nullptr});
    // Elements written early must not be read again as input, or the later sums of a row would use
    // products in place of the old values.
    V("MVRMatrix4_multiply", {a, nullptr, a, nullptr, b, nullptr});  // this = this·b
    EXPECT_EQ(Elements(a), Elements(expect));
    V("MVRMatrix4_multiply", {b, nullptr, b, nullptr, b, nullptr});  // this = this·this
    // The first row times the first column is 2·2 = 4.
    EXPECT_FLOAT_EQ(Elements(b)[0], 4.0f);
    EXPECT_FLOAT_EQ(Elements(b)[12], 3.0f);  // 1·2 + 1
    const jlong sum = Matrix(kIdentity);
    // Adding the matrix to itself doubles each element, so the identity becomes a diagonal of 2.
    V("incrementBy", {sum, nullptr, sum, nullptr});
    EXPECT_EQ(Elements(sum), (std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2}));
    V("incrementBy", {J("MVRMatrix4_Identity_get"), nullptr, sum, nullptr});
    EXPECT_EQ(Raised(),
              "java.lang.IllegalArgumentException: Attempt to modify the read-only constant MVRMatrix4::Identity");
    // Near 1, far 101, a field of view of 90 degrees and aspect 2: p[5] = 1/tan(45°) = 1, p[0] =
    // 1/2, p[10] = 101/(101 - 1) = 1.01 and p[14] = -1 · 1.01. The 2 left in p[15] by the sum must
    // become 0.
    V("MVRMatrix4_setPerspectiveProjection", {sum, nullptr, 1.0f, 101.0f, 3.14159265f / 2, 2.0f});
    const std::vector<float> p = Elements(sum);
    EXPECT_NEAR(p[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p[5], 1.0f, 1e-6f);
    EXPECT_NEAR(p[10], 1.01f, 1e-6f);
    EXPECT_FLOAT_EQ(p[11], 1.0f);
    EXPECT_NEAR(p[14], -1.01f, 1e-6f);
    EXPECT_FLOAT_EQ(p[15], 0.0f);
    // A row or column outside the matrix has no minor.
    MVRMatrix3 minor;
    // The handle is the address of a local object, so nothing has to be deleted for it.
    const jlong hMinor = static_cast<jlong>(reinterpret_cast<uintptr_t>(&minor));
    V("MVRMatrix4_get3x3SubMatrix", {a, nullptr, hMinor, 0, 0});
    EXPECT_EQ(Raised(), "");
    // Rows and columns count from 0 here, so 4 is the first index past the end.
    V("MVRMatrix4_get3x3SubMatrix", {a, nullptr, hMinor, 4, 0});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: sub-matrix row or column out of range");
    for (jlong h : {a, b, expect, sum}) V("delete_MVRMatrix4", {h});
}

TEST_F(BindingMatrices, FourConstants) {
    const struct {
        const char* getter;
        std::vector<float> e;
    } constants[] = {{"MVRMatrix4_Identity_get", kIdentity},
                     {"MVRMatrix4_Zero_get", std::vector<float>(16, 0.0f)},
                     {"MVRMatrix4_CubicBezier_get", {-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}},
                     {"MVRMatrix4_QuadricBezier_get", {1, -2, 1, 1, -2, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}};
    // Each constant is written to by element, as a whole and through a row, and must still hold
    // its values at the end. The handles belong to the library and are not deleted.
    for (const auto& c : constants) {
        const jlong h = J(c.getter);
        EXPECT_EQ(Elements(h), c.e) << c.getter;
        V("MVRMatrix4__22_set", {h, nullptr, 5.0f});
        EXPECT_NE(Raised(), "");
        // On the identity this write would change no value, so only the exception shows that it
        // was refused.
        V("MVRMatrix4_makeIdent", {h, nullptr});
        EXPECT_NE(Raised(), "");
        // A row view of a constant is read-only too.
        const jlong row = J("MVRMatrix4_getLocalY", {h, nullptr});
        // This goes through a vector native, so the refusal has to hold there as well as in the
        // matrix natives.
        V("MVRVector3_y_set", {row, nullptr, 5.0f});
        EXPECT_NE(Raised(), "");
        EXPECT_EQ(Elements(h), c.e) << c.getter;
    }
}

class BindingPlanes : public JavaTest {};

TEST_F(BindingPlanes, ConstructionTestsAndProjections) {
    const jlong o = V3(0, 0, 0), x = V3(1, 0, 0), y = V3(0, 1, 0);
    // The normal is the cross product of the edges from the first point: (1,0,0) x (0,1,0) =
    // (0,0,1). Swapping the last two points, as for q, turns it round.
    const jlong p = J("new_MVRPlane__SWIG_2", {o, nullptr, x, nullptr, y, nullptr});
    EXPECT_EQ(Get3(J("MVRPlane_n_get", {p, nullptr})), (std::vector<float>{0, 0, 1}));
    EXPECT_FLOAT_EQ(F("MVRPlane_d_get", {p, nullptr}), 0.0f);
    const jlong q = J("new_MVRPlane__SWIG_2", {o, nullptr, y, nullptr, x, nullptr});
    EXPECT_EQ(Get3(J("MVRPlane_n_get", {q, nullptr})), (std::vector<float>{0, 0, -1}));
    const jlong n2 = V3(0, 2, 0), pt = V3(0, 3, 0);
    const jlong r = J("new_MVRPlane__SWIG_3", {n2, nullptr, pt, nullptr});
    // A plane holds the points with n·p + d = 0, so d = -(2·3) = -6. The normal keeps its length
    // of 2; it is not normalized.
    EXPECT_FLOAT_EQ(F("MVRPlane_d_get", {r, nullptr}), -6.0f);
    EXPECT_EQ(Get3(J("MVRPlane_n_get", {r, nullptr})), (std::vector<float>{0, 2, 0}));

    // The plane y = 1 with its front upwards.
    const jlong s = J("new_MVRPlane__SWIG_0", {0.0f, 1.0f, 0.0f, -1.0f});
    const struct {
        float y;
        // 0 is in front, 1 behind and 2 on the plane. A distance of 0.0005 still counts as on it,
        // while 0.002 on either side does not.
        int code;
    } points[] = {{1.002f, 0}, {1.0005f, 2}, {0.998f, 1}};
    for (const auto& k : points) {
        const jlong v = V3(0, k.y, 0);
        EXPECT_EQ(I("MVRPlane_testPoint", {s, nullptr, v, nullptr}), k.code) << k.y;
        V("delete_MVRVector3", {v});
    }
    const jlong b = V3(0, 4, 0);
    // The segment runs from y = 0 to y = 4 and crosses at y = 1; the crossing point is a new
    // vector.
    const jlong split = J("MVRPlane_split__SWIG_0", {s, nullptr, o, nullptr, b, nullptr});
    EXPECT_EQ(Get3(split), (std::vector<float>{0, 1, 0}));
    const jlong far = V3(5, 7, 5);
    const jlong proj = J("MVRPlane_project", {s, nullptr, far, nullptr});
    // The point lies 7 - 1 = 6 above the plane and moves down the normal by that much; x and z
    // stay.
    EXPECT_EQ(Get3(proj), (std::vector<float>{5, 1, 5}));
    // Flipping negates both n and d, so the plane keeps its points and only its front changes
    // sides. The intersection below uses the flipped plane.
    V("MVRPlane_flip", {s, nullptr});
    EXPECT_EQ(Get3(J("MVRPlane_n_get", {s, nullptr})), (std::vector<float>{0, -1, 0}));
    EXPECT_FLOAT_EQ(F("MVRPlane_d_get", {s, nullptr}), 1.0f);
    // The line through two points meets the plane at the point the engine
    // computes (on the plane).
    const jlong hit = J("MVRPlane_intersect__SWIG_1", {s, nullptr, o, nullptr, b, nullptr});
    EXPECT_EQ(Get3(hit), (std::vector<float>{0, 1, 0}));
    // The normal setter copies; a null vector raises; object 0 stores nothing.
    V("MVRPlane_n_set", {s, nullptr, far, nullptr});
    EXPECT_EQ(Get3(J("MVRPlane_n_get", {s, nullptr})), (std::vector<float>{5, 7, 5}));
    V("MVRPlane_n_set", {s, nullptr, jlong(0), nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRVector3");
    V("MVRPlane_n_set", {jlong(0), nullptr, far, nullptr});
    EXPECT_EQ(Raised(), "");

    EXPECT_TRUE(Z("equalsNative__SWIG_4", {p, nullptr, p, nullptr}));
    EXPECT_FALSE(Z("equalsNative__SWIG_4", {p, nullptr, q, nullptr}));
    EXPECT_FALSE(Z("equalsNative__SWIG_4", {p, nullptr, jlong(0), nullptr}));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRPlane const & reference is null");
    for (jlong h : {p, q, r, s}) V("delete_MVRPlane", {h});
    for (jlong h : {o, x, y, n2, pt, b, split, far, proj, hit}) V("delete_MVRVector3", {h});
}

TEST_F(BindingPlanes, OpaqueArgumentsPolygonsSegmentsAndVectors) {
    const jlong s = J("new_MVRPlane__SWIG_0", {0.0f, 1.0f, 0.0f, -1.0f});
    MVRVector3 pts[3] = {{0, 0, 0}, {1, 2, 0}, {0, 2, 1}};
    // One point lies behind and two in front, and 2 stands for such a mixed set.
    EXPECT_EQ(I("MVRPlane_testPoints", {s, nullptr, jlong(reinterpret_cast<uintptr_t>(pts)), nullptr, jlong(3)}), 2);
    // Starting at the second point, both points are in front, giving 0. The count's low 32 bits
    // are 2; the full value would run far past the array.
    EXPECT_EQ(I("MVRPlane_testPoints", {s, nullptr, jlong(reinterpret_cast<uintptr_t>(pts + 1)), nullptr,
                                        jlong(2) + (jlong(1) << 32)}),
              0);  // the count is cut to 32 bits
    MVRPolygon<MVRVector3> poly(pts, 3, 3);
    MVRVector3 frontStore[6], backStore[6];
    // The targets start with no vertices and room for six each.
    MVRPolygon<MVRVector3> front(frontStore, 0, 6), back(backStore, 0, 6);
    const auto addr = [](const void* p) { return static_cast<jlong>(reinterpret_cast<uintptr_t>(p)); };
    EXPECT_TRUE(Z("MVRPlane_split__SWIG_1", {s, nullptr, addr(&poly), addr(&front), addr(&back)}));
    // The plane cuts two edges of the triangle, and both cut points go to both sides: 2 + 2
    // vertices in front, 1 + 2 behind.
    EXPECT_EQ(front.m_iNumVertices, 4);
    EXPECT_EQ(back.m_iNumVertices, 3);
    EXPECT_FALSE(Z("MVRPlane_split__SWIG_1", {s, nullptr, addr(&poly), addr(&front), jlong(0)}));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: Attempt to dereference null MVRPolygon< MVRVector3 >");
    // The 0 returned here is also the code for "in front", so a caller can tell the failure only
    // by the exception.
    EXPECT_EQ(I("MVRPlane_testPolygon", {s, nullptr, jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRPolygon< MVRVector3 > const & reference is null");
    std::vector<MVRVector3> in(pts, pts + 3);
    EXPECT_TRUE(Z("MVRPlane_clip__SWIG_1", {s, nullptr, addr(&in), addr(&in)}));  // clipped onto itself
    // The clipped polygon is appended: the three input points stay and the four front vertices
    // follow. The vector may move its storage while it grows, though it is also the input.
    EXPECT_EQ(in.size(), 3u + 4u);
    EXPECT_FALSE(Z("MVRPlane_clip__SWIG_1", {s, nullptr, addr(&in), jlong(0)}));
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: vector< MVRVector3 > & reference is null");
    MVRSegment seg{{0, 0, 0}, {0, 4, 0}};
    MVRSegment fs, bs;
    EXPECT_TRUE(Z("MVRPlane_split__SWIG_2", {s, nullptr, addr(&seg), addr(&fs), addr(&bs)}));
    // The front part runs from the cut at y = 1 up to 4, the back part from 0 up to the cut.
    EXPECT_FLOAT_EQ(fs.first.y, 1.0f);
    EXPECT_FLOAT_EQ(bs.first.y, 0.0f);
    const jlong segHit = J("MVRPlane_intersect__SWIG_0", {s, nullptr, addr(&seg)});
    EXPECT_EQ(Get3(segHit), (std::vector<float>{0, 1, 0}));
    MVRSphere sphere{0.5f, {0, 3, 0}};
    // The centre is 2 above the plane, more than the radius of 0.5, so the whole sphere is in
    // front.
    EXPECT_EQ(I("MVRPlane_testSphere", {s, nullptr, addr(&sphere)}), 0);
    EXPECT_EQ(I("MVRPlane_testSphere", {s, nullptr, jlong(0)}), 0);
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: MVRSphere const & reference is null");
    // Where two planes meet: a segment on both.
    const jlong wall = J("new_MVRPlane__SWIG_0", {1.0f, 0.0f, 0.0f, -2.0f});
    // The planes y = 1 and x = 2 meet in a line along z, so x and y are fixed and z is left
    // unchecked. The segment is a new object, freed below through its C++ type.
    const jlong line = J("MVRPlane_intersect__SWIG_2", {s, nullptr, wall, nullptr});
    MVRSegment* pLine = reinterpret_cast<MVRSegment*>(static_cast<uintptr_t>(line));
    EXPECT_NEAR(pLine->first.x, 2.0f, 1e-5f);
    EXPECT_NEAR(pLine->first.y, 1.0f, 1e-5f);
    delete pLine;
    V("delete_MVRPlane", {wall});
    V("delete_MVRVector3", {segHit});
    V("delete_MVRPlane", {s});
}

TEST_F(BindingPlanes, DataTypeSizesAsUnsigned32BitLongs) {
    uint32_t saved[11];
    // The table is a global that other code in the process reads, so it is kept here and put back
    // at the end. The checks between are EXPECTs, which do not leave the test early and skip the
    // restore.
    std::memcpy(saved, g_MalvornDataTypeSize, sizeof saved);
    EXPECT_EQ(Longs(O<jlongArray>("g_MalvornDataTypeSize_get")),
              (std::vector<jlong>{4, 4, 2, 1, 8, 4, 4, 2, 1, 2, 0}));
    // One element short and filled with 1, so that even a partly copied array would show in the
    // first entry, which must still be 4.
    jlongArray ten = LongArray(std::vector<jlong>(10, 1));
    V("g_MalvornDataTypeSize_set", {ten});
    EXPECT_EQ(Raised(), "java.lang.IndexOutOfBoundsException: incorrect array size");
    V("g_MalvornDataTypeSize_set", {nullptr});
    EXPECT_EQ(Raised(), "java.lang.NullPointerException: null array");
    EXPECT_EQ(g_MalvornDataTypeSize[0], 4u);
    jlongArray eleven = LongArray({4, 4, 2, 1, 8, 4, 4, 2, 1, 2, -1});
    V("g_MalvornDataTypeSize_set", {eleven});
    // Only the low 32 bits are stored, so -1 becomes 0xFFFFFFFF, and it reads back as a positive
    // long because the entries are unsigned.
    EXPECT_EQ(g_MalvornDataTypeSize[10], 0xFFFFFFFFu);
    // The setter also writes the stored values back into the caller's array, so its -1 has changed
    // as well.
    EXPECT_EQ(Longs(eleven)[10], 4294967295LL);
    EXPECT_EQ(Longs(O<jlongArray>("g_MalvornDataTypeSize_get"))[10], 4294967295LL);
    std::memcpy(g_MalvornDataTypeSize, saved, sizeof saved);
}
