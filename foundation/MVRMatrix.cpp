/*
 * Builds rotation, view and projection matrices, inverts matrices and converts between rotation
 * matrices and quaternions. The shared arithmetic sits in helpers in the unnamed namespace. The
 * 4×4 determinant and both general 4×4 inverses start from one table of minors, while the
 * quaternion helpers work on plain float arrays, so MVRVector4 and MVRQuaternion give the same
 * results. MVRTransform reaches them through its MVRQuaternion. The file-level data is constant,
 * so calls affect one another only through the objects passed in.
 */
#include "foundation/MVRMatrix.h"

// The constructor is constexpr and its arguments are constants, so these matrices have their
// values before any dynamic initialiser runs. MakeIdent, which copies Identity, therefore works in
// static initialisers too.
const MVRMatrix4 MVRMatrix4::Identity(1.0f, 0.0f, 0.0f, 0.0f,  //
                                      0.0f, 1.0f, 0.0f, 0.0f,  //
                                      0.0f, 0.0f, 1.0f, 0.0f,  //
                                      0.0f, 0.0f, 0.0f, 1.0f);
const MVRMatrix4 MVRMatrix4::Zero(0.0f, 0.0f, 0.0f, 0.0f,  //
                                  0.0f, 0.0f, 0.0f, 0.0f,  //
                                  0.0f, 0.0f, 0.0f, 0.0f,  //
                                  0.0f, 0.0f, 0.0f, 0.0f);
// The row (t³, t², t, 1) times this matrix gives the weights of the four control points. For t =
// 0.5 they are 0.125, 0.375, 0.375 and 0.125, which add up to 1.
const MVRMatrix4 MVRMatrix4::CubicBezier(-1.0f, 3.0f, -3.0f, 1.0f,  //
                                         3.0f, -6.0f, 3.0f, 0.0f,   //
                                         -3.0f, 3.0f, 0.0f, 0.0f,   //
                                         1.0f, 0.0f, 0.0f, 0.0f);
// Element m03 is 1, not 0.
const MVRMatrix4 MVRMatrix4::QuadricBezier(1.0f, -2.0f, 1.0f, 1.0f,  //
                                           -2.0f, 2.0f, 0.0f, 0.0f,  //
                                           1.0f, 0.0f, 0.0f, 0.0f,   //
                                           0.0f, 0.0f, 0.0f, 0.0f);

