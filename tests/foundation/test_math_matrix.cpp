// Matrices, quaternions and transforms: the row-vector conventions, the
// projections' depth range, the inverses and their thresholds, and the
// quaternion conversions, against hand-computed values and small double
// precision reference computations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/MVRMatrix.h"
#include "support/MathTestUtils.h"

using mvrtest::kPi;

namespace {

// Starting from Zero leaves every off-diagonal element at 0, so the determinant is simply a·b·c·d.
// InverseThresholds relies on this to place its cases on either side of a limit.
MVRMatrix4 Diagonal(float a, float b, float c, float d) {
    MVRMatrix4 r = MVRMatrix4::Zero;
    r.m[0][0] = a;
    r.m[1][1] = b;
    r.m[2][2] = c;
    r.m[3][3] = d;
    return r;
}

// A well-conditioned matrix with no special structure.
MVRMatrix4 General() {
    // No element is zero and the last column is not (0, 0, 0, 1), so the matrix is not affine.
    // Code that assumes a zero or a plain w column gives a visibly different result.
    return MVRMatrix4(2, -1, 0.5f, 0.25f,  //
                      0.3f, 3, -0.7f, 0.1f,  //
                      1, 0.2f, 1.5f, -0.4f,  //
                      -2, 4, 1, 1);
}

// Gauss–Jordan elimination with partial pivoting in double: the reference
// inverse.
void ReferenceInverse(const MVRMatrix4& in, double out[4][4]) {
    // Holds the input on the left and the identity on the right. Row operations that turn the left
    // half into the identity turn the right half into the inverse.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? in.m[i][j] : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c) {
        // The row with the largest remaining entry in column c becomes the pivot row, which limits
        // rounding error. A singular input would still leave a zero pivot to divide by, so callers
        // must pass an invertible matrix.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[p][j]);
        // The pivot is copied first because the loop overwrites a[c][c] with 1 when j reaches c;
        // the later columns still need the old value.
        const double f = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= f;
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed. The factor g is copied for the same reason as f: a[r][c] becomes 0 partway
        // through the row.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double g = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= g * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = a[i][j + 4];
}

// A tol of 0 demands the exact identity, which the threshold test uses for the failure result.
void ExpectNearIdentity(const MVRMatrix4& m, float tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tol) << i << "," << j;
}

TEST(MathMatrix, ProductAppliesTheLeftOperandFirst) {
    // Integer elements: every product and sum is exact in float, so the
    // double reference must match exactly.
    MVRMatrix4 a, b;
    for (int n = 0; n < 16; ++n) {
        // The remainders keep a within −5..5 and b within −6..6, so a sum of four products stays
        // within ±120. For n = 1 the elements are 2 and −1.
        a.d[n] = static_cast<float>((n * 7) % 11 - 5);
        b.d[n] = static_cast<float>((n * 5) % 13 - 6);
    }
    MVRMatrix4 p;
    p.Multiply(a, b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += static_cast<double>(a.m[i][k]) * b.m[k][j];
            EXPECT_EQ(p.m[i][j], static_cast<float>(s));
        }
    }
    const MVRMatrix4 q = a * b;
    // A byte comparison is stricter than EXPECT_EQ on floats, since it also tells +0 from −0.
    EXPECT_EQ(std::memcmp(q.d, p.d, sizeof q.d), 0);
    // Fractional elements: each element is the float sum Σk a[i][k]·b[k][j]
    // taken with k ascending, to the bit.
    const MVRMatrix4 g = General(), h = General().Transposed();
    p.Multiply(g, h);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Float addition is not associative, so summing in another order, or fusing a multiply
            // with an add, can change the last bit and fail the exact comparison below.
            float s = g.m[i][0] * h.m[0][j];
            for (int k = 1; k < 4; ++k) s = s + g.m[i][k] * h.m[k][j];
            EXPECT_EQ(p.m[i][j], s) << i << "," << j;
        }
    }

    // With row vectors, p·(A·B) = (p·A)·B: A acts first.
    MVRMatrix4 rot = MVRMatrix4::AxisRotation(MVRVector3(0, 0, 1), kPi / 2);
    MVRMatrix4 move = MVRMatrix4::Identity;
    move.Translate(10, 0, 0);
    // The point turns to (0, 1, 0) and then moves to (10, 1, 0). In the opposite order, below, it
    // moves to (11, 0, 0) first and then turns to (0, 11, 0).
    EXPECT_VEC3_NEAR((rot * move).TransformPoint(MVRVector3(1, 0, 0)), MVRVector3(10, 1, 0), 1e-6);
    EXPECT_VEC3_NEAR((move * rot).TransformPoint(MVRVector3(1, 0, 0)), MVRVector3(0, 11, 0), 1e-5);
    EXPECT_VEC3_NEAR(MVRVector3(1, 0, 0).Mult(move * rot), MVRVector3(0, 11, 0), 1e-5);
    // The translation lives in elements 12..14 and GetLoc views them.
    EXPECT_EQ(move.d[12], 10.0f);
    move.GetLoc().y = 4;
    EXPECT_EQ(move.d[13], 4.0f);
    // GetLocalZ refers to row 2 in place, so its z component is element 2·4 + 2 = 10.
    move.GetLocalZ().z = 3;
    EXPECT_EQ(move.d[10], 3.0f);
}