namespace {

// The 3×3 rotation about the normalised axis, into rows of stride iStride.
void WriteAxisRotation(float* pOut, int iStride, const MVRVector3& axis, float fAngle) {
    // Normalize works in place, so it is applied to a copy and the caller's axis keeps its length.
    MVRVector3 a(axis);
    a.Normalize();
    const float c = std::cos(fAngle), s = std::sin(fAngle), k = 1.0f - c;
    const float x = a.x, y = a.y, z = a.z;
    float* r0 = pOut;
    float* r1 = pOut + iStride;
    float* r2 = pOut + 2 * iStride;
    // The signs of the s terms suit row vectors. A quarter turn about z (c = 0, s = 1) gives the
    // rows (0, 1, 0), (−1, 0, 0) and (0, 0, 1), so the point (1, 0, 0) goes to (0, 1, 0).
    r0[0] = x * x * k + c;
    r0[1] = x * y * k + z * s;
    r0[2] = x * z * k - y * s;
    r1[0] = x * y * k - z * s;
    r1[1] = y * y * k + c;
    r1[2] = y * z * k + x * s;
    r2[0] = x * z * k + y * s;
    r2[1] = y * z * k - x * s;
    r2[2] = z * z * k + c;
}

using mvr_detail::Float4;

// The determinants of the sixteen 3×3 minors of m, by columns: lane i of
// out[j] is the minor that omits row i and column j. Each is the expansion of
// MVRMatrix3::Determinant on the minor (rows and columns in ascending order):
// for the minor's rows r0 < r1 < r2 and columns c0 < c1 < c2,
//   m[r0][c0]·s(c1, c2) − m[r0][c1]·s(c0, c2) + m[r0][c2]·s(c0, c1),
//   s(p, q) = m[r1][p]·m[r2][q] − m[r1][q]·m[r2][p].
// The four minors of a column are computed side by side, lane i with the rows
// that remain without row i; each lane performs exactly the scalar operations,
// so every value is the one the expansion gives on its own.
void MinorDeterminants(const MVRMatrix4& src, Float4 out[4]) {
    const float(*m)[4] = src.m;
    Float4 r0[4], r1[4], r2[4];
    for (int c = 0; c < 4; ++c) {
        // Read down the three lines for one lane: lane 0 takes rows 1, 2, 3, lane 1 rows 0, 2, 3,
        // lane 2 rows 0, 1, 3 and lane 3 rows 0, 1, 2. The ascending order matters, as swapping
        // two rows would flip the sign of the minor.
        r0[c] = Float4{m[1][c], m[0][c], m[0][c], m[0][c]};
        r1[c] = Float4{m[2][c], m[2][c], m[1][c], m[1][c]};
        r2[c] = Float4{m[3][c], m[3][c], m[3][c], m[2][c]};
    }
    auto s = [&](int p, int q) { return r1[p] * r2[q] - r1[q] * r2[p]; };
    // The six 2×2 determinants of the lower two rows are computed once; each of them is used in
    // two of the four columns below.
    const Float4 s01 = s(0, 1), s02 = s(0, 2), s03 = s(0, 3), s12 = s(1, 2), s13 = s(1, 3), s23 = s(2, 3);
    out[0] = r0[1] * s23 - r0[2] * s13 + r0[3] * s12;  // columns 1, 2, 3
    out[1] = r0[0] * s23 - r0[2] * s03 + r0[3] * s02;  // columns 0, 2, 3
    out[2] = r0[0] * s13 - r0[1] * s03 + r0[3] * s01;  // columns 0, 1, 3
    out[3] = r0[0] * s12 - r0[1] * s02 + r0[2] * s01;  // columns 0, 1, 2
}

// Σ over C of (−1)^C · m0C · minor(0, C).
float DeterminantFromMinors(const MVRMatrix4& src, const Float4 minors[4]) {
    return src.m[0][0] * minors[0][0] - src.m[0][1] * minors[1][0] + src.m[0][2] * minors[2][0] -
           src.m[0][3] * minors[3][0];
}

// Lane i of column j of the minors times (−1)^(i+j): the cofactors of column
// j, which form row j of the adjugate. Multiplying by ±1 is exact.
inline Float4 CofactorRow(const Float4 minors[4], int j) {
    // The signs alternate by lane and swap for odd j: element (0, 1) has an odd index sum, so lane
    // 0 of column 1 is negated.
    const Float4 even = {1.0f, -1.0f, 1.0f, -1.0f};
    const Float4 odd = {-1.0f, 1.0f, -1.0f, 1.0f};
    return minors[j] * ((j & 1) ? odd : even);
}

// Takes the quaternion as unit length and does not normalise it. The off-diagonal signs are
// opposite to those of WriteAxisRotation: (0, 0, √½, √½) gives row 0 = (0, −1, 0) and row 1 = (1,
// 0, 0), the transpose of that function's quarter turn about z. MatrixToQuaternion uses the same
// signs as this function, so the two undo each other up to the sign of the whole quaternion.
void QuaternionToMatrix(float x, float y, float z, float w, float* m) {
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (w * y + x * z);
    m[3] = 0.0f;
    m[4] = 2.0f * (w * z + x * y);
    m[5] = 1.0f - 2.0f * (z * z + x * x);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (w * x + y * z);
    m[10] = 1.0f - 2.0f * (y * y + x * x);
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

// q = (x, y, z, w) of the rotation matrix of size 3 (row-major 3×3) or 4.
bool MatrixToQuaternion(const float* p, int iSize, float q[4]) {
    // On refusal q is left unwritten, so callers must test the result before they use it.
    if (p == nullptr || (iSize != 3 && iSize != 4)) return false;
    auto e = [p, iSize](int r, int c) { return p[r * iSize + c]; };
    const float m00 = e(0, 0), m01 = e(0, 1), m02 = e(0, 2);
    const float m10 = e(1, 0), m11 = e(1, 1), m12 = e(1, 2);
    const float m20 = e(2, 0), m21 = e(2, 1), m22 = e(2, 2);
    // For a rotation matrix this sum is 4w². The branches below divide by four times one
    // component, so w serves while it is not close to zero, and otherwise the component belonging
    // to the largest diagonal element.
    const float fT = m00 + m11 + m22 + 1.0f;
    // The threshold test is made in double precision.
    if (static_cast<double>(fT) > 1e-8) {
        // s is 4w here. The identity gives fT = 4 and s = 4, hence q = (0, 0, 0, 1).
        const float s = 2.0f * std::sqrt(fT);
        q[0] = (m21 - m12) / s;
        q[1] = (m02 - m20) / s;
        q[2] = (m10 - m01) / s;
        q[3] = s / 4.0f;
    } else if (m00 > m11 && m00 > m22) {
        // s is 4x here. A half turn about x has the diagonal (1, −1, −1), so fT is 0, s is 2·√4 =
        // 4 and q becomes (1, 0, 0, 0).
        const float s = 2.0f * std::sqrt(m00 + 1.0f - m11 - m22);
        q[0] = s / 4.0f;
        q[1] = (m10 + m01) / s;
        q[2] = (m02 + m20) / s;
        q[3] = (m21 - m12) / s;
    } else if (m11 > m22) {
        const float s = 2.0f * std::sqrt(m11 + 1.0f - m00 - m22);
        q[0] = (m10 + m01) / s;
        q[1] = s / 4.0f;
        q[2] = (m21 + m12) / s;
        q[3] = (m02 - m20) / s;
    } else {
        const float s = 2.0f * std::sqrt(m22 + 1.0f - m00 - m11);
        q[0] = (m02 + m20) / s;
        q[1] = (m21 + m12) / s;
        q[2] = s / 4.0f;
        q[3] = (m10 - m01) / s;
    }
    return true;
}

// Spherical interpolation of a and b; b is negated in place when a·b < 0.
void SlerpCore(const float a[4], float b[4], float fT, float out[4]) {
    // Equal inputs give back exactly a for every fT, with no rounding from the weights.
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]) {
        for (int n = 0; n < 4; ++n) out[n] = a[n];
        return;
    }
    float fD = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and −q stand for the same rotation, so flipping b picks the shorter way round. It also
    // keeps fD at 0 or above for the tests below.
    if (fD < 0.0f) {
        for (int n = 0; n < 4; ++n) b[n] = -b[n];
        fD = -fD;
    }
    float w0, w1;
    // The sine weights are used only for fD below about 0.9, where fSin is at least about 0.43 and
    // the division is well conditioned. For fD = 0 and fT = 0.5 both weights are about 0.707.
    if (1.0f - fD > 0.1f) {
        const float fTheta = std::acos(fD);
        const float fSin = std::sin(fTheta);
        w0 = std::sin((1.0f - fT) * fTheta) / fSin;
        w1 = std::sin(fT * fTheta) / fSin;
    } else {
        // Closer inputs are blended linearly and the result is not renormalised. For unit inputs
        // with fD = 0.9 and fT = 0.5 its length is √0.95, about 0.975.
        w0 = 1.0f - fT;
        w1 = fT;
    }
    for (int n = 0; n < 4; ++n) out[n] = w0 * a[n] + w1 * b[n];
}

}  // namespace