TEST(MathMatrix, ElementWiseOperatorsAndAccessors) {
    const MVRMatrix4 g = General();
    const MVRMatrix4 twice = 2.0f * g;
    const MVRMatrix4 sum = g + g;
    MVRMatrix4 acc = g;
    acc += g;
    MVRMatrix4 scaled = g;
    scaled.AddScaled(g, 1.0f);
    // Doubling a float is exact here, so all four routes to 2·g can be compared without a
    // tolerance.
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(twice.d[n], g.d[n] * 2);
        EXPECT_EQ(sum.d[n], g.d[n] * 2);
        EXPECT_EQ(acc.d[n], g.d[n] * 2);
        EXPECT_EQ(scaled.d[n], g.d[n] * 2);
    }
    const MVRMatrix4 t = g.Transposed();
    EXPECT_EQ(t._12, g._21);
    EXPECT_EQ(t.m[3][0], g.m[0][3]);
    EXPECT_EQ(g._32, g.m[2][1]);  // _RC counts from 1

    MVRMatrix3 sub;
    MVRMatrix4 seq;
    for (int n = 0; n < 16; ++n) seq.d[n] = static_cast<float>(n);
    // The two arguments name the row and column to leave out. As seq.m[i][j] is 4·i + j, the kept
    // row 2 gives 8, 9, 11.
    seq.Get3x3SubMatrix(sub, 1, 2);  // rows 0, 2, 3 and columns 0, 1, 3
    const float expected[9] = {0, 1, 3, 8, 9, 11, 12, 13, 15};
    for (int n = 0; n < 9; ++n) EXPECT_EQ(sub.d[n], expected[n]);
    const MVRMatrix3 basis = seq.GetBasis();
    EXPECT_EQ(basis.m[2][1], 9.0f);
    // Beginning with zeros shows that SetRotationFromMatrix3 writes the upper 3×3 block and leaves
    // the rest alone: m[3][3] stays 0 instead of becoming 1.
    MVRMatrix4 target = MVRMatrix4::Zero;
    target.SetRotationFromMatrix3(basis);
    EXPECT_EQ(target.m[1][2], 6.0f);
    EXPECT_EQ(target.m[3][3], 0.0f);
    EXPECT_EQ(target.m[0][3], 0.0f);

    EXPECT_EQ(MVRMatrix4::QuadricBezier.m[0][3], 1.0f);
    EXPECT_EQ(MVRMatrix4::QuadricBezier.m[1][0], -2.0f);
    EXPECT_EQ(MVRMatrix4::CubicBezier.m[1][1], -6.0f);
    EXPECT_EQ(MVRMatrix4::CubicBezier.m[3][0], 1.0f);
    MVRMatrix4 fill;
    fill.Assign(2.5f);
    EXPECT_EQ(fill.d[7], 2.5f);
}

TEST(MathMatrix, RotationsFollowTheRowVectorConvention) {
    // About z by 90°: the x axis turns into the y axis.
    const MVRMatrix4 rz = MVRMatrix4::AxisRotation(MVRVector3(0, 0, 2), kPi / 2);  // axis normalised
    EXPECT_VEC3_NEAR(rz.TransformPoint(MVRVector3(1, 0, 0)), MVRVector3(0, 1, 0), 1e-6);
    EXPECT_EQ(rz.m[3][3], 1.0f);
    EXPECT_EQ(rz.m[0][3], 0.0f);
    EXPECT_EQ(rz.m[3][0], 0.0f);

    // Rotate(ax, ay, az) right-multiplies the upper rows by Rx·Ry·Rz.
    const float ax = 0.3f, ay = -1.1f, az = 2.0f;
    MVRMatrix4 start = General();
    MVRMatrix4 r = start;
    r.Rotate(ax, ay, az);
    const MVRMatrix4 chain = MVRMatrix4::AxisRotation(MVRVector3(1, 0, 0), ax) *
                             MVRMatrix4::AxisRotation(MVRVector3(0, 1, 0), ay) *
                             MVRMatrix4::AxisRotation(MVRVector3(0, 0, 1), az);
    const MVRMatrix4 expect = start * chain;
    // Only the 3×3 block is compared with the full product. The product also rotates row 3, the
    // translation, whereas Rotate leaves that row as it was.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], expect.m[i][j], 1e-5) << i << "," << j;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.m[3][k], start.m[3][k]);  // row 3 unchanged
        EXPECT_EQ(r.m[k][3], start.m[k][3]);  // column 3 unchanged
    }

    // The 3×3 form is the same rotation.
    MVRMatrix3 r3;
    // In spite of its name this is a setter: it fills r3 with the rotation. The axis is
    // deliberately not of unit length, so both forms must normalise it identically to match
    // exactly.
    r3.IsAxisRotation(MVRVector3(1, 2, 3), 0.7f);
    const MVRMatrix4 r4 = MVRMatrix4::AxisRotation(MVRVector3(1, 2, 3), 0.7f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(r3.m[i][j], r4.m[i][j]);

    // Scale acts before the existing transform.
    MVRMatrix4 s = MVRMatrix4::Identity;
    s.Translate(5, 0, 0);
    s.Scale(2, 3, 4);
    // The point scales to (2, 3, 4) and then moves by 5 in x, giving 7; scaling after the move
    // would give 12. TransformNormal, next, leaves the translation out.
    EXPECT_VEC3_NEAR(s.TransformPoint(MVRVector3(1, 1, 1)), MVRVector3(7, 3, 4), 0);
    EXPECT_VEC3_NEAR(s.TransformNormal(MVRVector3(1, 1, 1)), MVRVector3(2, 3, 4), 0);
}

TEST(MathMatrix, RigidInverseUndoesRotationAndTranslation) {
    MVRMatrix4 m = MVRMatrix4::AxisRotation(MVRVector3(1, 1, 0), 0.9f);
    m.Translate(3, -2, 7);
    MVRMatrix4 inv;
    inv.IsInverse(m);
    // The inverse is checked on both sides, once through the member form and once through the
    // static one.
    ExpectNearIdentity(m * inv, 1e-6f);
    ExpectNearIdentity(MVRMatrix4::Inverse(m) * m, 1e-6f);
    EXPECT_EQ(inv.m[0][3], 0.0f);
    EXPECT_EQ(inv.m[3][3], 1.0f);
}

TEST(MathMatrix, ViewMatrices) {
    MVRMatrix4 v;
    // The camera looks along +z with y up, so its axes match the world's and only the translation
    // remains: an eye at z = −10 becomes +10 in row 3.
    v.SetLookAt(MVRVector3(0, 0, -10), MVRVector3(0, 0, 0), MVRVector3(0, 1, 0));
    MVRMatrix4 expect = MVRMatrix4::Identity;
    expect.m[3][2] = 10;
    for (int n = 0; n < 16; ++n) EXPECT_NEAR(v.d[n], expect.d[n], 1e-7) << n;

    // A general view: the eye goes to the origin, the target onto +z.
    const MVRVector3 eye(3, 4, 5), at(-1, 2, 0), up(0, 1, 0);
    v.SetLookAt(eye, at, up);
    EXPECT_VEC3_NEAR(v.TransformPoint(eye), MVRVector3(0, 0, 0), 1e-5);
    MVRVector3 d;
    d.Subtract(at, eye);
    // The target is (−4, −2, −5) from the eye, so it must land at depth √45, about 6.71, with no
    // sideways offset.
    EXPECT_VEC3_NEAR(v.TransformPoint(at), MVRVector3(0, 0, d.Mag()), 1e-5);

    // With an up perpendicular to the view direction, the camera matrix is
    // the inverse of the view matrix.
    const MVRVector3 eye2(1, 2, 3), at2(4, 2, 7), up2(0, 5, 0);
    MVRMatrix4 cam, view;
    cam.SetCamera(eye2, at2, up2);
    view.SetLookAt(eye2, at2, up2);
    ExpectNearIdentity(cam * view, 1e-6f);
    EXPECT_VEC3_NEAR(cam.GetLoc(), MVRVector3(1, 2, 3), 0);
    EXPECT_VEC3_NEAR(cam.GetLocalY(), MVRVector3(0, 1, 0), 0);
}