bool MVRMatrix3::ComputeInverse(const MVRMatrix3& src) {
    const float(*s)[3] = src.m;
    const float det = src.Determinant();
    // The limit is absolute, so small scales count as singular as well: a uniform scale of 0.05
    // has the determinant 0.000125 and yields the identity and false.
    if (std::fabs(det) < 0.0005f) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = (i == j) ? 1.0f : 0.0f;
        return false;
    }
    // The transposed cofactors are collected in r, and m is written only once all nine are
    // complete.
    float r[3][3];
    r[0][0] = (s[1][1] * s[2][2] - s[1][2] * s[2][1]) / det;
    r[0][1] = (s[0][2] * s[2][1] - s[0][1] * s[2][2]) / det;
    r[0][2] = (s[0][1] * s[1][2] - s[0][2] * s[1][1]) / det;
    r[1][0] = (s[1][2] * s[2][0] - s[1][0] * s[2][2]) / det;
    r[1][1] = (s[0][0] * s[2][2] - s[0][2] * s[2][0]) / det;
    r[1][2] = (s[0][2] * s[1][0] - s[0][0] * s[1][2]) / det;
    r[2][0] = (s[1][0] * s[2][1] - s[1][1] * s[2][0]) / det;
    r[2][1] = (s[0][1] * s[2][0] - s[0][0] * s[2][1]) / det;
    r[2][2] = (s[0][0] * s[1][1] - s[0][1] * s[1][0]) / det;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j];
    return true;
}