TEST(MathMatrix, PerspectiveProjectionMapsNearToZeroAndFarToOne) {
    MVRMatrix4 p;
    p.SetPerspectiveProjection(1, 4000, kPi / 3, 4.0f / 3.0f);
    // The angle is the full vertical field of view: cot(30°) = √3 scales y, and dividing by the
    // 4:3 aspect ratio scales x.
    EXPECT_NEAR(p.m[0][0], std::sqrt(3.0f) * 0.75f, 1e-5);
    EXPECT_NEAR(p.m[1][1], std::sqrt(3.0f), 1e-5);
    EXPECT_FLOAT_EQ(p.m[2][2], 4000.0f / 3999.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -4000.0f / 3999.0f);
    // This element copies z into w, so dividing by w gives a depth of (4000/3999)·(1 − 1/z): 0 at
    // z = 1 and 1 at z = 4000.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(p.m[0][1], 0.0f);
    EXPECT_EQ(p.m[3][0], 0.0f);
    EXPECT_NEAR(p.TransformCoordinate(MVRVector3(0, 0, 1)).z, 0.0f, 1e-6);
    EXPECT_NEAR(p.TransformCoordinate(MVRVector3(0, 0, 4000)).z, 1.0f, 1e-6);
    // The top edge of the field of view at depth 10 maps to y = 1.
    EXPECT_NEAR(p.TransformCoordinate(MVRVector3(0, 10 * std::tan(kPi / 6), 10)).y, 1.0f, 1e-5);
}

TEST(MathMatrix, OrthogonalProjectionMapsTheBoxToClipSpace) {
    MVRMatrix4 o;
    // The arguments run left, right, bottom, top, near, far. Here x maps by (x − 4)/8, y by (y −
    // 4)/2 and z by (z − 1)/10, so the box centre (4, 4, 6) lands on (0, 0, 0.5).
    o.SetOrthogonalProjection(-4, 12, 2, 6, 1, 11);
    EXPECT_VEC3_NEAR(o.TransformPoint(MVRVector3(-4, 2, 1)), MVRVector3(-1, -1, 0), 1e-6);
    EXPECT_VEC3_NEAR(o.TransformPoint(MVRVector3(12, 6, 11)), MVRVector3(1, 1, 1), 1e-6);
    EXPECT_VEC3_NEAR(o.TransformPoint(MVRVector3(4, 4, 6)), MVRVector3(0, 0, 0.5f), 1e-6);
    EXPECT_EQ(o.m[3][3], 1.0f);
    EXPECT_EQ(o.m[2][3], 0.0f);
}

TEST(MathMatrix, DeterminantAndInverseFollowTheCofactorExpansion) {
    // Built from the public 3×3 minors: the expansion along row 0 and the
    // cofactor formula of the inverse, element by element, exactly.
    const MVRMatrix4 g = General();
    MVRMatrix3 minor;
    float det = 0;
    for (int c = 0; c < 4; ++c) {
        g.Get3x3SubMatrix(minor, 0, c);
        const float term = g.m[0][c] * minor.Determinant();
        // Evaluates ((t0 − t1) + t2) − t3 in that order. The determinant is compared exactly, so
        // regrouping the terms here or in Determinant could break the match.
        det = c == 0 ? term : ((c & 1) ? det - term : det + term);
    }
    EXPECT_EQ(g.Determinant(), det);
    MVRMatrix4 inv;
    ASSERT_TRUE(inv.ComputeInverse(g));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            g.Get3x3SubMatrix(minor, i, j);
            const float cof = ((i + j) & 1) ? -minor.Determinant() : minor.Determinant();
            // The indices are swapped because the inverse is the transposed cofactor matrix over
            // the determinant. Dividing each cofactor, rather than multiplying by 1/det, matters
            // to the last bit.
            EXPECT_EQ(inv.m[j][i], cof / det) << i << "," << j;
        }
    }

    // Both inverses against the double reference.
    double ref[4][4];
    ReferenceInverse(g, ref);
    MVRMatrix4 gen;
    ASSERT_TRUE(MVRMatrix4Invert(g, gen));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(inv.m[i][j], ref[i][j], 1e-5);
            EXPECT_NEAR(gen.m[i][j], ref[i][j], 1e-5);
        }
    }
}