void MVRMatrix3::IsAxisRotation(const MVRVector3& axis, float fAngle) { WriteAxisRotation(&m[0][0], 3, axis, fAngle); }

void MVRMatrix4::Transpose() {
    for (int i = 0; i < 4; ++i) {
        // Starting at i + 1 swaps each pair once. Running over the full row would swap every pair
        // twice and restore the original.
        for (int j = i + 1; j < 4; ++j) {
            const float t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
    }
}

void MVRMatrix4::IsAxisRotation(const MVRVector3& axis, float fAngle) {
    WriteAxisRotation(&m[0][0], 4, axis, fAngle);
    // The helper writes only the 3×3 part, so the remaining seven elements are set here.
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

void MVRMatrix4::Rotate(float fAx, float fAy, float fAz) {
    const float cx = std::cos(fAx), sx = std::sin(fAx);
    const float cy = std::cos(fAy), sy = std::sin(fAy);
    const float cz = std::cos(fAz), sz = std::sin(fAz);
    // Each row is turned as a vector about X, then Y, then Z. The new values go through ny, nz and
    // nx because both results of a step need the old pair. Row 3 is left out, so the translation
    // does not swing round. With fAz a quarter turn, the row (1, 0, 0) becomes (0, 1, 0).
    for (int r = 0; r < 3; ++r) {
        float x = m[r][0], y = m[r][1], z = m[r][2];
        // About X.
        float ny = y * cx - z * sx;
        float nz = y * sx + z * cx;
        y = ny;
        z = nz;
        // About Y.
        float nx = x * cy + z * sy;
        nz = z * cy - x * sy;
        x = nx;
        z = nz;
        // About Z.
        nx = x * cz - y * sz;
        ny = x * sz + y * cz;
        m[r][0] = nx;
        m[r][1] = ny;
        m[r][2] = z;
    }
}

void MVRMatrix4::Scale(float fSx, float fSy, float fSz) {
    for (int c = 0; c < 3; ++c) {
        m[0][c] *= fSx;
        m[1][c] *= fSy;
        m[2][c] *= fSz;
    }
}

// Relies on the 3×3 part being orthonormal, where the transpose is the inverse; a scale of 2 would
// stay 2 instead of becoming 0.5. Column 3 of src is not read.
void MVRMatrix4::IsInverse(const MVRMatrix4& src) {
    const float tx = src.m[3][0], ty = src.m[3][1], tz = src.m[3][2];
    for (int i = 0; i < 3; ++i) {
        // Elements are written while their mirror images in src are still to be read, which is why
        // src must be another matrix.
        for (int j = 0; j < 3; ++j) m[i][j] = src.m[j][i];
        m[i][3] = 0.0f;
    }
    // The negated translation is expressed along the rows of src. With no rotation, a translation
    // of (5, 0, 0) becomes (−5, 0, 0).
    for (int k = 0; k < 3; ++k) m[3][k] = -(tx * src.m[k][0] + ty * src.m[k][1] + tz * src.m[k][2]);
    m[3][3] = 1.0f;
}

void MVRMatrix4::SetLookAt(const MVRVector3& eye, const MVRVector3& at, const MVRVector3& up) {
    MVRVector3 z, x, y;
    z.Subtract(at, eye);
    z.Normalize();
    // up needs no particular length but must not be parallel to the view direction, as the cross
    // product would then be zero. y needs no normalising, being the product of two perpendicular
    // unit vectors. The axes fill the columns of the result: an eye at (0, 0, −5) looking at the
    // origin sees it at depth 5.
    x.Cross(up, z);
    x.Normalize();
    y.Cross(z, x);
    *this = MVRMatrix4(x.x, y.x, z.x, 0.0f,  //
                       x.y, y.y, z.y, 0.0f,  //
                       x.z, y.z, z.z, 0.0f,  //
                       -x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1.0f);
}

void MVRMatrix4::SetCamera(const MVRVector3& eye, const MVRVector3& at, const MVRVector3& up) {
    MVRVector3 z, u, x;
    z.Subtract(at, eye);
    z.Normalize();
    // up itself, normalised, becomes row 1, and x is not normalised. The rows are therefore
    // orthonormal when up is perpendicular to at − eye, and the result is then the inverse of the
    // SetLookAt matrix for the same arguments.
    u = up;
    u.Normalize();
    x.Cross(u, z);
    *this = MVRMatrix4(x.x, x.y, x.z, 0.0f,  //
                       u.x, u.y, u.z, 0.0f,  //
                       z.x, z.y, z.z, 0.0f,  //
                       eye.x, eye.y, eye.z, 1.0f);
}

void MVRMatrix4::SetPerspectiveProjection(float fNear, float fFar, float fFovY, float fAspect) {
    const float f = 1.0f / std::tan(fFovY * 0.5f);
    // Depth after the division by w is q·(z − fNear)/z. With fNear = 1 and fFar = 101, q is 1.01,
    // so z = 1 gives 0 and z = 101 gives 101/101 = 1. fNear and fFar must differ.
    const float q = fFar / (fFar - fNear);
    Assign(0.0f);
    m[0][0] = f / fAspect;
    m[1][1] = f;
    m[2][2] = q;
    m[2][3] = 1.0f;
    m[3][2] = -q * fNear;
}

void MVRMatrix4::SetOrthogonalProjection(float fLeft, float fRight, float fBottom, float fTop, float fNear,
                                         float fFar) {
    Assign(0.0f);
    m[0][0] = 2.0f / (fRight - fLeft);
    m[1][1] = 2.0f / (fTop - fBottom);
    m[2][2] = 1.0f / (fFar - fNear);
    // Moves the centre of the range to 0. For fLeft = 0 and fRight = 800 the scale is 0.0025 and
    // this offset −1, so x runs from −1 to 1. Each pair of bounds must differ.
    m[3][0] = (fLeft + fRight) / (fLeft - fRight);
    m[3][1] = (fTop + fBottom) / (fBottom - fTop);
    m[3][2] = fNear / (fNear - fFar);
    m[3][3] = 1.0f;
}

void MVRMatrix4::Get3x3SubMatrix(MVRMatrix3& out, int iRow, int iCol) const {
    int oi = 0;
    for (int i = 0; i < 4; ++i) {
        // oi and oj advance only for kept rows and columns: with iRow = 1, rows 0, 2 and 3 land in
        // rows 0, 1 and 2. Both indices must lie in 0 to 3, since out has room for only three of
        // each.
        if (i == iRow) continue;
        int oj = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == iCol) continue;
            out.m[oi][oj++] = m[i][j];
        }
        ++oi;
    }
}