TEST(MathMatrix, InverseThresholds) {
    // The two inverses are expected to disagree: ComputeInverse refuses a small determinant, while
    // MVRMatrix4Invert accepts one as small as 1e-20 and fails on the truly singular case.
    struct Case {
        MVRMatrix4 m;
        bool cofactorOk;
        bool generalOk;
    };
    const Case cases[] = {
        {Diagonal(0.0004f, 1, 1, 1), false, true},
        {Diagonal(0.0006f, 1, 1, 1), true, true},
        {Diagonal(-0.0004f, 1, 1, 1), false, true},  // |det| is compared
        {Diagonal(1e-5f, 1e-5f, 1e-5f, 1e-5f), false, true},  // det 1e-20
        {Diagonal(2, 3, 0, 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "diagonal " << c.m.m[0][0] << " " << c.m.m[1][1] << " " << c.m.m[2][2]);
        MVRMatrix4 inv;
        // Filling with 7 makes the two failure behaviours visible: ComputeInverse must overwrite
        // it with the identity, while MVRMatrix4Invert must leave its output as it was.
        inv.Assign(7.0f);
        EXPECT_EQ(inv.ComputeInverse(c.m), c.cofactorOk);
        if (!c.cofactorOk) ExpectNearIdentity(inv, 0);
        MVRMatrix4 out;
        out.Assign(7.0f);
        EXPECT_EQ(MVRMatrix4Invert(c.m, out), c.generalOk);
        for (int k = 0; k < 4; ++k) {
            if (c.generalOk)
                EXPECT_FLOAT_EQ(out.m[k][k], 1.0f / c.m.m[k][k]);
            else
                EXPECT_EQ(out.m[k][k], 7.0f);  // untouched
        }
    }
    // The 3×3 inverse has the same threshold.
    MVRMatrix3 small, inv3;
    std::memset(small.d, 0, sizeof small.d);
    small.m[0][0] = 0.0004f;
    small.m[1][1] = small.m[2][2] = 1;
    EXPECT_FALSE(inv3.ComputeInverse(small));
    // As with the 4×4 form, a refused inverse leaves the identity behind.
    EXPECT_EQ(inv3.m[0][0], 1.0f);
    EXPECT_EQ(inv3.m[0][1], 0.0f);
    const MVRMatrix3 g3 = General().GetBasis();
    ASSERT_TRUE(inv3.ComputeInverse(g3));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float s = 0;
            for (int k = 0; k < 3; ++k) s += g3.m[i][k] * inv3.m[k][j];
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6);
        }
    }
}

TEST(MathMatrix, QuaternionFromMatrixTakesTheRightBranch) {
    struct Case {
        MVRVector3 axis;
        float angle;
        float qx, qy, qz, qw;
    };
    // The engine's rotation about a unit axis a by θ has the quaternion
    // (−a·sin(θ/2), cos(θ/2)); at 180° the trace branch is skipped.
    const float s30 = std::sin(kPi / 6), c30 = std::cos(kPi / 6);
    // For 60° the half angle is 30°, giving z = −0.5 and w ≈ 0.866. At 180° w is 0 and the sign of
    // q is a free choice, as q and −q are the same rotation; the table fixes the positive one.
    const Case cases[] = {
        {{0, 0, 1}, 0, 0, 0, 0, 1},
        {{0, 0, 1}, kPi / 3, 0, 0, -s30, c30},
        {{1, 0, 0}, kPi, 1, 0, 0, 0},  // m00 branch
        {{0, 1, 0}, kPi, 0, 1, 0, 0},  // trace + 1 = 0: the m11 branch
        {{0, 0, 1}, kPi, 0, 0, 1, 0},  // m22 branch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << c.axis.y << c.axis.z << " " << c.angle);
        const MVRMatrix4 m = MVRMatrix4::AxisRotation(c.axis, c.angle);
        // The nines make any component that the conversion fails to write show up as an error.
        MVRQuaternion q(9, 9, 9, 9);
        // The second argument is the number of floats per row: 4 for an MVRMatrix4 and 3 for an
        // MVRMatrix3.
        q.CreateFromMatrix(m.d, 4);
        EXPECT_NEAR(std::fabs(q.x), std::fabs(c.qx), 1e-6);
        // For unit quaternions a dot product of 1 means equal including the sign; −q would give
        // −1.
        EXPECT_NEAR(q.x * c.qx + q.y * c.qy + q.z * c.qz + q.w * c.qw, 1.0f, 1e-6);
        // The 3×3 form and the four-vector form give the same.
        const MVRMatrix3 b = m.GetBasis();
        MVRQuaternion q3(9, 9, 9, 9);
        q3.CreateFromMatrix(b.d, 3);
        EXPECT_EQ(std::memcmp(&q3, &q, sizeof q), 0);
        MVRVector4 v(9, 9, 9, 9);
        v.CreateQuaternionFromMatrix(m.d, 4);
        EXPECT_EQ(std::memcmp(v.v, &q, sizeof q), 0);
        // And back.
        float back[16];
        q.CreateMatrix(back);
        for (int n = 0; n < 16; ++n) EXPECT_NEAR(back[n], m.d[n], 1e-6) << n;
    }
    MVRQuaternion id(9, 9, 9, 9);
    id.CreateFromMatrix(MVRMatrix4::Identity.d, 4);
    EXPECT_EQ(id.x, 0.0f);
    EXPECT_EQ(id.w, 1.0f);
}