float MVRMatrix4::Determinant() const {
    Float4 minors[4];
    MinorDeterminants(*this, minors);
    return DeterminantFromMinors(*this, minors);
}

// this[j][i] = (−1)^(i+j) · minor(i, j) / det: row j of the result is the
// cofactor row j, each element divided by det.
bool MVRMatrix4::ComputeInverse(const MVRMatrix4& src) {
    Float4 minors[4];
    MinorDeterminants(src, minors);
    const float det = DeterminantFromMinors(src, minors);
    // The threshold test is made in double precision.
    if (std::fabs(static_cast<double>(det)) < 0.0005) {
        MakeIdent();
        return false;
    }
    // The minors and det are complete before the first row is stored, so src is no longer read
    // here.
    for (int j = 0; j < 4; ++j) mvr_detail::StoreRow(m[j], CofactorRow(minors, j) / det);
    return true;
}

bool MVRMatrix4Invert(const MVRMatrix4& in, MVRMatrix4& out) {
    Float4 minors[4];
    MinorDeterminants(in, minors);
    // Expansion of the first row against its cofactors.
    const float det = in.m[0][0] * minors[0][0] + in.m[0][1] * -minors[1][0] + in.m[0][2] * minors[2][0] +
                      in.m[0][3] * -minors[3][0];
    // Only an exact zero is refused, unlike in ComputeInverse. A uniform scale of 0.05 passes:
    // fInv is about 8000 and the diagonal becomes 0.0025·8000 = 20.
    if (det == 0.0f) return false;
    const float fInv = 1.0f / det;
    for (int j = 0; j < 4; ++j) mvr_detail::StoreRow(out.m[j], CofactorRow(minors, j) * fInv);
    return true;
}