TEST(MathMatrix, QuaternionConversionsIgnoreBadArguments) {
    MVRQuaternion q(1, 2, 3, 4);
    // The identity would convert to (0, 0, 0, 1), so finding x = 1 and w = 4 afterwards proves
    // that each refused call left q alone.
    q.CreateFromMatrix(MVRMatrix4::Identity.d, 5);
    q.CreateFromMatrix(MVRMatrix4::Identity.d, 0);
    q.CreateFromMatrix(nullptr, 4);
    EXPECT_EQ(q.x, 1.0f);
    EXPECT_EQ(q.w, 4.0f);
    MVRVector4 v(1, 2, 3, 4);
    v.CreateQuaternionFromMatrix(MVRMatrix4::Identity.d, -1);
    v.CreateQuaternionFromMatrix(nullptr, 3);
    EXPECT_EQ(v.y, 2.0f);
    q.CreateMatrix(nullptr);  // nothing happens
    v.CreateMatrixFromQuaternion(nullptr);
}

TEST(MathMatrix, QuaternionSlerpLeavesItsInputsAlone) {
    const MVRQuaternion a(0, 0, 0, 1);
    // This is the negated form of a 90° turn, whose half angle is 45°. Slerp has to flip it to
    // take the short way, so the midpoint has a half angle of 22.5°, or π/8, with positive y and
    // w.
    const MVRQuaternion b(0, -std::sin(kPi / 4), 0, -std::cos(kPi / 4));  // dot < 0
    const MVRQuaternion h = MVRQuaternion::Slerp(a, b, 0.5f);
    EXPECT_FLOAT_EQ(b.w, -std::cos(kPi / 4));
    EXPECT_NEAR(h.y, std::sin(kPi / 8), 1e-6);
    EXPECT_NEAR(h.w, std::cos(kPi / 8), 1e-6);
    // The four-vector form computes the same.
    MVRVector4 va(a.x, a.y, a.z, a.w), vb(b.x, b.y, b.z, b.w);
    const MVRVector4 vh = MVRVector4::Zero.Slerp(va, vb, 0.5f);
    EXPECT_EQ(std::memcmp(vh.v, &h, sizeof h), 0);
}

TEST(MathMatrix, TransformConstruction) {
    const MVRTransform def;
    EXPECT_EQ(def.translation.w, 1.0f);
    EXPECT_EQ(def.rotation.w, 1.0f);
    EXPECT_EQ(def.rotation.x, 0.0f);
    // A transform built from a matrix has translation.w = 0, unlike the default one, whose w is 1.
    // Code that reads w must allow for both.
    const MVRTransform fromIdentity(MVRMatrix4::Identity);
    EXPECT_EQ(fromIdentity.translation.x, 0.0f);
    EXPECT_EQ(fromIdentity.translation.w, 0.0f);
    EXPECT_EQ(fromIdentity.rotation.w, 1.0f);

    MVRMatrix4 m = MVRMatrix4::AxisRotation(MVRVector3(0, 1, 0), kPi / 3);
    m.Translate(1, 2, 3);
    MVRTransform t;
    t.CreateFromMatrix(m);
    EXPECT_EQ(t.translation.x, 1.0f);
    EXPECT_EQ(t.translation.z, 3.0f);
    EXPECT_EQ(t.translation.w, 0.0f);
    // A 60° turn about y has a half angle of 30°, so y is −0.5 under the engine's sign convention
    // and w is about 0.866.
    EXPECT_NEAR(t.rotation.y, -std::sin(kPi / 6), 1e-6);
    EXPECT_NEAR(t.rotation.w, std::cos(kPi / 6), 1e-6);
}

}  // namespace