void MVRMatrix4::SetRotationFromMatrix3(const MVRMatrix3& r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = r.m[i][j];
}

MVRMatrix3 MVRMatrix4::GetBasis() const {
    MVRMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][j];
    return r;
}

// pMatrix needs room for 16 floats, as the fourth row and column are written too.
void MVRVector4::CreateMatrixFromQuaternion(float* pMatrix) const {
    if (pMatrix != nullptr) QuaternionToMatrix(x, y, z, w, pMatrix);
}

// A null pointer or a size other than 3 or 4 leaves this vector unchanged.
void MVRVector4::CreateQuaternionFromMatrix(const float* pMatrix, int iSize) {
    float q[4];
    if (MatrixToQuaternion(pMatrix, iSize, q)) Assign(q[0], q[1], q[2], q[3]);
}

// Does not use this object. SlerpCore works directly on the caller's b, so b comes back negated
// when a·b is negative.
MVRVector4 MVRVector4::Slerp(MVRVector4& a, MVRVector4& b, float fT) const {
    MVRVector4 r;
    SlerpCore(a.v, b.v, fT, r.v);
    return r;
}

void MVRQuaternion::CreateMatrix(float* pMatrix) const {
    if (pMatrix != nullptr) QuaternionToMatrix(x, y, z, w, pMatrix);
}

void MVRQuaternion::CreateFromMatrix(const float* pMatrix, unsigned int uiSize) {
    float q[4];
    // Keeps large unsigned values away from the conversion to int; sizes 0 to 2 are refused by
    // MatrixToQuaternion.
    if (uiSize > 4) return;
    if (MatrixToQuaternion(pMatrix, static_cast<int>(uiSize), q)) {
        x = q[0];
        y = q[1];
        z = q[2];
        w = q[3];
    }
}

MVRQuaternion MVRQuaternion::Slerp(const MVRQuaternion& a, const MVRQuaternion& b, float fT) {
    const float fa[4] = {a.x, a.y, a.z, a.w};
    // A copy of b takes the possible sign flip, so the caller's quaternion is not changed.
    float fb[4] = {b.x, b.y, b.z, b.w};
    float r[4];
    SlerpCore(fa, fb, fT, r);
    return MVRQuaternion(r[0], r[1], r[2], r[3]);
}

MVRTransform::MVRTransform(const MVRMatrix4& src) : rotation(0.0f, 0.0f, 0.0f, 1.0f) {
    // The 3×3 part must be a pure rotation, because scale is not separated out and would distort
    // the quaternion. Column 3 of src is ignored.
    rotation.CreateFromMatrix(src.d, 4);
    translation.Assign(src.m[3][0], src.m[3][1], src.m[3][2], 0.0f);
}

void MVRTransform::CreateFromMatrix(const MVRMatrix4& src) {
    rotation.CreateFromMatrix(src.d, 4);
    translation.Assign(src.m[3][0], src.m[3][1], src.m[3][2], 0.0f);
}
